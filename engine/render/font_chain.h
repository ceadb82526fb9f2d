// The fonts labels are drawn with, tried in order: each character comes from the first font that
// has it, since SDL2_ttf draws a missing character as its font's empty box and has no fallback
// of its own. A line is cut into runs of one font each (a character keeps the selectors, joiners
// and marks that lean on it, clusters.h), drawn one after the other on the baseline of the first
// font, whose size and line spacing set the line's. A text whose every character the first font
// has goes to SDL2_ttf whole, as before there was a chain. A font of a single bitmap size (colour
// emoji) is scaled to the line's height. A font is judged once, when it is first needed: one of
// its characters is drawn, and a font that draws in colour is a colour font, whose glyphs keep
// their colours; a font of one bitmap size that draws without colour (an SDL2_ttf that cannot
// draw colour emoji) or a font that draws nothing is left out, as is a font that cannot be read,
// each with one log line. The first font is the line's and is drawn as monochrome; without it
// nothing is drawn, which is one error. A character no font has is drawn as a box of about the
// em size, and logged once with its code point.
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/platform/mapped_file.h"
#include "engine/render/glyph_pixels.h"

namespace engine {

class Log;

/// WenQuanYi Micro Hei as Debian installs it (fonts-wqy-microhei): covers Chinese and Latin.
inline constexpr std::string_view kDefaultFontPath =
    "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

/// Debian's fonts in the order tried: Chinese and Latin, colour emoji (fonts-noto-color-emoji),
/// monochrome emoji and symbols (fonts-symbola), CJK extensions A and B (fonts-hanazono).
std::vector<std::string> DefaultFontChain();

/// Text drawn by the chain: white glyphs whose alpha is their coverage, which the label's colour
/// tints; and, when colour glyphs are among them, those in their own colours (straight alpha,
/// RGBA32) on a second picture of the same size, null otherwise.
struct DrawnText {
    SurfacePtr glyphs;
    SurfacePtr colour;
};

class FontChain {
  public:
    explicit FontChain(std::vector<std::string> paths);
    ~FontChain();
    FontChain(const FontChain&) = delete;
    FontChain& operator=(const FontChain&) = delete;

    /// The first font at `pixelSize`; false, with one error logged the first time, without it.
    bool Usable(Log& log, int pixelSize);
    /// The drawn width of one line (no line breaks) at `pixelSize`; 0 without a font.
    int Width(Log& log, std::string_view line, int pixelSize);

    struct LineMetrics {
        int height = 0;  // of one line
        int skip = 0;    // from one line's top to the next one's
        int ascent = 0;  // from a line's top to its baseline
    };
    /// The first font's, which every line keeps; zeros without a font.
    LineMetrics Metrics(Log& log, int pixelSize);
    /// The height of a block of `lines` lines, as Draw makes it.
    int BlockHeight(Log& log, int lines, int pixelSize);

    /// `text` drawn at `pixelSize`, broken only at its line breaks, each line placed by
    /// SDL2_ttf's wrapped alignment `align` in a block as wide as the widest; no glyphs, with
    /// the reason in `error`, when nothing can be drawn.
    DrawnText Draw(Log& log, std::string_view text, int pixelSize, int align, std::string& error);

    /// The fonts in use once judged: by path, whether each is a colour font; for tests.
    bool IsColourFont(std::string_view path) const;
    bool IsInUse(std::string_view path) const;

  private:
    struct Face {
        enum class State { Unopened, Ready, LeftOut };
        std::string path;
        MappedFile file;
        State state = State::Unopened;
        bool colour = false;
        bool oneSize = false;  // a single bitmap size, scaled to the line
        std::map<int, TTF_Font*> sizes;
        TTF_Font* query = nullptr;  // one of `sizes`, to ask which characters it has
    };
    /// One font's piece of a line; a face of -1 stands for boxes, one per cluster.
    struct Run {
        int face = 0;
        std::string text;
        int boxes = 0;
    };

    TTF_Font* Open(Face& face, int pixelSize);
    TTF_Font* FirstFont(Log& log, int pixelSize);
    TTF_Font* FontOf(Log& log, int face, int pixelSize);
    void Judge(Log& log, Face& face);
    /// The face that draws `c`: the first that has it, -1 when none does.
    int FaceFor(Log& log, char32_t c);
    bool Has(int face, char32_t c);
    std::vector<Run> Runs(Log& log, std::string_view line);
    /// A run's drawn width; its scale (1 but for fonts of one bitmap size) in `scale`.
    int RunWidth(Log& log, const Run& run, int pixelSize, double& scale);
    /// Every character of `text` is the first font's, so SDL2_ttf can draw it alone.
    bool AllInFirst(Log& log, std::string_view text);

    std::vector<std::unique_ptr<Face>> _faces;
    bool _ttfReady = false;
    bool _firstMissing = false;
    std::unordered_map<char32_t, int> _faceOf;
    std::set<char32_t> _reported;  // characters no font has, logged once each
};

}  // namespace engine
