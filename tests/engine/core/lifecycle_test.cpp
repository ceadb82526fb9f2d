/*
 * Checks when the world calls the lifecycle steps of components and when destroyed objects really
 * go. Recorder components append names such as "a.Awake" to a shared list, which the tests compare
 * after changing objects or stepping frames. Awake runs at once on an active object, Start at the
 * component's first frame, and OnDestroy at the end of a frame or of the world. The last test
 * covers frame hooks, which run in stages of the same frame.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/recorder.h"
#include "support/world_fixture.h"

using test::Events;
using test::Recorder;
using ::testing::ElementsAre;

TEST(Lifecycle, StepsRunInFrameOrder) {
    Events events;
    test::WorldFixture world;
    auto& a = world->CreateObject("a").AddComponent<Recorder>(events, "a");
    world->CreateObject("b").AddComponent<Recorder>(events, "b");
    EXPECT_THAT(events, ElementsAre("a.Awake", "b.Awake"));

    events.clear();
    world.Step();
    // Each step runs for all components before the next step begins, so every Start comes before
    // the first Update.
    EXPECT_THAT(events, ElementsAre("a.Start", "b.Start", "a.Update", "b.Update", "a.LateUpdate",
                                    "b.LateUpdate"));

    events.clear();
    // Destroy only marks the object: it still gets a full frame of updates, and OnDestroy comes
    // last.
    world->Destroy(a.Owner());
    world.Step();
    EXPECT_THAT(events,
                ElementsAre("a.Update", "b.Update", "a.LateUpdate", "b.LateUpdate", "a.OnDestroy"));
}

TEST(Lifecycle, InactiveObjectsAwakenWhenFirstActiveAndSkipFrames) {
    Events events;
    test::WorldFixture world;
    auto& parent = world->CreateObject("parent");
    parent.SetActive(false);
    auto& child = parent.CreateChild("child");
    child.AddComponent<Recorder>(events, "child");
    EXPECT_FALSE(child.ActiveInHierarchy());
    // The child's own flag stays on; it is inactive only because its parent is.
    EXPECT_TRUE(child.ActiveSelf());
    world.Step();
    EXPECT_TRUE(events.empty());

    parent.SetActive(true);
    // Turning the parent on runs Awake within SetActive, while Start waits for the next frame.
    EXPECT_THAT(events, ElementsAre("child.Awake"));
    world.Step();
    EXPECT_THAT(events,
                ElementsAre("child.Awake", "child.Start", "child.Update", "child.LateUpdate"));

    events.clear();
    parent.SetActive(false);
    world.Step();
    parent.SetActive(true);
    EXPECT_TRUE(events.empty()) << "Awake and Start run once only";
}

namespace {

// However a type comes by its Update, the frame finds it; a type without one is never visited.
struct PublicUpdate : engine::Component {
    // Update writes through this pointer without a check, so it must be set before the first step.
    int* calls = nullptr;
    void Update() override { ++*calls; }
};
struct ProtectedBoth : engine::Component {
    int* calls = nullptr;

  protected:
    void Update() override { ++*calls; }
    // Adds 10 where Update adds 1, so a single number shows both: 11 means that each ran once.
    void LateUpdate() override { *calls += 10; }
};
struct InheritsUpdate : ProtectedBoth {};
struct NoUpdate : engine::Component {};

}  // namespace

TEST(Lifecycle, EveryKindOfOwnUpdateRunsAndObjectsTurningActiveStartTheirComponents) {
    Events events;  // outlives the world, whose end records into it
    test::WorldFixture world;
    int calls[3] = {0, 0, 0};
    world->CreateObject("a").AddComponent<PublicUpdate>().calls = &calls[0];
    world->CreateObject("b").AddComponent<ProtectedBoth>().calls = &calls[1];
    auto& late = world->CreateObject("c");
    // Shares its object with a component that does update, which must still be found beside it.
    late.AddComponent<NoUpdate>();
    late.AddComponent<InheritsUpdate>().calls = &calls[2];
    world.Step();
    EXPECT_EQ(calls[0], 1);
    EXPECT_EQ(calls[1], 11);
    EXPECT_EQ(calls[2], 11);

    // Awoken while active, turned off before its first frame: it starts when turned on again.
    auto& object = world->CreateObject("d");
    object.AddComponent<Recorder>(events, "d");
    object.SetActive(false);
    // Three frames pass while the object is off, and Start must not run in them.
    world.Steps(3);
    object.SetActive(true);
    world.Step();
    EXPECT_THAT(events, ElementsAre("d.Awake", "d.Start", "d.Update", "d.LateUpdate"));
}

TEST(Lifecycle, NeverAwakenedComponentsGetNoDestructionStep) {
    Events events;
    test::WorldFixture world;
    auto& object = world->CreateObject("hidden");
    // Turned off before the component is added, so Awake never runs and OnDestroy has nothing to
    // match.
    object.SetActive(false);
    object.AddComponent<Recorder>(events, "hidden");
    world->Destroy(object);
    world.Step();
    EXPECT_TRUE(events.empty());
}

TEST(Lifecycle, BatchDefersAwakeUntilTheTreeIsBuilt) {
    Events events;
    test::WorldFixture world;
    // Stays at -1 if onAwake never runs, which differs from having seen no children.
    int childrenSeen = -1;
    {
        // Holds back Awake until the end of this block, when the whole tree exists.
        engine::World::CreationBatch batch(*world);
        auto& root = world->CreateObject("root");
        auto& recorder = root.AddComponent<Recorder>(events, "root");
        // Setting this after AddComponent works only inside the batch; otherwise Awake would
        // already have run.
        recorder.onAwake = [&](Recorder& self) {
            childrenSeen = static_cast<int>(self.Owner().ChildCount());
        };
        root.CreateChild("child").AddComponent<Recorder>(events, "child");
        EXPECT_TRUE(events.empty());
    }
    // The parent awakens before its child, yet already sees it, as the count of 1 shows.
    EXPECT_THAT(events, ElementsAre("root.Awake", "child.Awake"));
    EXPECT_EQ(childrenSeen, 1);
}

TEST(Lifecycle, DestructionIsDeferredToTheEndOfTheFrame) {
    Events events;
    test::WorldFixture world;
    auto& parent = world->CreateObject("parent");
    auto& child = parent.CreateChild("child").AddComponent<Recorder>(events, "child");
    auto& other = world->CreateObject("other").AddComponent<Recorder>(events, "other");
    // A Ref turns false once its target is gone, so it can be tested after destruction, when the
    // plain references above may no longer be used.
    engine::Ref<engine::GameObject> parentRef(parent);
    engine::Ref<Recorder> childRef(child);
    world.Step();

    events.clear();
    // Destroys the parent in the middle of a frame, so its child must remain valid until all
    // updates have run.
    other.onUpdate = [&](Recorder&) {
        world->Destroy(parent);
        EXPECT_TRUE(childRef) << "still there until the frame ends";
    };
    world.Step();
    EXPECT_FALSE(parentRef);
    EXPECT_FALSE(childRef);
    EXPECT_EQ(events.back(), "child.OnDestroy");
    // Only "other" is left at the root.
    EXPECT_EQ(world->ActiveScene().RootCount(), 1u);
}

TEST(Lifecycle, DestroyingAComponentLeavesItsObject) {
    Events events;
    test::WorldFixture world;
    auto& object = world->CreateObject("object");
    auto& recorder = object.AddComponent<Recorder>(events, "r");
    engine::Ref<Recorder> ref(recorder);
    world->Destroy(recorder);
    // The second call must not lead to a second OnDestroy.
    world->Destroy(recorder);
    world.Step();
    EXPECT_FALSE(ref);
    EXPECT_EQ(object.ComponentCount(), 0u);
    EXPECT_EQ(std::count(events.begin(), events.end(), "r.OnDestroy"), 1);
}

TEST(Lifecycle, DestructionStepsMayDestroyMore) {
    Events events;
    test::WorldFixture world;
    auto& first = world->CreateObject("first").AddComponent<Recorder>(events, "first");
    auto& second = world->CreateObject("second").AddComponent<Recorder>(events, "second");
    // Adds to the pending destructions while they are being carried out.
    first.onDestroy = [&](Recorder&) { world->Destroy(second.Owner()); };
    world->Destroy(first.Owner());
    world.Step();
    // Both objects went in one step; the second did not wait for another frame.
    EXPECT_EQ(world->ActiveScene().RootCount(), 0u);
    EXPECT_EQ(events.back(), "second.OnDestroy");
}

TEST(Lifecycle, WorldShutdownRunsEveryDestructionStep) {
    Events events;
    {
        // The fixture ends with this block, while the event list outside it can still be read.
        test::WorldFixture world;
        world->CreateObject("scene").AddComponent<Recorder>(events, "scene");
        auto& kept = world->CreateObject("kept");
        kept.AddComponent<Recorder>(events, "kept");
        world->DontDestroyOnLoad(kept);
    }
    // At the end of the world, the scene's objects are destroyed before the kept ones.
    EXPECT_THAT(events,
                ElementsAre("scene.Awake", "kept.Awake", "scene.OnDestroy", "kept.OnDestroy"));
}

TEST(FrameHooks, RunInTheirStageAndMayAddOrRemoveHooksWhileRunning) {
    test::WorldFixture world;
    std::vector<std::string> ran;
    // Declared ahead because the first hook captures it by reference, before the second hook
    // exists to give it a value.
    engine::World::HookId second = 0;
    const auto first = world->AddFrameHook(engine::FrameStage::Input, [&] {
        ran.push_back("first");
        // The second hook belongs to the same stage and has not run yet, so it must be skipped in
        // this very frame.
        world->RemoveFrameHook(second);
        world->AddFrameHook(engine::FrameStage::Input, [&] { ran.push_back("added"); });
    });
    second = world->AddFrameHook(engine::FrameStage::Input, [&] { ran.push_back("second"); });
    world->AddFrameHook(engine::FrameStage::Render, [&] { ran.push_back("render"); });
    world.Step();
    EXPECT_THAT(ran, ElementsAre("first", "render")) << "removed at once, added next frame";
    // Without this, the first hook would run again and add yet another hook.
    world->RemoveFrameHook(first);
    ran.clear();
    world.Step();
    EXPECT_THAT(ran, ElementsAre("added", "render"));
}
