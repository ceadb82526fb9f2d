// A label's geometry as the renderer builds it: the laid-out text is one texture, so the label's
// triangles are one quad of two triangles covering the text block, placed inside the label's
// rectangle by its anchor. Positions are in the label's own units (origin at its pivot); uv0
// runs from (0, 0) at the block's lower-left corner to (1, 1) at its upper-right, v up; uv1 and
// uv2 start as (0, 0) and (1, 1), the whole block as one glyph rectangle.
// Mesh modifiers then rewrite these triangles. GlyphRects reads back, from rewritten triangles,
// the unstretched rectangles an outline shader would draw the glyph inside (uv1 to uv2).
#pragma once

#include <vector>

#include "engine/core/math.h"
#include "engine/ui/text.h"
#include "engine/ui/text_mesh_modifier.h"

namespace engine {

/// Two triangles, (lower-left, lower-right, upper-right) and (upper-right, upper-left,
/// lower-left), of a `blockSize` text block placed in `labelRect` by `anchor`.
std::vector<TextVertex> BuildLabelQuad(Rect labelRect, Vector2 blockSize, TextAnchor anchor,
                                       Color color);

/// Where a glyph's unstretched texture rectangle lies once its triangle has grown.
struct GlyphRect {
    Rect position;  // in the label's units
    Vector2 uvMin;  // uv1
    Vector2 uvMax;  // uv2
    friend bool operator==(const GlyphRect&, const GlyphRect&) = default;
};

/// One rectangle per run of triangles sharing a glyph rectangle, in order. A triangle whose
/// texture coordinates do not vary along an axis says nothing of where its glyph lies and is
/// left out.
std::vector<GlyphRect> GlyphRects(const std::vector<TextVertex>& vertices);

}  // namespace engine
