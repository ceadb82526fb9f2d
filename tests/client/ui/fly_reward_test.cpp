/*
 * Flies a box along a path of three points and checks where it stands after a frame. A test sets
 * the points and speed with Path, starts the flight with ShowFly, then calls Frame, which steps
 * the world a quarter second and returns the box's position. ShowFly puts the box on the entry at
 * once; later frames either move it one step or, when the target is nearer than a step, only
 * switch the target.
 */
#include "client/ui/fly_reward.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/world_fixture.h"

using engine::Vector3;

namespace {

// Positions go through the transform, so allow for rounding.
void ExpectAt(Vector3 got, Vector3 want) {
    EXPECT_LT((got - want).Length(), 1e-3f)
        << "at (" << got.x << ", " << got.y << ", " << got.z << ")";
}

// A box flying at 100 units per second, stepped in quarter seconds: 25 units a frame.
struct FlyRewardTest : ::testing::Test {
    test::WorldFixture world;
    engine::GameObject& box = world->CreateObject("box");
    flyReward& fly = box.AddComponent<flyReward>();

    void Path(Vector3 entry, Vector3 first, Vector3 second) {
        for (Vector3 at : {entry, first, second}) {
            auto& point = world->CreateObject("point");
            point.Transform().localPosition = at;
            fly.Points.emplace_back(point);
        }
        fly.Speed = 100;
    }

    Vector3 Frame() {
        world.Step(0.25);
        return box.WorldPosition();
    }
};

}  // namespace

TEST_F(FlyRewardTest, IdleUntilShownThenTurnsWhenTheTargetIsCloserThanAStep) {
    Path({0, 0, 0}, {90, 0, 0}, {90, 60, 0});
    box.Transform().localPosition = {7, 7, 0};
    ExpectAt(Frame(), {7, 7, 0});  // idle at creation

    fly.ShowFly();
    EXPECT_EQ(box.WorldPosition(), (Vector3{0, 0, 0}));
    ExpectAt(Frame(), {25, 0, 0});
    ExpectAt(Frame(), {50, 0, 0});
    ExpectAt(Frame(), {75, 0, 0});
    // 15 short of the target: it stays put and turns, never snapping onto the point.
    ExpectAt(Frame(), {75, 0, 0});
    EXPECT_EQ(fly.NextPosition(), (Vector3{90, 60, 0}));
    const Vector3 moved = Frame();
    // The new leg is diagonal, from (75, 0) to about 62 units away at (90, 60), so the length of
    // the move is checked: one step of 25.
    EXPECT_NEAR((moved - Vector3{75, 0, 0}).Length(), 25, 1e-4);
}

TEST_F(FlyRewardTest, RunsBackAndForthBetweenTheEnds) {
    Path({0, 0, 0}, {0, 50, 0}, {0, 100, 0});
    fly.ShowFly();
    std::vector<float> heights;
    for (int frame = 0; frame < 12; ++frame) {
        heights.push_back(Frame().y);
    }
    // A turn costs a frame, so 50 and 100 come twice in a row. A target exactly 25 away is still
    // moved to. From 100 the box heads back to 50, not to the entry at 0.
    EXPECT_EQ(heights, (std::vector<float>{25, 50, 50, 75, 100, 100, 75, 50, 50, 75, 100, 100}));
}

TEST_F(FlyRewardTest, AStepLongerThanThePathAlternatesTargetsWithoutMoving) {
    Path({0, 0, 0}, {0, 10, 0}, {0, 20, 0});
    fly.ShowFly();
    box.SetWorldPosition({0, 10, 0});
    for (const Vector3 target : {Vector3{0, 20, 0}, Vector3{0, 10, 0}, Vector3{0, 20, 0}}) {
        EXPECT_EQ(Frame(), (Vector3{0, 10, 0}));
        EXPECT_EQ(fly.NextPosition(), target);
    }
}

TEST_F(FlyRewardTest, HideStopsAtOnceAndShowFlyStartsOverFromTheEntry) {
    Path({0, 0, 0}, {100, 0, 0}, {100, 100, 0});
    fly.ShowFly();
    Frame();
    Frame();
    fly.Hide();
    EXPECT_FALSE(box.ActiveSelf());
    EXPECT_EQ(fly.CurrentState(), flyReward::state::end);
    // Hide left the object inactive; it is switched on again so that the end state alone has to
    // hold the box at 50.
    box.SetActive(true);
    EXPECT_EQ(Frame(), (Vector3{50, 0, 0})) << "stopped";
    fly.ShowFly();
    EXPECT_EQ(fly.CurrentState(), flyReward::state::start);
    ExpectAt(Frame(), {25, 0, 0});
}
