// Clipping in the offscreen renderer at 360 x 640 (half a pixel per unit), on the scroll scene of
// tests/engine/ui/scroll_view_test.cpp: a list of ten 100-high rows in a 400-high viewport (world
// y 100..500), a horizontal strip, and a shelf whose first row is a horizontal viewport of its
// own (tiles 200 wide in a viewport 400 wide).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/render/renderer.h"
#include "engine/ui/image.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/text.h"
#include "render_support.h"

namespace {

// Expected colours in bytes per channel; the comparison below allows a difference of 6.
const test::Rgba kBackground{26, 26, 77, 255};
const test::Rgba kViewportGrey{77, 77, 77, 255};
const test::Rgba kRed{230, 51, 51, 255};
const test::Rgba kYellow{230, 204, 26, 255};
const test::Rgba kBlue{51, 77, 230, 255};
const test::Rgba kOrange{230, 128, 26, 255};

// Loads the scroll scene and draws it with an offscreen renderer hooked into the world's frame, so
// a Step() is what brings the picture and the statistics up to date.
struct ScrollClipTest : ::testing::Test {
    std::unique_ptr<engine::TestWorld> world;
    // Declared after the world so that it is destroyed before it: it was created with the world's
    // log.
    std::unique_ptr<engine::Renderer> renderer;
    // Stays 0 until the renderer is installed, which tells TearDown whether there is a hook to
    // remove.
    engine::World::HookId hook = 0;

    void SetUp() override {
        engine::TestWorldOptions options;
        options.assetsFolder = std::string(IDLETOWER_TEST_FIXTURES) + "/scroll";
        world = std::make_unique<engine::TestWorld>(options);
        ASSERT_TRUE(world->LoadScene("list", "scenes/list.json"));
        engine::RendererSettings settings;
        settings.width = 360;
        settings.height = 640;
        settings.offscreen = true;
        std::string error;
        renderer = engine::Renderer::Create(settings, (*world)->GetLog(), error);
        ASSERT_TRUE(renderer) << error;
        hook = engine::InstallRenderer(world->GetWorld(), *renderer);
    }
    // GoogleTest calls this even when an ASSERT in SetUp ended it early, hence the test of hook.
    // The hook goes while both the world and the renderer still exist.
    void TearDown() override {
        if (hook) {
            (*world)->RemoveFrameHook(hook);
        }
    }

    // The path must name an object that has a ScrollView; neither lookup is checked.
    engine::ScrollView& View(const std::string& path) {
        return *world->Find(path)->GetComponent<engine::ScrollView>();
    }
    // The picture is loaded before KeepOrRemove, which may delete the file. A failed save is an
    // EXPECT, since ASSERT cannot be used in a function that returns a value, so callers check
    // Valid().
    test::Picture Shot(const std::string& name) {
        const auto path = test::TemporaryPng(name);
        std::string error;
        EXPECT_TRUE(renderer->SaveScreenshot(path, &error)) << error;
        test::Picture picture(path);
        test::KeepOrRemove(path);
        return picture;
    }
    // World origin is the centre with y upwards, pixels start at the top left with y downwards:
    // world (0, 450) is pixel (180, 95).
    static test::Rgba At(const test::Picture& shot, float x, float y) {
        return shot.At(static_cast<int>((x + 360) * 0.5f), static_cast<int>((640 - y) * 0.5f));
    }
};

// Each point is chosen for what would show there without the clip. The list's rows start at y 500,
// so the fifth covers 0 to 100, and y 90 would show it if the viewport did not end at 100.
TEST_F(ScrollClipTest, NothingBelowAViewportIsDrawnOutsideItAndNestedClipsIntersect) {
    View("canvas/shelf").SetNormalizedPosition(0.25f);  // the tiles half above the shelf's top
    world->Step();
    const test::Picture shot = Shot("scroll-clip");
    ASSERT_TRUE(shot.Valid());
    const struct {
        const char* what;
        float x, y;
        test::Rgba expected;
    } cases[] = {
        {"the first row, inside the list", 0, 450, kRed},
        {"below the list, where the fifth row lies", 0, 90, kBackground},
        {"further down, where the sixth row lies", -250, -20, kBackground},
        {"the strip, drawn after the list, is not clipped by it", -150, -20, kOrange},
        {"the strip's content right of the strip", 250, -20, kBackground},
        {"a tile inside both viewports", -100, -210, kYellow},
        {"the next tile inside both", 100, -210, kBlue},
        {"a tile above the shelf, inside the tiles' viewport", -100, -190, kBackground},
        {"a tile right of the tiles' viewport, inside the shelf", 250, -210, kViewportGrey},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const test::Rgba pixel = At(shot, c.x, c.y);
        EXPECT_TRUE(test::Near(pixel, c.expected, 6))
            << pixel.r << "," << pixel.g << "," << pixel.b;
    }
}

TEST_F(ScrollClipTest, WhatLiesWhollyOutsideItsClipIsNotDrawnSoALongListCostsWhatItShows) {
    world->Step();
    // The whole scene's fills are taken as a baseline, so the test depends on the difference and
    // not on how much else the scene draws.
    const int atStart = renderer->Stats().lastFrame.fills;
    // Ten rows make 1000 units, of which 400 show, so 600 can be scrolled. Moving by 50 leaves
    // half of the first row and lets in half of the fifth: five rows drawn instead of four.
    View("canvas/list").SetNormalizedPosition(50.0f / 600);  // a fifth row comes half in
    world->Step();
    EXPECT_EQ(renderer->Stats().lastFrame.fills, atStart + 1);

    // A thousand more rows, each with a label: only those near the viewport are laid out.
    engine::GameObject& content = *world->Find("canvas/list/content");
    for (int row = 0; row < 1000; ++row) {
        engine::GameObject& extra = content.CreateChild("extra" + std::to_string(row));
        extra.Transform().size = {600, 100};
        extra.AddComponent<engine::Image>().SetColor({0.5f, 0.5f, 0.9f, 1});
        auto& label = extra.CreateChild("name").AddComponent<engine::Text>();
        label.Owner().Transform().size = {500, 40};
        label.SetFontSize(24);
        // The row number makes every label a different string, so no two rows could share one
        // laid-out text.
        label.SetValue("第" + std::to_string(row) + "行");
    }
    View("canvas/list").SetNormalizedPosition(5350.0f / 10600);  // rows 53 to 57 show
    world->Step();
    world->Step();
    EXPECT_EQ(renderer->Stats().lastFrame.fills, atStart + 1) << "four rows and a part show";
    EXPECT_GT(renderer->Stats().lastFrame.textCopies, 0);
    // Far below the thousand labels added, so it holds only if labels away from the viewport are
    // not laid out.
    EXPECT_LE(renderer->Stats().textTexturesMade, 12);
}

}  // namespace
