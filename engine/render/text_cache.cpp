/*
 * Turns label text into textures and keeps them while they are drawn. A lookup breaks the text
 * into lines, has the font chain draw it once, and stores the layout under text, size, wrap width,
 * alignment and outline. Plain layouts also keep their glyph alpha in memory, so white or coloured
 * textures can be made again without another layout; outlined ones are baked whole. Lookups stamp
 * what they hand out with the current frame number, and the once-per-frame EndFrame advances that
 * number and drops textures whose stamp is too old.
 */
#include "engine/render/text_cache.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/log/log.h"
#include "engine/text/line_break.h"

namespace engine {

namespace {

// A texture stamped in frame 10 is kept through frame 130 and destroyed by the EndFrame that
// reaches 131.
constexpr std::int64_t kTextKeepFrames = 120;

// Baked colours kept per layout: a label keeps one, a few more serve states it goes back to.
constexpr std::size_t kMaxTinted = 4;

// Red goes in the top byte and alpha in the lowest, so (255, 128, 0, 255) becomes 0xFF8000FF.
// Colours that differ in any channel, alpha included, get different values, which lets the result
// serve as a map key.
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
        // Rows are found by pitch, since SDL may pad a row beyond width times pixel size; the
        // coverage array itself has no padding.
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

// Copies a surface of four bytes per pixel row by row, leaving out any pitch padding. ColourOf
// depends on this tight packing when it uploads with a pitch of w * 4.
std::vector<std::uint8_t> PixelsOf(const SDL_Surface& surface) {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(surface.w) * surface.h * 4);
    for (int y = 0; y < surface.h; ++y) {
        SDL_memcpy(pixels.data() + static_cast<std::size_t>(y) * surface.w * 4,
                   static_cast<const std::uint8_t*>(surface.pixels) + y * surface.pitch,
                   static_cast<std::size_t>(surface.w) * 4);
    }
    return pixels;
}

// The chain's measures, for fitting text to a label.
class ChainMeasure final : public TextMeasure {
  public:
    ChainMeasure(FontChain& fonts, Log& log) : _fonts(fonts), _log(log) {}
    int LineWidth(std::string_view line, int pixelSize) override {
        return _fonts.Width(_log, line, pixelSize);
    }
    int BlockHeight(int lines, int pixelSize) override {
        return _fonts.BlockHeight(_log, lines, pixelSize);
    }

  private:
    FontChain& _fonts;
    Log& _log;
};

}  // namespace

// Only the column of the anchor matters here: values 0, 3 and 6 give left, 1, 4 and 7 centre, the
// rest right. This relies on the enum being numbered row by row with three columns each.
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

TextCache::TextCache(SDL_Renderer& renderer, std::vector<std::string> fontPaths)
    : _renderer(renderer), _fonts(std::move(fontPaths)) {}

// The textures belong to the SDL renderer, so the cache has to be destroyed before that renderer
// is.
TextCache::~TextCache() {
    for (auto& [key, entry] : _entries) {
        SDL_DestroyTexture(entry.image.texture);
        SDL_DestroyTexture(entry.colour);
        for (auto& [colour, copy] : entry.tinted) {
            SDL_DestroyTexture(copy.image.texture);
        }
    }
}

std::string TextCache::Broken(Log& log, const std::string& text, int pixelSize, int wrapWidth) {
    // Lines are broken here by the rules of Chinese text; drawing then only follows them.
    return BreakLines(text, wrapWidth, [this, &log, pixelSize](std::string_view piece) {
        return _fonts.Width(log, piece, pixelSize);
    });
}

// The fill colour of plain text is left out, so labels that differ only in colour share one
// layout. Outline width is kept in steps of 1/256: 1.5 becomes 384. Without an outline it is -1,
// which keeps plain text apart from an outline of width 0 with fully zero colours.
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
    // EndFrame may have dropped the white texture while a tinted copy or the colour texture kept
    // the entry alive; it is then remade from the stored coverage.
    if (!entry->image.texture) {
        entry->image.texture = FromCoverage(log, *entry, SDL_Color{255, 255, 255, 255});
        if (!entry->image.texture) {
            return nullptr;
        }
    }
    entry->imageUsed = _frame;
    // Refreshed on every call because EndFrame clears entry.colour but not this copy of the
    // pointer, which would otherwise still name a destroyed texture.
    entry->image.colour = ColourOf(log, *entry);
    return &entry->image;
}

// Serves glyphs with the colour already in their pixels, so drawing needs no modulation. The white
// texture that Layout makes is not stamped here; if only tinted copies are drawn it ages out, and
// the entry lives on through them.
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
        // Copies size and padding from the white image; its texture is replaced at once, so the
        // two never share one.
        TextImage image = entry->image;
        image.texture = FromCoverage(log, *entry, colour);
        if (!image.texture) {
            return nullptr;
        }
        found = entry->tinted.emplace(packed, Copy{image, _frame}).first;
    }
    found->second.lastUsed = _frame;
    found->second.image.colour = ColourOf(log, *entry);
    return &found->second.image;
}

