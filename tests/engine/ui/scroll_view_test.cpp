// The scroll view through TestWorld on a small scene: "list", a vertical viewport of 600 x 400
// (world y 100..500) over ten rows of 100 (so it scrolls 600), with a scroll bar; "strip", a
// horizontal viewport of 400 over content 1000 wide; "shelf", a vertical viewport (300 high,
// content 600) whose first row "tiles" is a horizontal viewport of its own. Every row and tile
// is a button. Where the content stands is read from the objects' world rectangles, as the
// player would see it.
#include "engine/ui/scroll_view.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/testing/test_world.h"
#include "engine/ui/button.h"
#include "engine/ui/vertical_layout_group.h"

namespace {

const std::string kAssets = std::string(IDLETOWER_TEST_FIXTURES) + "/scroll";

struct ScrollScene : ::testing::Test {
    std::unique_ptr<engine::TestWorld> world;
    std::vector<std::string> clicks;

    void SetUp() override {
        engine::TestWorldOptions options;
        options.assetsFolder = kAssets;
        world = std::make_unique<engine::TestWorld>(options);
        clicks.clear();
        ASSERT_TRUE(world->LoadScene("list", "scenes/list.json"));
        for (engine::Button* button : (*world)->FindObjectsOfType<engine::Button>()) {
            const std::string name = button->Owner().Name();
            button->onClick.AddListener([this, name] { clicks.push_back(name); });
        }
        world->Step();
    }

