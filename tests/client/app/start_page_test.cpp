// The start page end to end: the start scene of tests/fixtures/start with the reference server
// on 127.0.0.1 (behind the fault server where a step must go wrong) and the scripted host, driven
// by taps and host callbacks.
#include "client/app/start_page.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "client/client_components.h"
#include "client/model/config.h"
#include "client/model/model.h"
#include "engine/scene/scene_file.h"
#include "engine/store/key_value_store.h"
#include "engine/testing/test_world.h"
#include "engine/ui/ui_components.h"
#include "host/scripted_host.h"
#include "server/balance.h"
#include "server/game_server.h"
#include "server/http_routes.h"
#include "support/fault_server.h"
#include "support/http_test_server.h"
#include "support/scratch_folder.h"
#include "support/step_until.h"

namespace {

constexpr std::int64_t kStartMs = 1'766'376'000'000;
const std::string kLogin = "StartPage/login";
const std::string kButton = "StartPage/login/button";
const std::string kAgree = "StartPage/login/agree";
const std::string kTips = "StartPage/tips";
const std::string kProgressLabel = "StartPage/progress_label";
const std::string kRetry = "StartPage/retry";
const std::string kRetryLine = "StartPage/retry/line";
const std::string kRetryNow = "StartPage/retry/now";

std::string ReadText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string FirstText(const std::vector<host::HostCall>& calls) {
    if (calls.empty() || calls.front().arguments.empty()) {
        return "(none)";
    }
    const auto* text = std::get_if<std::string>(&calls.front().arguments.front());
    return text ? *text : "(not a text)";
}

struct StartPageTest : ::testing::Test {
    std::unique_ptr<server::GameServer> game;
    test::HttpTestServer http;
    std::unique_ptr<test::FaultServer> faults;
    test::ScratchFolder scratch;
    std::unique_ptr<engine::TestWorld> world;
    host::ScriptedHost* host = nullptr;
    int runs = 0;

    StartPageTest() {
        server::ServerOptions options;
        options.balance =
            server::LoadBalance(std::string(IDLETOWER_ASSETS_DIR) + "/server/balance.json").value;
        options.clock = std::make_shared<server::ManualServerClock>(kStartMs);
        game = std::make_unique<server::GameServer>(std::move(options));
        server::InstallRoutes(http.Routes(), *game);
        http.Start();
        game->SetPublicUrl(http.Url(""));
    }

    ~StartPageTest() override { world.reset(); }

    std::string LoginUrl() const { return http.Url("/"); }

    /// The same game server behind a socket that misbehaves on request; from now on "wlogin"
    /// names it as the game server, so that every step of a new login can be made to fail.
    test::FaultServer& Faults() {
        if (!faults) {
            faults = std::make_unique<test::FaultServer>(*game);
            game->SetPublicUrl(faults->Url(""));
        }
        return *faults;
    }

    /// A fresh run of the game on `device`'s data folder, with the start scene loaded.
    void Run(const std::string& device = "phone", std::string loginUrl = "") {
        world.reset();
        if (loginUrl.empty()) {
            loginUrl = LoginUrl();
        }
        // The scene names the login server, whose port is only known now.
        const std::filesystem::path fixture = std::string(IDLETOWER_TEST_FIXTURES) + "/start";
        const std::filesystem::path assets = scratch / ("assets" + std::to_string(runs++));
        std::filesystem::create_directories(assets / "scenes");
        std::filesystem::copy_file(fixture / "zhhans.txt", assets / "zhhans.txt");
        std::filesystem::copy_file(fixture / "scenes/main.json", assets / "scenes/main.json");
        std::string scene = ReadText(fixture / "scenes/start.json");
        scene.replace(scene.find("@LOGIN_URL@"), 11, loginUrl);
        std::ofstream(assets / "scenes/start.json", std::ios::binary) << scene;

        engine::TestWorldOptions options;
        options.assetsFolder = assets;
        options.dataFolder = scratch / device;
        world = std::make_unique<engine::TestWorld>(options);
        auto scripted = std::make_unique<host::ScriptedHost>();
        host = scripted.get();
        host->AnswerBool("isWAppInstalled", true);
        (*world)->SetHost(std::move(scripted));
        engine::RegisterUiComponents((*world)->Types());
        RegisterClientComponents((*world)->Types());
        engine::RegisterSceneFile(world->GetWorld(), "main", "scenes/main.json");
        ASSERT_TRUE(world->LoadScene("start", "scenes/start.json"));
    }

