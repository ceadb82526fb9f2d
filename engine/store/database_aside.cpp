/*
 * Renames a database file and its companion files to one unused, time-stamped name in the same
 * folder. The name is chosen first, then the main file moves, then the companions; the first
 * failed rename ends the run and returns its error, leaving earlier moves in place.
 */
#include "engine/store/database_aside.h"

#include <ctime>
#include <string>

namespace engine {

namespace {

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

// Looks at the link itself, so a dangling symlink still counts as occupying the name.
bool AnythingAt(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::exists(std::filesystem::symlink_status(path, error));
}

std::error_code MoveDatabaseAside(const std::filesystem::path& file, std::filesystem::path& aside) {
    const auto folder = file.parent_path();
    const std::string stem = file.filename().string() + ".corrupt-" + UtcStamp();
    aside = folder / stem;
    // A second move within the same second gets "-2" after the stamp, the next "-3".
    for (int number = 2; AnythingAt(aside); ++number) {
        aside = folder / (stem + "-" + std::to_string(number));
    }
    std::error_code error;
    // A missing main file is no error; leftover companions still move.
    if (AnythingAt(file)) {
        std::filesystem::rename(file, aside, error);
        if (error) {
            return error;
        }
    }
    for (const char* suffix : kDatabaseCompanions) {
        const std::filesystem::path companion = file.string() + suffix;
        if (AnythingAt(companion)) {
            // The suffix goes after the full new name, so companions still match the moved file.
            std::filesystem::rename(companion, aside.string() + suffix, error);
            if (error) {
                return error;
            }
        }
    }
    return {};
}

}  // namespace engine
