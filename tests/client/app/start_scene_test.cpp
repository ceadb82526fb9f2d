// The game's own start scene: it loads cleanly, logs a new device in, goes back to itself on a
// reload without a second copy of any service, and looks like the start of a finished game.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "client/app/scene_loader.h"
#include "client/model/model.h"
#include "client/net/network.h"
#include "support/game_session.h"

namespace {

// Swapping in a fixture for the main scene leaves the start scene as the one under test, while
// both tests can still wait for the scene name to become "main".
test::GameSessionOptions WithPlaceholderMain() {
    test::GameSessionOptions options;
    options.mainScene = std::string(IDLETOWER_TEST_FIXTURES) + "/start/scenes/main.json";
    return options;
}

}  // namespace

TEST(StartScene, LogsANewDeviceInAndReloadsWithoutDuplicateServices) {
    // The callback below keeps references to guard and calls, so both are declared before the
    // session and outlive it.
    std::mutex guard;
    std::vector<std::string> calls;
    test::GameSessionOptions options = WithPlaceholderMain();
    options.tuneServer = [&](server::ServerOptions& server) {
        server.onCall = [&](std::string_view id, std::string_view plain) {
            const std::lock_guard lock(guard);
            calls.push_back(std::string(id) + " " + std::string(plain));
        };
    };
    test::GameSession game(options);
    game.LogIn();
    EXPECT_EQ(game.World().Log().CountAtLevel(engine::LogLevel::Error), 0);
    EXPECT_EQ(Model::Instance()->GetPlayer()->NickName(), "tester");
    EXPECT_TRUE(game.World().Find("SDKManager")) << "the session's services stay";
    // This is a live reference to running totals, not a snapshot: request:login reads 1 here and 2
    // after the reload.
    const engine::Counters& counts = game.Engine().GetCounters();
    EXPECT_EQ(counts.Get("request:connect"), 1);
    EXPECT_EQ(counts.Get("request:wlogin"), 1);
    EXPECT_EQ(counts.Get("request:login"), 1);
    EXPECT_EQ(counts.Get("request:config"), 1);
    {
        // The inner block releases the lock before the reload. The callback takes the same mutex,
        // so holding it while stepping could stall the second login.
        const std::lock_guard lock(guard);
        // A fatal check, because the lines below index into calls.
        ASSERT_GE(calls.size(), 3u);
        // rfind from position 0 can match only at the start, so this is a prefix test on the "id
        // body" string built in the callback.
        EXPECT_EQ(calls[0].rfind("wlogin {", 0), 0u) << calls[0];
        EXPECT_NE(calls[0].find("tester:1"), std::string::npos) << "the WeChat code travels";
        EXPECT_EQ(calls[1].rfind("login {", 0), 0u) << calls[1];
    }

    SceneLoader::Instance()->Reload();
    game.Step();
    EXPECT_EQ(game.Scene(), "start");
    ASSERT_TRUE(game.StepUntil([&] { return game.Scene() == "main"; }));
    game.Step();
    EXPECT_EQ(game.World().Log().CountContaining(engine::LogLevel::Error, "Multi objects"), 0);
    EXPECT_EQ(game.World().Log().CountAtLevel(engine::LogLevel::Error), 0);
    EXPECT_TRUE(Network::Instance());
    EXPECT_EQ(counts.Get("request:wlogin"), 1) << "the stored account logs in again";
    EXPECT_EQ(counts.Get("request:login"), 2);
}

TEST(StartScene, ShowsTheLoginThenTheProgressBar) {
    test::GameSession game(WithPlaceholderMain());
    game.Start();
    game.Step();
    EXPECT_EQ(game.World().Log().CountAtLevel(engine::LogLevel::Error), 0);
    EXPECT_EQ(game.World().Label("StartPage/login/button/label"), "微信登录");
    EXPECT_FALSE(game.World().IsActive("StartPage/agreement"));
    game.Screenshot("start_login");

    game.Tap("StartPage/login/agreement_link");
    EXPECT_TRUE(game.World().IsActive("StartPage/agreement"));
    EXPECT_EQ(game.World().Label("StartPage/agreement/frame/title"), "用户协议");
    game.Screenshot("start_agreement");
    game.Tap("StartPage/agreement/frame/close");

    // Tapped before agreeing, the login button must only bring up the tip; the same tap after the
    // agree box goes on to log in.
    game.Tap("StartPage/login/button");
    EXPECT_EQ(game.World().Label("StartPage/tips/line"), "请先阅读并同意用户协议");
    game.Screenshot("start_tips");

    game.Tap("StartPage/login/agree");
    game.Tap("StartPage/login/button");
    // The test supplies the login result itself, using the same "tester:1" code that the first
    // test finds in the wlogin call.
    game.World().HostCallback("StartPage", "WLoginCallBack", "tester:1");
    ASSERT_TRUE(game.StepUntil([&] {
        // The label may be absent on some steps, so it is tested before it is dereferenced.
        // Stopping at 50% catches the bar half full for the screenshot.
        const auto label = game.World().Label("StartPage/progress/label");
        return label && *label == "进度:50%";
    }));
    game.Screenshot("start_progress");
    ASSERT_TRUE(game.StepUntil([&] { return game.Scene() == "main"; }));
}
