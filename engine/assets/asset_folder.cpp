#include "engine/assets/asset_folder.h"

#include <fstream>
#include <system_error>

#include "engine/log/log.h"
#include "engine/platform/executable_path.h"
#include "engine/platform/regular_file.h"

#ifndef ENGINE_BUILD_ASSETS_DIR
#define ENGINE_BUILD_ASSETS_DIR "assets"
#endif

namespace engine {

std::filesystem::path AssetFolder::BuildDefault(std::string_view productName) {
    // An installed game finds its assets beside its executable's folder
    // (<prefix>/bin/<program>, <prefix>/share/<productName>/assets); a build finds them in the
    // source.
    const auto executable = ExecutablePath();
    if (!productName.empty() && executable) {
        const auto installed =
            executable->parent_path().parent_path() / "share" / productName / "assets";
        std::error_code error;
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

namespace {

// Far above any asset of the game (the font is mapped, not read); a bigger file is refused
// unread.
constexpr std::size_t kMaxAssetBytes = 64 * 1024 * 1024;

/// The short reason of a file that cannot be read, in the words callers have always seen.
std::string Why(const FileContents& verdict) {
    // A folder is not a file that is there; a FIFO or a device is named, it is worth knowing.
    if (verdict.outcome == FileOutcome::Missing || verdict.reason.starts_with("a folder")) {
        return "file not found";
    }
    return verdict.reason;
}

}  // namespace

bool AssetFolder::Open(std::string_view relativePath, std::ifstream& in, std::string& error) const {
    const auto file = Resolve(relativePath);
    if (!file) {
        error = "not a path inside the assets folder";
        return false;
    }
    // Looked at before it is opened: a stream would wait for ever on a FIFO.
    if (const auto verdict = CheckRegularPath(*file); verdict.outcome != FileOutcome::Read) {
        error = Why(verdict);
        return false;
    }
    in.open(*file, std::ios::binary);
    if (!in.is_open()) {
        error = "file unreadable";
        return false;
    }
    return true;
}

bool AssetFolder::Read(std::string_view relativePath, std::string& bytes,
                       std::string& error) const {
    const auto file = Resolve(relativePath);
    if (!file) {
        error = "not a path inside the assets folder";
        return false;
    }
    FileContents contents = ReadRegularFile(*file, kMaxAssetBytes);
    if (contents.outcome != FileOutcome::Read) {
        error = Why(contents);
        return false;
    }
    bytes = std::move(contents.bytes);
    return true;
}

namespace {

std::shared_ptr<const std::vector<std::uint8_t>> ReadBytes(const AssetFolder& assets,
                                                           const std::string& path,
                                                           std::string& error) {
    std::string bytes;
    if (!assets.Read(path, bytes, error)) {
        return nullptr;
    }
    return std::make_shared<std::vector<std::uint8_t>>(bytes.begin(), bytes.end());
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

void AssetFolder::WarnOnce(const std::string& key, std::string_view message) const {
    if (_reported.insert(key).second) {
        _log.Warning(message);
    }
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
