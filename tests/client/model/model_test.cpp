/*
 * Checks the running game state: gold production over time, collecting, raising a level, and the
 * refusal of values outside the level table. Each test starts from a level table handed to Config,
 * then calls Init to create the player and the building. After that, time moves only through world
 * steps, and server answers arrive either over HTTP from a fake server or directly through a
 * handler. Init must come after the table, because it checks the level against it. The expected
 * numbers follow from cycles of 5 seconds, with the remainder kept as progress towards the next
 * cycle.
 */
#include "client/model/model.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "client/model/config.h"
#include "engine/json/json_reader.h"
#include "engine/json/json_writer.h"
#include "support/fake_game_server.h"
#include "support/world_fixture.h"

namespace {

// Every level: a cycle of 5 s, 10 gold a cycle, a store of 100; level 2 makes 42.5 a cycle.
// Raising level L costs 100 × L.
Config::BuildingInfo Level(std::int32_t level, float intervalMs = 5000) {
    Config::BuildingInfo info;
    info.level = level;
    info.interval = intervalMs;
    // The fraction at level 2 gives the collect tests an amount that rounding to whole gold would
    // change.
    info.income = level == 2 ? 42.5f : 10;
    info.limit = 100;
    info.levelup = 100.0f * static_cast<float>(level);
    return info;
}

// The levels run from 1 to count without a gap, so entry L sits at index L - 1.
std::vector<Config::BuildingInfo> Levels(std::int32_t count) {
    std::vector<Config::BuildingInfo> levels;
    for (std::int32_t level = 1; level <= count; ++level) {
        levels.push_back(Level(level));
    }
    return levels;
}

// The last pair is the red pocket status: the state of the next pocket and its level limit, here
// 8.
std::string LevelUpAnswer(std::int32_t level, float money, bool success) {
    return engine::ToJson(Model::LevelUpResp{level, money, success, {wire::kPocketLocked, 8}});
}

struct ModelTest : ::testing::Test {
    // The server goes after the World, so that the client has closed its connections by then.
    test::FakeGameServer server;
    test::WorldFixture world;
    Network* network = nullptr;
    Config* config = nullptr;
    Model* model = nullptr;
    // Collects every level the model reports, in order, so a test can also prove that nothing was
    // reported.
    std::vector<std::int32_t> reports;

    ModelTest() {
        {
            // The inner block closes the batch before the level table is delivered to Config.
            engine::World::CreationBatch batch(*world);
            auto& services = world->CreateObject("services");
            network = &services.AddComponent<Network>();
            network->Url = server.Url();
            config = &services.AddComponent<Config>();
            model = &services.AddComponent<Model>();
        }
        model->onLevelUpReport = [this](std::int32_t level) { reports.push_back(level); };
        UseLevels(Levels(6));
    }

    // Replaces the whole table. The misc text is an empty object, which is read without an error,
    // so the error counts in the tests start from zero.
    void UseLevels(std::vector<Config::BuildingInfo> levels) {
        HandleAnswer(wire::api::Config{}, *config, &Config::OnConfig,
                     engine::ToJson(Config::ConfigResp{std::move(levels), "{}", {}}));
    }

    // Both accessors need a successful Init before them, since the pointers are null until then.
    // They ask the model again on each call because a level change brings a new building.
    const Building& TheBuilding() { return *model->GetBuilding(); }
    Player& ThePlayer() { return *model->GetPlayer(); }
};

}  // namespace

TEST_F(ModelTest, BeforeTheFirstLoginNothingRunsAndNothingIsSent) {
    world.Step(10);
    EXPECT_EQ(model->GetPlayer(), nullptr);
    EXPECT_EQ(model->GetBuilding(), nullptr);
    EXPECT_EQ(model->Collect(), 0);
    EXPECT_FALSE(model->LevelUpCheck());
    // Neither call may touch the missing player, and no request may reach the server.
    model->LevelUp();
    model->LevelDown();
    EXPECT_EQ(model->Consume(), 0);
    EXPECT_TRUE(server.Calls().empty());
}

