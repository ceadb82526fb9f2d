// The anchors of the drawing figures: bare SDL2 programs drawing with SDL2 calls only onto the
// same kind of offscreen software surface at 720 x 1280 as the renderer.
// Render/BareSdl does the work of the busy screen of render_bench.cpp (a full-screen fill, 200
// sprites in three sizes from one SVG, 60 labels whose text textures are made once).
// Render/BareSdlMainPage repeats the drawing calls of one recorded main-page frame
// (main_page_frame.h): the same fills, the same sprites rasterized by SDL2_image from the same
// files at the same sizes, the same texts rendered once by SDL2_ttf at the same sizes, each
// drawn at the same place with the same tint. Render/BareSdlScrollingList does the same for the
// frames of a list being dragged (scroll_list_render_bench.cpp), one frame after another, each
// clipped to the same rectangles as the renderer clipped it.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "bench/recorded_frame.h"
#include "engine/render/text_cache.h"

namespace {

// One drawing scaled by SDL2_image to each tile size. The adjacent raw string pieces join into one
// array, which ends in a NUL that is not part of the SVG text.
constexpr char kSvg[] =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64" viewBox="0 0 64 64">)"
    R"(<rect x="4" y="4" width="56" height="56" rx="10" fill="#e0a030" stroke="#603010" )"
    R"(stroke-width="4"/><circle cx="32" cy="32" r="14" fill="#fff0c0"/></svg>)";

// Owns its SDL objects through raw pointers that the destructor releases, so it must not be
// copied. The constructor cannot report failure: it stops early and leaves members null, which
// Ready() then detects.
struct BareScreen {
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    TTF_Font* font = nullptr;
    std::vector<SDL_Texture*> tiles;  // one per size
    std::vector<SDL_Texture*> labels;
    std::vector<SDL_FRect> labelPlaces;

    BareScreen() {
        surface = SDL_CreateRGBSurfaceWithFormat(0, 720, 1280, 32, SDL_PIXELFORMAT_RGBA32);
        // The software renderer draws straight into the pixels of this surface, so the surface has
        // to outlive it.
        renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
        if (!renderer || TTF_Init() != 0) {
            return;
        }
        font = TTF_OpenFont(std::string(engine::kDefaultFontPath).c_str(), 24);
        // The order matters: Frame picks tile i % 3 and computes its size as 48 + 16 * (i % 3), so
        // index 0 must be 48, 1 must be 64 and 2 must be 80 for the copies to stay unscaled.
        for (int size : {48, 64, 80}) {
            // The length leaves out the terminating NUL of the array.
            SDL_RWops* data = SDL_RWFromConstMem(kSvg, sizeof(kSvg) - 1);
            // The loader does not close the stream, hence the separate SDL_RWclose after it.
            SDL_Surface* tile = IMG_LoadSizedSVG_RW(data, size, size);
            SDL_RWclose(data);
            // A tile that fails is kept as null rather than skipped, so the later sizes keep their
            // index.
            tiles.push_back(tile ? SDL_CreateTextureFromSurface(renderer, tile) : nullptr);
            SDL_FreeSurface(tile);
        }
        // Rendering text is the costly part, so it happens here, outside the timed frames. Without
        // a font the loop does not run at all.
        for (int i = 0; i < 60 && font; ++i) {
            const std::string text = "金币 " + std::to_string(i);
            SDL_Surface* line =
                TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color{255, 255, 255, 255});
            labels.push_back(line ? SDL_CreateTextureFromSurface(renderer, line) : nullptr);
            // Centred where the busy screen centres its labels: three columns 240 pixels apart
            // from x = 120, rows 40 pixels apart from y = 40.
            const float w = line ? static_cast<float>(line->w) : 0;
            const float h = line ? static_cast<float>(line->h) : 0;
            // Label 4 is in column 1, row 1, so its centre is (360, 80); a texture of 100 x 30 is
            // then placed at (310, 65). The size is the texture's own, so the copy does not scale.
            labelPlaces.push_back({120.0f + 240.0f * static_cast<float>(i % 3) - w / 2,
                                   40.0f + 40.0f * static_cast<float>(i / 3) - h / 2, w, h});
            SDL_FreeSurface(line);
        }
    }
    // Textures go before the renderer that made them, and the renderer goes before the surface it
    // draws into.
    ~BareScreen() {
        for (SDL_Texture* texture : tiles) {
            SDL_DestroyTexture(texture);
        }
        for (SDL_Texture* texture : labels) {
            SDL_DestroyTexture(texture);
        }
        // The font has to be closed while SDL_ttf is still initialized.
        if (font) {
            TTF_CloseFont(font);
            TTF_Quit();
        }
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
    }
    // Each early return in the constructor leaves the renderer or the font null, so this sees a
    // set-up that stopped half-way.
    bool Ready() const { return renderer && font && tiles.size() == 3 && tiles[0]; }

