// The back key (the host's GameQuit, also the window's close button and Escape) on the start
// scene, which has no views to ask the quit question: the game ends, as a phone leaves an app
// from its first screen.
#include <gtest/gtest.h>

#include "client/client_components.h"
#include "client/ui/views/game_quit_listener.h"
#include "engine/testing/test_world.h"
#include "engine/ui/ui_components.h"
#include "support/scratch_folder.h"

TEST(BackKeyOnTheFirstScreen, EndsTheGameWithOneLogLine) {
    test::ScratchFolder scratch("first-screen");
    engine::TestWorldOptions options;
    options.assetsFolder = IDLETOWER_ASSETS_DIR;
    options.dataFolder = scratch / "data";
    options.options["login-url"] = "http://127.0.0.1:9/";
    engine::TestWorld world(options);
    engine::RegisterUiComponents(world->Types());
    RegisterClientComponents(world->Types());
    ASSERT_TRUE(world.LoadScene("start", "scenes/start.json"));
    world.Step();
    ASSERT_FALSE(world->GetApplication().QuitRequested());

    world.HostCallback(GameQuitListener::kHostObject, "GameQuit");
    world.Step();
    EXPECT_TRUE(world->GetApplication().QuitRequested());
    EXPECT_EQ(world.Log().CountContaining(engine::LogLevel::Info, "the game ends"), 1);
}
