#include "engine/render/sprite_cache.h"

#include <SDL_image.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/assets/asset_folder.h"
#include "engine/log/log.h"
#include "engine/platform/regular_file.h"

namespace engine {

namespace {

constexpr std::int64_t kSpriteKeepFrames = 120;
// Far above any picture of the game; a bigger file is refused unread.
constexpr std::size_t kMaxSpriteBytes = 16 * 1024 * 1024;

bool IsSvg(std::string_view path) {
    return path.size() >= 4 && SDL_strcasecmp(path.data() + path.size() - 4, ".svg") == 0;
}

void MakeGrey(SDL_Surface& surface) {
    SDL_LockSurface(&surface);
    for (int y = 0; y < surface.h; ++y) {
        auto* row = static_cast<std::uint8_t*>(surface.pixels) + y * surface.pitch;
        for (int x = 0; x < surface.w; ++x) {
            std::uint8_t* pixel = row + x * 4;  // RGBA32: bytes in red, green, blue, alpha order
            const auto luminance =
                static_cast<std::uint8_t>((pixel[0] * 77 + pixel[1] * 150 + pixel[2] * 29) >> 8);
            pixel[0] = pixel[1] = pixel[2] = luminance;
        }
    }
    SDL_UnlockSurface(&surface);
}

// SDL2_image keeps an SVG's aspect, so a picture drawn at another aspect comes out smaller than
// its rectangle. Stretched once here, the way the software renderer would stretch it on every
// copy (nearest texel, no blending), it is then drawn by a plain copy, several times quicker.
SDL_Surface* StretchedTo(SDL_Surface* pixels, int width, int height) {
    if (pixels->w == width && pixels->h == height) {
        return pixels;
    }
    SDL_Surface* stretched =
        SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (stretched) {
        SDL_SetSurfaceBlendMode(pixels, SDL_BLENDMODE_NONE);
        if (SDL_BlitScaled(pixels, nullptr, stretched, nullptr) != 0) {
            SDL_FreeSurface(stretched);
            stretched = nullptr;
        }
    }
    SDL_FreeSurface(pixels);
    return stretched;
}

bool IsOpaque(const SDL_Surface& surface) {
    std::uint8_t all = 255;
    for (int y = 0; y < surface.h; ++y) {
        const auto* row = static_cast<const std::uint8_t*>(surface.pixels) + y * surface.pitch;
        for (int x = 0; x < surface.w; ++x) {
            all &= row[x * 4 + 3];  // RGBA32: alpha is the fourth byte
        }
    }
    return all == 255;
}

}  // namespace

SpriteCache::~SpriteCache() {
    for (auto& [key, entry] : _entries) {
        SDL_DestroyTexture(entry.texture);
    }
}

SDL_Texture* SpriteCache::Get(const AssetFolder& assets, Log& log, const std::string& path,
                              int width, int height, bool grey) {
    if (_failed.contains(path) || width <= 0 || height <= 0) {
        return nullptr;
    }
    // Only SVG depends on the drawn size; a bitmap is one texture whatever the size.
    const Key key = IsSvg(path) ? Key{path, width, height, grey} : Key{path, 0, 0, grey};
    if (auto found = _entries.find(key); found != _entries.end()) {
        found->second.lastUsed = _frame;
        return found->second.texture;
    }
    SDL_Texture* texture = Make(assets, log, key);
    if (!texture) {
        _failed.insert(path);
        return nullptr;
    }
    ++_made;
    _entries.emplace(key, Entry{texture, _frame});
    return texture;
}

SDL_Texture* SpriteCache::Make(const AssetFolder& assets, Log& log, const Key& key) {
    const auto& [path, width, height, grey] = key;
    const auto file = assets.Resolve(path);
    if (!file) {
        log.Error("sprite " + path + ": not a path inside the assets folder");
        return nullptr;
    }
    SDL_Surface* pixels = Pixels(*file, log, key);
    if (!pixels) {
        return nullptr;
    }
    if (width > 0 && height > 0) {  // an SVG's key has its drawn size; a bitmap serves any size
        pixels = StretchedTo(pixels, width, height);
        if (!pixels) {
            log.Error("sprite " + path + ": " + SDL_GetError());
            return nullptr;
        }
    }
    if (grey) {
        MakeGrey(*pixels);
    }
    const bool opaque = IsOpaque(*pixels);
    SDL_Texture* texture = SDL_CreateTextureFromSurface(&_renderer, pixels);
    SDL_FreeSurface(pixels);
    if (!texture) {
        log.Error("sprite " + path + ": " + SDL_GetError());
        return nullptr;
    }
    // An opaque picture needs no blending: a plain copy is several times quicker.
    SDL_SetTextureBlendMode(texture, opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    return texture;
}

SDL_Surface* SpriteCache::Pixels(const std::filesystem::path& file, Log& log, const Key& key) {
    const auto& [path, width, height, grey] = key;
    const bool svg = IsSvg(path);
    // Read here rather than by the image library, so that a FIFO or a folder in the picture's
    // place is refused instead of waited for.
    FileContents source = ReadRegularFile(file, kMaxSpriteBytes);
    if (source.outcome != FileOutcome::Read) {
        log.Error("sprite " + path + ": " +
                  (source.outcome == FileOutcome::Missing ? "file not found" : source.reason));
        return nullptr;
    }
    const std::uint64_t hash = svg && _rasters.Enabled() ? RasterCache::HashOf(source.bytes) : 0;
    if (svg) {
        if (SDL_Surface* kept = _rasters.Load(hash, width, height, log)) {
            return kept;
        }
    }
    SDL_RWops* stream =
        SDL_RWFromConstMem(source.bytes.data(), static_cast<int>(source.bytes.size()));
    if (!stream) {
        log.Error("sprite " + path + ": " + SDL_GetError());
        return nullptr;
    }
    SDL_Surface* loaded = svg ? IMG_LoadSizedSVG_RW(stream, width, height) : IMG_Load_RW(stream, 0);
    SDL_RWclose(stream);
    if (!loaded) {
        log.Error("sprite " + path + ": " + IMG_GetError());
        return nullptr;
    }
    SDL_Surface* pixels = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!pixels) {
        log.Error("sprite " + path + ": " + SDL_GetError());
        return nullptr;
    }
    if (svg) {
        ++_rasterized;
        _rasters.Store(hash, width, height, *pixels, log);
    }
    return pixels;
}

void SpriteCache::EndFrame() {
    ++_frame;
    std::erase_if(_entries, [this](auto& item) {
        if (_frame - item.second.lastUsed <= kSpriteKeepFrames) {
            return false;
        }
        SDL_DestroyTexture(item.second.texture);
        return true;
    });
}

}  // namespace engine
