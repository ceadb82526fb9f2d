/*
 * Keeps the pictures in a list ordered by use and an index from address to list node. Both, and
 * the byte total, must change together, which is why single removals go through Erase.
 */
#include "client/services/avatar_cache.h"

#include <iterator>
#include <utility>

namespace {

std::size_t TextureBytes(const engine::TextureSprite& sprite) {
    return sprite.texture ? sprite.texture->pixels.size() : 0;
}

}  // namespace

std::optional<engine::TextureSprite> AvatarCache::Find(std::string_view url) {
    const auto found = _index.find(url);
    if (found == _index.end()) {
        return std::nullopt;
    }
    // Splicing relinks the node without invalidating its iterator, so the index needs no update.
    _order.splice(_order.begin(), _order, found->second);
    return found->second->sprite;
}

void AvatarCache::Insert(std::string url, engine::TextureSprite sprite) {
    // Removed before the size test, so an oversized replacement leaves the address absent.
    if (const auto found = _index.find(url); found != _index.end()) {
        Erase(found->second);
    }
    const std::size_t bytes = TextureBytes(sprite);
    if (bytes > _limits.maxBytes || _limits.maxCount == 0) {
        return;
    }
    _order.push_front(Entry{url, std::move(sprite), bytes});
    _index.emplace(std::move(url), _order.begin());
    _bytes += bytes;
    EvictToLimits();
}

void AvatarCache::SetLimits(Limits limits) {
    _limits = limits;
    EvictToLimits();
}

void AvatarCache::Clear() {
    _index.clear();
    _order.clear();
    _bytes = 0;
}

void AvatarCache::Erase(Order::iterator entry) {
    // The node goes last, as its size and address are still needed here.
    _bytes -= entry->bytes;
    _index.erase(entry->url);
    _order.erase(entry);
}

void AvatarCache::EvictToLimits() {
    while (!_order.empty() && (_order.size() > _limits.maxCount || _bytes > _limits.maxBytes)) {
        Erase(std::prev(_order.end()));
    }
}
