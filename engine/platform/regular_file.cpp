/*
 * Opens files without waiting, turns away what is not a regular file, and reads or writes through
 * the descriptor. Open and OpenForAppend share OpenWith, which reports through a FileContents; at
 * that stage Read means opened, with `bytes` still empty. ReadRegularFile builds on Open and
 * ReadSome to load a whole file under a cap. A RegularFile owns its descriptor, and -1 means it
 * has none.
 */
#include "engine/platform/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace engine {

namespace {

FileContents Verdict(FileOutcome outcome, std::string reason = {}) {
    FileContents contents;
    contents.outcome = outcome;
    contents.reason = std::move(reason);
    return contents;
}

// Only ENOENT counts as Missing. A file that exists but denies access is Refused, so callers can
// tell it from an absent one.
FileContents FromErrno(int error) {
    if (error == ENOENT) {
        return Verdict(FileOutcome::Missing, "no such file");
    }
    return Verdict(FileOutcome::Refused, std::string("unreadable (") + std::strerror(error) + ")");
}

}  // namespace

// A regular file's mode would also fall through to the last answer, so callers test S_ISREG first.
std::string DescribeFileType(unsigned mode) {
    if (S_ISFIFO(mode)) {
        return "a FIFO";
    }
    if (S_ISDIR(mode)) {
        return "a folder";
    }
    if (S_ISCHR(mode) || S_ISBLK(mode)) {
        return "a device";
    }
    if (S_ISSOCK(mode)) {
        return "a socket";
    }
    return "not a regular file";
}

RegularFile::~RegularFile() {
    if (_descriptor >= 0) {
        ::close(_descriptor);
    }
}

// The source is left with -1, so its destructor does not close the descriptor that moved here.
RegularFile::RegularFile(RegularFile&& other) noexcept
    : _descriptor(std::exchange(other._descriptor, -1)), _size(std::exchange(other._size, 0)) {}

RegularFile& RegularFile::operator=(RegularFile&& other) noexcept {
    if (this != &other) {
        if (_descriptor >= 0) {
            ::close(_descriptor);
        }
        _descriptor = std::exchange(other._descriptor, -1);
        _size = std::exchange(other._size, 0);
    }
    return *this;
}

RegularFile RegularFile::Open(const std::filesystem::path& file, FileContents& verdict) {
    return OpenWith(file, O_RDONLY, verdict);
}

RegularFile RegularFile::OpenForAppend(const std::filesystem::path& file, FileContents& verdict) {
    RegularFile opened = OpenWith(file, O_WRONLY | O_APPEND | O_CREAT, verdict);
    // Does nothing when the open failed, or when the file was just created with no access for
    // others.
    opened.MakeOwnerOnly();
    return opened;
}

