#include "engine/render/text_cache.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/log/log.h"
#include "engine/text/line_break.h"

namespace engine {

namespace {

constexpr std::int64_t kKeepFrames = 120;
// SDL reads memory in int-sized spans.
constexpr std::size_t kMaxFontBytes = 0x7fffffff;

// Baked colours kept per layout: a label keeps one, a few more serve states it goes back to.
constexpr std::size_t kMaxTinted = 4;

std::uint32_t Pack(SDL_Color c) {
    return static_cast<std::uint32_t>(c.r) << 24 | static_cast<std::uint32_t>(c.g) << 16 |
           static_cast<std::uint32_t>(c.b) << 8 | c.a;
}

// The alpha of SDL2_ttf's white glyphs, read through SDL's own pixel format.
std::vector<std::uint8_t> CoverageOf(SDL_Surface& surface) {
    std::vector<std::uint8_t> coverage(static_cast<std::size_t>(surface.w) *
                                       static_cast<std::size_t>(surface.h));
    SDL_LockSurface(&surface);
    const int bytes = surface.format->BytesPerPixel;
    for (int y = 0; y < surface.h; ++y) {
        const auto* row = static_cast<const std::uint8_t*>(surface.pixels) + y * surface.pitch;
        for (int x = 0; x < surface.w; ++x) {
            Uint32 pixel = 0;
            SDL_memcpy(&pixel, row + x * bytes, bytes == 4 ? 4 : 0);
            Uint8 r, g, b, a;
            SDL_GetRGBA(pixel, surface.format, &r, &g, &b, &a);
            coverage[static_cast<std::size_t>(y) * surface.w + x] = a;
        }
    }
    SDL_UnlockSurface(&surface);
    return coverage;
}

std::string BreakForFont(TTF_Font* font, const std::string& text, int wrapWidth) {
    // Lines are broken here by the rules of Chinese text; the library then only follows them.
    return BreakLines(text, wrapWidth, [font](std::string_view piece) {
        int w = 0;
        const std::string line(piece);
        return TTF_SizeUTF8(font, line.c_str(), &w, nullptr) == 0 ? w : 0;
    });
}

}  // namespace

int TextCache::WrappedAlign(TextAnchor anchor) {
    switch (static_cast<int>(anchor) % 3) {
        case 0:
            return TTF_WRAPPED_ALIGN_LEFT;
        case 1:
            return TTF_WRAPPED_ALIGN_CENTER;
        default:
            return TTF_WRAPPED_ALIGN_RIGHT;
    }
}

TextCache::TextCache(SDL_Renderer& renderer, std::string fontPath)
    : _renderer(renderer), _fontPath(std::move(fontPath)) {
    _ttfReady = TTF_Init() == 0;
}

TextCache::~TextCache() {
    for (auto& [key, entry] : _entries) {
        SDL_DestroyTexture(entry.image.texture);
        for (auto& [colour, copy] : entry.tinted) {
            SDL_DestroyTexture(copy.image.texture);
        }
    }
    for (auto& [size, font] : _fonts) {
        TTF_CloseFont(font);
    }
    if (_ttfReady) {
        TTF_Quit();
    }
}

TTF_Font* TextCache::Font(Log& log, int pixelSize) {
    if (_fontMissing) {
        return nullptr;
    }
    if (auto found = _fonts.find(pixelSize); found != _fonts.end()) {
        return found->second;
    }
    std::string reason;
    if (_ttfReady && !_fontFile.IsOpen() && !_fontFile.Open(_fontPath, reason)) {
        reason = "cannot read it: " + reason;
    }
    // Reading the font from memory spares FreeType a seek and a read for each small piece.
    SDL_RWops* bytes =
        _fontFile.IsOpen() && _fontFile.Size() <= kMaxFontBytes
            ? SDL_RWFromConstMem(_fontFile.Data(), static_cast<int>(_fontFile.Size()))
            : nullptr;
    TTF_Font* font = bytes ? TTF_OpenFontRW(bytes, 1, pixelSize) : nullptr;
    if (!font) {
        _fontMissing = true;
        if (reason.empty()) {
            reason = TTF_GetError();
        }
        log.Error("no font for labels at " + _fontPath + " (" + reason +
                  "); install fonts-wqy-microhei or set the font path; labels are not drawn");
        return nullptr;
    }
    _fonts.emplace(pixelSize, font);
    return font;
}

TextCache::Key TextCache::KeyOf(const std::string& text, int pixelSize, int wrapWidth, int align,
                                const OutlineLook* outline) {
    return {text,
            pixelSize,
            wrapWidth,
            align,
            outline ? Pack(outline->glyph) : 0,
            outline ? Pack(outline->ring) : 0,
            outline ? static_cast<int>(std::lround(outline->width * 256)) : -1};
}

const TextCache::TextImage* TextCache::Get(Log& log, const std::string& text, int pixelSize,
                                           int wrapWidth, TextAnchor anchor,
                                           const OutlineLook* outline) {
    if (text.empty() || pixelSize <= 0) {
        return nullptr;
    }
    const Key key = KeyOf(text, pixelSize, wrapWidth, WrappedAlign(anchor), outline);
    Entry* entry = Layout(log, key, text, outline);
    if (!entry) {
        return nullptr;
    }
    if (!entry->image.texture) {
        entry->image.texture = FromCoverage(log, *entry, SDL_Color{255, 255, 255, 255});
        if (!entry->image.texture) {
            return nullptr;
        }
    }
    entry->imageUsed = _frame;
    return &entry->image;
}

const TextCache::TextImage* TextCache::GetTinted(Log& log, const std::string& text, int pixelSize,
                                                 int wrapWidth, TextAnchor anchor,
                                                 SDL_Color colour) {
    if (text.empty() || pixelSize <= 0) {
        return nullptr;
    }
    const Key key = KeyOf(text, pixelSize, wrapWidth, WrappedAlign(anchor), nullptr);
    Entry* entry = Layout(log, key, text, nullptr);
    if (!entry) {
        return nullptr;
    }
    const std::uint32_t packed = Pack(colour);
    auto found = entry->tinted.find(packed);
    if (found == entry->tinted.end()) {
        if (entry->tinted.size() >= kMaxTinted) {
            entry->tinted.erase(std::min_element(entry->tinted.begin(), entry->tinted.end(),
                                                 [](const auto& a, const auto& b) {
                                                     return a.second.lastUsed < b.second.lastUsed;
                                                 }));
        }
        TextImage image = entry->image;
        image.texture = FromCoverage(log, *entry, colour);
        if (!image.texture) {
            return nullptr;
        }
        found = entry->tinted.emplace(packed, Copy{image, _frame}).first;
    }
    found->second.lastUsed = _frame;
    return &found->second.image;
}

TextCache::Entry* TextCache::Layout(Log& log, const Key& key, const std::string& text,
                                    const OutlineLook* outline) {
    if (auto found = _entries.find(key); found != _entries.end()) {
        return &found->second;
    }
    const int pixelSize = std::get<1>(key);
    const int wrapWidth = std::get<2>(key);
    TTF_Font* font = Font(log, pixelSize);
    if (!font) {
        return nullptr;
    }
    TTF_SetFontWrappedAlign(font, std::get<3>(key));
    const std::string lines = BreakForFont(font, text, wrapWidth);
    SDL_Surface* surface =
        TTF_RenderUTF8_Blended_Wrapped(font, lines.c_str(), SDL_Color{255, 255, 255, 255}, 0);
    if (!surface) {
        log.Warning("label text could not be laid out: " + std::string(TTF_GetError()));
        return nullptr;
    }
    Entry entry;
    if (outline) {
        SDL_Surface* baked = BakeOutline(*surface, *outline);
        SDL_FreeSurface(surface);
        surface = baked;
        if (!surface) {
            log.Warning("label outline could not be made: " + std::string(SDL_GetError()));
            return nullptr;
        }
        entry.image.pad = OutlinePadding(*outline);
    } else {
        entry.coverage = CoverageOf(*surface);
    }
    SDL_Texture* texture = SDL_CreateTextureFromSurface(&_renderer, surface);
    entry.image.width = surface->w;
    entry.image.height = surface->h;
    SDL_FreeSurface(surface);
    if (!texture) {
        log.Warning("label texture could not be made: " + std::string(SDL_GetError()));
        return nullptr;
    }
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    entry.image.texture = texture;
    entry.imageUsed = _frame;
    ++_made;
    return &_entries.emplace(key, std::move(entry)).first->second;
}

SDL_Texture* TextCache::FromCoverage(Log& log, const Entry& entry, SDL_Color colour) {
    const int w = entry.image.width, h = entry.image.height;
    if (entry.coverage.size() != static_cast<std::size_t>(w) * static_cast<std::size_t>(h)) {
        return nullptr;  // outlined text keeps no coverage; its entry goes with its texture
    }
    // In the output's own format, which SDL copies with its quickest blend.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!surface) {
        log.Warning("label texture could not be made: " + std::string(SDL_GetError()));
        return nullptr;
    }
    for (int y = 0; y < h; ++y) {
        auto* row = static_cast<std::uint8_t*>(surface->pixels) + y * surface->pitch;
        const std::uint8_t* alpha = entry.coverage.data() + static_cast<std::size_t>(y) * w;
        for (int x = 0; x < w; ++x) {
            // As SDL modulates a white glyph by the colour when it draws one.
            row[x * 4 + 0] = colour.r;
            row[x * 4 + 1] = colour.g;
            row[x * 4 + 2] = colour.b;
            row[x * 4 + 3] = static_cast<std::uint8_t>(alpha[x] * colour.a / 255);
        }
    }
    SDL_Texture* texture = SDL_CreateTextureFromSurface(&_renderer, surface);
    SDL_FreeSurface(surface);
    if (!texture) {
        log.Warning("label texture could not be made: " + std::string(SDL_GetError()));
        return nullptr;
    }
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    ++_copies;
    return texture;
}

