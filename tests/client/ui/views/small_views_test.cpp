// The feed-ad base, the quit question, the interstitial holder and the click sound, through the
// view scene and a scripted host.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "client/ui/views/cd_view.h"
#include "client/ui/views/game_quit_view.h"
#include "client/ui/views/table_ad_view.h"
#include "engine/ui/button.h"
#include "tests/client/ui/views/view_scene.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using views_test::ViewScene;

TEST_F(ViewScene, AFeedViewClosedOverAnotherShowsTheLowerAdThenClosesTheUpper) {
    Manager().Show<CDView>();
    Manager().ShowUI("feed_b");
    // The lower view sends no close when it is covered; both views have simply asked for their ad.
    EXPECT_THAT(HostMethods(), ElementsAre("showFeedAd", "showFeedAd"));
    host->Clear();

    ASSERT_TRUE(world.Click("canvas/feed_b/close"));
    EXPECT_EQ(CurrentName(), "ui_cdview");
    // The order matters: the view underneath is entered again and asks for its ad before the
    // closed view sends its close.
    EXPECT_THAT(HostMethods(), ElementsAre("showFeedAd", "closeFeedAd"));
    host->Clear();

    ASSERT_TRUE(world.Click("canvas/ui_cdview/close"));
    // With nothing left underneath, the last close is not accompanied by a new request.
    EXPECT_THAT(HostMethods(), ElementsAre("closeFeedAd"));
    EXPECT_FALSE(Manager().ShowingUI());
}

TEST_F(ViewScene, GameQuitOverTheUserCentreAndItsCloseReopensIt) {
    Manager().ShowUI("ui_usercenter");
    world.HostCallback(GameQuitListener::kHostObject, "GameQuit");
    world.Step();
    EXPECT_FALSE(world.IsActive("canvas/ui_usercenter"));
    EXPECT_TRUE(world.IsActive("canvas/ui_gamequit"));
    // The user centre is hidden but keeps its place on the stack, which is how the close below can
    // bring it back.
    EXPECT_THAT(Manager().OpenNames(), ElementsAre("ui_usercenter", "ui_gamequit"));

    ASSERT_TRUE(world.Click("canvas/ui_gamequit/close"));
    EXPECT_FALSE(world.IsActive("canvas/ui_gamequit"));
    EXPECT_EQ(CurrentName(), "ui_usercenter");
    // One entry is the first opening and one the return from the stack, both without parameters.
    EXPECT_THAT(Probe("ui_usercenter").entries,
                ElementsAre(engine::ValueList{}, engine::ValueList{}));
    EXPECT_FALSE(world->GetApplication().QuitRequested());
}

TEST_F(ViewScene, QuitEndsTheApplication) {
    world.HostCallback("SDKManager", "GameQuit");
    world.Step();
    ASSERT_TRUE(world.Click("canvas/ui_gamequit/quit"));
    EXPECT_TRUE(world->GetApplication().QuitRequested());
}

TEST_F(ViewScene, TheInterstitialAnswerClosesItsViewOnlyWhileItIsInFront) {
    Manager().Show<TableAdView>();
    EXPECT_THAT(HostMethods(), ElementsAre("showInteractionAd"));
    EXPECT_EQ(world.Log().Count(engine::LogLevel::Info, "adview"), 1);
    world.HostCallback("SDKManager", "PlayInteractionCallBack");
    // The answer from the host is checked after a step. With the ad view in front it closes the
    // view, and nothing is left open.
    world.Step();
    EXPECT_FALSE(Manager().ShowingUI());
    EXPECT_FALSE(world.IsActive("canvas/ui_tablead"));

    Manager().Show<TableAdView>();
    world.HostCallback("SDKManager", "GameQuit");
    // Both messages go out before one step and take effect in order, so the quit question is
    // already in front when the ad's answer arrives.
    world.HostCallback("SDKManager", "PlayInteractionCallBack");
    world.Step();
    EXPECT_EQ(CurrentName(), "ui_gamequit") << "the quit question is not closed by the ad";
    EXPECT_THAT(Manager().OpenNames(), ElementsAre("ui_tablead", "ui_gamequit"));
}