    /// Stores what an earlier login would have left on the device.
    void Seed(const std::string& device, const std::string& playerId,
              const std::string& serverUrl) {
        engine::TestWorldOptions options;
        options.dataFolder = scratch / device;
        engine::TestWorld seeding(options);
        if (!playerId.empty()) {
            seeding->Store().SetString(StartPage::kPlayerIdKey, playerId);
        }
        if (!serverUrl.empty()) {
            seeding->Store().SetString(StartPage::kServerUrlKey, serverUrl);
        }
        ASSERT_TRUE(seeding->Store().Save());
    }

    std::string Stored(std::string_view key) { return (*world)->Store().GetString(key); }
    std::int64_t Handshakes() { return (*world)->GetCounters().Get("request:connect"); }
    std::string Scene() { return (*world)->ActiveScene().Name(); }
    StartPage::State State() {
        return world->Find("StartPage")->GetComponent<StartPage>()->CurrentState();
    }

    /// Short frames until the condition holds, giving the server real time to answer.
    void StepUntil(const std::function<bool()>& condition) {
        ASSERT_TRUE(test::StepUntilPaced(
            world->GetWorld().Http(), [this](double frame) { world->Step(frame); }, condition))
            << "gave up waiting";
    }

    void Tap(const std::string& path) {
        ASSERT_TRUE(world->Click(path)) << path;
        world->Step();
    }

    /// Agreement on, login button, and the host's answer with `code`.
    void LogInWith(const std::string& code) {
        Tap(kAgree);
        Tap(kButton);
        ASSERT_EQ(host->CallsTo("wLogin").size(), 1u);
        world->HostCallback("StartPage", "WLoginCallBack", code);
    }

    /// A new player's whole first login on `device`; the player id.
    std::string FirstLogin(const std::string& device, const std::string& code) {
        Run(device);
        LogInWith(code);
        StepUntil([&] { return Scene() == "main"; });
        return Stored(StartPage::kPlayerIdKey);
    }

    StartPage& Page() { return *world->Find("StartPage")->GetComponent<StartPage>(); }

    /// What the retry panel must read while the page waits for its next try.
    std::string Countdown() {
        const int seconds = static_cast<int>(std::ceil(Page().WaitLeft()));
        return "网络连接失败，" + std::to_string(seconds) + "秒后重试";
    }

    /// Steps until the page waits for another try and returns the wait it drew. While a retry
    /// is out, checks on every frame that the retry panel is up and says so.
    float NextRetryWait(bool retrying = true) {
        test::StepUntilPaced(
            world->GetWorld().Http(), [this](double frame) { world->Step(frame); },
            [&] {
                if (State() == StartPage::State::Wait) {
                    return true;
                }
                if (retrying) {
                    EXPECT_TRUE(world->IsActive(kRetry));
                    EXPECT_EQ(world->Label(kRetryLine), "正在重新连接…");
                }
                return false;
            });
        EXPECT_EQ(State(), StartPage::State::Wait) << "gave up waiting";
        EXPECT_EQ(world->Label(kRetryLine), Countdown());
        return Page().WaitLeft();
    }

    int NetworkFailures() {
        return world->Log().CountContaining(engine::LogLevel::Warning, "id:1000");
    }

    std::string NickName() {
        const Player* player = Model::Instance() ? Model::Instance()->GetPlayer() : nullptr;
        return player ? player->NickName() : "(no player)";
    }
};

}  // namespace

