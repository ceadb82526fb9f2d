/*
 * Draws label text with several fonts by settling, character by character, which font serves it.
 * Draw hands a text the first font covers to SDL2_ttf in one call; otherwise it cuts lines into
 * runs, measures them to size the picture, then renders them and lays them on their baselines.
 * Fallback fonts are opened and judged from FaceFor, when a character first gets as far as them.
 * The answers are kept for the object's life, per character and per font, so FirstFont has to
 * succeed before characters are looked up, as Width and Draw see to.
 */
#include "engine/render/font_chain.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <utility>

#include "engine/log/log.h"
#include "engine/render/glyph_pixels.h"
#include "engine/text/clusters.h"
#include "engine/text/utf8.h"

namespace engine {

namespace {

// SDL reads memory in int-sized spans.
constexpr std::size_t kMaxFontBytes = 0x7fffffff;

constexpr SDL_Color kWhite{255, 255, 255, 255};

// Characters a font is judged by, the first it has: emoji first, so that an emoji font shows
// whether it draws in colour.
constexpr char32_t kProbes[] = {0x1F409, 0x1F600, 0x2764, 'A', 0x4E00, 0x3400, 0x20BB7};

// Pads to at least four hex digits and lets longer values grow: 0x41 gives U+0041, 0x1F409 gives
// U+1F409.
std::string CodePointName(char32_t c) {
    char name[16];
    std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(c));
    return name;
}

std::string Utf8Of(char32_t c) {
    std::string out;
    AppendUtf8(out, c);
    return out;
}

int AlignedStart(int align, int blockWidth, int lineWidth) {
    switch (align) {
        case TTF_WRAPPED_ALIGN_CENTER:
            return (blockWidth - lineWidth) / 2;
        case TTF_WRAPPED_ALIGN_RIGHT:
            return blockWidth - lineWidth;
        default:
            return 0;
    }
}

}  // namespace

std::vector<std::string> DefaultFontChain() {
    return {std::string(kDefaultFontPath), "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf",
            "/usr/share/fonts/truetype/ancient-scripts/Symbola_hint.ttf",
            "/usr/share/fonts/truetype/hanazono/HanaMinA.ttf",
            "/usr/share/fonts/truetype/hanazono/HanaMinB.ttf"};
}

// No font file is touched here: the faces just take their paths, in order, and are opened when
// first needed. The result of TTF_Init is kept so that the destructor calls TTF_Quit only for an
// init that worked.
FontChain::FontChain(std::vector<std::string> paths) {
    for (std::string& path : paths) {
        auto face = std::make_unique<Face>();
        face->path = std::move(path);
        _faces.push_back(std::move(face));
    }
    _ttfReady = TTF_Init() == 0;
}

// The fonts are closed while their mapped files, members of the faces, still exist, since FreeType
// reads from those bytes, and before TTF_Quit shuts down the library they belong to.
FontChain::~FontChain() {
    for (auto& face : _faces) {
        for (auto& [size, font] : face->sizes) {
            TTF_CloseFont(font);
        }
    }
    if (_ttfReady) {
        TTF_Quit();
    }
}

// Opens one more size of a face from its mapped file and keeps it in `sizes`, which owns it from
// then on. Callers make sure the size is not there yet, since emplace would keep the old entry and
// leave the new font without an owner. Null when the file is not open, is too large for SDL's int
// length, or is not a font SDL2_ttf can read.
TTF_Font* FontChain::Open(Face& face, int pixelSize) {
    // Reading the font from memory spares FreeType a seek and a read for each small piece.
    SDL_RWops* bytes =
        face.file.IsOpen() && face.file.Size() <= kMaxFontBytes
            ? SDL_RWFromConstMem(face.file.Data(), static_cast<int>(face.file.Size()))
            : nullptr;
    // The 1 makes SDL2_ttf free the SDL_RWops, also when opening fails. The bytes themselves stay
    // with `face.file`, which must outlive the font.
    TTF_Font* font = bytes ? TTF_OpenFontRW(bytes, 1, pixelSize) : nullptr;
    if (font) {
        face.sizes.emplace(pixelSize, font);
        // The first size opened answers the coverage questions. In Judge that is 16, so the 64 one
        // can be closed without leaving `query` dangling.
        if (!face.query) {
            face.query = font;
        }
    }
    return font;
}

