// A 2D affine map (scale, rotation, translation) with a z offset carried along: what a chain of
// rect transforms does to a point.
#pragma once

#include <cmath>
#include <numbers>

#include "engine/core/math.h"
#include "engine/core/rect_transform.h"

namespace engine {

struct Affine {
    // x' = a x + c y + tx, y' = b x + d y + ty, z' = z + tz
    float a = 1, b = 0, c = 0, d = 1;
    float tx = 0, ty = 0, tz = 0;

    static Affine Of(const RectTransform& t) {
        const float radians = t.localRotation * std::numbers::pi_v<float> / 180.0f;
        const float cosine = std::cos(radians);
        const float sine = std::sin(radians);
        return {cosine * t.localScale.x, sine * t.localScale.x, -sine * t.localScale.y,
                cosine * t.localScale.y, t.localPosition.x,     t.localPosition.y,
                t.localPosition.z};
    }

    Vector3 Apply(Vector3 p) const {
        return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty, p.z + tz};
    }

    /// This map after `inner`: first inner, then this.
    Affine Then(const Affine& inner) const {
        return {a * inner.a + c * inner.b,
                b * inner.a + d * inner.b,
                a * inner.c + c * inner.d,
                b * inner.c + d * inner.d,
                a * inner.tx + c * inner.ty + tx,
                b * inner.tx + d * inner.ty + ty,
                inner.tz + tz};
    }

    /// The point that this map sends to `p`; a degenerate map (zero scale) gives the offset alone.
    Vector3 Invert(Vector3 p) const {
        const float det = a * d - b * c;
        const float x = p.x - tx;
        const float y = p.y - ty;
        if (det == 0) {
            return {0, 0, p.z - tz};
        }
        return {(d * x - c * y) / det, (-b * x + a * y) / det, p.z - tz};
    }
};

}  // namespace engine
