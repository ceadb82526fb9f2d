// Reading the game's own files (data folder, assets) without ever blocking: a file is opened
// non-blocking and looked at before a byte is read, so that a FIFO, a device, a socket or a
// folder in its place is refused with a reason instead of stalling the frame (or the start) for
// ever. A file is read whole under a byte cap, so a huge file costs an error, not the memory.
// For paths handed to a library that opens the file itself (SQLite, SDL), CheckRegularPath
// gives the same verdict on the path.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

enum class FileOutcome {
    Read,     // a regular file, read whole
    Missing,  // nothing at the path
    Refused,  // something else at the path, too large, or unreadable: see `reason`
};

struct FileContents {
    FileOutcome outcome = FileOutcome::Missing;
    std::string bytes;  // the file, when Read
    /// Why not, otherwise, to follow "<file> is ": "a FIFO, not a file", "a folder, not a
    /// file", "larger than N bytes, the most read", "unreadable (<system's reason>)".
    std::string reason;
};

/// An open descriptor of a regular file, closed with the object.
class RegularFile {
  public:
    RegularFile() = default;
    ~RegularFile();
    RegularFile(RegularFile&& other) noexcept;
    RegularFile& operator=(RegularFile&& other) noexcept;
    RegularFile(const RegularFile&) = delete;
    RegularFile& operator=(const RegularFile&) = delete;

    /// Opens `file` for reading only if it is a regular file; Read means opened here.
    static RegularFile Open(const std::filesystem::path& file, FileContents& verdict);
    /// Opens `file` for appending, made owner-only when it is created, only if it is (or now
    /// is) a regular file; an existing file of ours that others may read is made owner-only.
    /// Read in `verdict` means opened.
    static RegularFile OpenForAppend(const std::filesystem::path& file, FileContents& verdict);

    bool IsOpen() const { return _descriptor >= 0; }
    int Descriptor() const { return _descriptor; }
    /// The size when it was opened.
    std::size_t Size() const { return _size; }
    /// Reads at most `count` bytes from the current place; short only at the end or on an error
    /// (then false, with the reason).
    bool ReadSome(std::string& into, std::size_t count, std::string& reason);
    /// Writes every byte; false with the reason when it cannot.
    bool Write(std::string_view bytes, std::string& reason);
    /// Makes the file owner-only (0600) when it is ours and others may read or write it; true
    /// when it was changed.
    bool MakeOwnerOnly();

  private:
    static RegularFile OpenWith(const std::filesystem::path& file, int flags,
                                FileContents& verdict);
    explicit RegularFile(int descriptor, std::size_t size) : _descriptor(descriptor), _size(size) {}

    int _descriptor = -1;
    std::size_t _size = 0;
};

/// The whole file when it is a regular file of at most `maxBytes`; else Missing or Refused.
FileContents ReadRegularFile(const std::filesystem::path& file, std::size_t maxBytes);

/// The verdict on a path a library is about to open: Read when it names a regular file (or a
/// link to one), Missing when nothing is there (the library may create it), else Refused.
FileContents CheckRegularPath(const std::filesystem::path& file);

/// "a FIFO", "a folder", "a device", "a socket" or "not a regular file", from a stat mode.
std::string DescribeFileType(unsigned mode);

}  // namespace engine
