// Laid-out label text as textures of one SDL renderer, through SDL2_ttf. Text is drawn white
// and tinted when drawn, so one texture serves every colour of the same text; outlined text has
// its colours and outline baked in. A texture is kept per text, pixel size, wrap width,
// alignment and outline, and made again only when one of those changes, since laying text out
// costs several times drawing it. Entries not drawn for a while are let go. SDL2_ttf has no font
// fallback: the one font must cover every character shown. A missing font is one clear error,
// after which labels draw as nothing.
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <tuple>

#include "engine/platform/mapped_file.h"
#include "engine/render/outline_bake.h"
#include "engine/ui/text.h"

namespace engine {

class Log;

/// WenQuanYi Micro Hei as Debian installs it (fonts-wqy-microhei): covers Chinese and Latin.
inline constexpr std::string_view kDefaultFontPath =
    "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

class TextCache {
  public:
    struct TextImage {
        SDL_Texture* texture = nullptr;
        int width = 0;
        int height = 0;
        /// Pixels of outline around the text on every side (within width and height).
        int pad = 0;
    };

    TextCache(SDL_Renderer& renderer, std::string fontPath);
    ~TextCache();
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    /// The texture of `text` at `pixelSize`, wrapped at `wrapWidth` pixels (0: only at line
    /// breaks) and aligned by the anchor's column; null for empty text or without a font.
    /// With `outline`, the outline is baked in (outline_bake.h) and the colours are its.
    const TextImage* Get(Log& log, const std::string& text, int pixelSize, int wrapWidth,
                         TextAnchor anchor, const OutlineLook* outline = nullptr);
    /// The text with the line breaks Get puts in before SDL2_ttf lays it out; the text itself
    /// without a font.
    std::string LaidOut(Log& log, const std::string& text, int pixelSize, int wrapWidth);
    /// SDL2_ttf's wrapped alignment for the anchor's column.
    static int WrappedAlign(TextAnchor anchor);
    void EndFrame();
    std::int64_t TexturesMade() const { return _made; }
    std::size_t Size() const { return _entries.size(); }

  private:
    // Text, size, wrap, alignment, and the outline's colours and width (-1: none).
    using Key = std::tuple<std::string, int, int, int, std::uint32_t, std::uint32_t, int>;
    struct Entry {
        TextImage image;
        std::int64_t lastUsed = 0;
    };

    TTF_Font* Font(Log& log, int pixelSize);

    SDL_Renderer& _renderer;
    std::string _fontPath;
    // Every size opens the same font bytes, read where FreeType needs them (declared before
    // the fonts, which read it until they close).
    MappedFile _fontFile;
    bool _ttfReady = false;
    bool _fontMissing = false;
    std::map<int, TTF_Font*> _fonts;
    std::map<Key, Entry> _entries;
    std::int64_t _frame = 0;
    std::int64_t _made = 0;
};

}  // namespace engine
