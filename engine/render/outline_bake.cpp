/*
 * Composes the outlined picture on the CPU from planes of float coverage and writes it out as
 * bytes. BakeOutline reads the text's alpha into `glyph`, joins the colour glyphs' alpha to it in
 * `shape`, and multiplies shifted copies of `shape` into `clear` to find how much of each pixel
 * the ring leaves bare. It then blends the tinted glyphs over the ring and, last, the colour
 * glyphs over both. OutlinePadding sets the margin that the output size and the placing of every
 * plane rest on.
 */
#include "engine/render/outline_bake.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace engine {

namespace {

// Directions per circle, 22.5 degrees apart. Each one costs a further pass over the picture.
constexpr int kSteps = 16;

// The shifts of the glyphs' shape that make the ring, rounded to whole pixels as a copy lands.
std::vector<SDL_Point> RingShifts(float width) {
    // At width 2 the first circle starts (2, 0), (2, 1), (1, 1), and a second circle of reach 1
    // follows. Rounding can repeat a shift, as at width 1, where steps 0 and 1 both give (1, 0).
    // Repeats are kept, and each one makes a translucent ring denser.
    std::vector<SDL_Point> shifts;
    for (const float reach : {width, width * 0.5f}) {
        for (int step = 0; step < kSteps; ++step) {
            const float angle = 2 * std::numbers::pi_v<float> * static_cast<float>(step) /
                                static_cast<float>(kSteps);
            shifts.push_back({static_cast<int>(std::lround(reach * std::cos(angle))),
                              static_cast<int>(std::lround(reach * std::sin(angle)))});
        }
        if (width < 2) {
            break;  // a thin ring has no gap to fill
        }
    }
    return shifts;
}

}  // namespace

// Rounds up, so 1.5 gives 2 and no rounded shift reaches past the margin. A width of zero or less
// gives no margin.
int OutlinePadding(const OutlineLook& look) {
    return look.width > 0 ? static_cast<int>(std::ceil(look.width)) : 0;
}

