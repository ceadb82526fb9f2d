/*
 * Drives a scene from fixture assets through engine::TestWorld much as a player would, by
 * clicking, reading what is shown and stepping frames. The fixture builds a fresh world for each
 * of its tests, loads the buttons scene and hooks three buttons to one counter, so what Click
 * returns can be checked against what the listeners really saw. The last test makes its own world,
 * because the fixture's SetUp insists on a scene that loads.
 */
#include "engine/testing/test_world.h"

#include <gtest/gtest.h>

#include "engine/ui/button.h"

namespace {

engine::TestWorldOptions FixtureAssets() {
    engine::TestWorldOptions options;
    options.assetsFolder = std::string(IDLETOWER_TEST_FIXTURES) + "/scene_assets";
    return options;
}

struct TestWorldTest : ::testing::Test {
    engine::TestWorld world{FixtureAssets()};
    int clicks = 0;

    void SetUp() override {
        // A fatal failure here keeps the test body from running, so the Find calls below work on a
        // loaded scene.
        ASSERT_TRUE(world.LoadScene("buttons", "scenes/buttons.json"));
        for (const char* button : {"canvas/collect", "canvas/hidden", "canvas/covered"}) {
            world.Find(button)->GetComponent<engine::Button>()->onClick.AddListener(
                [this] { ++clicks; });
        }
    }
};

}  // namespace

TEST_F(TestWorldTest, ClicksOnlyWhatAFingerCouldReach) {
    EXPECT_TRUE(world.Click("canvas/collect"));
    EXPECT_TRUE(world.Click("canvas/collect/label")) << "the label is part of its button";
    EXPECT_EQ(clicks, 2);
    EXPECT_FALSE(world.Click("canvas/hidden"));
    EXPECT_FALSE(world.Click("canvas/covered")) << "the shade lies above it";
    EXPECT_FALSE(world.Click("canvas/nowhere"));
    EXPECT_EQ(clicks, 2);

    // With the shade inactive the covered button gets its click, which takes the count from 2 to
    // 3; the disabled collect button then adds nothing.
    world.Find("canvas/shade")->SetActive(false);
    EXPECT_TRUE(world.Click("canvas/covered"));
    world.Find("canvas/collect")->GetComponent<engine::Button>()->SetInteractable(false);
    EXPECT_FALSE(world.Click("canvas/collect"));
    EXPECT_EQ(clicks, 3);
}

TEST_F(TestWorldTest, ReadsWhatThePlayerSees) {
    EXPECT_EQ(world.Label("canvas/title"), "金币");
    EXPECT_EQ(world.Label("canvas/collect"), std::nullopt);
    EXPECT_EQ(world.SliderValue("canvas/progress"), 0.25f);
    EXPECT_TRUE(world.IsActive("canvas/collect/label"));
    EXPECT_FALSE(world.IsActive("canvas/hidden"));
}

TEST_F(TestWorldTest, FramesFollowTheChosenTimes) {
    const double before = world->GetTime().GameTime();
    // 1.0 is not a multiple of 0.3, so full steps alone would end at 0.9 or 1.2; the total must
    // still come to 1.0.
    world.StepFor(1.0, 0.3);
    EXPECT_DOUBLE_EQ(world->GetTime().GameTime() - before, 1.0);
    const auto device = world.Clock().DeviceNow();
    world.MoveDeviceClock(std::chrono::hours(24));
    EXPECT_EQ(world.Clock().DeviceNow() - device, std::chrono::hours(24));
    EXPECT_DOUBLE_EQ(world->GetTime().GameTime() - before, 1.0) << "the game clock stays";
}

TEST_F(TestWorldTest, InjectsHostCallbacks) {
    world.HostCallback("canvas", "NoSuchCallback");
    world.Step();
    EXPECT_EQ(world.Log().CountContaining(engine::LogLevel::Warning, "NoSuchCallback"), 1);
}

TEST(TestWorld, ABrokenSceneFileIsReported) {
    engine::TestWorld world{FixtureAssets()};
    EXPECT_FALSE(world.LoadScene("bad", "scenes/bad_path.json"));
    EXPECT_EQ(world.Log().CountAtLevel(engine::LogLevel::Error), 1);
}
