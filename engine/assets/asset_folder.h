// Read-only access to the game's asset files (scenes, templates, texts, sounds, sprites) under
// one root folder. Paths are relative to the root and can never leave it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class AssetFolder;
class Log;

/// The bytes of a text resource, shared and never copied; an asset reference of scene files.
struct TextAsset {
    static constexpr std::string_view kKind = "text";
    std::string path;
    std::shared_ptr<const std::vector<std::uint8_t>> bytes;

    std::span<const std::uint8_t> Bytes() const {
        return bytes ? std::span<const std::uint8_t>(*bytes) : std::span<const std::uint8_t>();
    }
    /// Reads the file named by path (empty: no text); false with a reason when it can't.
    bool Load(const AssetFolder& assets, std::string& error);
};

class AssetFolder {
  public:
    AssetFolder(std::filesystem::path root, Log& log) : _root(std::move(root)), _log(log) {}

    const std::filesystem::path& Root() const { return _root; }
    /// The file for a relative asset path, or empty when the path is absolute or climbs out.
    std::optional<std::filesystem::path> Resolve(std::string_view relativePath) const;
    /// Opens an asset file for reading; false with a short reason ("not a path inside the
    /// assets folder", "file not found", "file unreadable", "a FIFO, not a file") when it
    /// can't. Prefer Read, which never opens anything but a regular file.
    bool Open(std::string_view relativePath, std::ifstream& in, std::string& error) const;
    /// The whole asset file, read without blocking and under a byte cap; false with a short
    /// reason as Open gives (a FIFO, a device or a file too large is refused unread).
    bool Read(std::string_view relativePath, std::string& bytes, std::string& error) const;
    /// The file's bytes; a missing or unreadable file is logged once and yields nothing.
    std::optional<TextAsset> LoadText(std::string_view relativePath) const;

    /// Logs `message` as a warning the first time `key` is reported in this run, and never
    /// again: a faulty asset named by many copies of a template is one line.
    void WarnOnce(const std::string& key, std::string_view message) const;

    /// The assets folder: the one installed beside the executable under the product's name
    /// when there is one, else the build's (always the build's for an empty name).
    static std::filesystem::path BuildDefault(std::string_view productName = {});

    /// What `make` built from an asset, kept under `key` and shared by every later caller, so
    /// that a file is read and parsed once per run. A failed make (null) is not kept.
    template <class T, class Make>
    std::shared_ptr<const T> Cached(const std::string& key, Make&& make) const {
        if (const auto found = _cache.find(key); found != _cache.end()) {
            return std::static_pointer_cast<const T>(found->second);
        }
        std::shared_ptr<const T> made = make();
        if (made) {
            _cache.emplace(key, made);
        }
        return made;
    }

  private:
    std::filesystem::path _root;
    Log& _log;
    mutable std::map<std::string, std::shared_ptr<const void>, std::less<>> _cache;
    mutable std::set<std::string, std::less<>> _reported;
};

}  // namespace engine
