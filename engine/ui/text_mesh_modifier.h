// The hook through which an effect rewrites a label's geometry (an outline, a shadow). Whenever
// the renderer rebuilds a label it makes the label's triangles, three vertices each, and hands
// them to every modifier registered with the label, in registration order. A modifier is a
// component, so a label never calls one that has been destroyed; it registers itself, usually
// when it first becomes active, with Text::AddMeshModifier.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

/// One vertex of a label's triangles: position in the label's own space (origin at its pivot),
/// colour, the glyph's texture coordinate (uv0) and two spare channels (uv1, uv2) that only
/// reach the shader when the canvas passes them on (Canvas::AdditionalShaderChannels).
struct TextVertex {
    Vector3 position;
    Color color;
    Vector2 uv0;
    Vector2 uv1;
    Vector2 uv2;

    friend bool operator==(const TextVertex&, const TextVertex&) = default;
};

class TextMeshModifier : public Component {
  public:
    /// Rewrites the triangle list in place; it may change its length.
    virtual void ModifyMesh(std::vector<TextVertex>& vertices) = 0;
};

}  // namespace engine
