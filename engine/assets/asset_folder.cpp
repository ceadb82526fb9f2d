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

namespace {

std::shared_ptr<const std::vector<std::uint8_t>> ReadBytes(const std::filesystem::path& file,
                                                           std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "not found";
        return nullptr;
    }
    auto bytes = std::make_shared<std::vector<std::uint8_t>>(std::istreambuf_iterator<char>(in),
                                                             std::istreambuf_iterator<char>());
    if (in.bad()) {
        error = "unreadable";
        return nullptr;
    }
    return bytes;
}

}  // namespace

bool TextAsset::Load(const AssetFolder& assets, std::string& error) {
    bytes.reset();
    if (path.empty()) {
        return true;
    }
    const auto file = assets.Resolve(path);
    if (!file) {
        error = "the path leaves the assets folder";
        return false;
    }
    bytes = assets.Cached<std::vector<std::uint8_t>>("text:" + path,
                                                     [&] { return ReadBytes(*file, error); });
    return bytes != nullptr;
}

std::optional<TextAsset> AssetFolder::LoadText(std::string_view relativePath) const {
    const std::string path(relativePath);
    if (!Resolve(path)) {
        _log.Error("asset path refused: " + path);
        return std::nullopt;
    }
    TextAsset text{path, {}};
    std::string error;
    if (!text.Load(*this, error)) {
        _log.Error("asset " + error + ": " + path);
        return std::nullopt;
    }
    return text;
}

}  // namespace engine
