// Failures of the network as a phone meets them, on the calls of the login: a server that holds a
// call past the time limit, resets the connection, answers HTTP 500, cuts the body short, sends
// garbage, a body under another key or one too large, or refuses with each action. Each ends the
// call exactly once (one queued failure), the start page shows what it should, returns to its
// login button, and the next tap logs in.
#include <gtest/gtest.h>

#include "client/model/model.h"
#include "client/net/network.h"
#include "support/fault_server.h"
#include "support/game_session.h"

namespace {

struct Case {
    const char* what;
    test::FaultPlan plan;
    std::int32_t code;  // the failure's code as the client counts it
    const char* tips;   // what the tips area shows; null: nothing
};

}  // namespace

TEST(FaultInjection, EveryKindOfFailureOnLoginEndsTheCallOnceAndTheNextTapWorks) {
    test::FaultPlan refusalShow{test::Fault::Refusal, 4001, 1, "服务器繁忙"};
    test::FaultPlan refusalBack{test::Fault::Refusal, 4002, 2, "请重新登录"};
    test::FaultPlan refusalSilent{test::Fault::Refusal, 4003, 0, "不显示"};
    const Case cases[] = {
        {"held past the time limit", {test::Fault::Hold}, 1000, "网络连接失败，请检查网络后重试"},
        {"connection reset", {test::Fault::Reset}, 1000, "网络连接失败，请检查网络后重试"},
        {"HTTP 500", {test::Fault::Http500}, 1000, "网络连接失败，请检查网络后重试"},
        {"truncated body", {test::Fault::Truncated}, 1000, "网络连接失败，请检查网络后重试"},
        {"garbage", {test::Fault::Garbage}, 1000, "网络连接失败，请检查网络后重试"},
        {"another key", {test::Fault::WrongKey}, 1000, "网络连接失败，请检查网络后重试"},
        {"oversized body", {test::Fault::Oversized}, 1000, "网络连接失败，请检查网络后重试"},
        {"refusal, action 1", refusalShow, 4001, "服务器繁忙"},
        {"refusal, action 2", refusalBack, 4002, nullptr},
        {"refusal, silent", refusalSilent, 4003, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::GameSessionOptions options;
        options.mainScene = std::string(IDLETOWER_TEST_FIXTURES) + "/start/scenes/main.json";
        test::GameSession game(options);
        test::FaultServer faults(game.Server());
        game.Server().SetPublicUrl(faults.Url(""));
        game.SetWorldOption("login-url", faults.Url("/"));
        faults.Plan("login", c.plan);

        game.Start();
        game.Tap("StartPage/login/agree");
        game.Tap("StartPage/login/button");
        game.World().HostCallback("StartPage", "WLoginCallBack", "tester:1");
        const std::string counter = "error:" + std::to_string(c.code);
        ASSERT_TRUE(game.StepUntil([&] {
            // A held call ends only by the time limit, which counts frame time.
            if (c.plan.fault == test::Fault::Hold && faults.Calls("login") > 0) {
                game.Step(0.5);
            }
            return game.Engine().GetCounters().Get(counter) > 0;
        })) << "calls: connect "
            << faults.Calls("connect") << ", wlogin " << faults.Calls("wlogin") << ", login "
            << faults.Calls("login") << "; log:\n"
            << game.ErrorLines();
        game.Step();
        if (c.tips) {
            EXPECT_TRUE(game.World().IsActive("StartPage/tips"));
            EXPECT_EQ(game.World().Label("StartPage/tips/line"), c.tips);
        } else {
            EXPECT_FALSE(game.World().IsActive("StartPage/tips"));
        }
        game.Pass(3.5);
        EXPECT_TRUE(game.World().IsActive("StartPage/login")) << "back to the login button";
        EXPECT_EQ(game.Engine().GetCounters().Get(counter), 1) << "one failure, once";
        // libcurl sends a call again once when a reused connection dies before any answer.
        EXPECT_GE(faults.Calls("login"), 1);
        EXPECT_LE(faults.Calls("login"), 2);

        faults.ClearPlans();
        game.Tap("StartPage/login/button");
        game.World().HostCallback("StartPage", "WLoginCallBack", "tester:2");
        EXPECT_TRUE(game.StepUntil([&] { return game.Scene() == "main"; })) << game.ErrorLines();
        faults.Release();
    }
}

// Two calls that fail in the same frame queue two failures; the start page takes one a frame, so
// the second waits for the page's next look and costs one more 3-second wait, no more.
TEST(FaultInjection, TwoFailuresQueuedInOneFrameAreTakenOneAtATime) {
    test::GameSessionOptions options;
    options.mainScene = std::string(IDLETOWER_TEST_FIXTURES) + "/start/scenes/main.json";
    test::GameSession game(options);
    test::FaultServer faults(game.Server());
    game.Server().SetPublicUrl(faults.Url(""));
    game.SetWorldOption("login-url", faults.Url("/"));
    faults.Plan("login", {test::Fault::Hold});
    faults.Plan("extra", {test::Fault::Hold});

    game.Start();
    game.Tap("StartPage/login/agree");
    game.Tap("StartPage/login/button");
    game.World().HostCallback("StartPage", "WLoginCallBack", "tester:1");
    ASSERT_TRUE(game.StepUntil([&] { return faults.Calls("login") == 1; }));
    Network::Instance()->Send("extra", "", [](const std::string&) {});
    ASSERT_TRUE(game.StepUntil([&] { return faults.Calls("extra") == 1; }));
    // One long frame passes both time limits at once.
    game.Step(12);
    EXPECT_EQ(game.Engine().GetCounters().Get("error:1000"), 2);
    game.Step();
    EXPECT_EQ(game.World().Label("StartPage/tips/line"), "网络连接失败，请检查网络后重试");
    game.Pass(3.5);
    ASSERT_TRUE(game.World().IsActive("StartPage/login"));

    faults.ClearPlans();
    faults.Release();
    game.Tap("StartPage/login/button");
    game.World().HostCallback("StartPage", "WLoginCallBack", "tester:2");
    game.Step();
    EXPECT_EQ(game.World().Label("StartPage/tips/line"), "网络连接失败，请检查网络后重试")
        << "the second failure is taken now";
    game.Pass(3.5);
    EXPECT_TRUE(game.StepUntil([&] { return game.Scene() == "main"; })) << game.ErrorLines();
    EXPECT_EQ(game.Engine().GetCounters().Get("error:1000"), 2) << "nothing else failed";
}

// On the main page, a failed call shows its message as a toast when it asks for that (action 1,
// the client's own failures included), goes back to the start screen for action 2, and is
// dropped otherwise; the page goes on and the next collect works.
TEST(FaultInjection, TheMainPageShowsDropsOrReloadsByTheFailuresAction) {
    const struct {
        const char* what;
        test::FaultPlan plan;
        const char* toast;  // null: none
        bool reload;
    } cases[] = {
        {"connection reset", {test::Fault::Reset}, "网络连接失败，请检查网络后重试", false},
        {"garbage", {test::Fault::Garbage}, "网络连接失败，请检查网络后重试", false},
        {"refusal, action 1", {test::Fault::Refusal, 4001, 1, "服务器繁忙"}, "服务器繁忙", false},
        {"refusal, action 2", {test::Fault::Refusal, 4002, 2, "请重新登录"}, nullptr, true},
        {"refusal, silent", {test::Fault::Refusal, 4003, 0, "不显示"}, nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::GameSession game;
        test::FaultServer faults(game.Server());
        game.Server().SetPublicUrl(faults.Url(""));
        game.SetWorldOption("login-url", faults.Url("/"));
        game.LogIn();
        game.Pass(20);  // something to collect
        faults.Plan("collect", c.plan);
        const float gold = Model::Instance()->GetPlayer()->Money();
        game.Tap("MainPage/actions/collect");
        ASSERT_TRUE(game.StepUntil([&] {
            for (const auto& [name, count] : game.Engine().GetCounters().All()) {
                if (name.rfind("error:", 0) == 0 && count > 0) {
                    return true;
                }
            }
            return false;
        }));
        game.Step();
        game.Step();
        if (c.reload) {
            EXPECT_TRUE(game.StepUntil([&] { return game.Scene() == "start"; }));
            EXPECT_TRUE(game.StepUntil([&] { return game.Scene() == "main"; }))
                << "the stored account logs in again";
            continue;
        }
        EXPECT_EQ(game.Scene(), "main");
        const auto toast = game.World().Label("Tips/toast/line");
        if (c.toast) {
            EXPECT_TRUE(game.World().IsActive("Tips/toast"));
            EXPECT_EQ(toast, c.toast);
        } else {
            EXPECT_FALSE(game.World().IsActive("Tips/toast"));
        }
        EXPECT_EQ(Model::Instance()->GetPlayer()->Money(), gold) << "no gold without an answer";

        faults.ClearPlans();
        game.Pass(20);
        game.Tap("MainPage/actions/collect");
        EXPECT_TRUE(game.StepUntil([&] { return Model::Instance()->GetPlayer()->Money() > gold; }))
            << "the next collect works";
    }
}
