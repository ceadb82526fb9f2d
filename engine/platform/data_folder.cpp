#include "engine/platform/data_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "engine/log/log.h"

namespace engine {

namespace {

std::error_code LastError() {
    return {errno, std::system_category()};
}

}  // namespace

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
