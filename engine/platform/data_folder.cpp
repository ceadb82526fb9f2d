#include "engine/platform/data_folder.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/check.h"
#include "engine/log/log.h"

namespace engine {

namespace {

std::filesystem::path AbsoluteFromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr) {
        return {};
    }
    std::filesystem::path path(value);
    return path.is_absolute() ? path : std::filesystem::path();
}

std::filesystem::path HomeFolder() {
    auto home = AbsoluteFromEnvironment("HOME");
    if (!home.empty()) {
        return home;
    }
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir) {
        std::filesystem::path fromDatabase(entry->pw_dir);
        if (fromDatabase.is_absolute()) {
            return fromDatabase;
        }
    }
    return {};
}

std::error_code LastError() {
    return {errno, std::system_category()};
}

}  // namespace

std::filesystem::path DefaultDataFolder(std::string_view productName) {
    ENGINE_CHECK(!productName.empty(), "DefaultDataFolder needs the product's name");
    auto dataHome = AbsoluteFromEnvironment("XDG_DATA_HOME");
    if (!dataHome.empty()) {
        return dataHome / productName;
    }
    // Without any home folder the working folder is the only place left that is ours to use.
    return HomeFolder() / ".local" / "share" / productName;
}

std::error_code CreatePrivateFolder(const std::filesystem::path& folder) {
    if (folder.empty()) {
        return std::make_error_code(std::errc::invalid_argument);
    }
    auto target = folder.lexically_normal();
    if (!target.has_filename() && target.has_parent_path()) {
        target = target.parent_path();  // "a/b/" names the same folder as "a/b"
    }

    // Each missing folder is made with mkdir's own mode rather than fixed up afterwards, so no
    // folder of ours is ever readable by others, not even for a moment.
    std::vector<std::filesystem::path> missing;
    std::error_code error;
    for (auto current = target; !current.empty(); current = current.parent_path()) {
        if (std::filesystem::exists(current, error)) {
            break;
        }
        if (error) {
            return error;
        }
        missing.push_back(current);
        if (current.parent_path() == current) {
            break;
        }
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        if (::mkdir(it->c_str(), 0700) != 0 && errno != EEXIST) {
            return LastError();
        }
    }
    if (!std::filesystem::is_directory(target, error)) {
        return error ? error : std::make_error_code(std::errc::not_a_directory);
    }
    return {};
}

bool EnsureFolder(const std::filesystem::path& folder, Log& log) {
    if (const auto error = CreatePrivateFolder(folder)) {
        log.Error("cannot create folder \"" + folder.string() + "\": " + error.message());
        return false;
    }
    return true;
}

}  // namespace engine