TEST_F(StartPageTest, NewDeviceLogsInThroughWeChatAndStoresThePlayer) {
    Run();
    EXPECT_TRUE(world->IsActive(kLogin));
    Tap("StartPage/login/agreement_link");
    EXPECT_TRUE(world->IsActive("StartPage/agreement"));
    Tap("StartPage/agreement/close");
    EXPECT_FALSE(world->IsActive("StartPage/agreement"));

    Tap(kButton);
    EXPECT_TRUE(world->IsActive(kTips));
    EXPECT_EQ(world->Label(kTips), "请先阅读并同意用户协议");
    EXPECT_TRUE(host->CallsTo("wLogin").empty());
    EXPECT_TRUE(world->IsActive(kLogin));
    EXPECT_EQ(http.RequestCount(), 0);
    world->StepFor(1.6);
    EXPECT_FALSE(world->IsActive(kTips)) << "the tips fade out and hide";

    Tap(kAgree);
    Tap(kButton);
    EXPECT_FALSE(world->IsActive(kLogin));
    EXPECT_EQ(State(), StartPage::State::SDKLogin);
    ASSERT_EQ(host->CallsTo("wLogin").size(), 1u);
    world->StepFor(0.5);
    EXPECT_EQ(world->SliderValue("StartPage/progress"), 0) << "no target before the handshake";
    world->HostCallback("StartPage", "WLoginCallBack", "bob:1");
    StepUntil([&] { return Scene() == "main"; });

    const std::string playerId = Stored(StartPage::kPlayerIdKey);
    ASSERT_FALSE(playerId.empty());
    EXPECT_EQ(Stored(StartPage::kServerUrlKey), http.Url("") + "/");
    EXPECT_EQ(FirstText(host->CallsTo("SDKRegister")), playerId);
    EXPECT_EQ(FirstText(host->CallsTo("SDKLogin")), playerId);
    EXPECT_EQ(host->CallsTo("SDKLogin").size(), 1u);
    EXPECT_TRUE(host->CallsTo("shareSuccess").empty()) << "no inviter, no share report";
    const Player* player = Model::Instance()->GetPlayer();
    ASSERT_TRUE(player);
    EXPECT_EQ(player->PlayerId(), playerId);
    EXPECT_EQ(player->NickName(), "bob");
    EXPECT_EQ(player->Level(), 1);
    EXPECT_EQ(world->Log().CountAtLevel(engine::LogLevel::Error), 0);
}

TEST_F(StartPageTest, StoredDeviceLogsInWithoutWeChatAndLoadsOneFrameAfterFullBar) {
    const std::string playerId = FirstLogin("phone", "bob:1");
    Run("phone");
    EXPECT_FALSE(world->IsActive(kLogin));
    StepUntil([&] { return world->Label(kProgressLabel) == "进度:100%"; });
    EXPECT_FLOAT_EQ(world->SliderValue("StartPage/progress").value_or(0), 1);
    EXPECT_TRUE(host->CallsTo("SDKLogin").empty());
    world->Step();
    EXPECT_EQ(FirstText(host->CallsTo("SDKLogin")), playerId);
    world->Step();
    EXPECT_EQ(Scene(), "main");
    EXPECT_TRUE(host->CallsTo("wLogin").empty());
    EXPECT_TRUE(host->CallsTo("SDKRegister").empty());
    EXPECT_EQ(Model::Instance()->GetPlayer()->PlayerId(), playerId);
}

TEST_F(StartPageTest, OnlyOneStoredKeyCountsAsANewDevice) {
    const struct {
        const char* playerId;
        const char* serverUrl;
    } cases[] = {{"p1", ""}, {"", "http://127.0.0.1:1/"}};
    for (const auto& c : cases) {
        const std::string device = std::string("half-") + c.playerId;
        Seed(device, c.playerId, c.serverUrl);
        Run(device);
        world->StepFor(0.5);
        EXPECT_TRUE(world->IsActive(kLogin)) << device;
        EXPECT_EQ(State(), StartPage::State::Init) << device;
        EXPECT_EQ(http.RequestCount(), 0) << device;
    }
}

TEST_F(StartPageTest, WeChatMissingOrCancelledShowsTheLoginControlsAgain) {
    Run();
    host->AnswerBool("isWAppInstalled", false);
    Tap(kAgree);
    Tap(kButton);
    EXPECT_EQ(world->Label(kTips), "未检测到微信");
    EXPECT_TRUE(world->IsActive(kLogin));
    EXPECT_TRUE(host->CallsTo("wLogin").empty());
    EXPECT_EQ(State(), StartPage::State::Init);

    host->AnswerBool("isWAppInstalled", true);
    Tap(kButton);
    EXPECT_FALSE(world->IsActive(kLogin));
    world->HostCallback("StartPage", "WLoginCallBack", "");
    world->Step();
    EXPECT_TRUE(world->IsActive(kLogin));
    EXPECT_EQ(State(), StartPage::State::SDKLogin);
    world->StepFor(1);
    EXPECT_EQ(http.RequestCount(), 0) << "a cancelled login sends nothing";
}