// Finds or opens the first font at a size. A failure sets `_firstMissing`, which is tested before
// anything else, so the error is logged once and later calls return null at once. A size of zero
// or less gives null without setting it.
TTF_Font* FontChain::FirstFont(Log& log, int pixelSize) {
    if (_firstMissing || pixelSize <= 0) {
        return nullptr;
    }
    if (_faces.empty()) {
        _firstMissing = true;
        log.Error("no font for labels: the list of fonts is empty; labels are not drawn");
        return nullptr;
    }
    Face& face = *_faces.front();
    if (auto found = face.sizes.find(pixelSize); found != face.sizes.end()) {
        return found->second;
    }
    std::string reason;
    if (_ttfReady && !face.file.IsOpen() && !face.file.Open(face.path, reason)) {
        reason = "cannot read it: " + reason;
    }
    TTF_Font* font = _ttfReady ? Open(face, pixelSize) : nullptr;
    if (!font) {
        _firstMissing = true;
        // An empty reason means the file was read, or never tried because TTF_Init failed, so the
        // message has to come from SDL2_ttf.
        if (reason.empty()) {
            reason = TTF_GetError();
        }
        log.Error("no font for labels at " + face.path + " (" + reason +
                  "); install fonts-wqy-microhei or set the font path; labels are not drawn");
        return nullptr;
    }
    // Has answers false for a face that is not Ready, so without this step the first font would
    // seem to have no characters. This face never passes through Judge, which is why its `colour`
    // and `oneSize` stay false.
    face.state = Face::State::Ready;
    return font;
}

void FontChain::Judge(Log& log, Face& face) {
    // Set before any test, so that each early return leaves the font out; the last line alone
    // makes it Ready.
    face.state = Face::State::LeftOut;
    const auto leaveOut = [&](const std::string& why) {
        log.Warning("fallback font " + face.path + " " + why + "; going on without it");
        for (auto& [size, font] : face.sizes) {
            TTF_CloseFont(font);
        }
        // The closed fonts must leave the map too, or the destructor would close them a second
        // time.
        face.sizes.clear();
        face.query = nullptr;
    };
    std::string reason;
    if (!face.file.Open(face.path, reason)) {
        return leaveOut("cannot be read (" + reason + ")");
    }
    // Two sizes of one height: a font of a single bitmap size.
    TTF_Font* small = Open(face, 16);
    TTF_Font* large = small ? Open(face, 64) : nullptr;
    if (!small || !large) {
        return leaveOut("cannot be opened (" + std::string(TTF_GetError()) + ")");
    }
    face.oneSize = TTF_FontHeight(small) == TTF_FontHeight(large);
    if (face.oneSize) {
        TTF_CloseFont(large);
        face.sizes.erase(64);
    }
    // One of its characters drawn tells whether it draws at all, and whether in colour.
    int ink = 0, coloured = 0;
    bool probed = false;
    for (const char32_t probe : kProbes) {
        if (!TTF_GlyphIsProvided32(small, probe)) {
            continue;
        }
        probed = true;
        // Drawn in white, a monochrome glyph has equal red, green and blue, so any spread between
        // them comes from the font's own colours. RgbaCopy then fixes the byte order the loop
        // below relies on.
        SDL_Surface* drawn = TTF_RenderUTF8_Blended(small, Utf8Of(probe).c_str(), kWhite);
        if (SurfacePtr pixels = drawn ? RgbaCopy(*drawn) : nullptr) {
            for (int y = 0; y < pixels->h; ++y) {
                const auto* row =
                    static_cast<const std::uint8_t*>(pixels->pixels) + y * pixels->pitch;
                for (int x = 0; x < pixels->w; ++x) {
                    const std::uint8_t* p = row + x * 4;
                    ink += p[3] > 0 ? 1 : 0;
                    const int spread = std::max({p[0], p[1], p[2]}) - std::min({p[0], p[1], p[2]});
                    coloured += p[3] > 128 && spread > 40 ? 1 : 0;
                }
            }
        }
        SDL_FreeSurface(drawn);
        break;
    }
    // A quarter of the inked pixels must be coloured: with 200 inked, 50 are enough and 49 are
    // not. A glyph without ink never counts as colour.
    face.colour = ink > 0 && coloured * 4 >= ink;
    if (face.oneSize && !face.colour) {
        return leaveOut("has one bitmap size and draws it without colour here");
    }
    // A scalable font that has none of the probe characters is kept: nothing was drawn, so nothing
    // was learned about it.
    if (probed && ink == 0) {
        return leaveOut("draws nothing here");
    }
    face.state = Face::State::Ready;
}

