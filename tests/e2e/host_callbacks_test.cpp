// The host's callbacks as a misbehaving host could send them to the game's own main scene: with
// no request pending, repeated, with garbage text, to a method that takes no text, or to objects
// that do not exist. None of them grants anything, opens anything that was not asked for or
// stops the game; the next tap still works.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "client/model/model.h"
#include "client/ui/views/ui_manager.h"
#include "support/game_session.h"

namespace {

struct Stray {
    const char* object;
    const char* method;
    std::optional<std::string> text;
};

}  // namespace

TEST(HostCallbacks, StrayRepeatedAndGarbageCallbacksChangeNothing) {
    test::GameSession game;
    game.LogIn();
    const Player& player = *Model::Instance()->GetPlayer();
    const float gold = player.Money();
    const float cash = player.Rmb();
    const std::int32_t level = player.Level();
    // Calls the page makes by itself (its refreshes) do not count.
    const auto rewardCalls = [&] {
        std::int64_t sum = 0;
        for (const auto& [name, count] : game.Engine().GetCounters().All()) {
            sum += name.rfind("request:", 0) == 0 && name != "request:refresh" ? count : 0;
        }
        return sum;
    };
    const std::int64_t calls = rewardCalls();

    const Stray strays[] = {
        {"SDKManager", "PlayVideoCallBack", "Success"},
        {"SDKManager", "PlayVideoCallBack", "Success"},
        {"SDKManager", "PlayVideoCallBack", "Fail"},
        {"SDKManager", "PlayVideoCallBack", std::string("\xff\xfe garbage \n\t", 13)},
        {"SDKManager", "PlayVideoCallBack", std::nullopt},
        {"SDKManager", "PlayFullScreenCallBack", "true"},
        {"SDKManager", "PlayFullScreenCallBack", "maybe"},
        {"SDKManager", "PlayInteractionCallBack", "unexpected text"},
        {"SDKManager", "PlayInteractionCallBack", std::nullopt},
        {"SDKManager", "NoSuchMethod", "x"},
        {"StartPage", "WLoginCallBack", "code:1"},
        {"Nobody", "GameQuit", std::nullopt},
        {"", "", ""},
    };
    for (const Stray& stray : strays) {
        game.World().HostCallback(stray.object, stray.method, stray.text);
        game.Step();
    }
    game.Pass(1);
    EXPECT_EQ(player.Money(), gold);
    EXPECT_EQ(player.Rmb(), cash);
    EXPECT_EQ(player.Level(), level);
    EXPECT_FALSE(UIManager::Instance()->ShowingUI()) << "nothing opened that was not asked for";
    EXPECT_EQ(rewardCalls(), calls) << "no reward was asked for";
    EXPECT_EQ(game.Scene(), "main");

    // GameQuit twice opens the quit question once; the game goes on.
    game.World().HostCallback("SDKManager", "GameQuit");
    game.Step();
    game.World().HostCallback("SDKManager", "GameQuit");
    game.Step();
    ASSERT_TRUE(UIManager::Instance()->CurrentUI());
    EXPECT_EQ(UIManager::Instance()->CurrentUI()->Owner().Name(), "ui_gamequit");
    EXPECT_EQ(game.World().Log().CountAtLevel(engine::LogLevel::Error), 0) << game.ErrorLines();
}
