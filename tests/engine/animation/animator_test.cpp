/*
 * Checks that setting a trigger on an Animator starts the mapped clip on the Animation of the same
 * object. The fixture maps two triggers to two one-second clips, and the tests read the outcome
 * back from the Animation. A name without a mapping leaves playback alone, and an object without
 * an Animation gives a single warning.
 */
#include "engine/animation/animator.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/animation/animation.h"
#include "support/world_fixture.h"

namespace {

engine::AnimationClipAsset NamedClip(std::string name) {
    auto data = std::make_shared<engine::AnimationClipData>();
    data->name = std::move(name);
    data->length = 1;
    return {"inline", std::move(data)};
}

// Members are built from top to bottom, so the world must stay ahead of the object, and the object
// ahead of its components.
struct AnimatorTest : ::testing::Test {
    test::WorldFixture world;
    engine::GameObject& effect = world->CreateObject("Effect");
    engine::Animation& animation = effect.AddComponent<engine::Animation>();
    engine::Animator& animator = effect.AddComponent<engine::Animator>();

    AnimatorTest() {
        animation.Clips = {NamedClip("burst"), NamedClip("idle")};
        animator.Triggers = {{"emit", "burst"}, {"rest", "idle"}};
    }
};

}  // namespace

TEST_F(AnimatorTest, TriggerPlaysItsClip) {
    animator.SetTrigger("emit");
    EXPECT_EQ(animation.PlayingClip(), "burst");
    animator.SetTrigger("rest");
    EXPECT_EQ(animation.PlayingClip(), "idle");
}

TEST_F(AnimatorTest, UnknownTriggerDoesNothing) {
    animator.SetTrigger("emit");
    world.Step(0.5);
    animator.SetTrigger("burst");  // a clip name is not a trigger
    EXPECT_EQ(animation.PlayingClip(), "burst");
    // Half a second into the clip, an unwanted restart would show as a clip time of 0.
    EXPECT_EQ(animation.ClipTime(), 0.5f);
    EXPECT_TRUE(world.log->Entries().empty());
}

TEST(Animator, WithoutAnAnimationLogsOnce) {
    test::WorldFixture world;
    auto& animator = world->CreateObject("Lonely").AddComponent<engine::Animator>();
    animator.Triggers = {{"emit", "burst"}};
    animator.SetTrigger("emit");
    // The repeat must not add a second warning.
    animator.SetTrigger("emit");
    EXPECT_EQ(world.log->Count(engine::LogLevel::Warning,
                               "animator on 'Lonely' has no Animation to play 'burst'"),
              1);
}
