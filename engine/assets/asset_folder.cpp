#include "engine/assets/asset_folder.h"

#include <fstream>
#include <iterator>
#include <system_error>

#include "engine/log/log.h"

#ifndef ENGINE_BUILD_ASSETS_DIR
#define ENGINE_BUILD_ASSETS_DIR "assets"
#endif

namespace engine {

std::filesystem::path AssetFolder::BuildDefault(std::string_view productName) {
    // An installed game finds its assets beside its executable's folder
    // (<prefix>/bin/<program>, <prefix>/share/<productName>/assets); a build finds them in the
    // source.
    std::error_code error;
    const auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!productName.empty() && !error) {
        const auto installed =
            executable.parent_path().parent_path() / "share" / productName / "assets";
        if (std::filesystem::is_directory(installed, error)) {
            return installed;
        }
    }
    return ENGINE_BUILD_ASSETS_DIR;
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

bool AssetFolder::Open(std::string_view relativePath, std::ifstream& in, std::string& error) const {
    const auto file = Resolve(relativePath);
    if (!file) {
        error = "not a path inside the assets folder";
        return false;
    }
    std::error_code ignored;
    if (!std::filesystem::is_regular_file(*file, ignored)) {
        error = "file not found";
        return false;
    }
    in.open(*file, std::ios::binary);
    if (!in.is_open()) {
        error = "file unreadable";
        return false;
    }
    return true;
}

namespace {

std::shared_ptr<const std::vector<std::uint8_t>> ReadBytes(const AssetFolder& assets,
                                                           const std::string& path,
                                                           std::string& error) {
    std::ifstream in;
    if (!assets.Open(path, in, error)) {
        return nullptr;
    }
    auto bytes = std::make_shared<std::vector<std::uint8_t>>(std::istreambuf_iterator<char>(in),
                                                             std::istreambuf_iterator<char>());
    if (in.bad()) {
        error = "file unreadable";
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
    bytes = assets.Cached<std::vector<std::uint8_t>>(
        "text:" + path, [&] { return ReadBytes(assets, path, error); });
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
        _log.Error("asset " + path + ": " + error);
        return std::nullopt;
    }
    return text;
}

}  // namespace engine
