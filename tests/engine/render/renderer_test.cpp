/*
 * Runs the renderer offscreen on the showcase scene and judges it by its screenshots, its counters
 * and its record of drawing calls. The fixture hooks a renderer into the world, so stepping the
 * world draws a frame, and a test then saves the picture and probes pixels at points given in the
 * scene's own units. Counters show what was reused and what was made anew, which a picture cannot
 * tell. Two tests swap in a renderer with other settings, and for that the old hook has to be
 * removed first.
 */
#include "engine/render/renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "render_support.h"

using test::Picture;
using test::Rgba;

namespace {

constexpr int kWidth = 360;  // half the logical screen: 0.5 pixels per unit
constexpr int kHeight = 640;
const std::filesystem::path kReference = test::kRenderAssets + "/showcase_360x640.png";

engine::RendererSettings Offscreen(int width, int height) {
    engine::RendererSettings settings;
    settings.width = width;
    settings.height = height;
    settings.offscreen = true;
    return settings;
}

// The renderer is declared after the world and so destroyed before it, which matters because it is
// created with the world's log.
struct RendererTest : ::testing::Test {
    std::unique_ptr<engine::TestWorld> world = test::ShowcaseWorld();
    std::unique_ptr<engine::Renderer> renderer;
    engine::World::HookId hook = 0;

    void SetUp() override {
        ASSERT_TRUE(world);
        renderer = Make(Offscreen(kWidth, kHeight));
        ASSERT_TRUE(renderer);
        // From here on each step of the world also draws. The id is kept so that the hook can be
        // taken out again.
        hook = engine::InstallRenderer(world->GetWorld(), *renderer);
    }
    void TearDown() override {
        // An id of 0 means SetUp stopped before installing anything. The hook has to go here,
        // because the renderer it draws with is destroyed before the world is.
        if (world && hook) {
            (*world)->RemoveFrameHook(hook);
        }
    }

    std::unique_ptr<engine::Renderer> Make(engine::RendererSettings settings) {
        std::string error;
        auto made = engine::Renderer::Create(std::move(settings), (*world)->GetLog(), error);
        // An EXPECT, since ASSERT cannot be used in a function that returns a value; a caller gets
        // null on failure.
        EXPECT_TRUE(made) << error;
        return made;
    }

