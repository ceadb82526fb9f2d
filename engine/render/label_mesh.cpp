/*
 * Places a label's text block in its rectangle as two triangles, and recovers glyph rectangles
 * from such triangles after they may have been changed. BuildLabelQuad stores the glyph's texture
 * bounds in uv1 and uv2 of the vertices; GlyphRects reads them back to tell the glyph from any
 * border added around it.
 */
#include "engine/render/label_mesh.h"

#include <algorithm>

namespace engine {

namespace {

// Takes the anchors as numbered row by row from the upper left, three to a row: 5 is column 2, row
// 1, so middle right.
int Column(TextAnchor anchor) {
    return static_cast<int>(anchor) % 3;  // left, centre, right
}

int Row(TextAnchor anchor) {
    return static_cast<int>(anchor) / 3;  // upper, middle, lower
}

}  // namespace

// Y grows upward and `labelRect.y` is the bottom edge. With x 10, width 100 and a block 40 wide,
// left is 10, 40 or 70 by column. A block larger than the rectangle is not cut; when centred it
// sticks out equally on both sides.
std::vector<TextVertex> BuildLabelQuad(Rect labelRect, Vector2 blockSize, TextAnchor anchor,
                                       Color color) {
    float left = labelRect.x;
    if (Column(anchor) == 1) {
        left += (labelRect.width - blockSize.x) * 0.5f;
    } else if (Column(anchor) == 2) {
        left += labelRect.width - blockSize.x;
    }
    float bottom = labelRect.y;
    if (Row(anchor) == 0) {
        bottom += labelRect.height - blockSize.y;
    } else if (Row(anchor) == 1) {
        bottom += (labelRect.height - blockSize.y) * 0.5f;
    }
    const float right = left + blockSize.x;
    const float top = bottom + blockSize.y;
    // Until a modifier says otherwise, the glyph rectangle is the whole block.
    const Vector2 whole0{0, 0}, whole1{1, 1};
    const TextVertex lowerLeft{{left, bottom, 0}, color, {0, 0}, whole0, whole1};
    const TextVertex lowerRight{{right, bottom, 0}, color, {1, 0}, whole0, whole1};
    const TextVertex upperRight{{right, top, 0}, color, {1, 1}, whole0, whole1};
    const TextVertex upperLeft{{left, top, 0}, color, {0, 1}, whole0, whole1};
    // Both triangles contain the lower left and upper right corners, so either one spans the whole
    // block, which GlyphRects depends on.
    return {lowerLeft, lowerRight, upperRight, upperRight, upperLeft, lowerLeft};
}

// Goes by whole triangles; one or two vertices left over at the end are ignored.
std::vector<GlyphRect> GlyphRects(const std::vector<TextVertex>& vertices) {
    std::vector<GlyphRect> rects;
    for (std::size_t i = 0; i + 3 <= vertices.size(); i += 3) {
        float minX = vertices[i].position.x, maxX = minX;
        float minY = vertices[i].position.y, maxY = minY;
        float minU = vertices[i].uv0.x, maxU = minU;
        float minV = vertices[i].uv0.y, maxV = minV;
        for (std::size_t k = i; k < i + 3; ++k) {
            minX = std::min(minX, vertices[k].position.x);
            maxX = std::max(maxX, vertices[k].position.x);
            minY = std::min(minY, vertices[k].position.y);
            maxY = std::max(maxY, vertices[k].position.y);
            minU = std::min(minU, vertices[k].uv0.x);
            maxU = std::max(maxU, vertices[k].uv0.x);
            minV = std::min(minV, vertices[k].uv0.y);
            maxV = std::max(maxV, vertices[k].uv0.y);
        }
        // Without extent in the texture there is no scale to work out, and the divisions below
        // would be by zero.
        if (maxU <= minU || maxV <= minV) {
            continue;
        }
        // Position and texture coordinate move together along each axis (the outline keeps the
        // glyph's scale), so the glyph's rectangle follows from mapping uv1 and uv2 back.
        const Vector2 uvMin = vertices[i].uv1;
        const Vector2 uvMax = vertices[i].uv2;
        // Say a glyph from x 10 to 20 was widened to 9 to 21, with u from -0.1 to 1.1. That is 10
        // units per u, so bounds 0 and 1 map back to 10 and 20.
        const float unitsPerU = (maxX - minX) / (maxU - minU);
        const float unitsPerV = (maxY - minY) / (maxV - minV);
        const float left = minX + (uvMin.x - minU) * unitsPerU;
        const float right = minX + (uvMax.x - minU) * unitsPerU;
        const float bottom = minY + (uvMin.y - minV) * unitsPerV;
        const float top = minY + (uvMax.y - minV) * unitsPerV;
        const GlyphRect rect{{left, bottom, right - left, top - bottom}, uvMin, uvMax};
        // The two triangles of a quad give the same rectangle one after the other, so comparing
        // with the last entry is enough to merge them. Equal rectangles further apart are both
        // kept.
        if (rects.empty() || !(rects.back() == rect)) {
            rects.push_back(rect);
        }
    }
    return rects;
}

}  // namespace engine
