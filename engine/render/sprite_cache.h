// Sprite pictures as textures of one SDL renderer, read from the assets folder and kept while
// they are drawn. An SVG is rasterized at the size it is drawn (so it stays sharp at any scale)
// and kept per path and size, stretched once to exactly that size when the rasterizer kept the
// picture's own aspect, so that drawing it is a plain copy; a PNG is read once per path. The grey
// look is a second texture made from the picture's luminance. A picture that cannot be read is
// logged once and then drawn as nothing. Entries not drawn for a while are let go, so animated
// sizes do not pile up. Rasterized SVG pixels are also kept on disk (raster_cache.h) when given a
// folder, so that the next start reads them instead of rasterizing again (as rasterized, before the
// stretch).
#pragma once

#include <SDL.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <tuple>

#include "engine/render/raster_cache.h"

namespace engine {

class AssetFolder;
class Log;

class SpriteCache {
  public:
    /// `rasterFolder` keeps rasterized pictures between runs; empty for none.
    explicit SpriteCache(SDL_Renderer& renderer, std::filesystem::path rasterFolder = {})
        : _renderer(renderer), _rasters(std::move(rasterFolder)) {}
    ~SpriteCache();
    SpriteCache(const SpriteCache&) = delete;
    SpriteCache& operator=(const SpriteCache&) = delete;

    /// The texture of `path` for drawing at `width` x `height` pixels, or null.
    SDL_Texture* Get(const AssetFolder& assets, Log& log, const std::string& path, int width,
                     int height, bool grey);
    /// Called once per frame: lets go of pictures not drawn in the last frames.
    void EndFrame();
    /// How many textures were made so far (a cache hit makes none).
    std::int64_t TexturesMade() const { return _made; }
    /// How many SVG pictures were rasterized so far (pixels kept on disk need none).
    std::int64_t Rasterized() const { return _rasterized; }

  private:
    using Key = std::tuple<std::string, int, int, bool>;
    struct Entry {
        SDL_Texture* texture = nullptr;
        std::int64_t lastUsed = 0;
    };

    SDL_Texture* Make(const AssetFolder& assets, Log& log, const Key& key);
    /// The picture's pixels as RGBA32, or null (logged).
    SDL_Surface* Pixels(const std::filesystem::path& file, Log& log, const Key& key);

    SDL_Renderer& _renderer;
    RasterCache _rasters;
    std::map<Key, Entry> _entries;
    std::set<std::string> _failed;
    std::int64_t _frame = 0;
    std::int64_t _made = 0;
    std::int64_t _rasterized = 0;
};

}  // namespace engine
