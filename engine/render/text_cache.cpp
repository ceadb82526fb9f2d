#include "engine/render/text_cache.h"

#include <cmath>
#include <utility>

#include "engine/log/log.h"
#include "engine/text/line_break.h"

namespace engine {

namespace {

constexpr std::int64_t kKeepFrames = 120;
// SDL reads memory in int-sized spans.
constexpr std::size_t kMaxFontBytes = 0x7fffffff;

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

const TextCache::TextImage* TextCache::Get(Log& log, const std::string& text, int pixelSize,
                                           int wrapWidth, TextAnchor anchor,
                                           const OutlineLook* outline) {
    if (text.empty() || pixelSize <= 0) {
        return nullptr;
    }
    const int align = WrappedAlign(anchor);
    const auto pack = [](SDL_Color c) {
        return static_cast<std::uint32_t>(c.r) << 24 | static_cast<std::uint32_t>(c.g) << 16 |
               static_cast<std::uint32_t>(c.b) << 8 | c.a;
    };
    const Key key{text,
                  pixelSize,
                  wrapWidth,
                  align,
                  outline ? pack(outline->glyph) : 0,
                  outline ? pack(outline->ring) : 0,
                  outline ? static_cast<int>(std::lround(outline->width * 256)) : -1};
    if (auto found = _entries.find(key); found != _entries.end()) {
        found->second.lastUsed = _frame;
        return &found->second.image;
    }
    TTF_Font* font = Font(log, pixelSize);
    if (!font) {
        return nullptr;
    }
    TTF_SetFontWrappedAlign(font, align);
    const std::string lines = BreakForFont(font, text, wrapWidth);
    SDL_Surface* surface =
        TTF_RenderUTF8_Blended_Wrapped(font, lines.c_str(), SDL_Color{255, 255, 255, 255}, 0);
    if (!surface) {
        log.Warning("label text could not be laid out: " + std::string(TTF_GetError()));
        return nullptr;
    }
    int pad = 0;
    if (outline) {
        SDL_Surface* baked = BakeOutline(*surface, *outline);
        SDL_FreeSurface(surface);
        surface = baked;
        if (!surface) {
            log.Warning("label outline could not be made: " + std::string(SDL_GetError()));
            return nullptr;
        }
        pad = OutlinePadding(*outline);
    }
    SDL_Texture* texture = SDL_CreateTextureFromSurface(&_renderer, surface);
    const TextImage image{texture, surface->w, surface->h, pad};
    SDL_FreeSurface(surface);
    if (!texture) {
        log.Warning("label texture could not be made: " + std::string(SDL_GetError()));
        return nullptr;
    }
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    ++_made;
    return &_entries.emplace(key, Entry{image, _frame}).first->second.image;
}

std::string TextCache::LaidOut(Log& log, const std::string& text, int pixelSize, int wrapWidth) {
    TTF_Font* font = pixelSize > 0 ? Font(log, pixelSize) : nullptr;
    return font ? BreakForFont(font, text, wrapWidth) : text;
}

void TextCache::EndFrame() {
    ++_frame;
    std::erase_if(_entries, [this](auto& item) {
        if (_frame - item.second.lastUsed <= kKeepFrames) {
            return false;
        }
        SDL_DestroyTexture(item.second.image.texture);
        return true;
    });
}

}  // namespace engine
