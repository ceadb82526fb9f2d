// A file mapped read-only into memory for as long as the object lives: its bytes are read from
// the page cache on first touch, and only the pages touched count as the process's memory. For
// large files read in many small pieces at random places, such as a font.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace engine {

class MappedFile {
  public:
    MappedFile() = default;
    ~MappedFile();
    MappedFile(MappedFile&& other) noexcept;
    MappedFile& operator=(MappedFile&& other) noexcept;
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    /// Maps `path`; false, with the reason in `error`, when it cannot (an empty file too).
    bool Open(const std::filesystem::path& path, std::string& error);
    bool IsOpen() const { return _data != nullptr; }
    const void* Data() const { return _data; }
    std::size_t Size() const { return _size; }

  private:
    void Close();

    void* _data = nullptr;
    std::size_t _size = 0;
};

}  // namespace engine
