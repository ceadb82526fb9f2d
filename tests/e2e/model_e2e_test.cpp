// The game model against the reference server, over 127.0.0.1 through the real pipeline: the
// handshake, the WeChat login, "login", "config", Model.Init, production over a moved clock,
// collecting, and a successful and a failed level-up.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "client/model/config.h"
#include "client/model/model.h"
#include "client/net/network.h"
#include "client/services/time_utils.h"
#include "engine/json/json_reader.h"
#include "engine/json/json_writer.h"
#include "server/balance.h"
#include "server/game_server.h"
#include "server/http_routes.h"
#include "support/http_test_server.h"
#include "support/net_strings.h"
#include "support/step_until.h"
#include "support/world_fixture.h"
#include "wire/login_records.h"

namespace {

// A fixed start makes server time the same in each run; from here it moves only through the
// fixture's Pass.
constexpr std::int64_t kStartMs = 1'766'376'000'000;

// Members are destroyed in reverse order, so the world with its client goes first, then the HTTP
// server, and last the game that the installed routes refer to. Keep that order when adding
// members.
struct ModelEndToEnd : ::testing::Test {
    std::shared_ptr<server::ManualServerClock> serverClock =
        std::make_shared<server::ManualServerClock>(kStartMs);
    std::unique_ptr<server::GameServer> game;
    test::HttpTestServer http;
    test::WorldFixture world;
    Network* network = nullptr;
    Config* config = nullptr;
    Model* model = nullptr;

    ModelEndToEnd() {
        auto balance =
            server::LoadBalance(std::string(IDLETOWER_ASSETS_DIR) + "/server/balance.json").value;
        // Leaving level 1 always works; leaving level 2 never does.
        balance.levels.at(0).successChance = 1;
        // The index is the level being left minus one, so entry 1 decides the step from 2 to 3.
        // Chances of exactly 1 and 0 take luck out of both attempts.
        balance.levels.at(1).successChance = 0;
        server::ServerOptions options;
        options.balance = std::move(balance);
        options.clock = serverClock;
        options.seed = 3;
        game = std::make_unique<server::GameServer>(std::move(options));
        server::InstallRoutes(http.Routes(), *game);
        http.Start();
        game->SetPublicUrl(http.Url(""));

        engine::World::CreationBatch batch(*world);
        auto& services = world->CreateObject("services");
        test::AddNetErrorText(services);
        network = &services.AddComponent<Network>();
        network->Url = http.Url("/");
        config = &services.AddComponent<Config>();
        model = &services.AddComponent<Model>();
    }

    /// Both clocks move together, the way a phone and the server share real time.
    void Pass(double seconds) {
        // The server counts whole milliseconds and the cast drops the rest: 0.5 s advances it by
        // 500, while a frame of 1/60 s advances it by 16 and not 16.67.
        serverClock->Advance(static_cast<std::int64_t>(seconds * 1000));
        world.Step(seconds);
    }

    // Waiting frames go through Pass, so production time also runs while an answer is on its way.
    // A failed assertion here returns only from this helper, and the caller carries on.
    void StepUntil(const std::function<bool()>& condition) {
        ASSERT_TRUE(test::StepUntilPaced(
            world->Http(), [this](double frame) { Pass(frame); }, condition))
            << "gave up waiting";
    }

    // Sends one call and steps until its answer or a queued failure arrives. The failure is taken
    // off the queue, so it cannot end a later wait.
    template <class Answer>
    Answer Ask(std::string_view id, const std::string& json) {
        std::optional<std::string> answer;
        network->Send(id, json, [&](const std::string& msg) { answer = msg; });
        StepUntil([&] { return answer.has_value() || network->ConsumeError().has_value(); });
        EXPECT_TRUE(answer) << id << " was refused";
        // After a refusal the empty object is parsed instead, giving the caller a record without
        // the server's values rather than an access to an empty optional.
        return engine::FromJson<Answer>(answer.value_or("{}")).value;
    }

    wire::StartPage::LoginResp LogIn(const std::string& playerId) {
        return Ask<wire::StartPage::LoginResp>("login",
                                               engine::ToJson(wire::StartPage::LoginReq{playerId}));
    }

    /// Lets an hour pass and collects what the building made.
    void EarnAnHour() {
        Pass(3600);
        // Read before Collect, so that the wait below can recognise the answer by the changed
        // balance.
        const float before = model->GetPlayer()->Money();
        ASSERT_GT(model->Collect(), 0);
        StepUntil([&] { return model->GetPlayer()->Money() != before; });
    }
};

}  // namespace

TEST_F(ModelEndToEnd, LoginProductionCollectAndLevelUps) {
    network->Connect();
    StepUntil([&] { return network->Connected(); });
    const auto who = Ask<wire::StartPage::WResponse>(
        "wlogin", engine::ToJson(wire::StartPage::WReq{"bob:1", ""}));
    ASSERT_TRUE(who.isNewPlayer);
    network->SetGameURL(who.serverURL);
    const auto login = LogIn(who.playerId);
    // The model is initialised only after the configuration has arrived, since the wait stands
    // between the two.
    config->Init();
    StepUntil([&] { return config->IsReady(); });
    ASSERT_GE(config->BuildingCount(), 30);
    model->Init(login.level, login.money, TimeUtils::Translate(login.passTime),
                TimeUtils::Translate(login.nextReloadTime));
    ASSERT_TRUE(model->GetPlayer());
    EXPECT_EQ(model->GetPlayer()->Level(), 1);

    // Production over a moved clock, credited by the server.
    EarnAnHour();
    const float collected = model->GetPlayer()->Money();
    EXPECT_GT(collected, 0);
    EXPECT_EQ(model->GetBuilding()->Gold(), 0) << "the store is emptied by the answer";
    // Logging in again serves as a query here: it returns the balance the server holds,
    // independent of the client's model.
    EXPECT_EQ(LogIn(who.playerId).money, collected) << "the server holds the same balance";

    // Level 1 to 2 succeeds.
    for (int hour = 0; hour < 48 && !model->LevelUpCheck(); ++hour) {
        // The cap of 48 hours keeps a broken economy from looping forever; the assertion after the
        // loop tells success from running out.
        EarnAnHour();
    }
    ASSERT_TRUE(model->LevelUpCheck());
    model->LevelUp();
    StepUntil([&] { return model->GetPlayer()->Level() == 2; });
    EXPECT_FALSE(model->NeedBreak());

    // Level 2 to 3 fails: shown one level up and broken, then back to 2.
    for (int hour = 0; hour < 200 && !model->LevelUpCheck(); ++hour) {
        EarnAnHour();
    }
    ASSERT_TRUE(model->LevelUpCheck());
    // Taken before the attempt because a failed level-up still costs its price.
    const float beforeAttempt = model->GetPlayer()->Money();
    model->LevelUp();
    StepUntil([&] { return model->GetPlayer()->Level() == 3; });
    EXPECT_TRUE(model->NeedBreak());
    // The level drops at once, with no frame stepped in between; the login below then confirms
    // that the server stayed at 2.
    model->LevelDown();
    EXPECT_EQ(model->GetPlayer()->Level(), 2);
    EXPECT_LT(model->GetPlayer()->Money(), beforeAttempt) << "the attempt was paid for";
    EXPECT_EQ(LogIn(who.playerId).level, 2);
}
