#include "engine/ui/asset_file.h"

#include <filesystem>
#include <system_error>

#include "engine/assets/asset_folder.h"

namespace engine {

bool CheckAssetFile(const AssetFolder& assets, std::string_view kind, const std::string& path,
                    std::string& error) {
    if (path.empty()) {
        return true;
    }
    const auto file = assets.Resolve(path);
    if (!file) {
        error = std::string(kind) + " path refused: " + path;
        return false;
    }
    std::error_code failure;
    if (!std::filesystem::is_regular_file(*file, failure)) {
        error = std::string(kind) + " not found: " + path;
        return false;
    }
    return true;
}

}  // namespace engine
