/*
 * Checks where BuildLabelQuad puts a text block inside a label's rectangle for six anchors, and
 * that GlyphRects turns the quad's six vertices back into one rectangle with its texture corners.
 * GlyphRects must return nothing when the vertices share one texture point, or when there are too
 * few of them for a triangle.
 */
#include "engine/render/label_mesh.h"

#include <gtest/gtest.h>

namespace {

using engine::Rect;
using engine::TextAnchor;

TEST(LabelMeshTest, PlacesTheTextBlockByTheAnchor) {
    // The rectangle is 200 by 100 and the block 80 by 20, which leaves 120 and 80 to spare.
    // MiddleCenter therefore starts at -100 + 60 = -40 and -50 + 40 = -10, and the upper anchors
    // at 50 - 20 = 30, as y grows upwards.
    const Rect label{-100, -50, 200, 100};
    const struct {
        TextAnchor anchor;
        float left, bottom;
    } cases[] = {
        {TextAnchor::UpperLeft, -100, 30},   {TextAnchor::MiddleCenter, -40, -10},
        {TextAnchor::LowerRight, 20, -50},   {TextAnchor::UpperRight, 20, 30},
        {TextAnchor::MiddleLeft, -100, -10}, {TextAnchor::LowerCenter, -40, -50},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(static_cast<int>(test.anchor));
        const auto quad = engine::BuildLabelQuad(label, {80, 20}, test.anchor, {});
        ASSERT_EQ(quad.size(), 6u);
        EXPECT_EQ(quad[0].position, (engine::Vector3{test.left, test.bottom, 0}));
        EXPECT_EQ(quad[2].position, (engine::Vector3{test.left + 80, test.bottom + 20, 0}));
        // Unmodified, the whole block is the one glyph rectangle.
        const auto glyphs = engine::GlyphRects(quad);
        ASSERT_EQ(glyphs.size(), 1u);
        EXPECT_EQ(glyphs[0].position, (Rect{test.left, test.bottom, 80, 20}));
        EXPECT_EQ(glyphs[0].uvMin, (engine::Vector2{0, 0}));
        EXPECT_EQ(glyphs[0].uvMax, (engine::Vector2{1, 1}));
    }
}

TEST(LabelMeshTest, TrianglesWithoutTextureExtentSayNothingOfTheirGlyph) {
    auto quad = engine::BuildLabelQuad({0, 0, 10, 10}, {10, 10}, TextAnchor::MiddleCenter, {});
    for (auto& vertex : quad) {
        vertex.uv0 = {0.5f, 0.5f};
    }
    EXPECT_TRUE(engine::GlyphRects(quad).empty());
    quad.resize(2);
    EXPECT_TRUE(engine::GlyphRects(quad).empty());
}

}  // namespace