RegularFile RegularFile::OpenWith(const std::filesystem::path& file, int flags,
                                  FileContents& verdict) {
    // O_NONBLOCK makes the open itself return at once for a FIFO (without a writer, or without
    // a reader: ENXIO); O_NOCTTY keeps a terminal in the file's place from becoming ours.
    const int descriptor =
        ::open(file.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (descriptor < 0) {
        // Saved at once, because the stat below may overwrite errno.
        const int error = errno;
        // A FIFO without a reader, a folder opened for writing: say what stands there.
        struct stat info {};
        // Appending to a FIFO without a reader fails with ENXIO, and stat turns that into "a FIFO,
        // not a file". A regular file without permission keeps the system's reason instead.
        verdict =
            error != ENOENT && ::stat(file.c_str(), &info) == 0 && !S_ISREG(info.st_mode)
                ? Verdict(FileOutcome::Refused, DescribeFileType(info.st_mode) + ", not a file")
                : FromErrno(error);
        return {};
    }
    struct stat info {};
    // Asks the descriptor rather than the path, so the file checked is the file read even if the
    // path is replaced meanwhile.
    if (::fstat(descriptor, &info) != 0) {
        verdict = FromErrno(errno);
        ::close(descriptor);
        return {};
    }
    if (!S_ISREG(info.st_mode)) {
        verdict = Verdict(FileOutcome::Refused, DescribeFileType(info.st_mode) + ", not a file");
        ::close(descriptor);
        return {};
    }
    verdict = Verdict(FileOutcome::Read);
    return RegularFile(descriptor, static_cast<std::size_t>(info.st_size));
}

// Appends to `into`, keeping what it held. With 10 bytes there, a count of 8 and 3 left in the
// file, it grows to 18 and is cut back to 13.
bool RegularFile::ReadSome(std::string& into, std::size_t count, std::string& reason) {
    const std::size_t start = into.size();
    into.resize(start + count);
    std::size_t filled = 0;
    while (filled < count) {
        const auto got = ::read(_descriptor, into.data() + start + filled, count - filled);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            reason = std::strerror(errno);
            // Bytes that arrived before the error stay in `into`.
            into.resize(start + filled);
            return false;
        }
        // Zero bytes means the end of the file, which is a success.
        if (got == 0) {
            break;
        }
        filled += static_cast<std::size_t>(got);
    }
    into.resize(start + filled);
    return true;
}

bool RegularFile::Write(std::string_view bytes, std::string& reason) {
    while (!bytes.empty()) {
        const auto written = ::write(_descriptor, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            reason = std::strerror(errno);
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// False covers both a file that needed no change and one that could not be changed.
bool RegularFile::MakeOwnerOnly() {
    struct stat info {};
    if (_descriptor < 0 || ::fstat(_descriptor, &info) != 0 || info.st_uid != ::geteuid() ||
        (info.st_mode & 077) == 0) {
        return false;
    }
    // Keeps the owner's bits and drops the rest: 0644 becomes 0600, 0755 becomes 0700.
    return ::fchmod(_descriptor, info.st_mode & 0700) == 0;
}

FileContents ReadRegularFile(const std::filesystem::path& file, std::size_t maxBytes) {
    FileContents contents;
    RegularFile opened = RegularFile::Open(file, contents);
    if (!opened.IsOpen()) {
        return contents;
    }
    const auto tooLarge = [&] {
        return Verdict(FileOutcome::Refused,
                       "larger than " + std::to_string(maxBytes) + " bytes, the most read");
    };
    // Spares reading a file already known to be over the cap.
    if (opened.Size() > maxBytes) {
        return tooLarge();
    }
    // Read to the end rather than to the size fstat saw: a file that grows meanwhile is still
    // held to the cap.
    contents.bytes.reserve(opened.Size());
    constexpr std::size_t kChunk = 64 * 1024;
    std::string reason;
    // Still runs at exactly maxBytes, since one more read tells a file that ends there from a
    // longer one. Each turn adds at most kChunk, so no more than maxBytes + kChunk bytes are ever
    // held.
    while (contents.bytes.size() <= maxBytes) {
        const std::size_t before = contents.bytes.size();
        if (!opened.ReadSome(contents.bytes, kChunk, reason)) {
            return Verdict(FileOutcome::Refused, "unreadable (" + reason + ")");
        }
        // No growth means the end was reached.
        if (contents.bytes.size() == before) {
            break;
        }
    }
    if (contents.bytes.size() > maxBytes) {
        return tooLarge();
    }
    return contents;
}

// Opens nothing, so Read comes with empty `bytes`. stat follows links, so a link is judged by its
// target, and a dangling one is Missing.
FileContents CheckRegularPath(const std::filesystem::path& file) {
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0) {
        return FromErrno(errno);
    }
    if (!S_ISREG(info.st_mode)) {
        return Verdict(FileOutcome::Refused, DescribeFileType(info.st_mode) + ", not a file");
    }
    return Verdict(FileOutcome::Read);
}

}  // namespace engine
