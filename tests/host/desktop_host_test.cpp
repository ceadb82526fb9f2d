/*
 * Drives the desktop host inside a test world and checks what it shows and what it answers. The
 * fixture builds two receivers and a small game screen, gives the host to the world and keeps a
 * raw pointer to it. A test then sends calls through the world's host, steps game time, clicks
 * overlay objects by path and compares the texts that the receivers wrote into one shared list. A
 * click on an overlay is followed by a step before results are read, because overlays leave at
 * frame end. One test also needs a local HTTP server and a log file, another reads rendered
 * pixels.
 */
#include "host/desktop_host.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <mutex>

#include "engine/core/reflect.h"
#include "engine/render/render_support.h"
#include "engine/render/renderer.h"
#include "engine/testing/test_world.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "support/http_test_server.h"
#include "support/scratch_folder.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Stands where the game's receivers stand, and writes down what reaches it.
class Listener : public engine::Component {
  public:
    // Borrowed from the test. It has to be set before a callback arrives, since the lambdas below
    // use it unchecked.
    std::vector<std::string>* heard = nullptr;

    // Registers the callbacks under their names, so that a host can reach them with a method name
    // given as text. An entry is the method, a colon and the text, as in "WLoginCallBack:code-7";
    // an empty text leaves the colon at the end.
    void Reflect(engine::FieldVisitor& fields) override {
        for (const char* method :
             {"PlayVideoCallBack", "PlayFullScreenCallBack", "WLoginCallBack"}) {
            // The lambda copies the pointer and not the characters, which is enough because string
            // literals last as long as the program.
            fields.Method(method, [this, method](const std::string& text) {
                heard->push_back(std::string(method) + ":" + text);
            });
        }
        // Takes no text, so its entry has no colon and differs from a callback that came with an
        // empty text.
        fields.Method("PlayInteractionCallBack",
                      [this] { heard->push_back("PlayInteractionCallBack"); });
    }
};

// The receivers point at the list and the button listeners refer to the two counters, so these
// members must stay in place while the world runs.
struct DesktopHostTest : ::testing::Test {
    engine::TestWorld world;
    std::vector<std::string> heard;  // from both receivers, in order
    int gameTaps = 0;
    int bottomTaps = 0;
    // Owned by the world once Start has run, and not to be used after a test has given the world
    // another host.
    host::DesktopHost* desktop = nullptr;

    void SetUp() override { Start({}); }

    // Overwrites the login code and both durations whatever the caller passes, so the tests can
    // count on 3 seconds for a video, 2 for a full-screen ad and "code-7" for an allowed login.
    void Start(host::DesktopHostSettings settings) {
        settings.automatic.loginCode = "code-7";
        settings.videoSeconds = 3;
        settings.fullScreenSeconds = 2;
        // With one list for both objects, a callback sent to both would show up twice. The list
        // does not tell which of the two was addressed.
        for (const char* name : {"SDKManager", "StartPage"}) {
            world->CreateObject(name).AddComponent<Listener>().heard = &heard;
        }
        // The game's own screen: a canvas with a big button in the middle and one at the bottom.
        auto& game = world->CreateObject("game");
        game.Transform().size = engine::Canvas::kScreenSize;
        // The host's overlay has to lie above this order, or the game's buttons would still take
        // the taps.
        game.AddComponent<engine::Canvas>().SetSortOrder(100);
        AddGameButton(game, "tap", {0, 0}, {600, 600}, gameTaps);
        // Reaches from -630 to -530 in height, clear of the middle button's -300 to 300, so a
        // strip along the bottom can cover this one and leave the other free.
        AddGameButton(game, "bottom", {0, -580}, {600, 100}, bottomTaps);
        auto owned = std::make_unique<host::DesktopHost>(world.GetWorld(), std::move(settings));
        // Taken before the move, after which owned is empty.
        desktop = owned.get();
        world->SetHost(std::move(owned));
        world.Step();
    }

    // The listener keeps a reference to taps, so the counter must outlive the button's last click.
    // Both callers pass fixture members.
    void AddGameButton(engine::GameObject& parent, const char* name, engine::Vector2 position,
                       engine::Vector2 size, int& taps) {
        auto& button = world->CreateObject(name, &parent);
        button.Transform().localPosition = {position.x, position.y, 0};
        button.Transform().size = size;
        button.AddComponent<engine::Image>();
        button.AddComponent<engine::Button>().onClick.AddListener([&taps] { ++taps; });
    }

