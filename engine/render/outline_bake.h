// An outlined label as one picture: the text's glyphs in their colour over a ring of the outline
// colour, the ring made, as the outline look is drawn, of copies of the glyphs' shape shifted
// around a circle at the full and at half the width. Baked once per text and look, so a frame
// draws one copy instead of dozens of tinted ones (each tinted blend costs the software
// renderer more than a whole opaque background). The result is in straight alpha, ready to be
// blended like any picture.
#pragma once

#include <SDL.h>

namespace engine {

struct OutlineLook {
    SDL_Color glyph{255, 255, 255, 255};
    SDL_Color ring{0, 0, 0, 255};
    /// The ring's width in the text picture's pixels.
    float width = 1;
};

/// The ring's reach beyond the text picture on every side, in pixels.
int OutlinePadding(const OutlineLook& look);

/// `text` (white glyphs whose coverage is their alpha, any 32-bit format) outlined by `look`:
/// an RGBA32 surface larger by OutlinePadding on every side, owned by the caller; null when
/// SDL cannot make it. `colour`, when given, holds glyphs that keep their own colours (RGBA32,
/// straight alpha, the size of `text`): they are outlined too and laid over the rest.
SDL_Surface* BakeOutline(const SDL_Surface& text, const OutlineLook& look,
                         const SDL_Surface* colour = nullptr);

}  // namespace engine
