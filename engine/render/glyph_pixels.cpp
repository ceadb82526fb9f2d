/*
 * Works directly on the bytes of 32-bit pictures to scale, combine and outline glyphs. RgbaCopy
 * and BlankRgba produce the one layout the other functions assume, red, green, blue and alpha in
 * that order in memory, with rows `pitch` bytes apart. Colour and coverage are kept separate:
 * monochrome text changes alpha alone over a colour BlankRgba filled in beforehand, while colour
 * glyphs have their colours averaged or mixed by alpha.
 */
#include "engine/render/glyph_pixels.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace engine {

SurfacePtr RgbaCopy(SDL_Surface& surface) {
    return SurfacePtr(SDL_ConvertSurfaceFormat(&surface, SDL_PIXELFORMAT_RGBA32, 0));
}

// The colour is written even though alpha is 0, since LayOver without `keepColour` and DrawBox
// raise alpha later and leave the colour as it is. Null when SDL cannot make the picture.
SurfacePtr BlankRgba(int width, int height, Uint8 grey) {
    SurfacePtr surface(
        SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32));
    if (surface) {
        for (int y = 0; y < height; ++y) {
            auto* row = static_cast<std::uint8_t*>(surface->pixels) + y * surface->pitch;
            for (int x = 0; x < width; ++x) {
                row[x * 4 + 0] = row[x * 4 + 1] = row[x * 4 + 2] = grey;
                row[x * 4 + 3] = 0;
            }
        }
    }
    return surface;
}

// Each pixel the average of the source pixels it covers, weighed by their alpha: a bitmap strike
// several times the line's size stays smooth where a nearest-pixel copy would shimmer.
SurfacePtr ScaledDown(const SDL_Surface& source, int width, int height) {
    SurfacePtr out = BlankRgba(width, height, 0);
    if (!out || source.w <= 0 || source.h <= 0) {
        return out;
    }
    // Source pixels per target pixel. From 136 wide to 27 this is about 5.04, so target column 1
    // covers 5.04 to 10.07: source column 5 weighs 0.96, columns 6 to 9 weigh 1 and column 10
    // weighs 0.07. `width` and `height` must be at least 1.
    const double sx = static_cast<double>(source.w) / width;
    const double sy = static_cast<double>(source.h) / height;
    for (int y = 0; y < height; ++y) {
        const double top = y * sy, bottom = (y + 1) * sy;
        auto* row = static_cast<std::uint8_t*>(out->pixels) + y * out->pitch;
        for (int x = 0; x < width; ++x) {
            const double left = x * sx, right = (x + 1) * sx;
            double sum[4] = {0, 0, 0, 0}, area = 0;
            for (int v = static_cast<int>(top);
                 v < std::min(source.h, static_cast<int>(std::ceil(bottom))); ++v) {
                const double h = std::min<double>(bottom, v + 1) - std::max<double>(top, v);
                const auto* from =
                    static_cast<const std::uint8_t*>(source.pixels) + v * source.pitch;
                for (int u = static_cast<int>(left);
                     u < std::min(source.w, static_cast<int>(std::ceil(right))); ++u) {
                    const double weight =
                        h * (std::min<double>(right, u + 1) - std::max<double>(left, u));
                    const std::uint8_t* p = from + u * 4;
                    const double alpha = p[3] * weight;
                    sum[0] += p[0] * alpha;
                    sum[1] += p[1] * alpha;
                    sum[2] += p[2] * alpha;
                    sum[3] += alpha;
                    area += weight;
                }
            }
            std::uint8_t* to = row + x * 4;
            // Colour is divided by the summed alpha and alpha by the area, so clear pixels thin
            // the coverage without darkening the colour: one opaque red and one clear pixel give
            // full red at alpha 128. With no alpha at all the pixel stays clear.
            if (sum[3] > 0 && area > 0) {
                for (int c = 0; c < 3; ++c) {
                    to[c] = static_cast<std::uint8_t>(
                        std::clamp(std::lround(sum[c] / sum[3]), 0L, 255L));
                }
                to[3] = static_cast<std::uint8_t>(std::clamp(std::lround(sum[3] / area), 0L, 255L));
            }
        }
    }
    return out;
}

void LayOver(SDL_Surface& into, const SDL_Surface& piece, int x, int y, bool keepColour) {
    // Starting at -y skips the rows above the picture: at y = -4 the first row copied is 4.
    // Columns are cut the same way.
    for (int row = std::max(0, -y); row < piece.h && y + row < into.h; ++row) {
        const auto* from = static_cast<const std::uint8_t*>(piece.pixels) + row * piece.pitch;
        auto* to = static_cast<std::uint8_t*>(into.pixels) + (y + row) * into.pitch;
        for (int column = std::max(0, -x); column < piece.w && x + column < into.w; ++column) {
            const std::uint8_t* s = from + column * 4;
            std::uint8_t* d = to + (x + column) * 4;
            const int sa = s[3];
            if (sa == 0) {
                continue;
            }
            const int da = d[3];
            // The piece covers first and what was there shows through the rest: 128 over 128 gives
            // 128 + 63 = 191.
            const int outA = sa + da * (255 - sa) / 255;
            if (keepColour && outA > 0) {
                // The colours are weighed by their shares of that alpha, because straight alpha
                // keeps them unmultiplied. With both alphas 128, 200 over 100 gives 31974 / 191 =
                // 167.
                for (int c = 0; c < 3; ++c) {
                    d[c] = static_cast<std::uint8_t>((s[c] * sa + d[c] * da * (255 - sa) / 255) /
                                                     outA);
                }
            }
            d[3] = static_cast<std::uint8_t>(outA);
        }
    }
}

// The minimum of 3 leaves a box one pixel wide between its two margins at the smallest sizes.
int BoxAdvance(int pixelSize) {
    return std::max(3, static_cast<int>(std::lround(pixelSize * 0.9)));
}

// At size 20 the advance is 18 and the margin 2, so the box is 14 wide and 16 high with a stroke
// of 1, and its last row lies just above the baseline. Parts outside the picture are skipped.
void DrawBox(SDL_Surface& into, int x, int baseline, int pixelSize) {
    const int advance = BoxAdvance(pixelSize);
    const int margin = std::max(1, static_cast<int>(std::lround(pixelSize * 0.1)));
    const int width = advance - 2 * margin;
    const int height = std::max(3, static_cast<int>(std::lround(pixelSize * 0.8)));
    const int stroke = std::max(1, static_cast<int>(std::lround(pixelSize / 16.0)));
    const int left = x + margin, top = baseline - height;
    for (int row = top; row < top + height; ++row) {
        if (row < 0 || row >= into.h) {
            continue;
        }
        auto* line = static_cast<std::uint8_t*>(into.pixels) + row * into.pitch;
        const bool edgeRow = row < top + stroke || row >= top + height - stroke;
        for (int column = left; column < left + width; ++column) {
            const bool edge = edgeRow || column < left + stroke || column >= left + width - stroke;
            if (edge && column >= 0 && column < into.w) {
                line[column * 4 + 3] = 255;
            }
        }
    }
}

}  // namespace engine
