// Laid-out label text as textures of one SDL renderer, drawn with a chain of fonts (font_chain.h).
// Text is drawn white and tinted when drawn, so one texture serves every colour of the same
// text; a label that keeps its colour gets a copy with the colour baked in (GetTinted), since a
// tinted copy sends the software renderer down its slowest blit. Colour glyphs (emoji) are not
// tinted: they come as a second texture of the same size, drawn over the first with the label's
// alpha only. Outlined text has its colours and outline baked in, colour glyphs included.
// A layout is kept per text, pixel size, wrap width, alignment and outline, and made again only
// when one of those changes, since laying text out costs several times drawing it; its glyphs'
// coverage stays with it, so the white texture and the baked copies are made without laying the
// text out again. Textures not drawn for a while are let go, and a layout with them; a layout
// keeps few baked colours, so a slow colour animation does not pile them up. Without the first
// font of the chain there is one clear error, after which labels draw as nothing.
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "engine/render/font_chain.h"
#include "engine/render/outline_bake.h"
#include "engine/render/text_fit.h"
#include "engine/ui/text.h"

namespace engine {

class Log;

class TextCache {
  public:
    struct TextImage {
        SDL_Texture* texture = nullptr;
        int width = 0;
        int height = 0;
        /// Pixels of outline around the text on every side (within width and height).
        int pad = 0;
        /// The colour glyphs, in their own colours, to be drawn over `texture` untinted with the
        /// label's alpha; null when there are none (and for outlined text, which has them in).
        SDL_Texture* colour = nullptr;
    };

    /// Labels drawn with `fontPaths`, tried in order (font_chain.h).
    TextCache(SDL_Renderer& renderer, std::vector<std::string> fontPaths);
    ~TextCache();
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    /// The texture of `text` at `pixelSize`, wrapped at `wrapWidth` pixels (0: only at line
    /// breaks) and aligned by the anchor's column; null for empty text or without a font.
    /// With `outline`, the outline is baked in (outline_bake.h) and the colours are its.
    const TextImage* Get(Log& log, const std::string& text, int pixelSize, int wrapWidth,
                         TextAnchor anchor, const OutlineLook* outline = nullptr);
    /// The same layout with its glyphs baked in `colour` (straight alpha: the colour's alpha times
    /// the glyphs' coverage), to be drawn untinted; null as for Get. Not for outlined text.
    const TextImage* GetTinted(Log& log, const std::string& text, int pixelSize, int wrapWidth,
                               TextAnchor anchor, SDL_Color colour);
    /// The text with the line breaks Get puts in before it is drawn; the text itself without a
    /// font.
    std::string LaidOut(Log& log, const std::string& text, int pixelSize, int wrapWidth);
    /// `text` made to fit by the request's overflow mode (text_fit.h), measured with the fonts;
    /// the text as it is, at the request's size, without a font.
    FittedText Fit(Log& log, const std::string& text, const FitRequest& request);
    FontChain& Fonts() { return _fonts; }
    /// SDL2_ttf's wrapped alignment for the anchor's column.
    static int WrappedAlign(TextAnchor anchor);
    void EndFrame();
    /// How many times text was laid out into a texture (a cache hit makes none).
    std::int64_t TexturesMade() const { return _made; }
    /// How many baked copies and white textures were made from kept layouts.
    std::int64_t CopiesMade() const { return _copies; }
    /// Layouts kept, and textures they hold.
    std::size_t Size() const { return _entries.size(); }
    std::size_t TextureCount() const;

  private:
    // Text, size, wrap, alignment, and the outline's colours and width (-1: none).
    using Key = std::tuple<std::string, int, int, int, std::uint32_t, std::uint32_t, int>;
    struct Copy {
        TextImage image;
        std::int64_t lastUsed = 0;
    };
    struct Entry {
        TextImage image;  // white or outlined; its texture null once let go
        std::int64_t imageUsed = 0;
        std::vector<std::uint8_t> coverage;      // plain text: the glyphs' alpha, row by row
        std::vector<std::uint8_t> colourPixels;  // plain text: colour glyphs, RGBA, or none
        SDL_Texture* colour = nullptr;           // made from them; null once let go
        std::int64_t colourUsed = 0;
        std::map<std::uint32_t, Copy> tinted;  // by colour, RGBA
    };

    static Key KeyOf(const std::string& text, int pixelSize, int wrapWidth, int align,
                     const OutlineLook* outline);
    Entry* Layout(Log& log, const Key& key, const std::string& text, const OutlineLook* outline);
    /// A texture of the entry's coverage in `colour`, or null (logged).
    SDL_Texture* FromCoverage(Log& log, const Entry& entry, SDL_Color colour);
    /// The entry's colour glyphs as a texture, made again if let go; null without any.
    SDL_Texture* ColourOf(Log& log, Entry& entry);
    std::string Broken(Log& log, const std::string& text, int pixelSize, int wrapWidth);

    SDL_Renderer& _renderer;
    FontChain _fonts;
    std::map<Key, Entry> _entries;
    std::int64_t _frame = 0;
    std::int64_t _made = 0;
    std::int64_t _copies = 0;
};

}  // namespace engine