    engine::ScrollView& View(const std::string& path) {
        return *world->Find(path)->GetComponent<engine::ScrollView>();
    }
    engine::GameObject& Content(const std::string& view) { return *world->Find(view + "/content"); }
    /// How far the content has moved from the start: up for a vertical view, left for a
    /// horizontal one.
    float Scrolled(const std::string& view) {
        const engine::Rect port = world->Find(view)->WorldRect();
        const engine::Rect content = Content(view).WorldRect();
        if (View(view).Vertical) {
            return (content.y + content.height) - (port.y + port.height);
        }
        return port.x - content.x;
    }
    /// Moves the content as other code would, straight through its transform.
    void PutContent(const std::string& view, float scrolled) {
        engine::Vector3& at = Content(view).Transform().localPosition;
        (View(view).Vertical ? at.y : at.x) +=
            View(view).Vertical ? scrolled - Scrolled(view) : Scrolled(view) - scrolled;
    }
    void Settle(double seconds = 3) { world->StepFor(seconds); }
};

constexpr float kNear = 0.01f;

TEST_F(ScrollScene, RowsOutsideTheViewportCannotBeTappedAndAHalfShownRowOnItsShownHalf) {
    // At the start rows 0-3 show; row 4 lies just below the viewport.
    EXPECT_TRUE(world->Click("canvas/list/content/row3"));
    EXPECT_FALSE(world->Click("canvas/list/content/row4"));
    world->Pointer().Click({0, 50});  // row 4's middle, below the viewport
    EXPECT_EQ(clicks, (std::vector<std::string>{"row3"}));

    clicks.clear();
    View("canvas/list").SetNormalizedPosition(50.0f / 600);  // row 4 half in: y 50..150
    world->Step();
    EXPECT_TRUE(world->Click("canvas/list/content/row4")) << "aimed at its visible half";
    world->Pointer().Click({0, 140});  // its visible half
    world->Pointer().Click({0, 75});   // its hidden half
    world->Pointer().Click({0, 520});  // row 0's hidden top
    world->Pointer().Click({0, 480});  // row 0's visible bottom
    EXPECT_EQ(clicks, (std::vector<std::string>{"row4", "row4", "row0"}));

    // Nested viewports: a tile shows only where the shelf and the tiles' own viewport both do.
    clicks.clear();
    View("canvas/shelf").SetNormalizedPosition(1.0f / 4);  // scrolled 75: tiles half above
    world->Step();
    world->Pointer().Click({-100, -190});  // tile 0, above the shelf
    world->Pointer().Click({-100, -210});  // tile 0, inside both
    world->Pointer().Click({250, -210});   // tile 2, right of the tiles' viewport
    EXPECT_EQ(clicks, (std::vector<std::string>{"tile0"}));
}

TEST_F(ScrollScene, ADragMovesTheContentWithTheFingerAndOnlyAlongItsAxis) {
    engine::PointerInput& finger = world->Pointer();
    finger.Press({0, 300});
    const struct {
        engine::Vector2 at;
        float scrolled;
    } moves[] = {
        {{0, 308}, 0},     // under the threshold: still a press
        {{0, 330}, 30},    // past it: the content catches up with the finger
        {{40, 530}, 230},  // sideways movement is ignored
        {{0, 400}, 100},   // back down
        {{-3, 412.5f}, 112.5f},
    };
    for (const auto& move : moves) {
        finger.Move(move.at);
        world->Step();
        EXPECT_NEAR(Scrolled("canvas/list"), move.scrolled, kNear) << move.at.y;
        EXPECT_NEAR(Content("canvas/list").Transform().localPosition.x, 0, kNear);
    }
    world->StepFor(0.2);  // the finger rests, so it lets go without a fling
    finger.Release({-3, 412.5f});
    world->Step();
    EXPECT_NEAR(Scrolled("canvas/list"), 112.5f, kNear);
    EXPECT_TRUE(clicks.empty()) << "a drag is not a tap";

    // The horizontal strip follows a finger moving left.
    EXPECT_TRUE(world->Drag("canvas/strip", {-150, 30}, 0.5, 10));
    Settle();
    EXPECT_GT(Scrolled("canvas/strip"), 150);
    EXPECT_NEAR(Scrolled("canvas/list"), 112.5f, kNear) << "the list was not touched";
}

TEST_F(ScrollScene, AFlingKeepsTheReleaseSpeedAndSlowsTheSameAtAnyFrameRate) {
    // 150 up in a quarter of a second: 600 units per second at the release. With a share of
    // 0.135 of the speed left after a second, the fling's way is 600 (0.135^t - 1) / ln 0.135.
    const auto flingWay = [](double seconds) {
        return 600 * (std::pow(0.135, seconds) - 1) / std::log(0.135);
    };
    for (const double frame : {1.0 / 30, 1.0 / 120}) {
        SetUp();
        ASSERT_TRUE(world->Drag("canvas/list", {0, 150}, 0.25, 8));
        // Drag steps one frame of 1/32 s after the release.
        const double sinceRelease = 0.25 / 8;
        EXPECT_NEAR(Scrolled("canvas/list"), 150 + flingWay(sinceRelease), 0.5);
        EXPECT_TRUE(View("canvas/list").IsMoving());
        world->StepFor(0.5 - sinceRelease, frame);
        EXPECT_NEAR(Scrolled("canvas/list"), 150 + flingWay(0.5), 0.5) << frame;
        Settle(5);
        EXPECT_FALSE(View("canvas/list").IsMoving());
        EXPECT_NEAR(Scrolled("canvas/list"), 150 + flingWay(100), 1) << "it stops";
    }

    // Without inertia the content stops where the finger let go; a press catches a fling.
    SetUp();
    View("canvas/list").Inertia = false;
    world->Drag("canvas/list", {0, 150});
    EXPECT_NEAR(Scrolled("canvas/list"), 150, kNear);
    EXPECT_FALSE(View("canvas/list").IsMoving());
    View("canvas/list").Inertia = true;
    world->Drag("canvas/list", {0, -100});
    world->Pointer().Press({0, 300});
    const float caught = Scrolled("canvas/list");
    Settle(1);
    world->Pointer().Release({0, 300});
    EXPECT_FLOAT_EQ(Scrolled("canvas/list"), caught);
    EXPECT_EQ(clicks, (std::vector<std::string>{"row2"})) << "the press was still a tap";
}

TEST_F(ScrollScene, PastAnEndTheDragResistsAndTheContentSpringsBackExactly) {
    engine::PointerInput& finger = world->Pointer();
    // Pulled down from the start: half as far at first, never half the viewport (200).
    finger.Press({0, 300});
    finger.Move({0, 280});
    const float small = Scrolled("canvas/list");
    EXPECT_LT(small, -5);
    EXPECT_GT(small, -20 * 0.6f);
    finger.Move({0, 300 - 3000});
    EXPECT_LT(Scrolled("canvas/list"), small);
    EXPECT_GT(Scrolled("canvas/list"), -200);
    finger.Move({0, 290});  // back in: the same path back
    EXPECT_NEAR(Scrolled("canvas/list"), -10 * 0.5f, 1);
    finger.Move({0, 260});
    world->Step();
    finger.Release({0, 260});
    world->StepFor(0.1);
    EXPECT_GT(Scrolled("canvas/list"), -10) << "most of the way back after Elasticity";
    Settle(1);
    EXPECT_EQ(Scrolled("canvas/list"), 0);
    EXPECT_FALSE(View("canvas/list").IsMoving());

    // A fast fling towards the end goes past it, comes back and stays exactly at it.
    View("canvas/list").SetNormalizedPosition(0.9f);
    world->Drag("canvas/list", {0, 200}, 0.05, 4);
    bool beyond = false;
    for (int frame = 0; frame < 120; ++frame) {
        world->Step();
        beyond = beyond || Scrolled("canvas/list") > 600 + 1;
    }
    EXPECT_TRUE(beyond);
    EXPECT_FLOAT_EQ(View("canvas/list").NormalizedPosition(), 1);
    EXPECT_NEAR(Scrolled("canvas/list"), 600, kNear);
    EXPECT_FALSE(View("canvas/list").IsMoving());

    // Content put outside the ends by other code (a screen resetting it) is brought back: by
    // the spring, or at once without elasticity.
    const struct {
        float put;
        float elasticity;
        double seconds;
        float expected;
    } cases[] = {
        {-300, 0.1f, 1, 0}, {900, 0.1f, 1, 600}, {-300, 0, 1.0 / 60, 0}, {2000, 0, 1.0 / 60, 600}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.put);
        View("canvas/list").Elasticity = c.elasticity;
        PutContent("canvas/list", c.put);
        world->StepFor(c.seconds);
        EXPECT_NEAR(Scrolled("canvas/list"), c.expected, kNear);
        EXPECT_FALSE(View("canvas/list").IsMoving());
    }
    // Put inside the ends, it stays where it was put.
    PutContent("canvas/list", 123);
    Settle(1);
    EXPECT_NEAR(Scrolled("canvas/list"), 123, kNear);
}

