// The model asks where the server stands after a value call failed, over real HTTP on 127.0.0.1:
// what it sends, what it applies, how many it sends, and when it sends none.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/model/config.h"
#include "client/model/model.h"
#include "engine/json/json_reader.h"
#include "engine/json/json_writer.h"
#include "support/fake_game_server.h"
#include "support/net_strings.h"
#include "support/world_fixture.h"
#include "wire/login_records.h"

using ::testing::SizeIs;

namespace {

// Six levels, each a cycle of 5 s, 10 gold a cycle and a store of 100.
std::vector<Config::BuildingInfo> Levels() {
    std::vector<Config::BuildingInfo> levels;
    for (std::int32_t level = 1; level <= 6; ++level) {
        Config::BuildingInfo info;
        info.level = level;
        info.interval = 5000;
        info.income = 10;
        info.limit = 100;
        info.levelup = 100.0f * static_cast<float>(level);
        levels.push_back(info);
    }
    return levels;
}

wire::StartPage::LoginResp ServerRow(std::int32_t level, float money) {
    wire::StartPage::LoginResp row;
    row.level = level;
    row.money = money;
    row.passTime = 12'000;  // two cycles of 5 s
    row.nextReloadTime = 5'000;
    row.rmb = 3.5f;
    row.todayADRemainCount = 4;
    row.todayShakeIsOver = true;
    row.signInData.todaySigned = true;
    row.flyMoneyBoxStatusInfo.nextRewardCD = wire::kNoneLeftToday;
    return row;
}

class Reader : public engine::Component {
  public:
    void OnRank(const wire::RankResp&) {}
};

constexpr char kRefusal[] = R"({"errorCode":3,"errorMsg":"no","action":1})";

struct ModelResyncTest : ::testing::Test {
    test::FakeGameServer server;
    test::WorldFixture world;
    Network* network = nullptr;
    Config* config = nullptr;
    Model* model = nullptr;

    ModelResyncTest() {
        {
            engine::World::CreationBatch batch(*world);
            auto& services = world->CreateObject("services");
            test::AddNetErrorText(services);
            network = &services.AddComponent<Network>();
            network->Url = server.Url();
            network->Timeout = 1;
            config = &services.AddComponent<Config>();
            model = &services.AddComponent<Model>();
        }
        HandleAnswer(wire::api::Config{}, *config, &Config::OnConfig,
                     engine::ToJson(Config::ConfigResp{Levels(), "{}", {}}));
    }
    ~ModelResyncTest() override { server.Release(); }

    /// As the start page leaves the game: a session, the game server, a player at `level`.
    void EnterGame(std::int32_t level) {
        test::FakeGameServer::Connect(world, *network);
        network->SetGameURL(server.Url());
        ASSERT_TRUE(model->Init(level, 50, 0, 1000));
        model->GetPlayer()->SetPlayerId("p-42");
    }
    /// A collect the server refuses: a value call that failed.
    void FailACollect() {
        server.Refuse("collect", kRefusal);
        world.Step(5);  // one cycle in the store, so that Collect sends
        ASSERT_GT(model->Collect(), 0);
        const int before = world->GetCounters().Get("failed:collect");
        test::FakeGameServer::StepUntil(
            world, [&] { return world->GetCounters().Get("failed:collect") == before + 1; });
    }
    int Logins() { return static_cast<int>(server.RequestIdsOf("login").size()); }
    void Settle() {
        for (int frame = 0; frame < 50; ++frame) {
            world.Step(0.01);
        }
    }
};

}  // namespace

TEST_F(ModelResyncTest, AFailedValueCallBringsTheServersRowIntoTheRunningGame) {
    EnterGame(2);
    server.Succeed("login", engine::ToJson(ServerRow(2, 700)));
    FailACollect();
    test::FakeGameServer::StepUntil(world, [&] { return model->GetPlayer()->Money() == 700; });

    const auto logins = server.Calls();
    ASSERT_FALSE(logins.empty());
    EXPECT_EQ(logins.back().id, "login");
    EXPECT_EQ(engine::FromJson<wire::StartPage::LoginReq>(logins.back().plain).value.playerId,
              "p-42");
    const Player& player = *model->GetPlayer();
    EXPECT_EQ(player.Level(), 2);
    EXPECT_EQ(model->GetBuilding()->Level(), 2);
    EXPECT_FLOAT_EQ(model->GetBuilding()->Gold(), 20) << "the store from the server's passTime";
    EXPECT_FLOAT_EQ(player.Rmb(), 3.5f);
    EXPECT_EQ(player.ADTimes(), 4);
    EXPECT_TRUE(player.TodayShakeIsOver());
    EXPECT_TRUE(player.GetSignInData().todaySigned);
    EXPECT_TRUE(player.FlyMoneyOver());
    EXPECT_EQ(player.PlayerId(), "p-42");
    EXPECT_GT(model->ReloadTime(), 900) << "the reload time is the login's, not the resync's";
    EXPECT_FALSE(model->ConsumeLevelResynced()) << "the level did not change";
    EXPECT_FALSE(model->NeedBreak());
}

