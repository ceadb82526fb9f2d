// The logical screen (720 x 1280 units, origin at the centre, y up) fitted into an output of any
// pixel size with its aspect kept: scaled as large as fits, centred, the rest left as bars.
#pragma once

#include <algorithm>

#include "engine/core/math.h"
#include "engine/ui/canvas.h"

namespace engine {

struct ScreenSpace {
    /// Pixels per logical unit.
    float scale = 1;
    float offsetX = 0;
    float offsetY = 0;

    static ScreenSpace Fit(int width, int height) {
        const Vector2 logical = Canvas::kScreenSize;
        const float scale =
            std::min(static_cast<float>(width) / logical.x, static_cast<float>(height) / logical.y);
        return {scale, (static_cast<float>(width) - logical.x * scale) * 0.5f,
                (static_cast<float>(height) - logical.y * scale) * 0.5f};
    }

    /// Pixel coordinates (x right, y down from the output's top-left corner) of a world point.
    Vector2 ToPixels(Vector3 world) const {
        const Vector2 logical = Canvas::kScreenSize;
        return {offsetX + (world.x + logical.x * 0.5f) * scale,
                offsetY + (logical.y * 0.5f - world.y) * scale};
    }
};

}  // namespace engine
