// The window's quit request in this game: Escape, the phone's back key and the close button
// reach the quit question through the host's GameQuit callback, as the back key does on a phone.
// SDL's events are pushed onto its own queue; no video is needed for that.
#include "app/quit_request.h"

#include <SDL.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/input/sdl_input.h"
#include "tests/client/ui/views/view_scene.h"

namespace {

using ::testing::ElementsAre;

struct WindowQuit : views_test::ViewScene {
    std::unique_ptr<engine::SdlInput> input;
    engine::World::HookId hook = 0;

    void SetUp() override {
        ViewScene::SetUp();
        engine::World& game = world.GetWorld();
        input = std::make_unique<engine::SdlInput>(game, world.Pointer(), 720, 1280,
                                                   [&game] { app::AskToQuit(game); });
        hook = engine::InstallSdlInput(game, *input);
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    void TearDown() override { world->RemoveFrameHook(hook); }
};

TEST_F(WindowQuit, EscapeBackKeyAndCloseButtonOpenTheQuitQuestion) {
    const auto key = [](SDL_Keycode sym) {
        SDL_Event event{};
        event.type = SDL_KEYDOWN;
        event.key.keysym.sym = sym;
        return event;
    };
    SDL_Event close{};
    close.type = SDL_WINDOWEVENT;
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    const struct {
        const char* what;
        SDL_Event event;
    } cases[] = {{"escape", key(SDLK_ESCAPE)}, {"back key", key(SDLK_AC_BACK)}, {"close", close}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SDL_Event event = c.event;
        SDL_PushEvent(&event);
        world.Step();  // pumped: the callback is posted
        world.Step();  // delivered
        EXPECT_THAT(Manager().OpenNames(), ElementsAre("ui_gamequit"));
        EXPECT_FALSE(world->GetApplication().QuitRequested()) << "the player decides";
        ASSERT_TRUE(world.Click("canvas/ui_gamequit/close"));
    }
}

}  // namespace