    // Draws back to front: clear, background fill, tiles, then labels on top. Only texture copies
    // and fills happen here; nothing is rasterized or allocated by this code.
    void Frame(int sprites) {
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        SDL_SetRenderDrawColor(renderer, 38, 51, 102, 255);
        // A null rectangle fills the whole target, so each frame covers the surface twice, once by
        // the clear and once by this fill.
        SDL_RenderFillRect(renderer, nullptr);
        for (int i = 0; i < sprites; ++i) {
            const float size = 48.0f + 16.0f * static_cast<float>(i % 3);
            // Tiles stand in rows of eleven, 64 pixels apart. Sprite 13 has size 64 and its centre
            // at (168, 104), so its corner is (136, 72). The last column is centred at x = 680,
            // where the widest tile, 80 pixels, ends exactly at the right edge of 720.
            const SDL_FRect place{40.0f + 64.0f * static_cast<float>(i % 11) - size / 2,
                                  40.0f + 64.0f * static_cast<float>(i / 11) - size / 2, size,
                                  size};
            SDL_RenderCopyF(renderer, tiles[static_cast<std::size_t>(i % 3)], nullptr, &place);
        }
        for (std::size_t i = 0; i < labels.size(); ++i) {
            // The label textures are white, so the colour modulation alone gives them their tint
            // and one texture could serve different colours.
            SDL_SetTextureColorMod(labels[i], 255, 240, 200);
            SDL_RenderCopyF(renderer, labels[i], nullptr, &labelPlaces[i]);
        }
        SDL_RenderPresent(renderer);
    }
};

// The benchmark argument is the number of sprites; the number of labels is fixed by the
// constructor.
void BM_BareSdl(benchmark::State& state) {
    BareScreen screen;
    if (!screen.Ready()) {
        state.SkipWithError("no software renderer or no font");
        return;
    }
    // One frame is drawn before timing starts, so that costs of first use do not fall into the
    // measured iterations.
    screen.Frame(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        screen.Frame(static_cast<int>(state.range(0)));
    }
}
// The argument and the minimum time become part of the printed name,
// Render/BareSdl/200/min_time:0.500. The table in figures.cpp looks the anchor up by that exact
// string, so a change here has to be made there too.
BENCHMARK(BM_BareSdl)
    ->Name("Render/BareSdl")
    ->Arg(200)
    ->MinTime(0.5)
    ->Unit(benchmark::kMillisecond);