TEST_F(ScrollScene, ADragStartingOnAButtonDoesNotClickItButAJitterStillDoes) {
    const struct {
        const char* what;
        engine::Vector2 by;
        bool drags;
        bool clicks;
    } cases[] = {
        {"a drag up", {0, 100}, true, false},
        {"a drag down, at the start", {0, -100}, true, false},
        {"a jitter", {4, 8}, false, true},
        {"sideways, on a vertical list", {60, 3}, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        EXPECT_EQ(world->Drag("canvas/list/content/row1", c.by), c.drags);
        EXPECT_EQ(clicks, c.clicks ? std::vector<std::string>{"row1"} : std::vector<std::string>{});
    }
    // Nested: vertical movement on a tile drags the shelf, sideways movement the tiles.
    SetUp();
    View("canvas/shelf").Inertia = false;
    View("canvas/shelf/content/tiles").Inertia = false;
    EXPECT_TRUE(world->Drag("canvas/shelf/content/tiles/content/tile0", {0, 60}, 0.5));
    EXPECT_NEAR(Scrolled("canvas/shelf"), 60, kNear);
    EXPECT_NEAR(Scrolled("canvas/shelf/content/tiles"), 0, kNear);
    EXPECT_TRUE(world->Drag("canvas/shelf/content/tiles/content/tile0", {-60, 0}, 0.5));
    EXPECT_NEAR(Scrolled("canvas/shelf/content/tiles"), 60, kNear);
    EXPECT_NEAR(Scrolled("canvas/shelf"), 60, kNear);
    EXPECT_TRUE(clicks.empty());
}

TEST_F(ScrollScene, TheWheelMovesByNotchesAndStaysInsideTheEnds) {
    const struct {
        float notches;
        float scrolled;
    } turns[] = {{1, 0}, {-1, 60}, {-2.5f, 210}, {1, 150}, {-20, 600}, {-1, 600}, {30, 0}};
    for (const auto& turn : turns) {
        world->Wheel("canvas/list", turn.notches);
        EXPECT_NEAR(Scrolled("canvas/list"), turn.scrolled, kNear) << turn.notches;
    }
    // A horizontal list takes the wheel along its own axis; the innermost view that can move
    // under the point takes it.
    world->Wheel("canvas/strip", -2);
    EXPECT_NEAR(Scrolled("canvas/strip"), 120, kNear);
    world->Wheel("canvas/shelf/content/tiles/content/tile0", -1);
    EXPECT_NEAR(Scrolled("canvas/shelf/content/tiles"), 60, kNear);
    EXPECT_NEAR(Scrolled("canvas/shelf"), 0, kNear);
    EXPECT_FALSE(View("canvas/list").IsMoving());
}

TEST_F(ScrollScene, NormalizedPositionIsExactAtBothEndsOnBothAxes) {
    for (const char* path : {"canvas/list", "canvas/strip"}) {
        SCOPED_TRACE(path);
        engine::ScrollView& view = View(path);
        const struct {
            float set;
            float read;
            float scrolled;
        } cases[] = {{0.5f, 0.5f, 300}, {1, 1, 600}, {0, 0, 0},
                     {2, 1, 600},       {-1, 0, 0},  {0.25f, 0.25f, 150}};
        for (const auto& c : cases) {
            view.SetNormalizedPosition(c.set);
            EXPECT_EQ(view.NormalizedPosition(), c.read) << c.set;
            world->Step();
            EXPECT_EQ(view.NormalizedPosition(), c.read) << c.set;
            EXPECT_NEAR(Scrolled(path), c.scrolled, kNear);
        }
        view.ScrollToEnd();
        world->Step();
        // The far edges meet.
        const engine::Rect port = world->Find(path)->WorldRect();
        const engine::Rect content = Content(path).WorldRect();
        if (view.Vertical) {
            EXPECT_NEAR(content.y, port.y, kNear);
        } else {
            EXPECT_NEAR(content.x + content.width, port.x + port.width, kNear);
        }
        view.ScrollToStart();
        EXPECT_EQ(view.NormalizedPosition(), 0);
    }
}

TEST_F(ScrollScene, ContentThatFitsDoesNotMoveAndHidesTheBar) {
    for (int row = 3; row < 10; ++row) {
        world->Find("canvas/list/content/row" + std::to_string(row))->SetActive(false);
    }
    world->Step();
    ASSERT_EQ(Content("canvas/list").Transform().size.y, 300);
    EXPECT_FALSE(world->IsActive("canvas/list/bar"));
    world->Pointer().Press({0, 450});
    for (const float y : {470.0f, 600.0f, 300.0f}) {
        world->Pointer().Move({0, y});
        EXPECT_EQ(Scrolled("canvas/list"), 0) << y;
    }
    world->Pointer().Release({0, 300});
    EXPECT_TRUE(clicks.empty()) << "still a drag, so no tap";
    world->Wheel("canvas/list", -3);
    Settle(1);
    EXPECT_EQ(Scrolled("canvas/list"), 0);
    EXPECT_EQ(View("canvas/list").NormalizedPosition(), 0);
    View("canvas/list").ScrollToEnd();
    EXPECT_EQ(Scrolled("canvas/list"), 0);
    EXPECT_FALSE(View("canvas/list").IsMoving());
}

TEST_F(ScrollScene, TheBarShowsTheVisibleShareAndThePosition) {
    engine::GameObject& handle = *world->Find("canvas/list/bar/handle");
    const auto top = [&] { return handle.WorldRect().y + handle.WorldRect().height; };
    EXPECT_TRUE(world->IsActive("canvas/list/bar"));
    EXPECT_FLOAT_EQ(handle.Transform().size.y, 400 * 400 / 1000.0f);
    EXPECT_FLOAT_EQ(top(), 500);
    View("canvas/list").SetNormalizedPosition(0.5f);
    world->Step();
    EXPECT_FLOAT_EQ(top(), 500 - (400 - 160) / 2.0f);
    View("canvas/list").ScrollToEnd();
    world->Step();
    EXPECT_FLOAT_EQ(handle.WorldRect().y, 100);

    // A hundred more rows: the share is tiny, the handle keeps a least length.
    for (int row = 0; row < 100; ++row) {
        engine::GameObject& extra = Content("canvas/list").CreateChild("extra");
        extra.Transform().size = {600, 100};
    }
    View("canvas/list").ScrollToEnd();
    world->Step();
    EXPECT_GT(handle.Transform().size.y, 400 * 400 / 11000.0f);
    EXPECT_FLOAT_EQ(handle.WorldRect().y, 100);
}

TEST_F(ScrollScene, AFittedListGrowsWithItsRowsFromItsTopEdge) {
    engine::GameObject& content = Content("canvas/list");
    auto& layout = *content.GetComponent<engine::VerticalLayoutGroup>();
    EXPECT_EQ(content.Transform().size.y, 1000);
    layout.SetPadding(10);
    layout.SetSpacing(5);
    layout.SetBottomPadding(20);
    world->Find("canvas/list/content/row9")->SetActive(false);
    world->Step();
    EXPECT_EQ(content.Transform().size.y, 10 + 9 * 100 + 8 * 5 + 20);
    EXPECT_FLOAT_EQ(world->Find("canvas/list/content/row0")->WorldRect().y, 500 - 10 - 100);
    EXPECT_EQ(Scrolled("canvas/list"), 0) << "its top edge stays";
    for (int row = 0; row < 9; ++row) {
        world->Find("canvas/list/content/row" + std::to_string(row))->SetActive(false);
    }
    world->Step();
    EXPECT_EQ(content.Transform().size.y, 30);

    // Without FitHeight the height is left alone.
    layout.SetFitHeight(false);
    content.Transform().size.y = 777;
    world->Find("canvas/list/content/row0")->SetActive(true);
    world->Step();
    EXPECT_EQ(content.Transform().size.y, 777);
}

TEST_F(ScrollScene, ContentThatIsNotAChildOfTheViewportIsReportedOnceAndLeftAlone) {
    View("canvas/list").Content = engine::Ref<engine::GameObject>(world->Find("canvas/strip"));
    const engine::Vector3 before = world->Find("canvas/strip")->Transform().localPosition;
    world->Wheel("canvas/list", -1);
    world->Drag("canvas/list", {0, 100});
    world->StepFor(0.5);
    EXPECT_EQ(world->Find("canvas/strip")->Transform().localPosition, before);
    EXPECT_EQ(View("canvas/list").NormalizedPosition(), 0);
    EXPECT_EQ(world->Log().CountAtLevel(engine::LogLevel::Warning), 1);
}

}  // namespace
