/*
 * Plays a half-second clip through the widget and records when its end handler runs and whether
 * the object was active at that moment. Make builds the coin with its animation and widget, Play
 * starts the clip, and Quarters moves game time on, so two quarters reach the end. The handler is
 * called from a frame, not from Play itself, and once per play.
 */
#include "client/ui/play_once.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/world_fixture.h"

namespace {

// Half a second long, on game time.
engine::AnimationClipAsset Pop() {
    auto data = std::make_shared<engine::AnimationClipData>();
    std::string error;
    EXPECT_TRUE(engine::ParseAnimationClip(
        R"({"name": "pop", "tracks": [{"property": "scale",
            "keys": [{"time": 0, "value": [0, 0]}, {"time": 0.5, "value": [1, 1]}]}]})",
        "pop", *data, error))
        << error;
    return {"animations/pop.json", std::move(data)};
}

struct PlayOnceTest : ::testing::Test {
    test::WorldFixture world;
    engine::GameObject& coin = world->CreateObject("coin");
    PlayOnce* widget = nullptr;
    // The object's own active flag at each call of the handler.
    std::vector<bool> calls;

    void Make(bool changeActive, engine::AnimationClipAsset clip = Pop()) {
        // The batch stays open until the fields are set, since ChangeActive is assigned after
        // AddComponent and yet the coin has to be hidden as soon as Make returns, before a frame
        // has run.
        engine::World::CreationBatch batch(*world);
        auto& animation = coin.AddComponent<engine::Animation>();
        animation.Clips = {Pop()};
        widget = &coin.AddComponent<PlayOnce>();
        widget->Animation = engine::Ref<engine::Animation>(animation);
        widget->Clip = std::move(clip);
        widget->ChangeActive = changeActive;
    }

    std::function<void()> Recorder() {
        return [this] { calls.push_back(coin.ActiveSelf()); };
    }

    void Quarters(int count) { world.Steps(count, 0.25); }
};

}  // namespace

TEST_F(PlayOnceTest, WithChangeActiveShowsTheObjectOnlyWhilePlaying) {
    Make(true);
    EXPECT_FALSE(coin.ActiveSelf()) << "hidden at creation";
    widget->Play(Recorder());
    EXPECT_TRUE(coin.ActiveSelf());
    Quarters(1);
    EXPECT_TRUE(coin.ActiveSelf());
    EXPECT_TRUE(calls.empty());
    Quarters(1);  // the clip ends in this frame
    EXPECT_EQ(calls, std::vector<bool>{false}) << "hidden before the handler runs";
    EXPECT_FALSE(widget->IsPlaying());
    // The widget hid the coin at the end; it is made active again so that four more frames would
    // show a repeated call.
    coin.SetActive(true);
    Quarters(4);
    EXPECT_EQ(calls.size(), 1u) << "called once";
}

TEST_F(PlayOnceTest, WithoutChangeActiveNeverTouchesTheObject) {
    Make(false);
    EXPECT_TRUE(coin.ActiveSelf());
    widget->Play(Recorder());
    Quarters(4);
    EXPECT_EQ(calls, std::vector<bool>{true});
    EXPECT_TRUE(coin.ActiveSelf());
}

TEST_F(PlayOnceTest, ASecondPlayReplacesTheHandlerAndAnEmptyOneCallsNothing) {
    Make(false);
    int first = 0;
    int second = 0;
    widget->Play([&] { ++first; });
    Quarters(1);
    // The first play is only 0.25 s in, so its handler has not run and is dropped. The second has
    // a full second to finish its half-second clip.
    widget->Play([&] { ++second; });
    Quarters(4);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);

    // Without a handler the clip still plays, and the widget still returns to not playing.
    widget->Play(nullptr);
    EXPECT_TRUE(widget->IsPlaying());
    Quarters(4);
    EXPECT_FALSE(widget->IsPlaying());
    EXPECT_EQ(second, 1);
}

TEST_F(PlayOnceTest, AClipTheAnimationLacksEndsAtTheNextFrame) {
    // The animation holds just the pop clip, so this one cannot play. The handler must still run,
    // or a caller waiting for the end would wait for ever.
    Make(false, engine::AnimationClipAsset{"animations/missing.json", nullptr});
    widget->Play(Recorder());
    EXPECT_TRUE(calls.empty());
    world.Step();
    EXPECT_EQ(calls.size(), 1u);
}