/// The textures of a recorded frame, made with SDL2 alone, and the frame drawn from them.
class BareReplay {
  public:
    // Keeps a reference to the frame, which must outlive this object. Each call gets its texture
    // here, in order, so that Frame() can draw without loading, rendering text or searching a
    // cache.
    explicit BareReplay(const bench::RecordedFrame& frame) : _frame(frame) {
        _surface = SDL_CreateRGBSurfaceWithFormat(0, 720, 1280, 32, SDL_PIXELFORMAT_RGBA32);
        _renderer = _surface ? SDL_CreateSoftwareRenderer(_surface) : nullptr;
        if (!_renderer || TTF_Init() != 0) {
            return;
        }
        // Remembers that SDL_ttf was initialized, so the destructor shuts it down only after a
        // successful start.
        _ttf = true;
        SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_BLEND);
        _ready = true;
        for (const engine::DrawCall& call : frame.calls) {
            SDL_Texture* texture = nullptr;
            if (call.source == engine::DrawCall::Source::Sprite) {
                texture = Sprite(call);
            } else if (call.source == engine::DrawCall::Source::Text) {
                texture = Text(call);
            } else if (call.source == engine::DrawCall::Source::Picture) {
                texture = Picture(call);
            }
            // Null is right only for a call without a source. One missing texture makes the whole
            // replay unready, since a frame that silently drew less would be a false anchor.
            _ready = _ready && (call.source == engine::DrawCall::Source::None || texture);
            // Null entries are stored too, because Frame() pairs calls and textures by index.
            _textures.push_back(texture);
        }
    }
    ~BareReplay() {
        // Textures are destroyed through the containers that own them, not through _textures,
        // where one cached texture may appear many times and would be destroyed more than once.
        for (auto& [key, texture] : _sprites) {
            SDL_DestroyTexture(texture);
        }
        for (auto& [key, texture] : _texts) {
            SDL_DestroyTexture(texture);
        }
        for (SDL_Texture* texture : _pictures) {
            SDL_DestroyTexture(texture);
        }
        for (auto& [size, font] : _fonts) {
            TTF_CloseFont(font);
        }
        if (_ttf) {
            TTF_Quit();
        }
        SDL_DestroyRenderer(_renderer);
        SDL_FreeSurface(_surface);
    }
    bool Ready() const { return _ready; }

    void Frame() {
        // A clip rectangle stays in force until it is replaced, so without this reset the last
        // clip of the previous frame would cut the first draws of this one.
        SDL_RenderSetClipRect(_renderer, nullptr);
        SDL_SetRenderDrawColor(_renderer, 0, 0, 0, 255);
        SDL_RenderClear(_renderer);
        // The recorded order is kept, as later calls cover earlier ones and a clip applies to the
        // calls after it.
        for (std::size_t i = 0; i < _frame.calls.size(); ++i) {
            const engine::DrawCall& call = _frame.calls[i];
            SDL_Texture* texture = _textures[i];
            switch (call.kind) {
                case engine::DrawCall::Kind::Fill:
                    // Set for every fill, because the mode is renderer state and an earlier fill
                    // or a run of dots may have left another one.
                    SDL_SetRenderDrawBlendMode(
                        _renderer, call.blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
                    SDL_SetRenderDrawColor(_renderer, call.tint.r, call.tint.g, call.tint.b,
                                           call.tint.a);
                    SDL_RenderFillRectF(_renderer, &call.to);
                    break;
                case engine::DrawCall::Kind::Copy:
                    // Tint and alpha are state of the texture, and calls with the same cached
                    // texture may differ in both, so they are set before every copy.
                    SDL_SetTextureColorMod(texture, call.tint.r, call.tint.g, call.tint.b);
                    SDL_SetTextureAlphaMod(texture, call.tint.a);
                    if (call.flip == SDL_FLIP_NONE) {
                        SDL_RenderCopyF(_renderer, texture, &call.from, &call.to);
                    } else {
                        // Only a mirrored copy needs the extended call; angle 0 and a null centre
                        // mean that it is not rotated.
                        SDL_RenderCopyExF(_renderer, texture, &call.from, &call.to, 0, nullptr,
                                          call.flip);
                    }
                    break;
                case engine::DrawCall::Kind::Triangles:
                    // Without indices the vertices are taken in threes, so six of them make two
                    // triangles. The texture may be null here; the colours come with the vertices.
                    SDL_RenderGeometry(_renderer, texture, call.vertices.data(),
                                       static_cast<int>(call.vertices.size()), nullptr, 0);
                    break;
                case engine::DrawCall::Kind::Dots:
                    SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_BLEND);
                    SDL_SetRenderDrawColor(_renderer, call.tint.r, call.tint.g, call.tint.b,
                                           call.tint.a);
                    // All dots of a call share one colour and go to SDL as one batch.
                    SDL_RenderFillRectsF(_renderer, call.dots.data(),
                                         static_cast<int>(call.dots.size()));
                    break;
                case engine::DrawCall::Kind::Clip:
                    SDL_RenderSetClipRect(_renderer, &call.clip);
                    break;
            }
        }
        SDL_RenderPresent(_renderer);
    }

  private:
    // Takes ownership of the surface and frees it, also when the conversion fails. A null surface
    // passes through as a null texture, so callers need not check their load first.
    SDL_Texture* Upload(SDL_Surface* loaded) {
        SDL_Surface* pixels =
            loaded ? SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
        SDL_FreeSurface(loaded);
        SDL_Texture* texture = pixels ? SDL_CreateTextureFromSurface(_renderer, pixels) : nullptr;
        SDL_FreeSurface(pixels);
        if (texture) {
            SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
        }
        return texture;
    }

    // Loads each distinct sprite once. Size and greyness are part of the key: one file used at 48
    // and at 64 pixels gives two textures, and a grey copy gives another.
    SDL_Texture* Sprite(const engine::DrawCall& call) {
        const auto key =
            std::make_tuple(call.file.string(), call.textureWidth, call.textureHeight, call.grey);
        if (auto found = _sprites.find(key); found != _sprites.end()) {
            return found->second;
        }
        const bool svg = call.file.extension() == ".svg";
        SDL_RWops* data = SDL_RWFromFile(call.file.c_str(), "rb");
        // An SVG is rasterized at the recorded texture size, while other formats load at their own
        // size. Neither loader closes the stream here (the 0 says so), which leaves one close for
        // both paths.
        SDL_Surface* loaded = !data ? nullptr
                              : svg
                                  ? IMG_LoadSizedSVG_RW(data, call.textureWidth, call.textureHeight)
                                  : IMG_Load_RW(data, 0);
        if (data) {
            SDL_RWclose(data);
        }
        if (loaded && call.grey) {
            // The loop below relies on four bytes per pixel with red, green and blue first, which
            // a paletted or 24-bit picture does not have until it is converted.
            SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
            SDL_FreeSurface(loaded);
            loaded = rgba;
            for (int y = 0; loaded && y < loaded->h; ++y) {
                // Rows are stepped by the pitch, which may be larger than width * 4.
                auto* row = static_cast<Uint8*>(loaded->pixels) + y * loaded->pitch;
                for (int x = 0; x < loaded->w; ++x) {
                    Uint8* p = row + x * 4;
                    // The weights add up to 256, so the shift by 8 divides by their sum and white
                    // stays 255. For (200, 100, 50) the sum is 31850 and the grey is 124. The
                    // fourth byte, alpha, is left alone.
                    p[0] = p[1] = p[2] =
                        static_cast<Uint8>((p[0] * 77 + p[1] * 150 + p[2] * 29) >> 8);
                }
            }
        }
        // A failed load is stored as null as well, so later calls with the same key get null
        // without reading the file again.
        return _sprites[key] = Upload(loaded);
    }

    // The tint is not in the key: text is rendered white and coloured when copied, so one texture
    // serves every tint of the same text, size and alignment.
    SDL_Texture* Text(const engine::DrawCall& call) {
        const auto key = std::make_tuple(call.text, call.pixelSize, call.align);
        if (auto found = _texts.find(key); found != _texts.end()) {
            return found->second;
        }
        // A reference into the map, so opening the font below also stores it for later texts of
        // this size.
        TTF_Font*& font = _fonts[call.pixelSize];
        if (!font) {
            font = TTF_OpenFont(_frame.fontPath.c_str(), call.pixelSize);
        }
        if (!font) {
            return nullptr;
        }
        // Alignment is state of the font, which texts of one size share, so it is set before each
        // rendering.
        TTF_SetFontWrappedAlign(font, call.align);
        // A wrap width of 0 breaks lines only at newlines in the text.
        SDL_Surface* line = TTF_RenderUTF8_Blended_Wrapped(font, call.text.c_str(),
                                                           SDL_Color{255, 255, 255, 255}, 0);
        SDL_Texture* texture = line ? SDL_CreateTextureFromSurface(_renderer, line) : nullptr;
        SDL_FreeSurface(line);
        if (texture) {
            SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
        }
        return _texts[key] = texture;
    }

    // A picture made at run time: opaque texels of its size.
    SDL_Texture* Picture(const engine::DrawCall& call) {
        // Not cached: each picture call gets a texture of its own, which _pictures then owns.
        SDL_Texture* texture =
            SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                              call.textureWidth, call.textureHeight);
        if (texture) {
            const std::vector<Uint32> texels(static_cast<std::size_t>(call.textureWidth) *
                                                 static_cast<std::size_t>(call.textureHeight),
                                             0xffc08040u);
            // The last argument is the length of a row in bytes, four per texel: 400 for a width
            // of 100.
            SDL_UpdateTexture(texture, nullptr, texels.data(), call.textureWidth * 4);
            SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
            _pictures.push_back(texture);
        }
        return texture;
    }

    const bench::RecordedFrame& _frame;
    SDL_Surface* _surface = nullptr;
    SDL_Renderer* _renderer = nullptr;
    bool _ttf = false;
    bool _ready = false;
    std::map<int, TTF_Font*> _fonts;
    // The keys are path, width, height and greyness here, and text, pixel size and alignment
    // below.
    std::map<std::tuple<std::string, int, int, bool>, SDL_Texture*> _sprites;
    std::map<std::tuple<std::string, int, int>, SDL_Texture*> _texts;
    std::vector<SDL_Texture*> _pictures;
    std::vector<SDL_Texture*> _textures;  // one per call, null for untextured ones
};

}  // namespace