    void Call(const char* method, engine::HostArguments arguments = {}) {
        world->Host().Call(method, arguments);
    }
};

// The space and the ampersand have a meaning of their own in a URL, so a report that carries these
// ids shows whether they were escaped on the way.
const std::string kVideo = R"({"playerId":"p 1","adId":"ad&1","adType":3})";

TEST_F(DesktopHostTest, VideoAdCountsDownGameSecondsAndGivingUpAnswersFail) {
    Call("playVideoAd", {kVideo});
    // The quarter second keeps the readings away from a change of the label. After 1.25 of the 3
    // seconds about 1.75 are left and the label says 2, so a started second counts as a whole one.
    world.Step(0.25);
    EXPECT_EQ(world.Label("HostOverlay/video/countdown"), "3 秒后可领取奖励");
    world.StepFor(1.0);
    EXPECT_EQ(world.Label("HostOverlay/video/countdown"), "2 秒后可领取奖励");
    EXPECT_THAT(heard, IsEmpty());

    ASSERT_TRUE(world.Click("HostOverlay/video/giveUp"));
    world.Step();
    EXPECT_THAT(heard, ElementsAre("PlayVideoCallBack:Fail"));
    EXPECT_EQ(world.Find("HostOverlay/video"), nullptr);
    // Longer than the whole 3-second ad, so an end that was still scheduled would have fired by
    // now.
    world.StepFor(5);
    EXPECT_THAT(heard, ElementsAre("PlayVideoCallBack:Fail")) << "a given-up ad never completes";
}

// Every dialog: what closing it one way answers, and that it is gone afterwards.
TEST_F(DesktopHostTest, EachOverlayAnswersByItsButtonOrItsEnd) {
    struct Case {
        const char* method;
        const char* overlay;
        const char* button;  // null: wait for the ad to end
        // The complete content expected in the list; empty means that the dialog closes without a
        // callback, as for share.
        std::vector<std::string> answer;
    };
    // The full-screen ad answers whether it was skipped: "true" for the button, "false" for the
    // natural end. A refused login still answers, with an empty code.
    const std::vector<Case> cases = {
        {"playVideoAd", "HostOverlay/video", nullptr, {"PlayVideoCallBack:Success"}},
        {"playFullScreen", "HostOverlay/fullScreen", "skip", {"PlayFullScreenCallBack:true"}},
        {"playFullScreen", "HostOverlay/fullScreen", nullptr, {"PlayFullScreenCallBack:false"}},
        {"showInteractionAd",
         "HostOverlay/interstitial",
         "panel/close",
         {"PlayInteractionCallBack"}},
        {"wLogin", "HostOverlay/login", "frame/allow", {"WLoginCallBack:code-7"}},
        {"wLogin", "HostOverlay/login", "frame/refuse", {"WLoginCallBack:"}},
        {"share", "HostOverlay/share", "panel/ok", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + (c.button ? c.button : "(end)"));
        heard.clear();
        Call(c.method, {kVideo});
        // 1.5 seconds lie inside both ad lengths, 3 and 2. The 2 seconds further down make 3.5 in
        // total, which is past the end of either.
        world.StepFor(1.5);
        ASSERT_TRUE(world.IsActive(c.overlay));
        EXPECT_THAT(heard, IsEmpty()) << "nothing answers before the player or the ad's end";
        if (c.button) {
            ASSERT_TRUE(world.Click(std::string(c.overlay) + "/" + c.button));
            world.Step();
        } else {
            world.StepFor(2);
        }
        EXPECT_EQ(heard, c.answer);
        EXPECT_EQ(world.Find(c.overlay), nullptr);
        // The cases share one world, so an overlay left behind here would disturb the next case.
        EXPECT_EQ(desktop->OverlayCount(), 0);
    }
}

