/*
 * Compares a baked text outline with the drawing it replaces: tinted, shifted copies of the text
 * with the glyphs on top. A synthetic text surface goes through both ways onto equal opaque
 * canvases, which are then compared pixel by pixel. A second test reads the baked picture directly
 * for its size, its clear corner and its solid ring.
 */
#include "engine/render/outline_bake.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <numbers>

namespace {

struct SurfaceFree {
    void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceFree>;

// White "glyphs" whose alpha is their coverage, with soft edges as a font's are.
Surface MakeText() {
    Surface text(SDL_CreateRGBSurfaceWithFormat(0, 40, 24, 32, SDL_PIXELFORMAT_ARGB8888));
    for (int y = 0; y < text->h; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(text->pixels) +
                                                     y * text->pitch);
        for (int x = 0; x < text->w; ++x) {
            // Columns 9 to 15 are fully covered over the whole height, so the bar touches the top
            // and bottom edges and its ring has to spill out of the text surface.
            const float bar = std::abs(static_cast<float>(x) - 12) < 4 ? 1.0f : 0.0f;
            // Coverage falls in a straight line from 1 at (28, 12) to 0 at 7 pixels away. Three
            // pixels out it is 1 - 3/7 = 0.57, an alpha of 146.
            const float dot = std::max(0.0f, 1 - std::hypot(x - 28.0f, y - 12.0f) / 7);
            const auto alpha = static_cast<std::uint32_t>(std::lround(255 * std::max(bar, dot)));
            row[x] = alpha << 24 | 0xFFFFFF;
        }
    }
    return text;
}

SDL_Color PixelAt(const SDL_Surface& surface, int x, int y) {
    // Takes the four bytes in memory order, so the surface must be RGBA32; the ARGB8888 surface
    // from MakeText would come out with its channels swapped.
    const auto* pixel =
        static_cast<const std::uint8_t*>(surface.pixels) + y * surface.pitch + x * 4;
    return {pixel[0], pixel[1], pixel[2], pixel[3]};
}

// The outlined text on an opaque background, drawn by SDL's software renderer either as the
// renderer did before baking (each shifted copy tinted and blended, then the glyphs) or as
// the baked picture blended once.
Surface Draw(SDL_Surface& text, const engine::OutlineLook& look, bool baked) {
    // The canvas is as large as the baked picture, so that one is drawn at (0, 0) while the
    // unbaked glyphs are drawn at (pad, pad), and both land on the same pixels.
    const int pad = engine::OutlinePadding(look);
    Surface canvas(SDL_CreateRGBSurfaceWithFormat(0, text.w + 2 * pad, text.h + 2 * pad, 32,
                                                  SDL_PIXELFORMAT_RGBA32));
    SDL_FillRect(canvas.get(), nullptr, SDL_MapRGBA(canvas->format, 30, 120, 200, 255));
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(canvas.get());
    const auto copy = [&](SDL_Surface& picture, SDL_Color tint, int x, int y) {
        SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, &picture);
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureColorMod(texture, tint.r, tint.g, tint.b);
        SDL_SetTextureAlphaMod(texture, tint.a);
        const SDL_Rect to{x, y, picture.w, picture.h};
        SDL_RenderCopy(renderer, texture, nullptr, &to);
        SDL_DestroyTexture(texture);
    };
    if (baked) {
        Surface picture(engine::BakeOutline(text, look));
        copy(*picture, {255, 255, 255, 255}, 0, 0);
    } else {
        // Two rings of 16 copies, at the full width and at half of it, which with the glyphs make
        // 33 blends. A width below 2 gets the outer ring alone, and a width of 0 gets none.
        for (const float reach : {look.width, look.width * 0.5f}) {
            if (look.width <= 0) {
                break;
            }
            for (int step = 0; step < 16; ++step) {
                const float angle = 2 * std::numbers::pi_v<float> * static_cast<float>(step) / 16;
                // Offsets are rounded to whole pixels: at reach 3, step 2 (45 degrees) gives 2.12,
                // so the copy goes 2 pixels right and 2 down from the pad.
                copy(text, look.ring, pad + static_cast<int>(std::lround(reach * std::cos(angle))),
                     pad + static_cast<int>(std::lround(reach * std::sin(angle))));
            }
            if (look.width < 2) {
                break;
            }
        }
        copy(text, look.glyph, pad, pad);
    }
    // SDL may queue drawing commands, so they are flushed into the canvas here, and the renderer
    // is destroyed while the surface it draws on is still alive.
    SDL_RenderPresent(renderer);
    SDL_DestroyRenderer(renderer);
    return canvas;
}

TEST(OutlineBake, LooksLikeTheShiftedCopiesItReplaces) {
    Surface text = MakeText();
    const engine::OutlineLook looks[] = {
        {{255, 240, 200, 255}, {110, 60, 20, 255}, 3.0f},
        {{255, 255, 255, 255}, {0, 0, 0, 160}, 1.5f},  // a thin, see-through ring
        {{250, 210, 40, 200}, {90, 30, 10, 255}, 4.4f},
        {{255, 255, 255, 255}, {0, 0, 0, 255}, 0.0f},  // no ring at all
    };
    for (const engine::OutlineLook& look : looks) {
        const Surface before = Draw(*text, look, false);
        const Surface after = Draw(*text, look, true);
        ASSERT_EQ(before->w, after->w);
        int worst = 0;
        for (int y = 0; y < before->h; ++y) {
            for (int x = 0; x < before->w; ++x) {
                const SDL_Color a = PixelAt(*before, x, y), b = PixelAt(*after, x, y);
                worst = std::max(
                    {worst, std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
            }
        }
        // SDL truncates to eight bits at each of the 33 blends, the baked picture rounds once.
        EXPECT_LE(worst, 10) << "ring width " << look.width;
    }
}

TEST(OutlineBake, GrowsByTheRingAndStaysClearBeyondIt) {
    Surface text = MakeText();
    const engine::OutlineLook look{{255, 255, 255, 255}, {0, 0, 0, 255}, 2.5f};
    Surface baked(engine::BakeOutline(*text, look));
    ASSERT_TRUE(baked);
    EXPECT_EQ(engine::OutlinePadding(look), 3);
    EXPECT_EQ(baked->w, text->w + 6);
    EXPECT_EQ(baked->h, text->h + 6);
    EXPECT_EQ(PixelAt(*baked, 0, 0).a, 0) << "a corner far from every glyph";
    // Adding the padding of 3 turns text pixel (12, 12), the middle of the bar, into (15, 15).
    const SDL_Color bar = PixelAt(*baked, 12 + 3, 12 + 3);
    EXPECT_EQ(bar.r, 255);
    EXPECT_EQ(bar.a, 255);
    // This is text pixel (17, -1), above the text surface. The bar's nearest pixel is (15, 0),
    // about 2.24 away and so within the ring's 2.5.
    const SDL_Color ring = PixelAt(*baked, 12 + 3 + 5, 2);  // just right of the bar
    EXPECT_EQ(ring.r, 0);
    EXPECT_EQ(ring.a, 255);
}

}  // namespace
