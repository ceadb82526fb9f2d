/*
 * Checks two hosts that need no real platform: one that records calls and gives prepared answers,
 * and one that answers ads and logins by itself as game time passes. The scripted host is used
 * directly. The automatic host is given to a world with listeners on the two receiver objects and
 * to a local HTTP server that collects video reports. Its tests call Start with their own settings
 * first, send calls through the world's host, step the world and then compare the listeners, the
 * reports and the event log.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <mutex>

#include "engine/core/reflect.h"
#include "host/automatic_host.h"
#include "host/scripted_host.h"
#include "support/host_listener.h"
#include "support/http_test_server.h"
#include "support/world_fixture.h"

using ::testing::ElementsAre;

TEST(ScriptedHost, RecordsCallsInOrderAndAnswersWhatItWasTold) {
    host::ScriptedHost scripted;
    scripted.AnswerBool("isWAppInstalled", true);
    scripted.AnswerString("getInstallData", R"({"playerId":"p1"})");
    // The argument type is spelled out because it is part of what is recorded and compared later.
    scripted.Call("levelUp", {std::int32_t{5}});
    EXPECT_TRUE(scripted.CallBool("isWAppInstalled", {}));
    // A question that was given no answer gets false.
    EXPECT_FALSE(scripted.CallBool("other", {}));
    EXPECT_EQ(scripted.CallString("getInstallData", {}), R"({"playerId":"p1"})");
    scripted.Call("withDraw", {0.3f});
    scripted.Vibrate(200);
    // levelUp, isWAppInstalled, other, getInstallData and withDraw make five. Preparing an answer
    // is not a call, and the vibration is kept in a list of its own.
    EXPECT_EQ(scripted.Calls().size(), 5u) << "calls with results are recorded too";
    EXPECT_THAT(scripted.CallsTo("withDraw"), ElementsAre(host::HostCall{"withDraw", {0.3f}}));
    EXPECT_EQ(scripted.Calls()[0], (host::HostCall{"levelUp", {std::int32_t{5}}}));
    EXPECT_THAT(scripted.Vibrations(), ElementsAre(200));
}

// Start is not run by SetUp, because the tests differ in their settings. Until a test calls it the
// three pointers are null; afterwards they point at objects owned by the world.
struct AutomaticHostTest : ::testing::Test {
    test::HttpTestServer server;
    std::mutex mutex;
    std::vector<std::string> reports;
    test::WorldFixture world;
    test::HostListener* sdk = nullptr;
    test::HostListener* page = nullptr;
    host::AutomaticHost* automatic = nullptr;

    void Start(host::AutomaticHostSettings settings) {
        // The route is in place before the server starts, so no request can come in ahead of it.
        // The handler runs on a server thread, hence the lock.
        server.Routes().Get("/adcallback",
                            [this](const httplib::Request& request, httplib::Response&) {
                                std::lock_guard lock(mutex);
                                reports.push_back(request.get_param_value("trans_id") + "|" +
                                                  request.get_param_value("extra"));
                            });
        server.Start();
        auto& sdkObject = world->CreateObject("SDKManager");
        sdk = &sdkObject.AddComponent<test::HostListener>();
        page = &world->CreateObject("StartPage").AddComponent<test::HostListener>();
        // Replaces whatever the test has set, so reports go to the local server.
        settings.adCompletionUrl = server.Url("/adcallback");
        auto owned = std::make_unique<host::AutomaticHost>(*world, std::move(settings));
        automatic = owned.get();
        world->SetHost(std::move(owned));
    }

    // Returns a copy made under the lock, so that a matcher can read it while the server thread
    // goes on adding.
    std::vector<std::string> Reports() {
        std::lock_guard lock(mutex);
        return reports;
    }
};

TEST_F(AutomaticHostTest, CompletesAdsAfterTheirDelayAndReportsVideos) {
    host::AutomaticHostSettings settings;
    settings.adSeconds = 1;
    Start(settings);
    EXPECT_TRUE(world->Host().CallBool("isWAppInstalled", {}));
    world->Host().Call("playVideoAd",
                       {std::string(R"({"playerId":"p 1","adId":"ad&1","adType":3})")});
    world->Host().Call("playFullScreen", {});
    world->Host().Call("wLogin", {});
    // Two halves add up to exactly 1 in binary, so the second step reaches the ad delay without a
    // rounding gap. The login does not wait for that delay and is answered in the first step.
    world.Step(0.5);
    EXPECT_THAT(page->heard, ElementsAre("WLoginCallBack:auto-player"));
    EXPECT_TRUE(sdk->heard.empty());
    world.Step(0.5);
    // Both ads fall due in the same step and answer in the order they were called; the full-screen
    // ad ends with "false", as not skipped.
    EXPECT_THAT(sdk->heard,
                ElementsAre("PlayVideoCallBack:Success", "PlayFullScreenCallBack:false"));

    // The report comes in real time over HTTP, so the test polls against the wall clock and gives
    // up after ten seconds.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (Reports().empty() && std::chrono::steady_clock::now() < limit) {
        world.Step(0.01);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_THAT(Reports(), ElementsAre("ad&1|p 1")) << "the parameters arrive whole";
}

TEST_F(AutomaticHostTest, FailsTheChosenShareAndLogsEvents) {
    test::ScratchFolder folder;
    host::AutomaticHostSettings settings;
    settings.adSeconds = 0;
    // A share of 1 leaves no video to succeed, so the outcome does not depend on chance.
    settings.failShare = 1;
    settings.eventLog = folder / "events.jsonl";
    // Hands over a copy; the log path is read from settings again below.
    Start(settings);
    world->Host().Call("playVideoAd", {std::string(R"({"playerId":"p1","adId":"a1","adType":1})")});
    // Unreadable parameters still get an answer, so a game waiting for its ad is not left hanging.
    world->Host().Call("playVideoAd", {std::string("not json")});
    world->Host().Call("levelUp", {std::int32_t{7}});
    // 0.5 is exact in binary, so its text in the log does not change if the float is widened on
    // the way.
    world->Host().Call("withDraw", {0.5f});
    world->Host().Call("SDKLogin", {std::string("p1")});
    world.Step();
    EXPECT_THAT(sdk->heard, ElementsAre("PlayVideoCallBack:Fail", "PlayVideoCallBack:Fail"));
    EXPECT_TRUE(Reports().empty());

    std::ifstream in(settings.eventLog);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        // Cuts off what precedes the method; a line without that key makes substr throw.
        lines.push_back(line.substr(line.find("\"method\"")));
    }
    // The three events are logged in call order, and the two videos are not among them.
    EXPECT_THAT(lines, ElementsAre(R"("method":"levelUp","arguments":[7]})",
                                   R"("method":"withDraw","arguments":[0.5]})",
                                   R"("method":"SDKLogin","arguments":["p1"]})"));
}