std::string TextCache::LaidOut(Log& log, const std::string& text, int pixelSize, int wrapWidth) {
    TTF_Font* font = pixelSize > 0 ? Font(log, pixelSize) : nullptr;
    return font ? BreakForFont(font, text, wrapWidth) : text;
}

void TextCache::EndFrame() {
    ++_frame;
    const auto stale = [this](std::int64_t lastUsed) { return _frame - lastUsed > kKeepFrames; };
    for (auto item = _entries.begin(); item != _entries.end();) {
        Entry& entry = item->second;
        if (entry.image.texture && stale(entry.imageUsed)) {
            SDL_DestroyTexture(entry.image.texture);
            entry.image.texture = nullptr;
        }
        for (auto copy = entry.tinted.begin(); copy != entry.tinted.end();) {
            if (stale(copy->second.lastUsed)) {
                SDL_DestroyTexture(copy->second.image.texture);
                copy = entry.tinted.erase(copy);
            } else {
                ++copy;
            }
        }
        item =
            !entry.image.texture && entry.tinted.empty() ? _entries.erase(item) : std::next(item);
    }
}

std::size_t TextCache::TextureCount() const {
    std::size_t count = 0;
    for (const auto& [key, entry] : _entries) {
        count += (entry.image.texture ? 1 : 0) + entry.tinted.size();
    }
    return count;
}

}  // namespace engine
