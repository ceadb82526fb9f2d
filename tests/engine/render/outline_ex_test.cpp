/*
 * Covers the label outline effect at two levels. The fixture tests pass vertex lists straight to
 * ModifyMesh and check how triangles grow, how their texture coordinates are extended to match,
 * and how the glyph's own texture rectangle is kept in uv1 and uv2. The scene tests step a world
 * instead, since a first frame is what gives an outline its material, hooks it to its label and
 * opens the canvas channels that carry uv1 and uv2. They also settle which colour and width win
 * when a scene leaves them out.
 */
#include "engine/render/outline_ex.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/label_mesh.h"
#include "engine/render/render_components.h"
#include "engine/scene/scene_file.h"
#include "engine/testing/test_world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/text.h"
#include "render_support.h"

using engine::Color;
using engine::OutlineEx;
using engine::TextVertex;

namespace {

// A glyph quad at (10..30) x (100..140), texture (0.25..0.5) x (0.5..0.75): 80 units per u,
// 160 units per v.
std::vector<TextVertex> GlyphQuad() {
    const TextVertex lowerLeft{{10, 100, 0}, {}, {0.25f, 0.5f}, {}, {}};
    const TextVertex lowerRight{{30, 100, 0}, {}, {0.5f, 0.5f}, {}, {}};
    const TextVertex upperRight{{30, 140, 0}, {}, {0.5f, 0.75f}, {}, {}};
    const TextVertex upperLeft{{10, 140, 0}, {}, {0.25f, 0.75f}, {}, {}};
    // Two triangles without an index list, sharing the diagonal from lower left to upper right, so
    // those two corners appear twice and must grow the same way both times.
    return {lowerLeft, lowerRight, upperRight, upperRight, upperLeft, lowerLeft};
}

// The references are initialised in the order they are declared: the world first, then the object
// in it, then the components on that object. Reordering these members would use one before it
// exists.
struct OutlineExTest : ::testing::Test {
    engine::TestWorld world{test::RenderAssets()};
    engine::GameObject& object = world->CreateObject("label");
    engine::Text& label = object.AddComponent<engine::Text>();
    OutlineEx& outline = object.AddComponent<OutlineEx>();