// `face` indexes `_faces`, so callers deal with runs of boxes before they come here. A font of one
// bitmap size is returned whatever size is asked for, and RunWidth works out the scale that makes
// up for it.
TTF_Font* FontChain::FontOf(Log& log, int face, int pixelSize) {
    if (face == 0) {
        return FirstFont(log, pixelSize);
    }
    Face& font = *_faces[static_cast<std::size_t>(face)];
    if (font.state != Face::State::Ready) {
        return nullptr;
    }
    if (font.oneSize) {
        return font.query;
    }
    if (auto found = font.sizes.find(pixelSize); found != font.sizes.end()) {
        return found->second;
    }
    return Open(font, pixelSize);
}

bool FontChain::Has(int face, char32_t c) {
    const Face& font = *_faces[static_cast<std::size_t>(face)];
    return font.state == Face::State::Ready && font.query &&
           TTF_GlyphIsProvided32(font.query, c) != 0;
}

// Tries the faces in order and remembers the outcome, -1 included. If face 1 has the character,
// later faces stay unopened. Face 0 is not judged here, as FirstFont opens it; a lookup before
// that would pass it over and remember the wrong answer for good.
int FontChain::FaceFor(Log& log, char32_t c) {
    if (auto found = _faceOf.find(c); found != _faceOf.end()) {
        return found->second;
    }
    int chosen = -1;
    for (std::size_t i = 0; i < _faces.size() && chosen < 0; ++i) {
        Face& face = *_faces[i];
        if (i > 0 && face.state == Face::State::Unopened) {
            Judge(log, face);
        }
        if (Has(static_cast<int>(i), c)) {
            chosen = static_cast<int>(i);
        }
    }
    _faceOf.emplace(c, chosen);
    return chosen;
}

// Walks the line cluster by cluster, the base character choosing the font. Neighbours with the
// same face share a run, so faces 0, 0, 1, 0 give three runs and two missing characters in a row
// give one run with two boxes.
std::vector<FontChain::Run> FontChain::Runs(Log& log, std::string_view line) {
    std::vector<Run> runs;
    std::size_t at = 0;
    while (at < line.size()) {
        const std::size_t end = ClusterEnd(line, at);
        std::size_t length = 0;
        const char32_t base = DecodeUtf8At(line, at, length);
        // An invisible base the first font lacks gets -2 and its whole cluster is dropped; sent to
        // FaceFor, it could end up reported and drawn as a box.
        const int face = IsInvisible(base) && !Has(0, base) ? -2 : FaceFor(log, base);
        if (face == -2) {
            at = end;  // drawn as nothing, by any font
            continue;
        }
        if (runs.empty() || runs.back().face != face) {
            runs.push_back(Run{face, {}, 0});
        }
        Run& run = runs.back();
        if (face < 0) {
            ++run.boxes;
            if (_reported.insert(base).second) {
                log.Warning("no font has the character " + CodePointName(base) +
                            "; it is drawn as a box");
            }
        } else {
            // What leans on the character goes with it, but only what the font has: anything
            // else would be drawn as the font's own box.
            run.text.append(line.substr(at, length));
            // Each decode rewrites `length`, so the loop steps by the character it has just looked
            // at.
            for (std::size_t i = at + length; i < end; i += length) {
                const char32_t mark = DecodeUtf8At(line, i, length);
                if (Has(face, mark)) {
                    run.text.append(line.substr(i, length));
                }
            }
        }
        at = end;
    }
    return runs;
}

