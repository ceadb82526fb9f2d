// Helpers for the renderer's tests: the showcase scene in a test world, PNG files read back as
// pixels, and the checks that a screenshot shows an outlined label.
#pragma once

#include <SDL.h>
#include <SDL_image.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/animation/particle_system.h"
#include "engine/render/render_components.h"
#include "engine/testing/test_world.h"

namespace test {

inline const std::string kRenderAssets = std::string(IDLETOWER_TEST_FIXTURES) + "/render";

struct Rgba {
    int r = 0, g = 0, b = 0, a = 0;
};

/// A decoded PNG in RGBA32, or empty.
class Picture {
  public:
    explicit Picture(const std::filesystem::path& path) {
        if (SDL_Surface* loaded = IMG_Load(path.c_str())) {
            _surface.reset(SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0));
            SDL_FreeSurface(loaded);
        }
    }
    bool Valid() const { return _surface != nullptr; }
    int Width() const { return _surface->w; }
    int Height() const { return _surface->h; }
    Rgba At(int x, int y) const {
        const auto* pixel =
            static_cast<const std::uint8_t*>(_surface->pixels) + y * _surface->pitch + x * 4;
        return {pixel[0], pixel[1], pixel[2], pixel[3]};
    }
    /// Pixels of the rectangle (x, y, w, h) for which `match` holds.
    int Count(int x, int y, int w, int h, const std::function<bool(Rgba)>& match) const {
        int count = 0;
        for (int row = y; row < y + h; ++row) {
            for (int column = x; column < x + w; ++column) {
                count += match(At(column, row)) ? 1 : 0;
            }
        }
        return count;
    }

  private:
    struct Free {
        void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
    };
    std::unique_ptr<SDL_Surface, Free> _surface;
};

inline bool Near(Rgba pixel, Rgba expected, int tolerance) {
    return std::abs(pixel.r - expected.r) <= tolerance &&
           std::abs(pixel.g - expected.g) <= tolerance &&
           std::abs(pixel.b - expected.b) <= tolerance;
}

/// Yellow glyphs of the showcase's outlined label, and its dark red outline.
inline bool IsGlyph(Rgba p) {
    return p.r > 230 && p.g > 215 && p.b < 120;
}
inline bool IsOutline(Rgba p) {
    return p.r > 170 && p.g < 40 && p.b < 40;
}

/// How many glyph pixels in the rectangle have an outline pixel within `reach` of them, and
/// how many glyph pixels there are in all.
inline std::pair<int, int> GlyphsWithOutlineNearby(const Picture& picture, int x, int y, int w,
                                                   int h, int reach) {
    int near = 0, glyphs = 0;
    for (int row = y; row < y + h; ++row) {
        for (int column = x; column < x + w; ++column) {
            if (!IsGlyph(picture.At(column, row))) {
                continue;
            }
            ++glyphs;
            bool found = false;
            for (int dy = -reach; dy <= reach && !found; ++dy) {
                for (int dx = -reach; dx <= reach && !found; ++dx) {
                    found = IsOutline(picture.At(column + dx, row + dy));
                }
            }
            near += found ? 1 : 0;
        }
    }
    return {near, glyphs};
}

inline engine::TestWorldOptions RenderAssets() {
    engine::TestWorldOptions options;
    options.assetsFolder = kRenderAssets;
    return options;
}

/// The showcase scene loaded, its sparks flying for a moment.
inline std::unique_ptr<engine::TestWorld> ShowcaseWorld() {
    auto world = std::make_unique<engine::TestWorld>(RenderAssets());
    engine::RegisterRenderComponents((*world)->Types());
    if (!world->LoadScene("showcase", "scenes/showcase.json")) {
        return nullptr;
    }
    world->Find("canvas/sparks")->GetComponent<engine::ParticleSystem>()->Play();
    world->Step(0.5);
    return world;
}

/// Where a test writes a screenshot; in IDLETOWER_SCREENSHOT_DIR when set, so that they can be
/// looked at afterwards (KeepOrRemove leaves them there).
inline std::filesystem::path TemporaryPng(const std::string& name) {
    if (const char* folder = std::getenv("IDLETOWER_SCREENSHOT_DIR")) {
        return std::filesystem::path(folder) / (name + ".png");
    }
    return std::filesystem::temp_directory_path() /
           ("idletower-" + std::to_string(::getpid()) + "-" + name + ".png");
}

inline void KeepOrRemove(const std::filesystem::path& path) {
    if (!std::getenv("IDLETOWER_SCREENSHOT_DIR")) {
        std::filesystem::remove(path);
    }
}

}  // namespace test