TEST_F(StartPageTest, ServerDownRetriesTheHandshakeEveryThreeSeconds) {
    const std::string playerId = FirstLogin("phone", "bob:1");
    const std::string serverUrl = Stored(StartPage::kServerUrlKey);
    Run("phone", "http://127.0.0.1:1/");
    StepUntil([&] { return NetworkFailures() == 1 && State() == StartPage::State::Wait; });
    EXPECT_EQ(world->Label(kTips), "网络连接失败");
    world->StepFor(2.9);
    EXPECT_EQ(NetworkFailures(), 1) << "no new handshake before 3 s";
    StepUntil([&] { return NetworkFailures() == 2; });
    StepUntil([&] { return NetworkFailures() == 3; });
    EXPECT_FALSE(world->IsActive(kLogin));
    // One step past the target 0.3; in 32-bit floats that is 0.30999997, which reads 30%.
    EXPECT_NEAR(world->SliderValue("StartPage/progress").value_or(0), 0.31f, 1e-6f);
    EXPECT_EQ(world->Label(kProgressLabel), "进度:30%");
    EXPECT_EQ(Stored(StartPage::kPlayerIdKey), playerId);
    EXPECT_EQ(Stored(StartPage::kServerUrlKey), serverUrl);
}

TEST_F(StartPageTest, RefusedWLoginReturnsToTheLoginButtonAndAnotherCodeWorks) {
    Run();
    LogInWith(":no-user");
    StepUntil([&] { return State() == StartPage::State::Wait; });
    EXPECT_EQ(world->Label(kTips), "微信授权无效");
    world->StepFor(2.9);
    EXPECT_FALSE(world->IsActive(kLogin));
    world->StepFor(0.2);
    EXPECT_TRUE(world->IsActive(kLogin));
    EXPECT_EQ(State(), StartPage::State::Init);
    EXPECT_EQ(Stored(StartPage::kPlayerIdKey), "");

    host->Clear();
    Tap(kButton);
    world->HostCallback("StartPage", "WLoginCallBack", "bob:2");
    StepUntil([&] { return Scene() == "main"; });
    EXPECT_FALSE(Stored(StartPage::kPlayerIdKey).empty());
}

TEST_F(StartPageTest, RefusedLoginOfAStoredPlayerGoesBackToWeChatAndKeepsTheKeys) {
    Seed("phone", "nobody", http.Url("") + "/");
    Run("phone");
    EXPECT_FALSE(world->IsActive(kLogin));
    StepUntil([&] { return State() == StartPage::State::Wait; });
    EXPECT_EQ(world->Label(kTips), "账号不存在");
    world->StepFor(3.1);
    EXPECT_TRUE(world->IsActive(kLogin));
    EXPECT_EQ(Stored(StartPage::kPlayerIdKey), "nobody");

    LogInWith("bob:1");
    StepUntil([&] { return Scene() == "main"; });
    EXPECT_NE(Stored(StartPage::kPlayerIdKey), "nobody") << "the new id replaces the stored one";
}

TEST_F(StartPageTest, InvitedNewPlayerSendsTheInviterAndReportsTheShare) {
    const std::string inviter = FirstLogin("alice-phone", "alice:1");
    Run("bob-phone");
    const std::string install = R"({"playerId":")" + inviter + R"("})";
    host->AnswerString("getInstallData", install);
    LogInWith("bob:1");
    StepUntil([&] { return Scene() == "main"; });
    const std::string playerId = Stored(StartPage::kPlayerIdKey);
    ASSERT_NE(playerId, inviter);
    EXPECT_EQ(FirstText(host->CallsTo("shareSuccess")),
              "shareId=" + install + ",playerId=" + playerId);
}

TEST_F(StartPageTest, RefusedWLoginLeavesTheBarWhereItStood) {
    Run();
    LogInWith(":no-user");
    StepUntil([&] { return State() == StartPage::State::Init; });
    EXPECT_TRUE(world->IsActive(kLogin));
    EXPECT_EQ(world->Label(kProgressLabel), "进度:30%") << "only the next login resets the bar";
}

