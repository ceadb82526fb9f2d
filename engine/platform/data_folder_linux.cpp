// The data folder on a Linux desktop: the XDG base-directory convention.
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "engine/core/check.h"
#include "engine/platform/data_folder.h"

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

}  // namespace engine
