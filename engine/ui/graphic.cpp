/*
 * Marks the geometry for rebuilding only when the colour really changes, and multiplies in the
 * tint on request.
 */
#include "engine/ui/graphic.h"

namespace engine {

void Graphic::SetColor(Color color) {
    if (color != _color) {
        _color = color;
        SetVerticesDirty();
    }
}

Color Graphic::DrawColor() const {
    return {_color.r * _tint.r, _color.g * _tint.g, _color.b * _tint.b, _color.a * _tint.a};
}

}  // namespace engine