int FontChain::RunWidth(Log& log, const Run& run, int pixelSize, double& scale) {
    scale = 1;
    if (run.face < 0) {
        return run.boxes * BoxAdvance(pixelSize);
    }
    TTF_Font* font = FontOf(log, run.face, pixelSize);
    int width = 0;
    if (!font || run.text.empty() || TTF_SizeUTF8(font, run.text.c_str(), &width, nullptr) != 0) {
        return 0;
    }
    if (_faces[static_cast<std::size_t>(run.face)]->oneSize) {
        scale =
            static_cast<double>(Metrics(log, pixelSize).height) / std::max(1, TTF_FontHeight(font));
        return static_cast<int>(std::lround(width * scale));
    }
    return width;
}

bool FontChain::Usable(Log& log, int pixelSize) {
    return FirstFont(log, pixelSize) != nullptr;
}

int FontChain::Width(Log& log, std::string_view line, int pixelSize) {
    // Besides the missing font this covers an empty list, where Runs would index a face that does
    // not exist.
    if (!FirstFont(log, pixelSize)) {
        return 0;
    }
    int width = 0;
    for (const Run& run : Runs(log, line)) {
        double scale = 1;
        width += RunWidth(log, run, pixelSize, scale);
    }
    return width;
}

FontChain::LineMetrics FontChain::Metrics(Log& log, int pixelSize) {
    TTF_Font* font = FirstFont(log, pixelSize);
    if (!font) {
        return {};
    }
    return {TTF_FontHeight(font), TTF_FontLineSkip(font), TTF_FontAscent(font)};
}

int FontChain::BlockHeight(Log& log, int lines, int pixelSize) {
    const LineMetrics metrics = Metrics(log, pixelSize);
    return lines <= 0 ? 0 : metrics.height + (lines - 1) * metrics.skip;
}

// Line breaks are passed over because SDL2_ttf handles them itself. The search stops at the first
// character served by another font or by none.
bool FontChain::AllInFirst(Log& log, std::string_view text) {
    for (std::size_t at = 0, length = 0; at < text.size(); at += length) {
        const char32_t c = DecodeUtf8At(text, at, length);
        if (c != '\n' && FaceFor(log, c) != 0) {
            return false;
        }
    }
    return true;
}