// Answers of "config" the client cannot read (fixture files): a returning player and a new one
// both get the failure's message, the 3-second wait and the login button, and the next login
// reads the configuration as before.
TEST_F(StartPageTest, AnUnreadableConfigAnswerEndsTheLoginAtTheLoginButton) {
    const struct {
        const char* name;
        const char* answerFile;
        bool storedPlayer;
    } cases[] = {
        {"misc an object, stored player", "config_misc_object.json", true},
        {"not JSON, stored player", "config_not_json.txt", true},
        {"misc an object, new player", "config_misc_object.json", false},
        {"not JSON, new player", "config_not_json.txt", false},
    };
    test::FaultServer& wire = Faults();
    FirstLogin("phone", "bob:1");
    ASSERT_EQ(Stored(StartPage::kServerUrlKey), wire.Url("/"));
    const float goldCoolDown = Config::Instance()->CDTime();
    ASSERT_GT(goldCoolDown, 0);
    int injected = 0;
    int codes = 1;
    // A WeChat code is good for one login.
    const auto code = [&](const std::string& name) { return name + ":" + std::to_string(++codes); };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string answer =
            ReadText(std::string(IDLETOWER_TEST_FIXTURES) + "/start/" + c.answerFile);
        ASSERT_FALSE(answer.empty());
        wire.Plan("config", {.fault = test::Fault::Unreadable, .message = answer, .times = 1});
        Run(c.storedPlayer ? "phone" : "new-" + std::to_string(injected), wire.Url("/"));
        if (!c.storedPlayer) {
            LogInWith(code("carol"));
        }
        StepUntil([&] { return State() == StartPage::State::Wait; });
        EXPECT_EQ(wire.Injected().at("config"), ++injected);
        EXPECT_EQ(world->Label(kTips), "网络连接失败");
        EXPECT_FALSE(Config::Instance()->IsReady());
        world->StepFor(2.9);
        EXPECT_FALSE(world->IsActive(kLogin)) << "not before 3 s";
        world->StepFor(0.2);
        EXPECT_TRUE(world->IsActive(kLogin));
        EXPECT_EQ(State(), StartPage::State::Init);

        host->Clear();
        if (c.storedPlayer) {
            LogInWith(code("bob"));
        } else {
            Tap(kButton);
            world->HostCallback("StartPage", "WLoginCallBack", code("carol"));
        }
        StepUntil([&] { return Scene() == "main"; });
        EXPECT_TRUE(Config::Instance()->IsReady());
        EXPECT_EQ(Config::Instance()->CDTime(), goldCoolDown);
        EXPECT_EQ(NickName(), c.storedPlayer ? "bob" : "carol");
    }
}

// A WeChat code from the host in each state of the page. It restarts the login from the
// handshake, dropping the step in flight, except where no WeChat login was asked for (Init) and
// where the player is already set up and the main scene about to load (Loading); an empty code
// shows the login controls, again except there.
TEST_F(StartPageTest, AWeChatCodeRestartsTheLoginInEveryStateButInitAndLoading) {
    using S = StartPage::State;
    const struct {
        const char* name;
        const char* firstUser;  // how the page got there: none, a good code or a refused one
        S state;
        const char* user;  // whose code comes in this state, none for a cancelled login
        const char* held;  // the call held, so that the page stays in its state
        S stateAfter;
        bool loginShown;
        const char* nickName;  // of the player in the main scene; none when nothing follows
        int handshakes;
    } cases[] = {
        {"Init", nullptr, S::Init, "bob", nullptr, S::Init, true, nullptr, 0},
        {"Init after a refusal", ":no-user", S::Init, "bob", nullptr, S::Init, true, nullptr, 1},
        {"Connect", "alice", S::Connect, "bob", "connect", S::Connect, false, "bob", 2},
        {"Connect, cancelled", "alice", S::Connect, "", nullptr, S::Connect, true, "alice", 1},
        {"WLogin", "alice", S::WLogin, "bob", "wlogin", S::Connect, false, "bob", 2},
        {"Login", "alice", S::Login, "bob", "login", S::Connect, false, "bob", 2},
        {"Config", "alice", S::Config, "bob", "config", S::Connect, false, "bob", 2},
        {"Wait", ":no-user", S::Wait, "bob", nullptr, S::Connect, false, "bob", 2},
        {"Loading", "alice", S::Loading, "bob", nullptr, S::Loading, false, "alice", 1},
        {"Loading, cancelled", "alice", S::Loading, "", nullptr, S::Loading, false, "alice", 1},
    };
    int run = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh fault server for each case: a released hold stays released.
        world.reset();
        faults.reset();
        test::FaultServer& wire = Faults();
        if (c.held) {
            wire.Plan(c.held, {.fault = test::Fault::Hold, .times = 1});
        }
        // A WeChat code is good for one login.
        const std::string round = ":" + std::to_string(++run);
        const auto code = [&](const std::string& user) {
            return user.empty() || user[0] == ':' ? user : user + round;
        };
        Run("code" + round, wire.Url("/"));
        world->Step();
        if (c.firstUser) {
            LogInWith(code(c.firstUser));
            world->Step();
            StepUntil([&] { return State() == c.state && (!c.held || wire.Calls(c.held) == 1); });
        }
        world->HostCallback("StartPage", "WLoginCallBack", code(c.user));
        world->Step();
        EXPECT_EQ(State(), c.stateAfter);
        EXPECT_EQ(world->IsActive(kLogin), c.loginShown);
        if (c.held && c.state != S::Config) {
            // The dropped call fails now and must not end the new login. (The configuration's
            // call is not the page's and stays out.)
            wire.Release();
        }
        if (c.nickName) {
            StepUntil([&] { return Scene() == "main"; });
            EXPECT_EQ(NickName(), c.nickName);
            world->StepFor(0.1);
            EXPECT_EQ(host->CallsTo("SDKLogin").size(), 1u);
        } else {
            world->StepFor(0.5);
            EXPECT_EQ(State(), c.stateAfter);
        }
        EXPECT_EQ(wire.Calls("connect"), c.handshakes);
        EXPECT_EQ(NetworkFailures(), 0);
    }
}