TEST_F(ModelResyncTest, ALevelFarAwayInEitherDirectionMakesItsBuildingWithoutABreak) {
    struct Case {
        std::int32_t from;
        std::int32_t to;
    };
    for (const Case c : {Case{1, 6}, Case{5, 2}}) {
        SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to));
        EnterGame(c.from);
        HandleAnswer(wire::api::Login{}, *model, &Model::OnResync,
                     engine::ToJson(ServerRow(c.to, 900)));
        EXPECT_EQ(model->GetPlayer()->Level(), c.to);
        EXPECT_EQ(model->GetBuilding()->Level(), c.to);
        EXPECT_EQ(model->GetPlayer()->Money(), 900);
        EXPECT_TRUE(model->ConsumeLevelResynced());
        EXPECT_FALSE(model->ConsumeLevelResynced()) << "taken once";
        EXPECT_FALSE(model->NeedBreak());
        world.Step(5);
        EXPECT_FLOAT_EQ(model->GetBuilding()->Gold(), 30) << "production goes on";
    }
}

TEST_F(ModelResyncTest, AfterABreakAResyncLeavesNoStepDownForTheConsolationToTake) {
    // Level 3 fails its attempt: shown at 4 until the consolation's answer steps it down.
    EnterGame(3);
    wire::Model::LevelUpResp failed;
    failed.level = 3;
    failed.money = 40;
    failed.success = false;
    ASSERT_TRUE(model->OnLevelUp(failed));
    ASSERT_EQ(model->GetPlayer()->Level(), 4);
    // A resync lands first with the server's level; the consolation's answer comes after it.
    HandleAnswer(wire::api::Login{}, *model, &Model::OnResync, engine::ToJson(ServerRow(3, 40)));
    ASSERT_EQ(model->GetPlayer()->Level(), 3);
    model->LevelDown();
    EXPECT_EQ(model->GetPlayer()->Level(), 3) << "not one below the server's level";
    EXPECT_EQ(model->GetBuilding()->Level(), 3);
}

TEST_F(ModelResyncTest, ALevelOutsideTheTableIsRefusedAndNothingChanges) {
    EnterGame(3);
    HandleAnswer(wire::api::Login{}, *model, &Model::OnResync, engine::ToJson(ServerRow(9, 900)));
    EXPECT_EQ(model->GetPlayer()->Level(), 3);
    EXPECT_EQ(model->GetPlayer()->Money(), 50);
    EXPECT_FALSE(model->ConsumeLevelResynced());
    EXPECT_EQ(world.log->CountContaining(engine::LogLevel::Error, "resync refused"), 1);
}

TEST_F(ModelResyncTest, FailuresWhileOneIsOutAskForExactlyOneMore) {
    network->Timeout = 30;
    EnterGame(2);
    server.Hold("login");
    FailACollect();
    // The server hears of the resync in real time.
    test::FakeGameServer::StepUntil(world, [&] { return Logins() == 1; });
    EXPECT_TRUE(model->Resyncing());
    FailACollect();
    FailACollect();
    Settle();
    EXPECT_EQ(Logins(), 1) << "one resync out at a time";

    // The held one runs out of time; the one more goes out and is answered.
    server.Unhold("login");
    server.Succeed("login", engine::ToJson(ServerRow(4, 321)));
    world.Step(30);
    test::FakeGameServer::StepUntil(world, [&] { return model->GetPlayer()->Level() == 4; });
    Settle();
    EXPECT_EQ(Logins(), 2);
    EXPECT_EQ(model->GetPlayer()->Money(), 321);
    const auto ids = server.RequestIdsOf("login");
    EXPECT_NE(ids.at(0), ids.at(1)) << "each resync reads afresh";
}

// A collect answered while the state was being read: the server may have run it before the
// read, so applying the state and the collect's income would count it twice.
TEST_F(ModelResyncTest, AStateOvertakenByAValueCallIsDroppedAndReadAgain) {
    EnterGame(2);
    server.Hold("login");
    FailACollect();
    test::FakeGameServer::StepUntil(world, [&] { return Logins() == 1; });
    server.Succeed("collect", R"({"income":10})");
    world.Step(5);
    ASSERT_GT(model->Collect(), 0);
    test::FakeGameServer::StepUntil(world, [&] { return model->GetPlayer()->Money() == 60; });

    HandleAnswer(wire::api::Login{}, *model, &Model::OnResync, engine::ToJson(ServerRow(2, 700)));
    EXPECT_EQ(model->GetPlayer()->Money(), 60) << "the read that may miss the collect is dropped";
    // The held read runs out of time; the one asked again is answered and applied.
    server.Unhold("login");
    server.Succeed("login", engine::ToJson(ServerRow(2, 710)));
    world.Step(30);
    test::FakeGameServer::StepUntil(world, [&] { return model->GetPlayer()->Money() == 710; });
    EXPECT_EQ(Logins(), 2);
}

TEST_F(ModelResyncTest, NoneOutsideTheGameOrForAReadOrAnAnswer) {
    // Before the game server is set (the start page's login): nothing.
    test::FakeGameServer::Connect(world, *network);
    ASSERT_TRUE(model->Init(2, 50, 0, 1000));
    server.Succeed("login", engine::ToJson(ServerRow(2, 700)));
    FailACollect();
    Settle();
    EXPECT_EQ(Logins(), 0);

    // A new handshake (back to the start screen): the game of the old login is over.
    network->SetGameURL(server.Url());
    test::FakeGameServer::Connect(world, *network);
    network->SetGameURL(server.Url());
    FailACollect();
    Settle();
    EXPECT_EQ(Logins(), 0);

    // In the game: a refused read and an answered value call send none.
    EnterGame(2);
    server.Refuse("rank", kRefusal);
    auto& reader = world->CreateObject("reader").AddComponent<Reader>();
    CallServer(reader, wire::api::Rank{}, &Reader::OnRank);
    server.Succeed("collect", R"({"income":10})");
    world.Step(5);
    ASSERT_GT(model->Collect(), 0);
    Settle();
    Settle();
    EXPECT_EQ(Logins(), 0);
}