    // Takes the vertices by value, so a test keeps its own list to compare with. The world is not
    // stepped; the mesh change depends on the list and the width alone.
    std::vector<TextVertex> Modified(std::vector<TextVertex> vertices, int width) {
        outline.OutlineWidth = width;
        outline.ModifyMesh(vertices);
        return vertices;
    }
};

TEST_F(OutlineExTest, GlyphQuadGrowsOnEverySideWithTextureExtendedToMatch) {
    const auto grown = Modified(GlyphQuad(), 4);
    ASSERT_EQ(grown.size(), 6u);
    // Each corner moves outwards by 4 units; the texture moves by 4/80 in u and 4/160 in v.
    const float du = 4.0f / 80, dv = 4.0f / 160;
    // Listed in the order of GlyphQuad's vertices. With a width of 4, du is 0.05 and dv is 0.025,
    // so the lower left corner's texture coordinate goes from (0.25, 0.5) to (0.2, 0.475).
    const struct {
        engine::Vector3 position;
        engine::Vector2 uv0;
    } expected[] = {
        {{6, 96, 0}, {0.25f - du, 0.5f - dv}},   {{34, 96, 0}, {0.5f + du, 0.5f - dv}},
        {{34, 144, 0}, {0.5f + du, 0.75f + dv}}, {{34, 144, 0}, {0.5f + du, 0.75f + dv}},
        {{6, 144, 0}, {0.25f - du, 0.75f + dv}}, {{6, 96, 0}, {0.25f - du, 0.5f - dv}},
    };
    for (std::size_t i = 0; i < grown.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(grown[i].position, expected[i].position);
        EXPECT_FLOAT_EQ(grown[i].uv0.x, expected[i].uv0.x);
        EXPECT_FLOAT_EQ(grown[i].uv0.y, expected[i].uv0.y);
        // uv1 and uv2 hold the lowest and highest corner of the texture rectangle before growing,
        // the same on each vertex, so the glyph's real extent can still be told from the enlarged
        // one.
        EXPECT_EQ(grown[i].uv1, (engine::Vector2{0.25f, 0.5f}));
        EXPECT_EQ(grown[i].uv2, (engine::Vector2{0.5f, 0.75f}));
    }
    // The glyph keeps its size and place inside the grown quad.
    const auto glyphs = engine::GlyphRects(grown);
    ASSERT_EQ(glyphs.size(), 1u);
    EXPECT_FLOAT_EQ(glyphs[0].position.x, 10);
    EXPECT_FLOAT_EQ(glyphs[0].position.y, 100);
    EXPECT_FLOAT_EQ(glyphs[0].position.width, 20);
    EXPECT_FLOAT_EQ(glyphs[0].position.height, 40);
}

TEST_F(OutlineExTest, TrianglesListedTheOtherWayRoundGrowTheSame) {
    // Vertical edge first, so the second edge is the horizontal one; the texture is mirrored in
    // u (u falls to the right), which the signs must follow.
    const TextVertex a{{10, 140, 0}, {}, {1, 1}, {}, {}};
    const TextVertex b{{10, 100, 0}, {}, {1, 0}, {}, {}};
    const TextVertex c{{30, 100, 0}, {}, {0, 0}, {}, {}};
    // The triangle is 20 units wide and 40 high, with corners at the upper left, lower left and
    // lower right.
    const auto grown = Modified({a, b, c}, 2);
    EXPECT_EQ(grown[0].position, (engine::Vector3{8, 142, 0}));
    // Moving left by 2 of 20 units raises u here, because u is 1 on the left and 0 on the right: 1
    // becomes 1.1. On the right, c goes from 0 to -0.1.
    EXPECT_FLOAT_EQ(grown[0].uv0.x, 1 + 2.0f / 20);
    EXPECT_FLOAT_EQ(grown[0].uv0.y, 1 + 2.0f / 40);
    EXPECT_EQ(grown[2].position, (engine::Vector3{32, 98, 0}));
    EXPECT_FLOAT_EQ(grown[2].uv0.x, -2.0f / 20);
    EXPECT_FLOAT_EQ(grown[2].uv0.y, -2.0f / 40);
}

TEST_F(OutlineExTest, WidthZeroKeepsPositionsAndTextureButFillsTheRectangle) {
    const auto original = GlyphQuad();
    const auto same = Modified(original, 0);
    ASSERT_EQ(same.size(), original.size());
    for (std::size_t i = 0; i < same.size(); ++i) {
        EXPECT_EQ(same[i].position, original[i].position);
        EXPECT_EQ(same[i].uv0, original[i].uv0);
        // The rectangle is written even when nothing grows, so uv1 and uv2 can be relied on at any
        // width these tests use.
        EXPECT_EQ(same[i].uv1, (engine::Vector2{0.25f, 0.5f}));
        EXPECT_EQ(same[i].uv2, (engine::Vector2{0.5f, 0.75f}));
    }
}

TEST_F(OutlineExTest, TrailingVerticesBeyondWholeTrianglesStayUnchanged) {
    for (const std::size_t extra : {1u, 2u}) {
        SCOPED_TRACE(extra);
        auto vertices = GlyphQuad();
        // Leaves 4 or 5 vertices. The first three form a triangle and must move, while the one or
        // two after it must come back equal in all their fields.
        vertices.resize(3 + extra);  // one triangle and a partial one
        const auto modified = Modified(vertices, 3);
        ASSERT_EQ(modified.size(), vertices.size());
        EXPECT_NE(modified[0].position, vertices[0].position);
        for (std::size_t i = 3; i < vertices.size(); ++i) {
            EXPECT_EQ(modified[i], vertices[i]);
        }
    }
    EXPECT_TRUE(Modified({}, 3).empty());
}

TEST_F(OutlineExTest, DegenerateTriangleKeepsItsTextureCoordinates) {
    // Two vertices at one place: the first edge has length 0.
    const TextVertex a{{10, 100, 0}, {}, {0.2f, 0.3f}, {}, {}};
    const TextVertex c{{10, 140, 0}, {}, {0.2f, 0.9f}, {}, {}};
    const auto grown = Modified({a, a, c}, 2);
    for (const TextVertex& vertex : grown) {
        EXPECT_TRUE(std::isfinite(vertex.uv0.x) && std::isfinite(vertex.uv0.y));
    }
    // Neither edge is closer to horizontal (0 against 0), so the vertical edge counts as the x
    // edge and the zero-length one as the y edge. The x move (-2, against an edge that does
    // not point right) shifts v by 2/40 * 0.6; the zero-length edge shifts nothing.
    EXPECT_FLOAT_EQ(grown[0].uv0.x, 0.2f);
    EXPECT_FLOAT_EQ(grown[0].uv0.y, 0.3f + 2.0f / 40 * 0.6f);
    // The three vertices share x = 10, so none lies right of the middle, and such a tie moves
    // left, to 8. In y the vertex is at the lower end and goes down to 98.
    EXPECT_EQ(grown[0].position, (engine::Vector3{8, 98, 0}));
    EXPECT_EQ(grown[0].uv1, (engine::Vector2{0.2f, 0.3f}));
    EXPECT_EQ(grown[0].uv2, (engine::Vector2{0.2f, 0.9f}));
}

TEST(OutlineExSceneTest, FirstFrameGivesEachLabelItsOwnMaterialAndOpensTheCanvasChannels) {
    engine::TestWorld world{test::RenderAssets()};
    engine::RegisterRenderComponents(world->Types());
    engine::GameObject& root = world->CreateObject("canvas");
    auto& canvas = root.AddComponent<engine::Canvas>();
    // Starts with a channel the outline does not need, so that the check below shows the others
    // being added to the set rather than replacing it.
    canvas.SetAdditionalShaderChannels(engine::ShaderChannel::Normal);
    // Sets everything before the first step, which is when the values reach the material. Both
    // labels name the same source file on purpose: a shared material would give them one colour.
    const auto add = [&](const char* name, Color color) -> OutlineEx& {
        engine::GameObject& object = root.CreateChild(name);
        object.AddComponent<engine::Text>().SetValue("金币");
        auto& outline = object.AddComponent<OutlineEx>();
        outline.OutlineColor = color;
        outline.OutlineWidth = 3;
        outline.Source.path = "materials/outline.json";
        return outline;
    };
    OutlineEx& red = add("red", {1, 0, 0, 1});
    OutlineEx& blue = add("blue", {0, 0, 1, 1});
    world.Step();

    EXPECT_EQ(red.LabelMaterial().shader, "outline");
    // Red and blue differ although their source is the same file, so each outline writes into a
    // copy of its own.
    EXPECT_EQ(red.LabelMaterial().GetColor(OutlineEx::kColorProperty, {}), (Color{1, 0, 0, 1}));
    EXPECT_EQ(blue.LabelMaterial().GetColor(OutlineEx::kColorProperty, {}), (Color{0, 0, 1, 1}));
    EXPECT_EQ(blue.LabelMaterial().GetFloat(OutlineEx::kWidthProperty, 0), 3);
    EXPECT_EQ(canvas.AdditionalShaderChannels(), engine::ShaderChannel::Normal |
                                                     engine::ShaderChannel::TexCoord1 |
                                                     engine::ShaderChannel::TexCoord2);
    auto* label = red.Owner().GetComponent<engine::Text>();
    // Exactly one entry, as a modifier added twice would grow the glyphs twice.
    ASSERT_EQ(label->MeshModifiers().size(), 1u);
    EXPECT_EQ(label->Material().path, "materials/outline.json");
    EXPECT_TRUE(label->VerticesDirty());

    // Later changes wait for the next refresh.
    red.OutlineWidth = 9;
    EXPECT_EQ(red.LabelMaterial().GetFloat(OutlineEx::kWidthProperty, 0), 3);
    // The fields are plain values that can be set at any time, but the material takes them over
    // only on a refresh: it still says 3 after the assignment and 9 after this call.
    red._Refresh();
    EXPECT_EQ(red.LabelMaterial().GetFloat(OutlineEx::kWidthProperty, 0), 9);
}

TEST(OutlineExSceneTest, SceneFilesNameItAndABadSourceIsLoggedNotFatal) {
    engine::TestWorld world{test::RenderAssets()};
    // The types are registered before the scene is loaded, so that the scene file can name the
    // component.
    engine::RegisterRenderComponents(world->Types());
    ASSERT_TRUE(world.LoadScene("showcase", "scenes/showcase.json"));
    auto* outline = world.Find("canvas/outlined")->GetComponent<OutlineEx>();
    ASSERT_NE(outline, nullptr);
    EXPECT_EQ(outline->OutlineWidth, 4);
    EXPECT_EQ(outline->LabelMaterial().GetColor(OutlineEx::kColorProperty, {}),
              (Color{0.8f, 0, 0, 1}));

    engine::GameObject& object = world->CreateObject("bad");
    object.AddComponent<engine::Text>();
    auto& bad = object.AddComponent<OutlineEx>();
    bad.Source.path = "materials/bad.json";
    world.Step();
    // One warning naming the file, after which the outline still works with a material that has
    // the \"outline\" shader.
    EXPECT_EQ(world.Log().CountContaining(engine::LogLevel::Warning, "materials/bad.json"), 1);
    EXPECT_EQ(bad.LabelMaterial().shader, "outline");
}

TEST(OutlineExSceneTest, AColourOrWidthLeftOutIsTheSourcesAndOneGivenWins) {
    engine::TestWorld world{test::RenderAssets()};
    engine::RegisterRenderComponents(world->Types());
    ASSERT_TRUE(world.LoadScene("outlines", "scenes/outlines.json"));
    engine::GameObject* canvas = world.Find("canvas");
    // Copies made before the first frame keep what the scene left out and what it gave.
    engine::GameObject& fresh = canvas->CreateChild("fresh");
    fresh.AddComponent<engine::Text>().SetValue("+5");
    fresh.AddComponent<OutlineEx>().Source.path = "materials/outline_brown.json";
    // Copied before the first step, while the colour and width are still unset, so the copy has to
    // carry \"left out\" over and not some default that would then count as given.
    engine::GameObject* freshCopy = engine::Instantiate(fresh, canvas);
    world.Step();
    // Copied after the first step, when the original already has its material. The copy needs the
    // second step to get its own.
    engine::GameObject* givenCopy = engine::Instantiate(*world.Find("canvas/given"), canvas);
    ASSERT_TRUE(freshCopy && givenCopy);
    world.Step();

    // Brown is what the source supplies when the scene leaves the colour out. White has to win
    // over it wherever it was given, also through a copy.
    const Color brown{0.42f, 0.23f, 0.12f, 1}, white{1, 1, 1, 1};
    const struct {
        const char* what;
        engine::GameObject* object;
        Color color;
    } cases[] = {
        {"nothing given", world.Find("canvas/plus"), brown},
        {"white given", world.Find("canvas/given"), white},
        {"made in code", &fresh, brown},
        {"a copy of one given nothing", freshCopy, brown},
        {"a copy of one given white", givenCopy, white},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(c.object);
        const auto* outline = c.object->GetComponent<OutlineEx>();
        ASSERT_TRUE(outline);
        EXPECT_EQ(outline->LabelMaterial().GetColor(OutlineEx::kColorProperty, {}), c.color);
        EXPECT_EQ(outline->LabelMaterial().GetFloat(OutlineEx::kWidthProperty, 0), 4);
        // The fields themselves take on the resolved values, so code reading them sees the same
        // colour and width as the material, even where nothing was set.
        EXPECT_EQ(outline->OutlineColor, c.color);
        EXPECT_EQ(outline->OutlineWidth, 4);
    }
}

}  // namespace