DrawnText FontChain::Draw(Log& log, std::string_view text, int pixelSize, int align,
                          std::string& error) {
    TTF_Font* first = FirstFont(log, pixelSize);
    if (!first) {
        error = "no font";
        return {};
    }
    if (AllInFirst(log, text)) {
        // The alignment is stored in the font, which is shared between draws, so it is set anew
        // each time.
        TTF_SetFontWrappedAlign(first, align);
        const std::string whole(text);
        // A wrap width of 0 breaks at line breaks alone. The copy in `whole` supplies the closing
        // null that a string_view need not have.
        SDL_Surface* drawn = TTF_RenderUTF8_Blended_Wrapped(first, whole.c_str(), kWhite, 0);
        if (!drawn) {
            error = TTF_GetError();
        }
        return {SurfacePtr(drawn), nullptr};
    }

    struct Line {
        std::vector<Run> runs;
        int width = 0;
    };
    std::vector<Line> lines;
    bool anyColour = false;
    int blockWidth = 0;
    // A text ending in a line break gets a last empty line, which has no width but still adds to
    // the block's height.
    for (std::size_t start = 0;;) {
        const std::size_t newline = text.find('\n', start);
        const std::string_view piece = text.substr(
            start, newline == std::string_view::npos ? std::string_view::npos : newline - start);
        Line& line = lines.emplace_back();
        line.runs = Runs(log, piece);
        for (const Run& run : line.runs) {
            double scale = 1;
            line.width += RunWidth(log, run, pixelSize, scale);
            anyColour =
                anyColour || (run.face > 0 && _faces[static_cast<std::size_t>(run.face)]->colour);
        }
        blockWidth = std::max(blockWidth, line.width);
        if (newline == std::string_view::npos) {
            break;
        }
        start = newline + 1;
    }
    if (blockWidth <= 0) {
        error = "Text has zero width";
        return {};
    }
    const LineMetrics metrics = Metrics(log, pixelSize);
    const int blockHeight = BlockHeight(log, static_cast<int>(lines.size()), pixelSize);
    // The glyph picture starts white because boxes and monochrome pieces write nothing but alpha
    // into it. The colour picture can start black, as LayOver mixes the colours in there.
    DrawnText out{BlankRgba(blockWidth, blockHeight, 255),
                  anyColour ? BlankRgba(blockWidth, blockHeight, 0) : nullptr};
    if (!out.glyphs || (anyColour && !out.colour)) {
        error = SDL_GetError();
        return {};
    }
    for (std::size_t i = 0; i < lines.size(); ++i) {
        int x = AlignedStart(align, blockWidth, lines[i].width);
        const int baseline = static_cast<int>(i) * metrics.skip + metrics.ascent;
        for (const Run& run : lines[i].runs) {
            double scale = 1;
            const int width = RunWidth(log, run, pixelSize, scale);
            if (run.face < 0) {
                for (int box = 0; box < run.boxes; ++box) {
                    DrawBox(*out.glyphs, x + box * BoxAdvance(pixelSize), baseline, pixelSize);
                }
                x += width;
                continue;
            }
            TTF_Font* font = FontOf(log, run.face, pixelSize);
            SDL_Surface* drawn = font && width > 0
                                     ? TTF_RenderUTF8_Blended(font, run.text.c_str(), kWhite)
                                     : nullptr;
            SurfacePtr piece = drawn ? RgbaCopy(*drawn) : nullptr;
            SDL_FreeSurface(drawn);
            // `width` is already scaled, so the shrunken piece fills just the room RunWidth gave
            // it.
            if (piece && scale != 1) {
                piece = ScaledDown(*piece, std::max(1, width),
                                   std::max(1, static_cast<int>(std::lround(piece->h * scale))));
            }
            if (piece) {
                const bool colour = _faces[static_cast<std::size_t>(run.face)]->colour;
                // The ascent shrinks with the glyphs, so that their baseline meets the line's. A
                // tall font can give a negative top, and LayOver cuts off what sticks out.
                const int top =
                    baseline - static_cast<int>(std::lround(TTF_FontAscent(font) * scale));
                LayOver(colour ? *out.colour : *out.glyphs, *piece, x, top, colour);
            }
            x += width;
        }
    }
    return out;
}

// Answers from what has been judged so far and opens nothing, so a font no text has needed yet
// gives false.
bool FontChain::IsColourFont(std::string_view path) const {
    return std::any_of(_faces.begin(), _faces.end(), [&](const auto& face) {
        return face->path == path && face->state == Face::State::Ready && face->colour;
    });
}

bool FontChain::IsInUse(std::string_view path) const {
    return std::any_of(_faces.begin(), _faces.end(), [&](const auto& face) {
        return face->path == path && face->state == Face::State::Ready;
    });
}

}  // namespace engine
