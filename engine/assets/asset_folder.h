// Read-only access to the game's asset files (scenes, templates, texts, sounds, sprites) under
// one root folder. Paths are relative to the root and can never leave it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Log;

/// The bytes of a text resource, shared and never copied.
struct TextAsset {
    std::string name;
    std::shared_ptr<const std::vector<std::uint8_t>> bytes;

    std::span<const std::uint8_t> Bytes() const {
        return bytes ? std::span<const std::uint8_t>(*bytes) : std::span<const std::uint8_t>();
    }
};

class AssetFolder {
  public:
    AssetFolder(std::filesystem::path root, Log& log) : _root(std::move(root)), _log(log) {}

    const std::filesystem::path& Root() const { return _root; }
    /// The file for a relative asset path, or empty when the path is absolute or climbs out.
    std::optional<std::filesystem::path> Resolve(std::string_view relativePath) const;
    /// The file's bytes; a missing or unreadable file is logged once and yields nothing.
    std::optional<TextAsset> LoadText(std::string_view relativePath) const;

    /// The assets folder of this build.
    static std::filesystem::path BuildDefault();

  private:
    std::filesystem::path _root;
    Log& _log;
};

}  // namespace engine