SDL_Surface* BakeOutline(const SDL_Surface& text, const OutlineLook& look,
                         const SDL_Surface* colour) {
    // The conversion makes a separate copy whose bytes run R, G, B, A on any machine, which is why
    // byte 3 is read as alpha below. The copy must be freed on every path out.
    SDL_Surface* coverage =
        SDL_ConvertSurfaceFormat(const_cast<SDL_Surface*>(&text), SDL_PIXELFORMAT_RGBA32, 0);
    if (!coverage) {
        return nullptr;
    }
    const int pad = OutlinePadding(look);
    const int w = coverage->w, h = coverage->h;
    const int outW = w + 2 * pad, outH = h + 2 * pad;
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, outW, outH, 32, SDL_PIXELFORMAT_RGBA32);
    if (!out) {
        SDL_FreeSurface(coverage);
        return nullptr;
    }
    // The glyphs' coverage, placed in the larger picture.
    std::vector<float> glyph(static_cast<std::size_t>(outW) * outH, 0.0f);
    // Rows are found through the pitch, as a surface may pad its rows beyond w * 4 bytes.
    for (int y = 0; y < h; ++y) {
        const auto* row = static_cast<const std::uint8_t*>(coverage->pixels) + y * coverage->pitch;
        for (int x = 0; x < w; ++x) {
            glyph[static_cast<std::size_t>(y + pad) * outW + x + pad] =
                static_cast<float>(row[x * 4 + 3]) / 255.0f;
        }
    }
    SDL_FreeSurface(coverage);
    // Colour glyphs: their shape joins the outlined one.
    const bool withColour = colour && colour->w == w && colour->h == h &&
                            colour->format->format == SDL_PIXELFORMAT_RGBA32;
    // `glyph` stays as it is because only the text's own glyphs take the look's glyph colour;
    // `shape` is what casts the ring. A colour surface of another size or format is ignored.
    std::vector<float> shape = glyph;
    if (withColour) {
        for (int y = 0; y < h; ++y) {
            const auto* row = static_cast<const std::uint8_t*>(colour->pixels) + y * colour->pitch;
            for (int x = 0; x < w; ++x) {
                float& at = shape[static_cast<std::size_t>(y + pad) * outW + x + pad];
                // Coverage joins as one layer over another, so it cannot pass 1: 0.5 and 0.5 make
                // 0.75.
                at += static_cast<float>(row[x * 4 + 3]) / 255.0f * (1.0f - at);
            }
        }
    }

    // Shifted copies blended over each other: what stays uncovered shrinks by each one.
    const float ringAlpha = static_cast<float>(look.ring.a) / 255.0f;
    // 1 means nothing of the ring covers the pixel. With a ring alpha of 0.5, two fully covering
    // copies leave 0.25, so the ring there is 0.75 opaque.
    std::vector<float> clear(glyph.size(), 1.0f);
    if (look.width > 0 && look.ring.a > 0) {
        for (const SDL_Point shift : RingShifts(look.width)) {
            // The bounds keep the source row y - shift.y inside the picture: a shift of 2 starts
            // at row 2 and reads row 0, and a shift of -2 stops two rows early. The columns work
            // the same way.
            for (int y = std::max(0, shift.y); y < std::min(outH, outH + shift.y); ++y) {
                const float* from = &shape[static_cast<std::size_t>(y - shift.y) * outW];
                float* to = &clear[static_cast<std::size_t>(y) * outW];
                for (int x = std::max(0, shift.x); x < std::min(outW, outW + shift.x); ++x) {
                    to[x] *= 1.0f - ringAlpha * from[x - shift.x];
                }
            }
        }
    }

    // The glyphs over the ring, in straight alpha.
    const float glyphAlpha = static_cast<float>(look.glyph.a) / 255.0f;
    const float glyphRgb[3] = {static_cast<float>(look.glyph.r), static_cast<float>(look.glyph.g),
                               static_cast<float>(look.glyph.b)};
    const float ringRgb[3] = {static_cast<float>(look.ring.r), static_cast<float>(look.ring.g),
                              static_cast<float>(look.ring.b)};
    for (int y = 0; y < outH; ++y) {
        auto* row = static_cast<std::uint8_t*>(out->pixels) + y * out->pitch;
        for (int x = 0; x < outW; ++x) {
            const std::size_t at = static_cast<std::size_t>(y) * outW + x;
            const float top = glyphAlpha * glyph[at];
            // The ring shows only through what the glyph leaves open. The colour sum is divided by
            // the total alpha because the result is straight alpha: a half-covering white glyph
            // over a solid black ring gives alpha 1 and a grey of 128. Where alpha is 0 the pixel
            // is written as transparent black.
            const float under = (1.0f - clear[at]) * (1.0f - top);
            const float alpha = top + under;
            std::uint8_t* pixel = row + x * 4;
            for (int c = 0; c < 3; ++c) {
                const float value =
                    alpha > 0 ? (glyphRgb[c] * top + ringRgb[c] * under) / alpha : 0.0f;
                pixel[c] = static_cast<std::uint8_t>(std::clamp(std::lround(value), 0L, 255L));
            }
            pixel[3] = static_cast<std::uint8_t>(std::clamp(std::lround(alpha * 255.0f), 0L, 255L));
        }
    }
    // This pass needs the finished bytes of the one before, since it blends over what `out`
    // already holds. The glyphs keep their own colours, untinted by the look.
    if (withColour) {
        for (int y = 0; y < h; ++y) {
            const auto* from = static_cast<const std::uint8_t*>(colour->pixels) + y * colour->pitch;
            auto* row = static_cast<std::uint8_t*>(out->pixels) + (y + pad) * out->pitch;
            for (int x = 0; x < w; ++x) {
                const std::uint8_t* s = from + x * 4;
                std::uint8_t* d = row + (x + pad) * 4;
                const float top = static_cast<float>(s[3]) / 255.0f;
                const float under = static_cast<float>(d[3]) / 255.0f * (1.0f - top);
                const float alpha = top + under;
                for (int c = 0; c < 3; ++c) {
                    const float value = alpha > 0 ? (s[c] * top + d[c] * under) / alpha : 0.0f;
                    d[c] = static_cast<std::uint8_t>(std::clamp(std::lround(value), 0L, 255L));
                }
                d[3] = static_cast<std::uint8_t>(std::clamp(std::lround(alpha * 255.0f), 0L, 255L));
            }
        }
    }
    return out;
}

}  // namespace engine