TEST_F(ModelTest, InitCreditsTheTimeAwayToTheStoreUpToItsLimitWithoutCoins) {
    world.Step(1);
    // The arguments are level, gold, seconds away and seconds to the reload. 3600 s make 720
    // cycles, worth 7200 gold, which the store cuts to its limit of 100.
    model->Init(3, 500, 3600, 7200);
    EXPECT_EQ(TheBuilding().Level(), 3);
    EXPECT_EQ(TheBuilding().Gold(), 100);
    EXPECT_EQ(TheBuilding().Process(), 0);
    // Consume counts cycles that finish while the game runs, so the 720 credited ones do not
    // appear.
    EXPECT_EQ(model->Consume(), 0);
    EXPECT_EQ(model->ReloadTime(), 7200);
    EXPECT_EQ(ThePlayer().Money(), 500);
    EXPECT_EQ(ThePlayer().Level(), 3);
    EXPECT_EQ(ThePlayer().ADCDTimes(), 0);
}

TEST_F(ModelTest, TheFrameStepRunsOnTheDevicesClockAlsoWhileTheGameIsPaused) {
    model->Init(1, 0, 0, 100);
    ThePlayer().SetOnLineAwardCd(30);
    // With a time scale of 0 the game time stands still, so whatever moves below must follow the
    // device clock.
    world->GetTime().SetTimeScale(0);
    world.Step(12);  // one frame after a pause of 12 s
    // 12 s hold two full cycles, which give 20 gold. The 2 s left over are 0.4 of the next cycle,
    // and both countdowns drop by 12.
    EXPECT_EQ(model->Consume(), 2);
    EXPECT_EQ(model->Consume(), 0) << "taken once";
    EXPECT_EQ(TheBuilding().Gold(), 20);
    EXPECT_FLOAT_EQ(TheBuilding().Process(), 0.4f);
    EXPECT_EQ(ThePlayer().OnLineAwardCd(), 18);
    EXPECT_EQ(model->ReloadTime(), 88);
}

TEST_F(ModelTest, AClockSetBackProducesNothingAndLengthensTheWaits) {
    model->Init(1, 0, 0, 100);
    ThePlayer().SetOnLineAwardCd(10);
    ThePlayer().SetFlyRmbTime(5);
    // After these 3 s the waits stand at 7, 2 and 97, and the cycle at 3 of 5 s.
    world.Step(3);
    world.clock->SetDeviceNow(world.clock->DeviceNow() - std::chrono::seconds(30));
    // A step of no length lets the model notice the clock that went back 30 s. Each wait grows by
    // 30, for example from 7 to 37, while production ignores the negative time.
    world.Step(0);
    EXPECT_EQ(model->Consume(), 0);
    EXPECT_EQ(TheBuilding().Gold(), 0);
    EXPECT_FLOAT_EQ(TheBuilding().Process(), 0.6f) << "the running cycle keeps its 3 s";
    EXPECT_EQ(ThePlayer().OnLineAwardCd(), 37);
    EXPECT_EQ(ThePlayer().FlyRmbTime(), 32);
    EXPECT_EQ(model->ReloadTime(), 127);

    world.Step(2);  // counted from the clock's new reading
    // The 3 s kept from before and these 2 s complete one cycle.
    EXPECT_EQ(model->Consume(), 1);
    EXPECT_EQ(TheBuilding().Gold(), 10);
}