TEST_F(DesktopHostTest, OverlayCatchesTapsMeantForTheGameBeneath) {
    // Shows that the button can be reached while no dialog is open; without this the failed clicks
    // below would prove nothing.
    ASSERT_TRUE(world.Click("game/tap"));
    Call("wLogin");
    world.Step();
    EXPECT_FALSE(world.Click("game/tap"));
    EXPECT_FALSE(world.Click("game/bottom"));
    EXPECT_EQ(gameTaps, 1);

    ASSERT_TRUE(world.Click("HostOverlay/login/frame/refuse"));
    world.Step();
    EXPECT_TRUE(world.Click("game/tap"));
    EXPECT_EQ(gameTaps, 2);
}

TEST_F(DesktopHostTest, FeedStripCoversOnlyTheBottomWhileShown) {
    Call("showFeedAd");
    Call("showFeedAd");
    world.Step();
    EXPECT_TRUE(world.IsActive("HostOverlay/feed"));
    EXPECT_EQ(desktop->OverlayCount(), 1) << "one strip however often it is asked for";
    // The strip takes the tap in the bottom button's area, while the middle button stays
    // reachable.
    EXPECT_FALSE(world.Click("game/bottom"));
    EXPECT_TRUE(world.Click("game/tap"));

    Call("closeFeedAd");
    world.Step();
    EXPECT_EQ(world.Find("HostOverlay/feed"), nullptr);
    EXPECT_TRUE(world.Click("game/bottom"));
    // Closing once more with no strip on screen must pass quietly.
    Call("closeFeedAd");
    world.Step();
    EXPECT_THAT(heard, IsEmpty());
}

TEST_F(DesktopHostTest, VibrationShakesTheGameAndPutsItBack) {
    engine::GameObject* game = world.Find("game");
    // A place other than the origin, so that a shake ending at zero would not pass for one that
    // restores the position.
    game->Transform().localPosition = {5, 7, 0};
    world->Host().Vibrate(200);
    bool moved = false;
    // Six frames of 0.02 make 0.12 seconds, with the shake for 200 still running. The position is
    // sampled in each frame because a single sample could happen to match the resting place.
    for (int frame = 0; frame < 6; ++frame) {
        world.Step(0.02);
        const engine::Vector3 at = game->Transform().localPosition;
        moved = moved || at.x != 5 || at.y != 7;
    }
    EXPECT_TRUE(moved);
    EXPECT_TRUE(desktop->Shaking());
    world.StepFor(1);
    EXPECT_FALSE(desktop->Shaking());
    // Compared exactly: the old position has to come back as it was, without a rest from added and
    // subtracted offsets.
    EXPECT_EQ(game->Transform().localPosition.x, 5);
    EXPECT_EQ(game->Transform().localPosition.y, 7);
}

TEST_F(DesktopHostTest, ReplacingTheHostTakesItsOverlayAlong) {
    Call("playVideoAd", {kVideo});
    world.Step();
    // Fetched before the host is replaced. The object stays alive until the frame ends, so its
    // button can still be clicked after its host has been replaced, and that click must answer
    // nothing.
    auto* giveUp = world.Find("HostOverlay/video/giveUp");
    ASSERT_NE(giveUp, nullptr);
    world->SetHost(std::make_unique<engine::NullHostBridge>());
    giveUp->GetComponent<engine::Button>()->Click();  // before the overlay goes at frame end
    world.Step();
    EXPECT_EQ(world.Find("HostOverlay"), nullptr);
    EXPECT_THAT(heard, IsEmpty());
}

