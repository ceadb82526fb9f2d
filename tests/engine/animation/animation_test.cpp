/*
 * Plays clips on a small tree of objects and checks what reaches the transforms, the alpha, the
 * active flag and the event listener. Play applies the first pose at once, and each world step
 * then moves the clip's time, poses the objects and calls the methods named by the events it
 * passed. A clip ends on the frame that reaches its length, unless it loops. Frame lengths are
 * mostly sums of quarters and eighths, which floating point holds exactly, so times and poses can
 * be compared without a tolerance.
 */
#include "engine/animation/animation.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/asset_folder.h"
#include "engine/core/reflect.h"
#include "engine/ui/canvas_group.h"
#include "support/world_fixture.h"

using engine::Vector3;
using ::testing::ElementsAre;

namespace {

// Offers the methods that clip events call and notes each call.
class Listener final : public engine::Component {
  public:
    std::vector<std::string> calls;
    // Lets a test act from inside an event call, while the animation is still in its update. Left
    // empty, it does nothing.
    std::function<void()> onHalf;

    // The names given here are what a clip's "method" entries are matched against.
    void Reflect(engine::FieldVisitor& fields) override {
        fields.Method("Begin", [this] { calls.push_back("Begin"); });
        fields.Method("Half", [this] {
            // The call is noted before the hook runs, so it is on record even if the hook replaces
            // the playing clip.
            calls.push_back("Half");
            if (onHalf) {
                onHalf();
            }
        });
        fields.Method("Done", [this] { calls.push_back("Done"); });
    }
};

// Builds a clip whose data is already filled in, so it needs no load from a folder. The check is
// an EXPECT because a fatal gtest assertion can only be used in a function returning void.
engine::AnimationClipAsset InlineClip(std::string_view text) {
    auto data = std::make_shared<engine::AnimationClipData>();
    std::string error;
    EXPECT_TRUE(engine::ParseAnimationClip(text, "inline", *data, error)) << error;
    return {"inline", std::move(data)};
}

// Rotation from 0 to 180 degrees in half a second, no events.
constexpr std::string_view kSpin =
    R"({"name": "spin", "tracks": [{"property": "rotation",
        "keys": [{"time": 0, "value": 0}, {"time": 0.5, "value": 180}]}]})";

// A Box with Child/Leaf below it, playing clips on game time.
struct AnimationTest : ::testing::Test {
    // The members below are already built when this body runs, so the animation exists and can be
    // given its clips. The asset folder is a temporary that lives only for the load.
    AnimationTest() {
        engine::AnimationClipAsset move{"animation/move.json", nullptr};
        std::string error;
        EXPECT_TRUE(move.Load(engine::AssetFolder(IDLETOWER_TEST_FIXTURES, world->GetLog()), error))
            << error;
        animation.Clips = {move, InlineClip(kSpin)};
    }

    // The world comes first because the references after it are made from it, each from one
    // declared earlier. They refer to objects the world created and own nothing.
    test::WorldFixture world;
    engine::GameObject& box = world->CreateObject("Box");
    engine::GameObject& child = box.CreateChild("Child");
    engine::GameObject& leaf = child.CreateChild("Leaf");
    engine::Animation& animation = box.AddComponent<engine::Animation>();
    Listener& listener = box.AddComponent<Listener>();

    int Warnings(std::string_view fragment) const {
        return world.log->CountContaining(engine::LogLevel::Warning, fragment);
    }
};

}  // namespace