// Finds the entry for the key or makes it, with its white or outlined texture. A failure stores
// nothing, so the next call with the same key tries again.
TextCache::Entry* TextCache::Layout(Log& log, const Key& key, const std::string& text,
                                    const OutlineLook* outline) {
    if (auto found = _entries.find(key); found != _entries.end()) {
        return &found->second;
    }
    const int pixelSize = std::get<1>(key);
    const int wrapWidth = std::get<2>(key);
    if (!_fonts.Usable(log, pixelSize)) {
        return nullptr;
    }
    std::string why;
    DrawnText drawn =
        _fonts.Draw(log, Broken(log, text, pixelSize, wrapWidth), pixelSize, std::get<3>(key), why);
    if (!drawn.glyphs) {
        log.Warning("label text could not be laid out: " + why);
        return nullptr;
    }
    // A borrowed pointer: drawn or baked owns the surface and frees it on every return path.
    SDL_Surface* surface = drawn.glyphs.get();
    SurfacePtr baked;
    Entry entry;
    if (outline) {
        // Colour glyphs are passed into the bake, so an outlined entry keeps no colour pixels and
        // ColourOf gives null for it.
        baked.reset(BakeOutline(*surface, *outline, drawn.colour.get()));
        surface = baked.get();
        if (!surface) {
            log.Warning("label outline could not be made: " + std::string(SDL_GetError()));
            return nullptr;
        }
        entry.image.pad = OutlinePadding(*outline);
    } else {
        entry.coverage = CoverageOf(*surface);
        if (drawn.colour) {
            entry.colourPixels = PixelsOf(*drawn.colour);
        }
    }
    // The size recorded below is that of the surface actually uploaded, so for outlined text it is
    // the baked surface's size.
    SDL_Texture* texture = SDL_CreateTextureFromSurface(&_renderer, surface);
    entry.image.width = surface->w;
    entry.image.height = surface->h;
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
            // Colour stays unmultiplied and only alpha is scaled: coverage 200 with colour alpha
            // 128 gives 200 * 128 / 255 = 100.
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

// Gives the texture of glyphs that bring their own colours, or null when the text has none. It is
// made on first use and shared by the white image and all tinted copies, since the label's colour
// is not baked into it.
SDL_Texture* TextCache::ColourOf(Log& log, Entry& entry) {
    if (entry.colourPixels.empty()) {
        return nullptr;
    }
    entry.colourUsed = _frame;
    if (entry.colour) {
        return entry.colour;
    }
    const int w = entry.image.width, h = entry.image.height;
    SDL_Texture* texture =
        SDL_CreateTexture(&_renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, w, h);
    if (!texture || SDL_UpdateTexture(texture, nullptr, entry.colourPixels.data(), w * 4) != 0) {
        // The error is read before the destroy call, which sets a new one when the texture is
        // null. entry.colour stays null, so a later call tries again.
        log.Warning("label texture could not be made: " + std::string(SDL_GetError()));
        SDL_DestroyTexture(texture);
        return nullptr;
    }
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    ++_copies;
    entry.colour = texture;
    return texture;
}

// Gives the same line breaks that Layout draws, without making a texture. With a size of zero or
// less, or no usable font, the text comes back unbroken.
std::string TextCache::LaidOut(Log& log, const std::string& text, int pixelSize, int wrapWidth) {
    return pixelSize > 0 && _fonts.Usable(log, pixelSize) ? Broken(log, text, pixelSize, wrapWidth)
                                                          : text;
}

FittedText TextCache::Fit(Log& log, const std::string& text, const FitRequest& request) {
    const int pixelSize = PixelSizeOf(request.fontSize, request.pixelsPerUnit);
    // With no usable font nothing can be measured, so text and font size are returned as
    // requested.
    if (!_fonts.Usable(log, pixelSize)) {
        return {text, request.fontSize, pixelSize, false};
    }
    ChainMeasure measure(_fonts, log);
    return FitText(text, request, measure);
}

// Each texture ages by its own stamp, so a layout can lose its white texture and keep a tint that
// is still drawn.
void TextCache::EndFrame() {
    ++_frame;
    const auto stale = [this](std::int64_t lastUsed) {
        return _frame - lastUsed > kTextKeepFrames;
    };
    for (auto item = _entries.begin(); item != _entries.end();) {
        Entry& entry = item->second;
        if (entry.image.texture && stale(entry.imageUsed)) {
            SDL_DestroyTexture(entry.image.texture);
            entry.image.texture = nullptr;
        }
        if (entry.colour && stale(entry.colourUsed)) {
            SDL_DestroyTexture(entry.colour);
            entry.colour = nullptr;
        }
        for (auto copy = entry.tinted.begin(); copy != entry.tinted.end();) {
            if (stale(copy->second.lastUsed)) {
                SDL_DestroyTexture(copy->second.image.texture);
                copy = entry.tinted.erase(copy);
            } else {
                ++copy;
            }
        }
        // The entry, with its coverage and colour pixels, goes only once no texture is left; after
        // that the text must be laid out again.
        item = !entry.image.texture && !entry.colour && entry.tinted.empty() ? _entries.erase(item)
                                                                             : std::next(item);
    }
}

std::size_t TextCache::TextureCount() const {
    std::size_t count = 0;
    for (const auto& [key, entry] : _entries) {
        // Tinted copies are counted without a null check because GetTinted stores one only after
        // its texture was made.
        count += (entry.image.texture ? 1 : 0) + (entry.colour ? 1 : 0) + entry.tinted.size();
    }
    return count;
}

}  // namespace engine