    Picture Shot(const std::string& name) {
        const auto path = test::TemporaryPng(name);
        std::string error;
        EXPECT_TRUE(renderer->SaveScreenshot(path, &error)) << error;
        // The file is decoded into memory at once, so it can be removed right after.
        Picture picture(path);
        test::KeepOrRemove(path);
        return picture;
    }
};

/// A pixel of the half-size output for a point of the logical screen.
std::pair<int, int> At(float x, float y) {
    // The logical screen runs from -360 to 360 in x and from -640 to 640 in y, with y pointing up,
    // while pixels count down from the top. The point (-250, 150) becomes pixel (55, 245).
    return {static_cast<int>((x + 360) * 0.5f), static_cast<int>((640 - y) * 0.5f)};
}

TEST_F(RendererTest, ShowcaseMatchesTheReferenceImage) {
    world->Step();
    // One path is used for the screenshot, the optional new reference and the comparison, so the
    // file is removed only after it has been copied and decoded.
    const auto path = test::TemporaryPng("showcase");
    ASSERT_TRUE(renderer->SaveScreenshot(path));
    // With this variable set, the run's own picture becomes the reference before it is read, so
    // the comparison below is then of the picture with itself.
    if (std::getenv("IDLETOWER_WRITE_REFERENCE")) {
        std::filesystem::copy_file(path, kReference,
                                   std::filesystem::copy_options::overwrite_existing);
    }
    const Picture shot(path), reference(kReference);
    test::KeepOrRemove(path);
    ASSERT_TRUE(shot.Valid());
    ASSERT_TRUE(reference.Valid()) << kReference;
    ASSERT_EQ(shot.Width(), reference.Width());
    ASSERT_EQ(shot.Height(), reference.Height());
    // Small differences of rasterizing and font hinting are allowed; a moved, missing or
    // recoloured element is not.
    int different = 0;
    for (int y = 0; y < shot.Height(); ++y) {
        for (int x = 0; x < shot.Width(); ++x) {
            // A pixel counts as different when red, green or blue is off by more than 24; alpha is
            // not looked at.
            different += test::Near(shot.At(x, y), reference.At(x, y), 24) ? 0 : 1;
        }
    }
    // 360 x 640 is 230400 pixels, so at most 460 of them may differ.
    EXPECT_LE(different, shot.Width() * shot.Height() / 500) << different << " pixels differ";
}

TEST_F(RendererTest, DrawsSpritesFillsGreyMaterialAndGroupAlpha) {
    world->Step();
    const Picture shot = Shot("parts");
    ASSERT_TRUE(shot.Valid());
    const Rgba background{38, 51, 102, 255};
    // Points are in logical units. The half-alpha case is white over the background: (255 + 38) /
    // 2 is about 147, and likewise 153 and 179. The radial points go clockwise from the top: upper
    // right and lower left are filled, upper left is not. The two PNG quarters have different
    // colours, so a mirrored sprite would fail.
    const struct {
        const char* what;
        float x, y;
        Rgba expected;
    } cases[] = {
        {"horizontal fill, filled half", -250, 150, {51, 230, 77, 255}},
        {"horizontal fill, empty half", -150, 150, background},
        {"vertical fill, filled bottom", 0, 75, {230, 204, 51, 255}},
        {"vertical fill, empty top", 0, 200, background},
        {"radial fill, first quarter", 240, 190, {255, 102, 26, 255}},
        {"radial fill, past half a turn", 180, 110, {255, 102, 26, 255}},
        {"radial fill, last quarter", 160, 190, background},
        {"half-alpha group over the background", 250, -50, {147, 153, 179, 255}},
        {"PNG sprite, lower-left quarter", 160, 360, {40, 200, 60, 255}},
        {"PNG sprite, lower-right quarter", 240, 360, {220, 40, 40, 255}},
        {"a corner of the screen", -340, 620, background},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        const auto [x, y] = At(test.x, test.y);
        const Rgba pixel = shot.At(x, y);
        EXPECT_TRUE(test::Near(pixel, test.expected, 6))
            << pixel.r << "," << pixel.g << "," << pixel.b;
    }
    // The same SVG in colour and through the grey material.
    const auto [cx, cy] = At(-250, 400);
    const auto [gx, gy] = At(-50, 400);
    const Rgba colour = shot.At(cx, cy), grey = shot.At(gx, gy);
    // The first picture must really have colour, or the grey one beside it would prove nothing.
    EXPECT_GT(colour.r - colour.b, 80);
    EXPECT_LE(std::abs(grey.r - grey.b), 2);
    EXPECT_LE(std::abs(grey.r - grey.g), 2);
    // Particles: white dots around the emitter.
    const auto [px, py] = At(0, 560);
    // Dots are counted in a 60 x 60 pixel box rather than looked for at fixed places, because this
    // test is about their being drawn and not about where they fly.
    EXPECT_GT(shot.Count(px - 30, py - 30, 60, 60,
                         [](Rgba p) { return p.r > 240 && p.g > 240 && p.b > 240; }),
              20);
}

TEST_F(RendererTest, OutlinedLabelShowsGlyphsWithTheOutlineColourAround) {
    world->Step();
    const Picture shot = Shot("outline");
    const auto [x, y] = At(-300, -290);  // the label's upper-left corner
    // The box is 300 x 50 pixels, 600 x 100 units of the scene, and a glyph pixel counts when red
    // lies within 3 pixels of it.
    const auto [near, glyphs] = test::GlyphsWithOutlineNearby(shot, x, y, 300, 50, 3);
    EXPECT_GT(glyphs, 200);
    // Three in ten is enough, as yellow pixels in the middle of a thick stroke can be further than
    // 3 pixels from the ring.
    EXPECT_GT(near, glyphs * 3 / 10);
    // A plain label has no outline: no red around the title.
    const auto [tx, ty] = At(-300, -150);
    EXPECT_EQ(shot.Count(tx, ty, 300, 50, test::IsOutline), 0);
    EXPECT_GT(shot.Count(tx, ty, 300, 50, [](Rgba p) { return p.r > 240 && p.b > 240; }), 200);

    // An outline material on a label without the effect outlines the whole text block as one.
    world->Find("canvas/wrapped")
        ->GetComponent<engine::Text>()
        ->SetMaterial({"materials/outline.json"});
    world->Step();
    // Taken after another step, since the new material shows up only once a frame has been drawn
    // with it.
    const Picture again = Shot("outline-material");
    const auto [wx, wy] = At(-150, -420);
    const auto pale = [](Rgba p) { return p.r > 220 && p.b > 240; };
    EXPECT_GT(again.Count(wx, wy, 150, 80, pale), 200);
    // A ring half a pixel wide: the glyphs' edges and the pixels beside them darken.
    EXPECT_GT(again.Count(wx, wy, 150, 80, [](Rgba p) { return p.r < 10 && p.b < 10; }), 120);
}

TEST_F(RendererTest, TextTexturesAreReusedUntilTheTextChanges) {
    world->Step();
    // A copy of the counters after the first frame. They add up over the renderer's life, so later
    // checks compare with this copy and not with zero.
    const engine::RenderStats first = renderer->Stats();
    // Three labels, the outlined one also with its outline baked in.
    EXPECT_EQ(first.textTexturesMade, 4);
    world->Step();
    world->Step();
    // Two more frames of an unchanged scene must add no texture and no label mesh.
    EXPECT_EQ(renderer->Stats().textTexturesMade, first.textTexturesMade);
    EXPECT_EQ(renderer->Stats().labelMeshesBuilt, first.labelMeshesBuilt);
    EXPECT_EQ(renderer->Stats().spriteTexturesMade, first.spriteTexturesMade);

    auto* title = world->Find("canvas/title")->GetComponent<engine::Text>();
    title->SetColor({1, 0, 0, 1});  // the geometry again, but the same texture, tinted
    world->Step();
    EXPECT_EQ(renderer->Stats().textTexturesMade, first.textTexturesMade);
    EXPECT_EQ(renderer->Stats().labelMeshesBuilt, first.labelMeshesBuilt + 1);
    title->SetValue("金币大楼 2");
    world->Step();
    // A new text needs both a new texture and new geometry, so the meshes are now two above the
    // first frame: one for the colour, one for this.
    EXPECT_EQ(renderer->Stats().textTexturesMade, first.textTexturesMade + 1);
    EXPECT_EQ(renderer->Stats().labelMeshesBuilt, first.labelMeshesBuilt + 2);
    // A scale animation stretches the texture it has.
    for (const float scale : {1.2f, 1.4f, 1.6f}) {
        // Three sizes in three frames, as an animation would give; a texture made per size would
        // raise the count by three.
        title->Owner().Transform().localScale = {scale, scale, 1};
        world->Step();
    }
    EXPECT_EQ(renderer->Stats().textTexturesMade, first.textTexturesMade + 1);
}

TEST_F(RendererTest, ALabelThatKeepsItsColourIsDrawnBakedAndLooksTheSame) {
    world->Step();
    const Picture tinted = Shot("tinted");
    const std::int64_t copies = renderer->Stats().textCopiesMade;
    EXPECT_EQ(copies, 0) << "a label is tinted until its colour has held";
    // Four more frames with the same colour are enough for it to count as held, and the labels are
    // then drawn from copies with the colour baked in.
    for (int frame = 0; frame < 4; ++frame) {
        world->Step();
    }
    // The title and the wrapped label; the outlined one has its own baked picture.
    EXPECT_EQ(renderer->Stats().textCopiesMade, 2);
    const Picture baked = Shot("baked");
    const struct {
        const char* what;
        float x, y, w, h;
    } labels[] = {{"title", -300, -150, 600, 100}, {"wrapped", -150, -420, 300, 160}};
    for (const auto& label : labels) {
        SCOPED_TRACE(label.what);
        const auto [x, y] = At(label.x, label.y);
        // The boxes are given in units from their upper left corner, and at half a pixel per unit
        // 600 x 100 becomes 300 x 50.
        const int w = static_cast<int>(label.w / 2), h = static_cast<int>(label.h / 2);
        // Makes sure there is text in the box, since two empty pictures would also match.
        EXPECT_GT(baked.Count(x, y, w, h, [](Rgba p) { return p.r > 200; }), 100);
        int worst = 0;
        for (int row = y; row < y + h; ++row) {
            for (int column = x; column < x + w; ++column) {
                const Rgba a = tinted.At(column, row), b = baked.At(column, row);
                worst = std::max(
                    {worst, std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
            }
        }
        EXPECT_LE(worst, 2) << "the same pixels but for rounding";
    }

    // A colour that moves on every frame stays tinted and makes no textures; once it holds,
    // one more copy.
    auto* title = world->Find("canvas/title")->GetComponent<engine::Text>();
    for (int frame = 0; frame < 10; ++frame) {
        // Green falls from 1 to 0.55 over the ten frames. The last value is about 140 of 255,
        // which is why the final check looks for a green below 150.
        title->SetColor({1, 1 - 0.05f * static_cast<float>(frame), 1, 1});
        world->Step();
    }
    // Still the two copies from before: ten colours in ten frames made none.
    EXPECT_EQ(renderer->Stats().textCopiesMade, 2);
    EXPECT_EQ(renderer->Stats().textTexturesMade, 4);
    for (int frame = 0; frame < 4; ++frame) {
        world->Step();
    }
    EXPECT_EQ(renderer->Stats().textCopiesMade, 3);
    const Picture recoloured = Shot("recoloured");
    const auto [x, y] = At(-300, -150);
    EXPECT_GT(recoloured.Count(x, y, 300, 50, [](Rgba p) { return p.r > 240 && p.g < 150; }), 100)
        << "drawn in the new colour";
}

TEST_F(RendererTest, AFrameCountsAndRecordsItsDrawingCallsByKind) {
    std::vector<engine::DrawCall> calls;
    // The renderer writes into this vector while the world steps, until it is given null further
    // down.
    renderer->RecordDraws(&calls);
    world->Step();
    const engine::FrameDraws drawn = renderer->Stats().lastFrame;
    // Background, both bars and the faded strip are fills; the dial's fan is triangles, and so
    // is the outlined label unless it is drawn as one picture; the sparks are one call of dots.
    EXPECT_EQ(drawn.fills, 4);
    EXPECT_EQ(drawn.spriteCopies, 3);
    EXPECT_GE(drawn.textCopies, 2);
    EXPECT_GE(drawn.triangleDraws, 1);
    // Three labels and the dial. The outlined label may be a copy or triangles, which moves one
    // call from one count to the other but leaves the sum at 4.
    EXPECT_EQ(drawn.textCopies + drawn.triangleDraws, 4);
    EXPECT_GT(drawn.particleDots, 0);
    // 4 fills, 3 sprites, 4 for the labels and the dial, and 1 for the sparks' dots together.
    ASSERT_EQ(calls.size(), 12u);

    // Returns a pointer into `calls`, or null when nothing matches, so the results may be used
    // only until the vector is cleared.
    const auto find = [&](auto&& match) {
        const auto found = std::find_if(calls.begin(), calls.end(), match);
        return found == calls.end() ? nullptr : &*found;
    };
    using Call = engine::DrawCall;
    const Call* grey = find([](const Call& c) { return c.grey; });
    ASSERT_TRUE(grey);
    EXPECT_EQ(grey->source, Call::Source::Sprite);
    EXPECT_EQ(grey->file.filename(), "badge.svg");
    EXPECT_EQ(grey->textureWidth, 100);  // rasterized at the drawn size
    EXPECT_EQ(grey->kind, Call::Kind::Copy);
    const Call* title = find([](const Call& c) { return c.text == "金币大楼"; });
    ASSERT_TRUE(title);
    EXPECT_EQ(title->kind, Call::Kind::Copy);
    EXPECT_EQ(title->pixelSize, 32);
    // Drawn as wide as its texture, so the title is not stretched.
    EXPECT_EQ(title->to.w, static_cast<float>(title->textureWidth));
    const Call* wrapped = find([](const Call& c) { return c.text.starts_with("每天"); });
    ASSERT_TRUE(wrapped);
    EXPECT_NE(wrapped->text.find('\n'), std::string::npos) << "the lines as laid out";
    const Call* outlined = find([](const Call& c) { return c.text == "领取红包"; });
    ASSERT_TRUE(outlined);
    // The kind is left open here, as this label may be one picture or triangles.
    EXPECT_EQ(outlined->source, Call::Source::Text);
    // Asking for triangles without a source leaves out the outlined label, whose triangles have
    // text as theirs.
    const Call* dial = find([](const Call& c) {
        return c.kind == Call::Kind::Triangles && c.source == Call::Source::None;
    });
    ASSERT_TRUE(dial);
    // Nine vertices are three triangles, the least expected of the fan.
    EXPECT_GE(dial->vertices.size(), 9u);

    renderer->RecordDraws(nullptr);
    calls.clear();
    world->Step();
    EXPECT_TRUE(calls.empty());
    // Counting goes on without a recorder, and the unchanged scene gives the same total.
    EXPECT_EQ(renderer->Stats().lastFrame.Total(), drawn.Total());
}

TEST_F(RendererTest, ARunTimePictureIsDrawnInsteadOfTheSpriteByItsRectangle) {
    // Two texels, red then blue; the sprite shows the blue one only.
    auto picture = std::make_shared<engine::Texture>();
    picture->width = 2;
    picture->height = 1;
    // Four bytes per texel in the order red, green, blue, alpha.
    picture->pixels = {255, 0, 0, 255, 0, 0, 255, 255};
    auto& object = world->GetWorld().CreateObject("avatar", world->Find("canvas"));
    object.Transform().localPosition = {-250, -450, 0};
    object.Transform().size = {80, 80};
    auto& image = object.AddComponent<engine::Image>();
    image.SetColor({1, 1, 1, 1});
    image.SetSprite(engine::SpriteAsset{"sprites/badge.svg"});
    // The rectangle starts at texel 1 and is one texel wide, which leaves out the red one. The
    // sprite file set just before stays in place underneath and must not show.
    image.SetTextureSprite(engine::TextureSprite{picture, {1, 0, 1, 1}, {0.5f, 0.5f}});
    world->Step();
    const Picture shot = Shot("runtime");
    const auto [x, y] = At(-250, -450);
    EXPECT_TRUE(test::Near(shot.At(x, y), {0, 0, 255, 255}, 6));
    // The image is 40 pixels square, so 15 left and 15 down is still inside it. The left side is
    // where the red texel would show if the rectangle were ignored.
    EXPECT_TRUE(test::Near(shot.At(x - 15, y + 15), {0, 0, 255, 255}, 6));

    image.SetTextureSprite(std::nullopt);  // back to the sprite file
    world->Step();
    const Picture after = Shot("runtime_cleared");
    // The wide tolerance makes this check stricter, as even a bluish pixel would count as blue and
    // fail.
    EXPECT_FALSE(test::Near(after.At(x, y), {0, 0, 255, 255}, 40));
}

TEST_F(RendererTest, LetterboxKeepsTheAspectAndCentresTheScreen) {
    (*world)->RemoveFrameHook(hook);
    auto settings = Offscreen(400, 400);
    settings.background = {1, 0, 1, 1};
    // Assigning destroys the fixture's renderer, so the hook that draws with it has been removed
    // before this.
    renderer = Make(settings);
    // Stored in the fixture's member, so that TearDown removes this hook and not the one already
    // gone.
    hook = engine::InstallRenderer(world->GetWorld(), *renderer);
    world->Step();
    const Picture shot = Shot("letterbox");
    // 400 / 1280 pixels per unit: the screen is 225 pixels wide, from x = 87.5.
    EXPECT_TRUE(test::Near(shot.At(80, 200), {255, 0, 255, 255}, 0));
    EXPECT_TRUE(test::Near(shot.At(320, 200), {255, 0, 255, 255}, 0));
    // 95 and 305 lie just inside the sides, and rows 5 and 395 show that the screen fills the
    // whole height.
    EXPECT_TRUE(test::Near(shot.At(95, 5), {38, 51, 102, 255}, 6));
    EXPECT_TRUE(test::Near(shot.At(305, 395), {38, 51, 102, 255}, 6));
}

TEST_F(RendererTest, MissingFontAndUnreadableSpritesAreReportedOnceAndSkipped) {
    (*world)->RemoveFrameHook(hook);
    auto settings = Offscreen(kWidth, kHeight);
    settings.fontPaths = {"/nonexistent/font.ttc"};
    renderer = Make(settings);
    hook = engine::InstallRenderer(world->GetWorld(), *renderer);
    auto& broken = world->Find("canvas")->CreateChild("broken").AddComponent<engine::Image>();
    broken.SetSprite({"sprites/broken.png"});
    auto& missing = world->Find("canvas")->CreateChild("missing").AddComponent<engine::Image>();
    missing.SetSprite({"sprites/nowhere.svg"});
    // Three frames meet the same failures three times, while each may appear in the log once.
    for (int frame = 0; frame < 3; ++frame) {
        world->Step();
    }
    auto& log = world->Log();
    EXPECT_EQ(log.CountContaining(engine::LogLevel::Error, "no font for labels"), 1);
    EXPECT_EQ(log.CountContaining(engine::LogLevel::Error, "sprites/broken.png"), 1);
    EXPECT_EQ(log.CountContaining(engine::LogLevel::Error, "sprites/nowhere.svg"), 1);
    EXPECT_EQ(renderer->Stats().textTexturesMade, 0);
    // Everything else is still drawn.
    const Picture shot = Shot("no-font");
    const auto [x, y] = At(-250, 150);
    // The filled half of the horizontal bar, with the colour it has when the fonts and sprites are
    // there.
    EXPECT_TRUE(test::Near(shot.At(x, y), {51, 230, 77, 255}, 6));
}

}  // namespace