TEST_F(AnimationTest, TracksBlendUntilTheFrameTheClipEnds) {
    animation.Play("move");
    const struct {
        double frame;
        Vector3 position;
        Vector3 scale;
        float alpha;
        float rotation;
        bool playing;
    } expected[] = {
        {0, {0, 0, 0}, {1, 1, 1}, 0, 0, true},  // the first pose, at once
        {0.25, {25, -12.5f, 2.5f}, {1.5f, 2, 1}, 0.25f, 22.5f, true},
        {0.5, {75, -37.5f, 7.5f}, {2, 3, 1}, 0.75f, 67.5f, true},
        {0.5, {100, -50, 10}, {2, 3, 1}, 1, 90, false},  // clamped to the end, then stopped
        {0.5, {100, -50, 10}, {2, 3, 1}, 1, 90, false},
    };
    for (const auto& e : expected) {
        // The first row takes no step, so it sees the pose that Play itself applied.
        if (e.frame > 0) {
            world.Step(e.frame);
        }
        SCOPED_TRACE(world->GetTime().GameTime());
        EXPECT_EQ(box.Transform().localPosition, e.position);
        EXPECT_EQ(child.Transform().localScale, e.scale);
        ASSERT_TRUE(leaf.GetComponent<engine::CanvasGroup>());  // added by the alpha track
        EXPECT_EQ(leaf.GetComponent<engine::CanvasGroup>()->Alpha, e.alpha);
        EXPECT_EQ(box.Transform().localRotation, e.rotation);
        EXPECT_EQ(animation.IsPlaying(), e.playing);
    }
    EXPECT_THAT(listener.calls, ElementsAre("Half", "Done"));
}

// The flag changes only on reaching a key: frames at 0.25, 0.5, 0.75 and 1 give false, true,
// false, false. The animation sits on the Box, so switching the Leaf off does not stop it, and the
// path still finds the inactive Leaf.
TEST_F(AnimationTest, ActiveTrackSteps) {
    animation.Clips = {InlineClip(R"({"name": "blink", "length": 1, "tracks": [
        {"path": "Child/Leaf", "property": "active", "keys": [{"time": 0, "value": false},
         {"time": 0.5, "value": true}, {"time": 0.75, "value": false}]}]})")};
    animation.Play("blink");
    EXPECT_FALSE(leaf.ActiveSelf());
    for (const bool active : {false, true, false, false}) {
        world.Step(0.25);
        EXPECT_EQ(leaf.ActiveSelf(), active) << world->GetTime().GameTime();
    }
    EXPECT_FALSE(animation.IsPlaying());
}

// The events are written out of order but must fire by time. "Done" lies exactly at the clip's
// length and must still fire on the frame that ends it, even when that frame overshoots, as 0.75 +
// 0.75 = 1.5 does.
TEST(AnimationEvents, EachFiresOncePerPlayWhateverTheFrameLengths) {
    const std::vector<std::vector<double>> framings = {
        {0.25, 0.25, 0.25, 0.25, 0.25},
        std::vector<double>(10, 0.125),
        {5},  // one long frame passes every event and the end
        {0.75, 0.75},
    };
    for (const auto& frames : framings) {
        test::WorldFixture world;
        auto& object = world->CreateObject("Box");
        auto& animation = object.AddComponent<engine::Animation>();
        auto& listener = object.AddComponent<Listener>();
        animation.Clips = {InlineClip(R"({"name": "events", "length": 1, "events": [
            {"time": 1, "method": "Done"}, {"time": 0, "method": "Begin"},
            {"time": 0.5, "method": "Half"}]})")};
        animation.Play("events");
        EXPECT_TRUE(listener.calls.empty());  // events wait for the clip's time to move
        double elapsed = 0;
        for (const double frame : frames) {
            world.Step(frame);
            elapsed += frame;
            EXPECT_EQ(animation.IsPlaying(), elapsed < 1) << frames.size() << " frames";
        }
        EXPECT_THAT(listener.calls, ElementsAre("Begin", "Half", "Done")) << frames.size();
    }
}

// The failed Play still ends the clip that was running. The Box stays at the pose of 0.25, and the
// "Half" event at 0.5 never fires although another second passes.
TEST_F(AnimationTest, PlayOfAnUnknownNameLeavesNothingPlaying) {
    animation.Play("move");
    world.Step(0.25);
    animation.Play("nope");
    EXPECT_FALSE(animation.IsPlaying());
    EXPECT_EQ(animation.PlayingClip(), "");
    world.Steps(4, 0.25);
    EXPECT_EQ(box.Transform().localPosition, (Vector3{25, -12.5f, 2.5f}));
    EXPECT_TRUE(listener.calls.empty());
    EXPECT_EQ(Warnings("animation on 'Box' has no clip named 'nope'"), 1);
}

