// Decoded avatars by address, bounded both in count and in texture bytes: when either limit is
// passed the least recently used pictures go first. Finding a picture makes it the most recently
// used. An evicted address is simply absent, so whoever asks for it again downloads it again.
// Pictures still shown on screen stay alive through their sprites; only the cache lets go.
#pragma once

#include <cstddef>
#include <list>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "engine/ui/texture.h"

class AvatarCache {
  public:
    struct Limits {
        std::size_t maxCount = 0;
        std::size_t maxBytes = 0;
    };

    explicit AvatarCache(Limits limits) : _limits(limits) {}

    /// The picture under `url`, now the most recently used; nothing if it is not cached.
    std::optional<engine::TextureSprite> Find(std::string_view url);
    /// Caches `sprite` under `url` as the most recently used (replacing what was there), then
    /// evicts the least recently used until both limits hold. A picture bigger than the byte
    /// limit on its own is not kept.
    void Insert(std::string url, engine::TextureSprite sprite);
    /// New limits, evicting at once down to them.
    void SetLimits(Limits limits);
    void Clear();

    bool Contains(std::string_view url) const { return _index.contains(url); }
    std::size_t Count() const { return _index.size(); }
    /// Pixel bytes of the cached textures.
    std::size_t Bytes() const { return _bytes; }
    const Limits& GetLimits() const { return _limits; }

  private:
    struct Entry {
        std::string url;
        engine::TextureSprite sprite;
        std::size_t bytes = 0;
    };
    using Order = std::list<Entry>;

    void Erase(Order::iterator entry);
    void EvictToLimits();

    Limits _limits;
    // Most recently used first.
    Order _order;
    std::map<std::string, Order::iterator, std::less<>> _index;
    std::size_t _bytes = 0;
};
