// Pictures rasterized in an earlier run, kept on disk so that a start does not rasterize the
// same vector art again: one file per source picture and drawn size, holding the RGBA pixels
// as they came out of the rasterizer. A file is found by a hash of the source bytes and the
// size, and names the rasterizer's version and the source hash in its header, so changed art or
// an updated library make new files rather than stale pictures. Files are written whole and
// owner-only (a temporary file renamed into place); a file that is short, long or from another
// version is ignored and written again. Anything going wrong on disk costs speed only: the picture
// is rasterized as if there were no cache, with one warning line for the first failed write.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

class Log;

class RasterCache {
  public:
    /// An empty folder turns the cache off.
    explicit RasterCache(std::filesystem::path folder) : _folder(std::move(folder)) {}

    bool Enabled() const { return !_folder.empty(); }
    /// The 64-bit FNV-1a hash of a picture's source bytes.
    static std::uint64_t HashOf(std::string_view bytes);

    /// The pixels kept for the source with `hash` rasterized for `width` x `height`, as an
    /// RGBA32 surface owned by the caller (of the size the rasterizer made), or null. Something
    /// other than a file in the file's place (a FIFO, a folder) is never opened for reading: it
    /// is dropped, with one warning line, and the picture made again.
    SDL_Surface* Load(std::uint64_t hash, int width, int height, Log& log);
    /// Keeps `pixels` (RGBA32), rasterized from the source with `hash` for `width` x `height`.
    void Store(std::uint64_t hash, int width, int height, const SDL_Surface& pixels, Log& log);

  private:
    void Drop(const std::filesystem::path& file, const std::string& reason, Log& log);
    std::filesystem::path FileOf(std::uint64_t hash, int width, int height) const;

    std::filesystem::path _folder;
    bool _warned = false;
};

}  // namespace engine