// Replays the recorded frames in turn, one per iteration. Everything that can fail is checked
// before the timed loop, and each failure skips the benchmark with its reason.
void bench::DrawBareSdlFrames(benchmark::State& state, std::span<const RecordedFrame> frames) {
    if (frames.empty()) {
        state.SkipWithError("no frame was recorded");
        return;
    }
    for (const RecordedFrame& frame : frames) {
        if (!frame.error.empty()) {
            state.SkipWithError(frame.error.c_str());
            return;
        }
    }
    // Held by pointer because a replay owns raw SDL handles: growing the vector moves the pointers
    // and never copies a replay.
    std::vector<std::unique_ptr<BareReplay>> replays;
    for (const RecordedFrame& frame : frames) {
        replays.push_back(std::make_unique<BareReplay>(frame));
        if (!replays.back()->Ready()) {
            state.SkipWithError("no software renderer, font or sprite for a recorded frame");
            return;
        }
        // Each replay draws once untimed, so that its first-use costs stay out of the figures.
        replays.back()->Frame();
    }
    std::size_t next = 0;
    for (auto _ : state) {
        replays[next]->Frame();
        // Wraps round: three replays are drawn as 0, 1, 2, 0 and so on, so the time per iteration
        // is an average over the frames.
        next = (next + 1) % replays.size();
    }
    // The counters describe the first frame only; the check for an empty span above makes front()
    // valid.
    const engine::FrameDraws& counts = frames.front().counts;
    state.counters["sprites"] = counts.spriteCopies;
    state.counters["texts"] = counts.textCopies;
    state.counters["fills"] = counts.fills;
    state.counters["triangles"] = counts.triangleDraws;
    state.counters["dots"] = counts.particleDots;
}