// Each login start adds a progress sequence, so the bar moves two steps a frame after a
// cancelled WeChat login; the sequences still load the main scene and tell the host once. The
// failed first handshake holds the bar at its target for a while, after which the second
// sequence is the one to pass 1 and the first comes to the end in the frame after.
TEST_F(StartPageTest, TwoLoginStartsMoveTheBarTwiceAsFastAndLoadTheMainSceneOnce) {
    test::FaultServer& wire = Faults();
    wire.Plan("connect", {.fault = test::Fault::Http500, .times = 1});
    Run("phone", wire.Url("/"));
    Tap(kAgree);
    Tap(kButton);
    world->HostCallback("StartPage", "WLoginCallBack", "");
    world->Step();
    ASSERT_TRUE(world->IsActive(kLogin));
    Tap(kButton);
    ASSERT_EQ(host->CallsTo("wLogin").size(), 2u);
    world->HostCallback("StartPage", "WLoginCallBack", "bob:1");
    world->Step();
    EXPECT_NEAR(world->SliderValue("StartPage/progress").value_or(0), 0.02f, 1e-6f);
    world->Step();
    EXPECT_NEAR(world->SliderValue("StartPage/progress").value_or(0), 0.04f, 1e-6f);

    StepUntil([&] { return State() == StartPage::State::Wait; });
    StepUntil([&] { return Scene() == "main"; });
    const engine::Ref<engine::GameObject> mainPage(world->Find("MainPage"));
    ASSERT_TRUE(mainPage);
    world->StepFor(0.5);
    EXPECT_EQ(host->CallsTo("SDKLogin").size(), 1u);
    EXPECT_TRUE(mainPage) << "the main scene is not loaded again";
    EXPECT_EQ(NickName(), "bob");
}

