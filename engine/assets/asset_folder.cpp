#include "engine/assets/asset_folder.h"

#include <fstream>
#include <iterator>

#include "engine/log/log.h"

#ifndef IDLETOWER_ASSETS_DIR
#define IDLETOWER_ASSETS_DIR "assets"
#endif

namespace engine {

std::filesystem::path AssetFolder::BuildDefault() {
    return IDLETOWER_ASSETS_DIR;
}

std::optional<std::filesystem::path> AssetFolder::Resolve(std::string_view relativePath) const {
    const std::filesystem::path relative(relativePath);
    if (relative.empty() || relative.is_absolute() || relative.has_root_name()) {
        return std::nullopt;
    }
    for (const auto& part : relative) {
        if (part == "..") {
            return std::nullopt;
        }
    }
    return _root / relative;
}

std::optional<TextAsset> AssetFolder::LoadText(std::string_view relativePath) const {
    const auto file = Resolve(relativePath);
    if (!file) {
        _log.Error("asset path refused: " + std::string(relativePath));
        return std::nullopt;
    }
    std::ifstream in(*file, std::ios::binary);
    if (!in) {
        _log.Error("asset not found: " + std::string(relativePath));
        return std::nullopt;
    }
    auto bytes = std::make_shared<std::vector<std::uint8_t>>(std::istreambuf_iterator<char>(in),
                                                             std::istreambuf_iterator<char>());
    if (in.bad()) {
        _log.Error("asset unreadable: " + std::string(relativePath));
        return std::nullopt;
    }
    return TextAsset{std::string(relativePath), std::move(bytes)};
}

}  // namespace engine
