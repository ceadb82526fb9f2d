// The anchor of the drawing figure: a bare SDL2 program's frame with the same work as the busy
// screen of render_bench.cpp (a full-screen fill, 200 sprites in three sizes from one SVG, 60
// labels whose text textures are made once), drawn with SDL2 calls only, onto the same kind of
// offscreen software surface at 720 x 1280.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/render/text_cache.h"

namespace {

constexpr char kSvg[] =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64" viewBox="0 0 64 64">)"
    R"(<rect x="4" y="4" width="56" height="56" rx="10" fill="#e0a030" stroke="#603010" )"
    R"(stroke-width="4"/><circle cx="32" cy="32" r="14" fill="#fff0c0"/></svg>)";

struct BareScreen {
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    TTF_Font* font = nullptr;
    std::vector<SDL_Texture*> tiles;  // one per size
    std::vector<SDL_Texture*> labels;
    std::vector<SDL_FRect> labelPlaces;

    BareScreen() {
        surface = SDL_CreateRGBSurfaceWithFormat(0, 720, 1280, 32, SDL_PIXELFORMAT_RGBA32);
        renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
        if (!renderer || TTF_Init() != 0) {
            return;
        }
        font = TTF_OpenFont(std::string(engine::kDefaultFontPath).c_str(), 24);
        for (int size : {48, 64, 80}) {
            SDL_RWops* data = SDL_RWFromConstMem(kSvg, sizeof(kSvg) - 1);
            SDL_Surface* tile = IMG_LoadSizedSVG_RW(data, size, size);
            SDL_RWclose(data);
            tiles.push_back(tile ? SDL_CreateTextureFromSurface(renderer, tile) : nullptr);
            SDL_FreeSurface(tile);
        }
        for (int i = 0; i < 60 && font; ++i) {
            const std::string text = "金币 " + std::to_string(i);
            SDL_Surface* line =
                TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color{255, 255, 255, 255});
            labels.push_back(line ? SDL_CreateTextureFromSurface(renderer, line) : nullptr);
            labelPlaces.push_back({120.0f + 240.0f * static_cast<float>(i % 3 - 1) - 40,
                                   40.0f + 40.0f * static_cast<float>(i / 3),
                                   line ? static_cast<float>(line->w) : 0,
                                   line ? static_cast<float>(line->h) : 0});
            SDL_FreeSurface(line);
        }
    }
    ~BareScreen() {
        for (SDL_Texture* texture : tiles) {
            SDL_DestroyTexture(texture);
        }
        for (SDL_Texture* texture : labels) {
            SDL_DestroyTexture(texture);
        }
        if (font) {
            TTF_CloseFont(font);
            TTF_Quit();
        }
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
    }
    bool Ready() const { return renderer && font && tiles.size() == 3 && tiles[0]; }

    void Frame(int sprites) {
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        SDL_SetRenderDrawColor(renderer, 38, 51, 102, 255);
        SDL_RenderFillRect(renderer, nullptr);
        for (int i = 0; i < sprites; ++i) {
            const float size = 48.0f + 16.0f * static_cast<float>(i % 3);
            const SDL_FRect place{40.0f + 64.0f * static_cast<float>(i % 11) - size / 2,
                                  40.0f + 64.0f * static_cast<float>(i / 11) - size / 2, size,
                                  size};
            SDL_RenderCopyF(renderer, tiles[static_cast<std::size_t>(i % 3)], nullptr, &place);
        }
        for (std::size_t i = 0; i < labels.size(); ++i) {
            SDL_SetTextureColorMod(labels[i], 255, 240, 200);
            SDL_RenderCopyF(renderer, labels[i], nullptr, &labelPlaces[i]);
        }
        SDL_RenderPresent(renderer);
    }
};

void BM_BareSdl(benchmark::State& state) {
    BareScreen screen;
    if (!screen.Ready()) {
        state.SkipWithError("no software renderer or no font");
        return;
    }
    screen.Frame(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        screen.Frame(static_cast<int>(state.range(0)));
    }
}
BENCHMARK(BM_BareSdl)
    ->Name("Render/BareSdl")
    ->Arg(200)
    ->MinTime(0.5)
    ->Unit(benchmark::kMillisecond);

}  // namespace