// The id and address of "wlogin" are stored on the device and the address is written into
// every later call's failures: one that is too long or not http(s) ends the step as an
// unreadable answer does, before anything is stored, and no log line carries it.
TEST_F(StartPageTest, AWLoginAddressOrIdOutOfBoundsIsRefusedBeforeItIsStored) {
    // 3,000,000 bytes: still inside the client's body cap once enciphered.
    const std::string huge(3'000'000, 'a');
    const struct {
        const char* name;
        std::string answer;
    } cases[] = {
        {"a 3 MB address",
         R"({"playerId":"p-9","isNewPlayer":true,"serverURL":"http://)" + huge + R"(/"})"},
        {"an address that is not http", R"({"playerId":"p-9","serverURL":"ftp://game.example/"})"},
        {"a 3 MB id", R"({"playerId":")" + huge + R"(","serverURL":"http://127.0.0.1:1/"})"},
    };
    test::FaultServer& wire = Faults();
    int codes = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        wire.Plan("wlogin", {.fault = test::Fault::Unreadable, .message = c.answer, .times = 1});
        Run("new-" + std::to_string(codes), wire.Url("/"));
        LogInWith("dave:" + std::to_string(++codes));
        StepUntil([&] { return State() == StartPage::State::Wait; });
        EXPECT_EQ(world->Label(kTips), "网络连接失败");
        EXPECT_EQ(Stored(StartPage::kPlayerIdKey), "");
        EXPECT_EQ(Stored(StartPage::kServerUrlKey), "");
        world->StepFor(3.1);
        EXPECT_EQ(State(), StartPage::State::Init);
        EXPECT_TRUE(world->IsActive(kLogin));
        std::size_t logged = 0;
        for (const auto& entry : world->Log().Entries()) {
            EXPECT_LT(entry.text.size(), 1024u);
            logged += entry.text.size();
        }
        EXPECT_LT(logged, 16u * 1024) << "the log holds nothing of the answer";
        EXPECT_EQ(world->Log().CountContaining(engine::LogLevel::Error, "wlogin answer refused"),
                  1);
    }
}

// What the device holds is read back with the same rules: a stored id or address that no good
// "wlogin" could have left is logged once and the device logs in as a new one.
TEST_F(StartPageTest, AStoredIdOrAddressOutOfBoundsCountsAsANewDevice) {
    const struct {
        const char* device;
        std::string playerId;
        std::string serverUrl;
    } cases[] = {
        {"huge-address", "p1", "http://" + std::string(3'000'000, 'a') + "/"},
        {"ftp-address", "p1", "ftp://127.0.0.1:1/"},
        {"huge-id", std::string(5000, 'p'), "http://127.0.0.1:1/"},
        {"id-with-a-line-break", "p1\nfake log line", "http://127.0.0.1:1/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.device);
        Seed(c.device, c.playerId, c.serverUrl);
        Run(c.device);
        world->StepFor(0.5);
        EXPECT_TRUE(world->IsActive(kLogin));
        EXPECT_EQ(State(), StartPage::State::Init);
        EXPECT_EQ(http.RequestCount(), 0);
        EXPECT_EQ(world->Log().CountContaining(engine::LogLevel::Warning, "ignored"), 1);
        for (const auto& entry : world->Log().Entries()) {
            EXPECT_LT(entry.text.size(), 1024u);
        }
    }
}

// The login server's port is closed for the first tries of a returning player, then opens. Every
// wait is about 3 s, however many tries failed, the panel counts it down in whole seconds the
// whole time, the button tries at once, and the login goes through on the first try after the
// server is back.
TEST_F(StartPageTest, WhileTheServerCannotBeReachedThePageCountsDownAndRetriesEveryThreeSeconds) {
    const std::string playerId = FirstLogin("phone", "bob:1");
    auto closed = std::make_unique<test::RefusingPort>();
    const int port = closed->Port();
    Run("phone", closed->Url("/"));
    Page().SeedRetries(7);
    EXPECT_FALSE(world->IsActive(kRetry)) << "nothing has failed yet";
    float first = 0;
    for (int attempt = 1; attempt <= 6; ++attempt) {
        SCOPED_TRACE(attempt);
        const float wait = NextRetryWait(attempt > 1);
        EXPECT_GE(wait, 3.0f - 0.05f);
        EXPECT_LE(wait, 3.5f);
        if (attempt == 1) {
            first = wait;
        } else if (attempt == 2) {
            EXPECT_NE(wait, first) << "the waits are spread";
        }
        // The countdown follows the wait down to the next try, second by second.
        while (State() == StartPage::State::Wait) {
            ASSERT_TRUE(world->IsActive(kRetry));
            ASSERT_EQ(world->Label(kRetryLine), Countdown());
            ASSERT_FALSE(world->IsActive(kLogin));
            world->Step(0.05);
        }
    }
    NextRetryWait();
    const std::int64_t handshakes = Handshakes();
    ASSERT_TRUE(world->Click(kRetryNow));
    EXPECT_EQ(Handshakes(), handshakes + 1) << "the button tries at once";
    EXPECT_LE(NextRetryWait(), 3.5f) << "and the waits after it stay short";

    closed.reset();
    test::HttpTestServer reopened;
    server::InstallRoutes(reopened.Routes(), *game);
    reopened.StartOn(port);
    const std::int64_t beforeReturn = Handshakes();
    double waited = 0;
    test::StepUntilPaced(
        world->GetWorld().Http(),
        [&](double frame) {
            world->Step(frame);
            waited += frame;
        },
        [&] { return Scene() == "main" || waited >= 3.5 + 1; }, 0.01);
    StepUntil([&] { return Scene() == "main"; });
    EXPECT_LT(waited, 3.5 + 1) << "logged in within one wait of the server's return";
    EXPECT_EQ(Handshakes(), beforeReturn + 1) << "at the first try";
    EXPECT_EQ(Model::Instance()->GetPlayer()->PlayerId(), playerId);
    EXPECT_EQ(host->CallsTo("wLogin").size(), 0u);
}

// A server that takes the handshake and fails it: 3 s for the first three tries, then waits that
// grow, spread at random, never past 30 s. The retry button cuts a wait short without starting
// the schedule again; once the server answers, the login goes through.
TEST_F(StartPageTest, AServerThatFailsTheHandshakeIsRetriedAfterGrowingSpreadWaits) {
    const struct {
        const char* name;
        test::FaultPlan plan;
    } cases[] = {
        {"HTTP 500", {.fault = test::Fault::Http500}},
        {"refusal", {.fault = test::Fault::Refusal, .code = 4001, .action = 1}},
        {"reset", {.fault = test::Fault::Reset}},
    };
    test::FaultServer& wire = Faults();
    FirstLogin("phone", "bob:1");
    std::vector<float> fourthWaits;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        wire.ClearPlans();
        wire.Plan("connect", c.plan);
        Run("phone", wire.Url("/"));
        Page().SeedRetries(static_cast<std::uint32_t>(fourthWaits.size()));
        std::vector<float> waits;
        for (int attempt = 1; attempt <= 8; ++attempt) {
            if (attempt > 1) {
                Tap(kRetryNow);
            }
            waits.push_back(NextRetryWait(attempt > 1));
            ASSERT_TRUE(world->IsActive(kRetry));
            EXPECT_FALSE(world->IsActive(kLogin));
        }
        EXPECT_EQ(Handshakes(), 8) << "one handshake a try";
        EXPECT_EQ(waits[0], 3);
        EXPECT_EQ(waits[1], 3);
        EXPECT_EQ(waits[2], 3);
        for (std::size_t i = 3; i < waits.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_LE(waits[i], 30);
            if (i < 6) {
                EXPECT_GT(waits[i], waits[i - 1]) << "the waits grow";
            }
        }
        EXPECT_GE(waits[5], 15) << "the waits reach well past 3 s";
        fourthWaits.push_back(waits[3]);

        wire.ClearPlans();
        Tap(kRetryNow);
        StepUntil([&] { return Scene() == "main"; });
        EXPECT_EQ(NickName(), "bob");
        EXPECT_EQ(world->IsActive(kRetry), false);
    }
    EXPECT_NE(fourthWaits[0], fourthWaits[1]) << "the grown waits are spread";
}

// A returning player's "login" that fails once, whichever way, is tried again from the
// handshake, and the player gets in without the login button ever showing.
TEST_F(StartPageTest, AReturningPlayersFailedLoginIsRetriedWithoutTheLoginButton) {
    const struct {
        const char* name;
        test::FaultPlan plan;
        const char* tips;
    } cases[] = {
        {"HTTP 500", {.fault = test::Fault::Http500, .times = 1}, "网络连接失败"},
        // libcurl sends a call once more on a new connection when a kept one is reset.
        {"reset", {.fault = test::Fault::Reset, .times = 2}, "网络连接失败"},
        {"unreadable",
         {.fault = test::Fault::Unreadable, .message = "[]", .times = 1},
         "网络连接失败"},
        {"refusal",
         {.fault = test::Fault::Refusal, .code = 4001, .action = 1, .times = 1},
         "测试失败"},
        {"back to the start",
         {.fault = test::Fault::Refusal, .code = 4002, .action = 2, .times = 1},
         nullptr},
    };
    test::FaultServer& wire = Faults();
    const std::string playerId = FirstLogin("phone", "bob:1");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int handshakes = wire.Calls("connect");
        const int logins = wire.Calls("login");
        wire.Plan("login", c.plan);
        Run("phone", wire.Url("/"));
        Page().SeedRetries(1);
        bool loginShown = false;
        bool retryShown = false;
        const auto stepAndLook = [&](double frame) {
            world->Step(frame);
            loginShown = loginShown || world->IsActive(kLogin);
            retryShown = retryShown || world->IsActive(kRetry);
            if (c.tips && world->IsActive(kTips)) {
                EXPECT_EQ(world->Label(kTips), c.tips);
            }
        };
        test::StepUntilPaced(
            world->GetWorld().Http(), stepAndLook, [&] { return Scene() == "main"; }, 0.01);
        ASSERT_EQ(Scene(), "main");
        EXPECT_FALSE(loginShown);
        EXPECT_TRUE(retryShown);
        EXPECT_GE(wire.Calls("connect"), handshakes + 2) << "the handshake again, then login";
        EXPECT_LE(wire.Calls("connect"), handshakes + 3);
        EXPECT_GE(wire.Calls("login"), logins + 2);
        EXPECT_EQ(Model::Instance()->GetPlayer()->PlayerId(), playerId);
        EXPECT_EQ(Stored(StartPage::kPlayerIdKey), playerId);
        EXPECT_TRUE(host->CallsTo("wLogin").empty());
    }
}
