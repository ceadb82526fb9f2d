// Pixel work on the pictures text is drawn into, all RGBA32 with straight alpha: copies and blank
// pictures, a bitmap strike scaled to a line, one glyph run laid over the line's picture, and
// the box drawn for a character no font has.
#pragma once

#include <SDL.h>

#include <memory>

namespace engine {

struct SurfaceFree {
    void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceFree>;

/// `surface` converted to RGBA32; null when SDL cannot.
SurfacePtr RgbaCopy(SDL_Surface& surface);
/// A clear RGBA32 picture whose colour, where later covered, starts as `grey`.
SurfacePtr BlankRgba(int width, int height, Uint8 grey);
/// `source` (RGBA32) at `width` x `height`, each pixel the alpha-weighed average of those it
/// covers.
SurfacePtr ScaledDown(const SDL_Surface& source, int width, int height);
/// `piece` laid over `into` with its top-left corner at (x, y), cut at the edges. Without
/// `keepColour` only coverage is added: a monochrome glyph's colour is the label's.
void LayOver(SDL_Surface& into, const SDL_Surface& piece, int x, int y, bool keepColour);
/// The advance of a box, in pixels, at a pixel size.
int BoxAdvance(int pixelSize);
/// The outline of a box of about the em size standing on `baseline`, from x on, in coverage.
void DrawBox(SDL_Surface& into, int x, int baseline, int pixelSize);

}  // namespace engine
