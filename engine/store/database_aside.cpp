#include "engine/store/database_aside.h"

#include <ctime>
#include <string>

namespace engine {

namespace {

bool Exists(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::exists(std::filesystem::symlink_status(path, error));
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

std::error_code MoveDatabaseAside(const std::filesystem::path& file, std::filesystem::path& aside) {
    const auto folder = file.parent_path();
    const std::string stem = file.filename().string() + ".corrupt-" + UtcStamp();
    aside = folder / stem;
    for (int number = 2; Exists(aside); ++number) {
        aside = folder / (stem + "-" + std::to_string(number));
    }
    std::error_code error;
    if (Exists(file)) {
        std::filesystem::rename(file, aside, error);
        if (error) {
            return error;
        }
    }
    for (const char* suffix : kDatabaseCompanions) {
        const std::filesystem::path companion = file.string() + suffix;
        if (Exists(companion)) {
            std::filesystem::rename(companion, aside.string() + suffix, error);
            if (error) {
                return error;
            }
        }
    }
    return {};
}

}  // namespace engine
