/*
 * Moves a world between two code-built scenes through SceneLoader and checks which objects survive
 * each load. Both tests load "start" and step once before using the loader, then step again after
 * Load or Reload before looking at the result. Refs taken before a load tell a surviving object
 * from a new one.
 */
#include "client/app/scene_loader.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "client/app/dont_destroy.h"
#include "support/recorder.h"
#include "support/world_fixture.h"

namespace {

class LoadedModel : public SingletonBehaviour<LoadedModel> {};

// "start" carries the loader, a kept-alive service object and a page; "main" a page.
void RegisterScenes(engine::World& world, test::Events& events) {
    // This body runs at each load of "start", so a reload builds a second loader and a second
    // LoadedModel.
    world.RegisterScene("start", [&events](engine::World& w) {
        w.CreateObject("loader").AddComponent<SceneLoader>();
        auto& services = w.CreateObject("services");
        services.AddComponent<DontDestroy>();
        services.AddComponent<LoadedModel>();
        w.CreateObject("start page").AddComponent<test::Recorder>(events, "start");
    });
    world.RegisterScene("main", [&events](engine::World& w) {
        w.CreateObject("main page").AddComponent<test::Recorder>(events, "main");
    });
}

}  // namespace

TEST(SceneLoader, LoadKeepsTheServicesAndReplacesThePage) {
    // Declared before the world and so destroyed after it, because the registered scenes keep a
    // reference to this list.
    test::Events events;
    test::WorldFixture world;
    RegisterScenes(*world, events);
    world->LoadScene("start");
    world.Step();
    engine::Ref<SceneLoader> loader = SceneLoader::Instance();
    engine::Ref<LoadedModel> model = LoadedModel::Instance();
    ASSERT_TRUE(loader);

    SceneLoader::Instance()->Load();
    world.Step();
    EXPECT_EQ(world->ActiveScene().Name(), "main");
    EXPECT_EQ(SceneLoader::Instance(), loader);
    EXPECT_EQ(LoadedModel::Instance(), model);
    const auto position = [&](const char* event) {
        return std::find(events.begin(), events.end(), event) - events.begin();
    };
    // An event that never came has the position events.size(). With only "start.OnDestroy"
    // recorded this check would pass as 0 < 1, so the next one also demands that "main.Awake" is
    // present.
    EXPECT_LT(position("start.OnDestroy"), position("main.Awake"));
    EXPECT_LT(position("main.Awake"), static_cast<long>(events.size()));
}

TEST(SceneLoader, ReloadReplacesTheLoaderWithTheStartScenesOwn) {
    test::Events events;
    test::WorldFixture world;
    RegisterScenes(*world, events);
    world->LoadScene("start");
    world.Step();
    SceneLoader::Instance()->Load();
    world.Step();
    engine::Ref<SceneLoader> old = SceneLoader::Instance();

    SceneLoader::Instance()->Reload();
    world.Step();
    EXPECT_EQ(world->ActiveScene().Name(), "start");
    EXPECT_FALSE(old);
    ASSERT_TRUE(SceneLoader::Instance());
    // The scene gives its loader no DontDestroy, unlike the services, yet the new loader must also
    // end up in the kept-alive scene.
    EXPECT_EQ(&SceneLoader::Instance()->Owner().GetScene(), &world->KeptAliveScene());
    EXPECT_EQ(world.log->Count(engine::LogLevel::Error,
                               "Multi objects of singleton behaviour type " +
                                   engine::TypeName<LoadedModel>() + " has been created.Count:2"),
              1)
        << "the kept-alive services meet the start scene's copies again";
}