TEST_F(ModelTest, CollectAsksForTheStoreAndCreditsTheServersAmount) {
    test::FakeGameServer::Connect(world, *network);
    // The server grants 40 although 42.5 is asked for, so the balance shows whose amount was
    // credited: 7.5 + 40 = 47.5.
    server.Succeed("collect", engine::ToJson(Model::CollectResp{40}));
    // 5 s away are exactly one cycle at level 2, so the store holds 42.5.
    model->Init(2, 7.5f, 5, 1000);
    ASSERT_EQ(TheBuilding().Gold(), 42.5f);

    EXPECT_EQ(model->Collect(), 42.5f);
    EXPECT_EQ(TheBuilding().Gold(), 42.5f) << "the store keeps the gold until the answer";
    // Waits for any change of the balance, so a wrong amount fails in the check below instead of
    // running out the wait.
    test::FakeGameServer::StepUntil(world, [&] { return ThePlayer().Money() != 7.5f; });
    EXPECT_EQ(ThePlayer().Money(), 47.5f);
    EXPECT_EQ(TheBuilding().Gold(), 0);

    const auto calls = server.Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].id, "collect");
    EXPECT_EQ(calls[0].plain, R"({"income":42.5})");
}

TEST_F(ModelTest, CollectWithAnEmptyStoreSendsNothing) {
    test::FakeGameServer::Connect(world, *network);
    server.Succeed("levelup", LevelUpAnswer(2, 0, true));
    // No time away leaves the store empty, and 100 gold is exactly the price of leaving level 1.
    model->Init(1, 100, 0, 1000);
    EXPECT_EQ(model->Collect(), 0);
    // A call sent after it arrives after it would have.
    model->LevelUp();
    test::FakeGameServer::StepUntil(world, [&] { return ThePlayer().Level() == 2; });
    const auto calls = server.Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].id, "levelup");
}

TEST_F(ModelTest, ALevelUpGoesWithoutABodyAndTheAnswerSetsLevelGoldAndRedPocket) {
    test::FakeGameServer::Connect(world, *network);
    server.Succeed("levelup", LevelUpAnswer(6, 12, true));
    // 7 s away put one cycle of 10 gold into the store, so the later check for 0 proves that the
    // gold was dropped.
    model->Init(5, 500, 7, 1000);
    ASSERT_TRUE(model->LevelUpCheck()) << "gold exactly equal to the price";
    model->LevelUp();
    test::FakeGameServer::StepUntil(world, [&] { return ThePlayer().Level() == 6; });
    // The balance is taken from the answer, not worked out here: 500 minus the price of 500 would
    // be 0.
    EXPECT_EQ(ThePlayer().Money(), 12);
    EXPECT_EQ(TheBuilding().Level(), 6);
    EXPECT_EQ(TheBuilding().Gold(), 0) << "uncollected gold goes with the old building";
    EXPECT_EQ(ThePlayer().LvUpRedPocketStatus().nextPocketStatus, wire::kPocketLocked);
    EXPECT_EQ(ThePlayer().LvUpRedPocketStatus().levelLimit, 8);
    EXPECT_FALSE(model->NeedBreak());
    EXPECT_EQ(reports, std::vector<std::int32_t>{6});

    const auto calls = server.Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].id, "levelup");
    EXPECT_EQ(calls[0].body, "");
}

TEST_F(ModelTest, AFailedLevelUpShowsTheNextLevelBrokenThenStepsDown) {
    model->Init(5, 600, 10, 1000);
    // The server keeps level 5 and reports a failure, and the model shows level 6 until LevelDown
    // is called. The handler is called directly, so no request is needed.
    HandleAnswer(wire::api::LevelUp{}, *model, &Model::OnLevelUp, LevelUpAnswer(5, 100, false));
    EXPECT_EQ(ThePlayer().Level(), 6);
    EXPECT_EQ(ThePlayer().Money(), 100);
    EXPECT_EQ(TheBuilding().Level(), 6);
    EXPECT_EQ(TheBuilding().Gold(), 0);
    EXPECT_TRUE(model->NeedBreak());
    // Reading the flag clears it, so one failure can start only one break.
    EXPECT_FALSE(model->NeedBreak()) << "taken once";
    EXPECT_EQ(reports, std::vector<std::int32_t>{5}) << "reported with the server's level";

    // One cycle puts gold into the broken building, so the 0 after the step down shows that this
    // gold is not carried over.
    world.Step(5);
    model->LevelDown();
    EXPECT_EQ(ThePlayer().Level(), 5);
    EXPECT_EQ(ThePlayer().Money(), 100);
    EXPECT_EQ(TheBuilding().Level(), 5);
    EXPECT_EQ(TheBuilding().Gold(), 0) << "a fresh building";
}