TEST_F(ViewScene, AnInterstitialThatEndsBehindAnotherViewClosesItsViewWhenResumed) {
    // A way to cover the ad view: cover opens the view named above, and uncover is the path of the
    // button that closes it again. One route goes through the host and the other straight to the
    // manager.
    struct Route {
        const char* name;
        const char* above;
        std::function<void()> cover;
        const char* uncover;
    };
    const Route routes[] = {
        {"quit question", "ui_gamequit",
         [this] { world.HostCallback(GameQuitListener::kHostObject, "GameQuit"); },
         "canvas/ui_gamequit/close"},
        {"user centre", "ui_usercenter", [this] { Manager().ShowUI("ui_usercenter"); },
         "canvas/ui_usercenter/close"},
    };
    for (const Route& route : routes) {
        SCOPED_TRACE(route.name);
        // Each route must count its own requests. The previous round ended with no view open, so
        // the routes do not affect each other through the stack either.
        host->Clear();
        Manager().Show<TableAdView>();
        route.cover();
        // The ad ends while its view is hidden. The view in front must not be closed for it, so
        // the answer has to be kept until the ad view comes back.
        world.HostCallback("SDKManager", "PlayInteractionCallBack");
        world.Step();
        EXPECT_EQ(CurrentName(), route.above);
        EXPECT_THAT(Manager().OpenNames(), ElementsAre("ui_tablead", route.above));

        // Closing the cover resumes the ad view, which finds its ad already over and closes too,
        // leaving the stack empty.
        ASSERT_TRUE(world.Click(route.uncover));
        EXPECT_FALSE(Manager().ShowingUI()) << "the ended ad's view closes itself";
        EXPECT_FALSE(world.IsActive("canvas/ui_tablead"));
        EXPECT_THAT(HostMethods(), ElementsAre("showInteractionAd")) << "no second ad";
    }
}

TEST_F(ViewScene, AnInterstitialViewResumedBeforeItsAdEndsWaitsForThatAd) {
    Manager().Show<TableAdView>();
    world.HostCallback(GameQuitListener::kHostObject, "GameQuit");
    world.Step();
    // No answer has come yet, so the resumed view neither closes nor asks for another ad; the
    // single request from Show is still the one it waits for.
    ASSERT_TRUE(world.Click("canvas/ui_gamequit/close"));
    EXPECT_EQ(CurrentName(), "ui_tablead");
    EXPECT_TRUE(world.IsActive("canvas/ui_tablead"));
    EXPECT_THAT(HostMethods(), ElementsAre("showInteractionAd"));

    world.HostCallback("SDKManager", "PlayInteractionCallBack");
    world.Step();
    EXPECT_FALSE(Manager().ShowingUI());
    EXPECT_FALSE(world.IsActive("canvas/ui_tablead"));
}

TEST_F(ViewScene, TheClickSoundReachesButtonsUnderTheManagerPresentAtCreation) {
    // True if any audio player is busy; which player carries the click sound does not matter.
    const auto sounding = [] {
        const auto& audio = AudioManager::Instance();
        for (std::size_t i = 0; i < audio->PlayerCount(); ++i) {
            if (audio->Player(i)->IsPlaying()) {
                return true;
            }
        }
        return false;
    };
    // Added after the manager was created, so this button is under its node but has no click
    // sound.
    auto& later = world.Find("canvas")->CreateChild("later");
    later.Transform().size = {200, 80};
    later.Transform().localPosition = {0, 200, 0};
    later.AddComponent<engine::Button>();
    world.Step();

    struct Case {
        const char* button;
        bool sounds;
    };
    Manager().ShowUI("ui_usercenter");
    // The menu and the settings button were under the canvas from the start, the settings one
    // inside a view. The outside button belongs to another root, and the later one came too late.
    for (const Case& c :
         {Case{"canvas/menu", true}, Case{"hud/outside", false}, Case{"canvas/later", false},
          Case{"canvas/ui_usercenter/settings", true}}) {
        ASSERT_TRUE(world.Click(c.button)) << c.button;
        EXPECT_EQ(sounding(), c.sounds) << c.button;
        // Without this pause the menu's sound could still be playing when the silent outside
        // button is checked next.
        world.Step(1.0);  // the clip ends
    }
    EXPECT_EQ(world.Log().CountContaining(engine::LogLevel::Error, "audio is not found"), 0);
}

TEST_F(ViewScene, AViewsButtonHandlersGoWithTheViewWhicheverGoesFirst) {
    world.HostCallback(GameQuitListener::kHostObject, "GameQuit");
    world.Step();
    engine::GameObject& view = *world.Find("canvas/ui_gamequit");
    auto& quit = *world.Find("canvas/ui_gamequit/quit")->GetComponent<engine::Button>();
    EXPECT_EQ(quit.onClick.ListenerCount(), 2u) << "the view's handler and the click sound";

    // Only the view component is destroyed; its object and the quit button live on, so a handler
    // left behind could still be clicked.
    world->Destroy(*view.GetComponent<GameQuitView>());
    world.Step();
    EXPECT_EQ(quit.onClick.ListenerCount(), 1u) << "only the manager's click sound is left";
    // The click still reaches the button, but with the view's handler gone it no longer ends the
    // application.
    ASSERT_TRUE(world.Click("canvas/ui_gamequit/quit"));
    EXPECT_FALSE(world->GetApplication().QuitRequested());

    // A button that goes before its view leaves the view nothing to remove.
    world->Destroy(*world.Find("canvas/ui_usercenter/settings"));
    world.Step();
    // The view goes after its button has already been destroyed, so its clean-up must cope with a
    // button that no longer exists.
    world->Destroy(*world.Find("canvas/ui_usercenter"));
    world.Step();
    EXPECT_EQ(world.Find("canvas/ui_usercenter"), nullptr);
}
