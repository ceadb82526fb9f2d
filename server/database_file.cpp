#include "server/database_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

#include "engine/platform/regular_file.h"
#include "engine/store/database_aside.h"

namespace server {

namespace {

std::error_code LastError() {
    return {errno, std::system_category()};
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
        return engine::DescribeFileType(info.st_mode);
    }
    return std::nullopt;
}

}  // namespace

bool IsInMemoryDatabase(const std::filesystem::path& path) {
    return path.empty() || path == ":memory:";
}

std::optional<std::string> UnusableDatabaseFile(const std::filesystem::path& path) {
    if (auto kind = NotRegular(path)) {
        return "it is " + *kind;
    }
    for (const char* suffix : engine::kDatabaseCompanions) {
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
    for (const std::string& file : {path.string(), path.string() + engine::kDatabaseCompanions[0],
                                    path.string() + engine::kDatabaseCompanions[1],
                                    path.string() + engine::kDatabaseCompanions[2]}) {
        struct stat info {};
        if (::lstat(file.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
            (info.st_mode & 0077) != 0 && ::chmod(file.c_str(), info.st_mode & 0700) != 0) {
            return LastError();
        }
    }
    return {};
}

}  // namespace server