// The automatic host beneath still answers the plain calls, logs events and reports videos.
TEST(DesktopHostAutomatic, ReportsCompletedVideosAndLogsEvents) {
    test::HttpTestServer server;
    std::mutex mutex;
    std::vector<std::string> reports;
    // The handler runs on a thread of the server, so the list is shared with the test and guarded
    // by the mutex on both sides.
    server.Routes().Get("/adcallback", [&](const httplib::Request& request, httplib::Response&) {
        std::lock_guard lock(mutex);
        reports.push_back(request.get_param_value("trans_id") + "|" +
                          request.get_param_value("extra"));
    });
    server.Start();
    test::ScratchFolder folder;
    engine::TestWorld world;
    std::vector<std::string> heard;
    world->CreateObject("SDKManager").AddComponent<Listener>().heard = &heard;
    host::DesktopHostSettings settings;
    settings.videoSeconds = 1;
    settings.automatic.adSeconds = 100;  // not used: the overlay decides
    // Would make the automatic host fail each video; the expected "Success" therefore shows that
    // the overlay's outcome counts.
    settings.automatic.failShare = 1;
    settings.automatic.adCompletionUrl = server.Url("/adcallback");
    settings.automatic.eventLog = folder / "events.jsonl";
    settings.automatic.installData = R"({"playerId":"p9"})";
    // Passed as a copy and not moved, because the log path is read from settings again below.
    world->SetHost(std::make_unique<host::DesktopHost>(world.GetWorld(), settings));

    EXPECT_TRUE(world->Host().CallBool("isWAppInstalled", {}));
    EXPECT_EQ(world->Host().CallString("getInstallData", {}), R"({"playerId":"p9"})");
    world->Host().Call("playVideoAd", {kVideo});
    world->Host().Call("levelUp", {std::int32_t{7}});
    world->Host().Call("share", {std::int32_t{1}, std::string("{}")});
    // Just past the one second set for the video.
    world.StepFor(1.1);
    EXPECT_THAT(heard, ElementsAre("PlayVideoCallBack:Success"));

    // The report travels over HTTP and arrives in real time, not game time. The loop ends with the
    // first report, and ten seconds bound the wait if none comes.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    auto copy = [&] {
        std::lock_guard lock(mutex);
        return reports;
    };
    while (copy().empty() && std::chrono::steady_clock::now() < limit) {
        world.Step(0.01);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // adId arrives as trans_id and playerId as extra, with the ampersand and the space intact.
    EXPECT_THAT(copy(), ElementsAre("ad&1|p 1"));

    std::ifstream in(settings.automatic.eventLog);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        // Drops what stands before the method. A line without that key makes substr throw and so
        // fails the test.
        lines.push_back(line.substr(line.find("\"method\"")));
    }
    // The video and the two calls with results leave no line in the log.
    EXPECT_THAT(lines, ElementsAre(R"("method":"levelUp","arguments":[7]})",
                                   R"("method":"share","arguments":[1,"{}"]})"));
}

// The login dialog drawn over the game: the game behind is shaded, the dialog's cream body and
// its gold "allow" button show. IDLETOWER_KEEP_SCREENSHOT keeps the picture for a look.
TEST_F(DesktopHostTest, LoginOverlayDrawsAboveTheGame) {
    engine::RendererSettings settings;
    settings.width = 360;
    settings.height = 640;
    settings.offscreen = true;
    std::string error;
    auto renderer = engine::Renderer::Create(settings, world->GetLog(), error);
    ASSERT_TRUE(renderer) << error;
    auto& ground = world.Find("game")->AddComponent<engine::Image>();
    ground.SetColor({0.3f, 0.6f, 1, 1});
    // The ground is there for its colour and should take no part in hit testing.
    ground.SetRaycastTarget(false);
    Call("wLogin");
    world.Step();
    renderer->Render(world.GetWorld());
    const auto path = std::filesystem::temp_directory_path() / "desktop_host_login.png";
    ASSERT_TRUE(renderer->SaveScreenshot(path, &error)) << error;
    // Loaded before the file is removed below. Validity is checked after the removal, so an
    // unreadable picture leaves no file behind either.
    const test::Picture shot(path);
    // Being set is enough to keep the file, even with an empty value.
    if (!std::getenv("IDLETOWER_KEEP_SCREENSHOT")) {
        std::filesystem::remove(path);
    }
    ASSERT_TRUE(shot.Valid());
    // Logical (x, y) to pixels of the half-size picture.
    auto at = [&](float x, float y) {
        return shot.At(static_cast<int>((x + 360) / 2), static_cast<int>((640 - y) / 2));
    };
    const test::Rgba shadedGame = at(0, 500);  // the game's blue ground under the shade
    EXPECT_LT(shadedGame.b, 160) << "the shade darkens the game";
    // Blue still leads red, so this is the shaded ground and not a plain grey or black cover.
    EXPECT_GT(shadedGame.b, shadedGame.r);
    EXPECT_TRUE(test::Near(at(-200, -100), {255, 246, 224}, 24)) << "the dialog's cream body";
    const test::Rgba allow = at(60, -240);  // left part of the allow button, beside its label
    EXPECT_GT(allow.r, 200);
    EXPECT_GT(allow.g, 150);
    EXPECT_LT(allow.b, 120) << "a gold button";
}

}  // namespace
