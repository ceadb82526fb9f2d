#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/recorder.h"
#include "support/world_fixture.h"

using test::Events;
using test::Recorder;
using ::testing::ElementsAre;

namespace {

void RegisterScenes(engine::World& world, Events& events) {
    world.RegisterScene("one", [&events](engine::World& w) {
        w.CreateObject("a").AddComponent<Recorder>(events, "one.a");
        auto& kept = w.CreateObject("kept");
        kept.AddComponent<Recorder>(events, "one.kept");
        w.DontDestroyOnLoad(kept);
    });
    world.RegisterScene("two", [&events](engine::World& w) {
        w.CreateObject("b").AddComponent<Recorder>(events, "two.b");
    });
}

}  // namespace

TEST(Scenes, ASwitchDestroysTheOldSceneBeforeCreatingTheNew) {
    Events events;
    test::WorldFixture world;
    RegisterScenes(*world, events);
    world->LoadScene("one");
    EXPECT_TRUE(events.empty()) << "a load completes in the next frame";
    world.Step();
    EXPECT_EQ(world->ActiveScene().Name(), "one");

    events.clear();
    world->LoadScene("two");
    world.Step();
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events[0], "one.a.OnDestroy");
    EXPECT_EQ(events[1], "two.b.Awake");
    EXPECT_EQ(world->ActiveScene().Name(), "two");
    EXPECT_NE(world->KeptAliveScene().FindRoot("kept"), nullptr);
    EXPECT_EQ(world->ActiveScene().FindRoot("a"), nullptr);
}

TEST(Scenes, AnObjectMovedBackIsReplacedWithTheScene) {
    Events events;
    test::WorldFixture world;
    RegisterScenes(*world, events);
    world->LoadScene("one");
    world.Step();
    auto* kept = world->KeptAliveScene().FindRoot("kept");
    engine::Ref<engine::GameObject> keptRef(kept);
    world->MoveToActiveScene(*kept);
    EXPECT_EQ(&kept->GetScene(), &world->ActiveScene());

    world->LoadScene("two");
    world.Step();
    EXPECT_FALSE(keptRef);
}

TEST(Scenes, OnlyRootsAreKeptAlive) {
    test::WorldFixture world;
    auto& root = world->CreateObject("root");
    auto& child = root.CreateChild("child");
    world->DontDestroyOnLoad(child);
    EXPECT_EQ(world.log->CountContaining(engine::LogLevel::Warning, "child"), 1);
    EXPECT_EQ(&root.GetScene(), &world->ActiveScene());
}

TEST(Scenes, UnknownSceneIsLoggedAndIgnored) {
    Events events;
    test::WorldFixture world;
    RegisterScenes(*world, events);
    world->LoadScene("one");
    world->LoadScene("nowhere");
    world.Step();
    EXPECT_EQ(world.log->Count(engine::LogLevel::Error, "scene not found: nowhere"), 1);
    EXPECT_EQ(world->ActiveScene().Name(), "one");
}

TEST(Scenes, FindObjectsOfTypeSeesLiveActiveObjectsOfEveryScene) {
    Events events;
    test::WorldFixture world;
    RegisterScenes(*world, events);
    world->LoadScene("one");
    world.Step();
    EXPECT_EQ(world->FindObjectsOfType<Recorder>().size(), 2u);
    world->ActiveScene().FindRoot("a")->SetActive(false);
    EXPECT_EQ(world->FindObjectsOfType<Recorder>().size(), 1u);
    world->Destroy(*world->KeptAliveScene().FindRoot("kept"));
    world.Step();
    EXPECT_TRUE(world->FindObjectsOfType<Recorder>().empty());
}

TEST(Hierarchy, SiblingOrderPathsAndParents) {
    test::WorldFixture world;
    auto& root = world->CreateObject("root");
    auto& a = root.CreateChild("a");
    auto& b = root.CreateChild("b");
    auto& c = root.CreateChild("c");
    c.SetAsFirstSibling();
    EXPECT_EQ(root.Child(0).Name(), "c");
    a.SetAsLastSibling();
    EXPECT_EQ(root.Child(2).Name(), "a");
    b.SetSiblingIndex(0);
    EXPECT_EQ(b.SiblingIndex(), 0);
    EXPECT_EQ(root.Child(1).Name(), "c");

    auto& leaf = a.CreateChild("leaf");
    EXPECT_EQ(root.Find("a/leaf"), &leaf);
    EXPECT_EQ(root.Find("a/none"), nullptr);
    EXPECT_EQ(root.Find(""), &root);

    root.SetActive(false);
    leaf.SetParent(nullptr);
    EXPECT_TRUE(leaf.ActiveInHierarchy());
    EXPECT_EQ(world->ActiveScene().FindRoot("leaf"), &leaf);
    leaf.SetParent(&b);
    EXPECT_FALSE(leaf.ActiveInHierarchy());
    EXPECT_TRUE(leaf.IsDescendantOf(root));
}
