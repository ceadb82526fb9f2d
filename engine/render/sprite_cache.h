// Sprite pictures as textures of one SDL renderer, read from the assets folder and kept while
// they are drawn. An SVG is rasterized at the size it is drawn (so it stays sharp at any scale)
// and kept per path and size; a PNG is read once per path. The grey look is a second texture
// made from the picture's luminance. A picture that cannot be read is logged once and then
// drawn as nothing. Entries not drawn for a while are let go, so animated sizes do not pile up.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <tuple>

namespace engine {

class AssetFolder;
class Log;

class SpriteCache {
  public:
    explicit SpriteCache(SDL_Renderer& renderer) : _renderer(renderer) {}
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

  private:
    using Key = std::tuple<std::string, int, int, bool>;
    struct Entry {
        SDL_Texture* texture = nullptr;
        std::int64_t lastUsed = 0;
    };

    SDL_Texture* Make(const AssetFolder& assets, Log& log, const Key& key);

    SDL_Renderer& _renderer;
    std::map<Key, Entry> _entries;
    std::set<std::string> _failed;
    std::int64_t _frame = 0;
    std::int64_t _made = 0;
};

}  // namespace engine
