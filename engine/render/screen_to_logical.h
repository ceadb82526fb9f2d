// The inverse of ScreenSpace::ToPixels: a pixel of the output (x right, y down from its top-left
// corner) as a point of the logical screen (origin at the centre, y up). Points on the bars
// around the logical screen come out beyond its edges, where nothing can be hit.
#pragma once

#include "engine/core/math.h"
#include "engine/render/screen_space.h"
#include "engine/ui/canvas.h"

namespace engine {

inline Vector2 ToLogical(const ScreenSpace& screen, Vector2 pixels) {
    const Vector2 logical = Canvas::kScreenSize;
    return {(pixels.x - screen.offsetX) / screen.scale - logical.x * 0.5f,
            logical.y * 0.5f - (pixels.y - screen.offsetY) / screen.scale};
}

}  // namespace engine
