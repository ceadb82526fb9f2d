/*
 * Maps a whole regular file and unmaps it on reopening, move assignment or destruction. _data and
 * _size change together, and a null _data means nothing is mapped. Open sets them only once the
 * mapping exists, so a failed Open leaves the object closed.
 */
#include "engine/platform/mapped_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace engine {

MappedFile::~MappedFile() {
    Close();
}

// Emptying the source leaves one owner, so the pages are unmapped once.
MappedFile::MappedFile(MappedFile&& other) noexcept
    : _data(std::exchange(other._data, nullptr)), _size(std::exchange(other._size, 0)) {}

MappedFile& MappedFile::operator=(MappedFile&& other) noexcept {
    if (this != &other) {
        Close();
        _data = std::exchange(other._data, nullptr);
        _size = std::exchange(other._size, 0);
    }
    return *this;
}

bool MappedFile::Open(const std::filesystem::path& path, std::string& error) {
    // Pointers taken from Data() end here, even if the new file then fails to open.
    Close();
    // Non-blocking, so that a FIFO in the file's place is refused below rather than waited for.
    const int file = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (file < 0) {
        error = std::strerror(errno);
        return false;
    }
    struct stat info {};
    // Size 0 is refused here because mmap rejects an empty length.
    if (::fstat(file, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size <= 0) {
        error = "not a file with content";
        ::close(file);
        return false;
    }
    void* data =
        ::mmap(nullptr, static_cast<std::size_t>(info.st_size), PROT_READ, MAP_PRIVATE, file, 0);
    // The mapping stays valid after the descriptor is closed.
    ::close(file);
    // mmap reports failure as MAP_FAILED, not null, so IsOpen would take it for a mapping.
    if (data == MAP_FAILED) {
        error = std::strerror(errno);
        return false;
    }
    _data = data;
    _size = static_cast<std::size_t>(info.st_size);
    return true;
}

void MappedFile::Close() {
    if (_data) {
        ::munmap(_data, _size);
        _data = nullptr;
        _size = 0;
    }
}

}  // namespace engine