TEST_F(AnimationTest, PlayReplacesTheRunningClipFromItsStart) {
    animation.Play("move");
    world.Step(0.25);
    animation.Play("move");
    EXPECT_EQ(box.Transform().localPosition, (Vector3{0, 0, 0}));
    world.Step(0.5);
    EXPECT_THAT(listener.calls, ElementsAre("Half"));
    animation.Play("spin");
    EXPECT_EQ(animation.PlayingClip(), "spin");
    world.Step(0.25);
    EXPECT_EQ(box.Transform().localRotation, 90);
    world.Step(0.25);
    EXPECT_FALSE(animation.IsPlaying());
    world.Steps(4, 0.25);
    EXPECT_THAT(listener.calls, ElementsAre("Half"));  // the replaced clip's end never came
}

// The step passes "Half" at 0.5 and goes on to 0.75, but the remaining 0.25 is not handed to the
// new clip, which still stands at 0 degrees. The old clip's pose must not be written over it
// either. Two more steps complete the spin's half second.
TEST_F(AnimationTest, AnEventMayStartAnotherClip) {
    listener.onHalf = [this] { animation.Play("spin"); };
    animation.Play("move");
    world.Step(0.75);
    EXPECT_EQ(animation.PlayingClip(), "spin");
    EXPECT_EQ(box.Transform().localRotation, 0);
    world.Steps(2, 0.25);
    EXPECT_FALSE(animation.IsPlaying());
    EXPECT_EQ(box.Transform().localRotation, 180);
    EXPECT_THAT(listener.calls, ElementsAre("Half"));
}

// Two events name the missing method, yet each play adds just one warning for it. The warning
// counts build up across plays, so they equal the play number. Neither fault stops the clip:
// "Half" at 0.75 still fires, and four steps of 0.25 end each play before the next begins.
TEST_F(AnimationTest, UnknownMethodsAndMissingObjectsAreLoggedOncePerPlay) {
    animation.Clips = {InlineClip(R"({"name": "faulty", "length": 1,
        "tracks": [{"path": "Ghost", "property": "rotation", "keys": [{"time": 0, "value": 5}]}],
        "events": [{"time": 0.25, "method": "Nope"}, {"time": 0.5, "method": "Nope"},
                   {"time": 0.75, "method": "Half"}]})")};
    for (int play = 1; play <= 2; ++play) {
        animation.Play("faulty");
        world.Steps(4, 0.25);
        EXPECT_FALSE(animation.IsPlaying());
        EXPECT_EQ(Warnings("animation clip 'faulty' on 'Box': no component has a method 'Nope'"),
                  play);
        EXPECT_EQ(Warnings("animation clip 'faulty' on 'Box': no object at 'Ghost'"), play);
        EXPECT_EQ(listener.calls.size(), static_cast<std::size_t>(play));
    }
}

// Stopping neither rewinds nor jumps to the end: the rotation stays at a quarter of 90 degrees,
// and no later event fires.
TEST_F(AnimationTest, StopKeepsTheValuesReached) {
    animation.Play("move");
    world.Step(0.25);
    animation.Stop();
    world.Steps(4, 0.25);
    EXPECT_FALSE(animation.IsPlaying());
    EXPECT_EQ(box.Transform().localRotation, 22.5f);
    EXPECT_TRUE(listener.calls.empty());
}

// The frames add up to 3.25 seconds, so "Half" is passed at 0.5, 1.5 and 2.5, and the fourth at
// 3.5 is not reached. The clips, loop flag and start name are set before the first step, because
// that step is what starts the component.
TEST(AnimationLoop, ALoopingClipStartsOnItsOwnAndRunsItsEventsEachRound) {
    test::WorldFixture world;
    auto& object = world->CreateObject("Box");
    auto& animation = object.AddComponent<engine::Animation>();
    auto& listener = object.AddComponent<Listener>();
    animation.Clips = {InlineClip(R"({"name": "bob", "length": 1, "events": [
        {"time": 0.5, "method": "Half"}]})")};
    animation.Loop = true;
    animation.PlayOnStart = "bob";
    world.Step(0.25);  // Start plays it; the first frame's time moves it
    for (int i = 0; i < 12; ++i) {
        world.Step(0.25);
    }
    EXPECT_TRUE(animation.IsPlaying());
    EXPECT_THAT(listener.calls, ElementsAre("Half", "Half", "Half"));
}
