// Where an object sits on the screen, relative to its parent: a local position (of its pivot,
// measured from the parent's pivot), a scale, a rotation about the view axis, a size, and the
// pivot as a fraction of the size. World values are derived through the parents on demand.
// The logical screen has its origin at the centre, x to the right and y up.
#pragma once

#include "engine/core/math.h"

namespace engine {

struct RectTransform {
    Vector3 localPosition;
    Vector3 localScale{1, 1, 1};
    float localRotation = 0;  // degrees, counter-clockwise
    Vector2 size{100, 100};
    Vector2 pivot{0.5f, 0.5f};
};

}  // namespace engine
