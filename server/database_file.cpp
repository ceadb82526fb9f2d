#include "server/database_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <string_view>

namespace server {

namespace {

constexpr const char* kCompanions[] = {"-journal", "-wal", "-shm"};

std::error_code LastError() {
    return {errno, std::system_category()};
}

bool Exists(const std::filesystem::path& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

/// What kind of thing a non-regular file is, for the log.
std::string KindOf(mode_t mode) {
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

/// Why the thing at `path` is not a regular file, or nothing (also when it is missing).
std::optional<std::string> NotRegular(const std::filesystem::path& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) {
        return std::nullopt;
    }
    if (S_ISLNK(info.st_mode) && ::stat(path.c_str(), &info) != 0) {
        return "a link to nothing";
    }
    if (!S_ISREG(info.st_mode)) {
        return KindOf(info.st_mode);
    }
    return std::nullopt;
}

std::string UtcStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    char text[32] = {};
    if (gmtime_r(&now, &parts) == nullptr ||
        std::strftime(text, sizeof(text), "%Y%m%dT%H%M%SZ", &parts) == 0) {
        return std::to_string(now);
    }
    return text;
}

}  // namespace

bool IsInMemoryDatabase(const std::filesystem::path& path) {
    return path.empty() || path == ":memory:";
}

std::optional<std::string> UnusableDatabaseFile(const std::filesystem::path& path) {
    if (auto kind = NotRegular(path)) {
        return "it is " + *kind;
    }
    for (const char* suffix : kCompanions) {
        if (auto kind = NotRegular(path.string() + suffix)) {
            return std::string("its journal \"") + suffix + "\" is " + *kind;
        }
    }
    // Non-blocking and checked again on the descriptor: the file may have been swapped since.
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (descriptor < 0) {
        return std::nullopt;  // missing, or SQLite says why
    }
    struct stat info {};
    std::optional<std::string> reason;
    if (::fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
        reason = "it is not a regular file";
    } else {
        // Checked before SQLite opens it: SQLite would clear the journals beside a file that is
        // not a database as stale, and they are to be kept with it.
        static constexpr std::string_view kMagic("SQLite format 3\0", 16);
        char header[16] = {};
        const ssize_t read = ::pread(descriptor, header, sizeof header, 0);
        if (read > 0 && std::string_view(header, static_cast<std::size_t>(read)) != kMagic) {
            reason = "it is not a database";
        }
    }
    ::close(descriptor);
    return reason;
}

std::error_code MoveDatabaseAside(const std::filesystem::path& path, std::filesystem::path& aside) {
    const auto folder = path.parent_path();
    const std::string stem = path.filename().string() + ".corrupt-" + UtcStamp();
    aside = folder / stem;
    for (int number = 2; Exists(aside); ++number) {
        aside = folder / (stem + "-" + std::to_string(number));
    }
    // A journal may be what is wrong while the file itself is missing.
    if (Exists(path) && ::rename(path.c_str(), aside.c_str()) != 0) {
        return LastError();
    }
    // Left behind, SQLite would play the journals into the new file.
    for (const char* suffix : kCompanions) {
        const std::filesystem::path companion = path.string() + suffix;
        if (Exists(companion) &&
            ::rename(companion.c_str(), (aside.string() + suffix).c_str()) != 0) {
            return LastError();
        }
    }
    return {};
}

std::error_code PreparePrivateDatabase(const std::filesystem::path& path) {
    const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (descriptor >= 0) {
        ::close(descriptor);
        return {};
    }
    if (errno != EEXIST) {
        return LastError();
    }
    // Made by an earlier run with the default mode: only its owner may read the players.
    for (const std::string& file :
         {path.string(), path.string() + kCompanions[0], path.string() + kCompanions[1],
          path.string() + kCompanions[2]}) {
        struct stat info {};
        if (::lstat(file.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
            (info.st_mode & 0077) != 0 && ::chmod(file.c_str(), info.st_mode & 0700) != 0) {
            return LastError();
        }
    }
    return {};
}

}  // namespace server