struct CheckCase {
    const char* name;
    std::int32_t level;
    float money;
    bool allowed;

    friend void PrintTo(const CheckCase& c, std::ostream* out) { *out << c.name; }
};

class ModelLevelUpCheck : public ModelTest, public ::testing::WithParamInterface<CheckCase> {};

TEST_P(ModelLevelUpCheck, NeedsThePriceAndANextLevel) {
    // For level 9 Init refuses to create a player, so that case also covers a check made without
    // one.
    model->Init(GetParam().level, GetParam().money, 0, 1000);
    EXPECT_EQ(model->LevelUpCheck(), GetParam().allowed);
}

// Level 5 costs 500, so 499.99 must fail. At the last level plenty of gold does not help, as there
// is no level 7 to reach.
INSTANTIATE_TEST_SUITE_P(Model, ModelLevelUpCheck,
                         ::testing::Values(CheckCase{"GoldEqualToThePrice", 5, 500, true},
                                           CheckCase{"GoldJustShort", 5, 499.99f, false},
                                           CheckCase{"TheLastLevel", 6, 1e9f, false},
                                           CheckCase{"BeyondTheTable", 9, 1e9f, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ModelTest, AGapOrABadIntervalInTheTableProducesNothingAndKeepsEverythingElse) {
    auto levels = Levels(4);
    levels.erase(levels.begin() + 2);  // no level 3
    // After the removal the list holds levels 1, 2 and 4, so index 2 is level 4. A cycle of 0 s
    // must not be divided by.
    levels[2].interval = 0;            // level 4
    UseLevels(levels);

    // A gap inside the table is not a level outside it: Init accepts level 3 and logs one error,
    // but the building produces nothing while the reload countdown goes on.
    model->Init(3, 10, 100, 50);
    EXPECT_EQ(world.log->CountContaining(engine::LogLevel::Error, "level 3"), 1);
    world.Step(10);
    EXPECT_EQ(model->Consume(), 0);
    EXPECT_EQ(TheBuilding().Gold(), 0);
    EXPECT_EQ(ThePlayer().Money(), 10);
    EXPECT_EQ(model->ReloadTime(), 40);
    EXPECT_FALSE(model->LevelUpCheck());

    // 1000 gold covers the price of 200, so only the missing next level can refuse this.
    model->Init(2, 1000, 0, 50);
    EXPECT_FALSE(model->LevelUpCheck()) << "level 3 has no entry";

    model->Init(4, 10, 100, 50);
    EXPECT_EQ(world.log->CountContaining(engine::LogLevel::Error, "level 4"), 1);
    world.Step(10);
    EXPECT_EQ(TheBuilding().Gold(), 0);
    EXPECT_EQ(TheBuilding().Process(), 0);
    EXPECT_EQ(TheBuilding().LevelUp(), 400) << "the price is kept";
    // One error for each of the two bad levels, and none from the frames stepped in between.
    EXPECT_EQ(world.log->CountAtLevel(engine::LogLevel::Error), 2);
}

// Levels outside the table of 6, and the one just past it after a failure: the level-up's
// failure path runs and the model stays as it was, with no arithmetic that could overflow.
TEST_F(ModelTest, ALevelUpAnswerOutsideTheLevelTableIsRefused) {
    // A failure shows the level above the one answered. For the largest value that sum would
    // overflow, and for level 6 it would give 7, which has no entry.
    const struct {
        const char* name;
        std::int32_t level;
        bool success;
    } cases[] = {
        {"the largest level, failed", 2147483647, false},
        {"the largest level", 2147483647, true},
        {"the smallest level, failed", -2147483648, false},
        {"the smallest level", -2147483648, true},
        {"level 0", 0, true},
        {"one past the table", 7, true},
        {"the last level, failed", 6, false},
    };
    test::FakeGameServer::Connect(world, *network);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        world.log->Clear();
        // Puts the model back to level 3 and 900 gold, so no case depends on the one before. The
        // log is cleared for the same reason.
        model->Init(3, 900, 0, 1000);
        server.Succeed("levelup", LevelUpAnswer(c.level, 5, c.success));
        int failures = 0;
        ASSERT_TRUE(model->LevelUp([&] { ++failures; }));
        // A refused answer changes nothing in the player, so the failure callback is the event to
        // wait for.
        test::FakeGameServer::StepUntil(world, [&] { return failures > 0; });
        EXPECT_EQ(failures, 1);
        EXPECT_EQ(ThePlayer().Level(), 3);
        EXPECT_EQ(ThePlayer().Money(), 900) << "nothing of the answer is applied";
        EXPECT_EQ(TheBuilding().Level(), 3);
        EXPECT_FALSE(model->NeedBreak());
        EXPECT_EQ(world.log->CountAtLevel(engine::LogLevel::Error), 1);
    }
    // Refused answers must not be reported either, and this covers all the cases at once.
    EXPECT_TRUE(reports.empty());
}

TEST_F(ModelTest, InitRefusesALevelOutsideTheTableAndKeepsThePlayerBefore) {
    model->Init(2, 50, 0, 1000);
    // The two extremes, a negative level, and the direct neighbours of the valid range 1 to 6.
    // Init is given 1 gold, so the unchanged 50 shows that it stopped before storing anything.
    const std::int32_t levels[] = {std::numeric_limits<std::int32_t>::min(), -1, 0, 7,
                                   std::numeric_limits<std::int32_t>::max()};
    for (const std::int32_t level : levels) {
        model->Init(level, 1, 0, 1000);
        EXPECT_EQ(ThePlayer().Level(), 2) << level;
        EXPECT_EQ(ThePlayer().Money(), 50) << level;
    }
    EXPECT_EQ(world.log->CountContaining(engine::LogLevel::Error, "outside the level table"), 5);
}

// Gold the model adds itself: a collect answer that would carry the balance past the gold bound
// is refused and the store keeps its gold, so the balance never runs over the float range.
TEST_F(ModelTest, ACollectThatWouldPassTheGoldBoundIsRefused) {
    // The first sum would exceed the float range and become infinite. The other two stay finite
    // but pass 1e12. Floats near 1e12 are 65536 apart, so the 1e6 of the last case still changes
    // the sum, where a few gold would be lost in rounding.
    const struct {
        const char* name;
        float money;
        // Kept as text so that the number goes into the answer exactly as written.
        const char* income;
    } cases[] = {
        {"the top of the float range", 3.4028230e38f, "3.4028230e38"},
        {"just under the bound plus the bound", 9e11f, "1e12"},
        {"the bound plus a collect", 1e12f, "1e6"},
    };
    test::FakeGameServer::Connect(world, *network);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        world.log->Clear();
        model->Init(2, c.money, 5, 1000);
        server.Succeed("collect", std::string(R"({"income":)") + c.income + "}");
        ASSERT_EQ(model->Collect(), 42.5f);
        // Neither the balance nor the store changes on a refusal, so the logged error is what
        // shows that the answer has arrived.
        test::FakeGameServer::StepUntil(
            world, [&] { return world.log->CountAtLevel(engine::LogLevel::Error) > 0; });
        EXPECT_EQ(ThePlayer().Money(), c.money);
        EXPECT_EQ(TheBuilding().Gold(), 42.5f) << "the store keeps its gold";
        EXPECT_EQ(world.log->CountAtLevel(engine::LogLevel::Error), 1);
    }
    EXPECT_TRUE(std::isfinite(ThePlayer().Money()));
}
