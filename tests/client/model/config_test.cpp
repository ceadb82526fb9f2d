/*
 * Checks how a configuration answer from the server becomes lookup tables for buildings and
 * withdrawal options, and what remains of them when a later answer is damaged. The first tests
 * hand answer text straight to the component's handler. The HTTP tests send real requests to a
 * local fake server and step the world until the answer has been handled. The last tests read the
 * building table that ships with the game, which comes from a file and not from the server. An
 * answer therefore has two layers that can fail separately: its own JSON, and the JSON text
 * carried inside its misc field.
 */
#include "client/model/config.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "client/model/model.h"
#include "client/model/model_components.h"
#include "engine/json/json_writer.h"
#include "engine/scene/scene_file.h"
#include "support/fake_game_server.h"
#include "support/world_fixture.h"

namespace {

// Intervals go in as milliseconds, as the server sends them, while Config hands them out in
// seconds. The price grows with the level, so a lookup that returns the wrong entry shows up:
// level 2 costs 200.
Config::BuildingInfo Level(std::int32_t level, float intervalMs) {
    Config::BuildingInfo info;
    info.level = level;
    info.interval = intervalMs;
    info.income = 10;
    info.limit = 100;
    info.levelup = 100.0f * static_cast<float>(level);
    return info;
}

// The misc argument is itself JSON text and is written as a string value, so the reader must parse
// it a second time. That is why a broken misc still leaves an answer whose building list can be
// read.
std::string Answer(std::vector<Config::BuildingInfo> levels, std::string misc,
                   std::vector<Config::WithDrawItem> withdraw = {}) {
    return engine::ToJson(
        Config::ConfigResp{std::move(levels), std::move(misc), std::move(withdraw)});
}

// No network is involved here: the tests call the answer handler directly, so the result is there
// as soon as HandleAnswer returns.
struct ConfigTest : ::testing::Test {
    test::WorldFixture world;
    Config* config = nullptr;

    ConfigTest() {
        // The batch ends with the constructor, so it is closed before the body of a test runs.
        engine::World::CreationBatch batch(*world);
        config = &world->CreateObject("config").AddComponent<Config>();
    }
};

}  // namespace

// Callers may ask before the login has finished: counts and times read as 0 and lookups give null.
TEST_F(ConfigTest, BeforeTheFirstAnswerNothingIsReady) {
    EXPECT_FALSE(config->IsReady());
    EXPECT_EQ(config->CDTime(), 0);
    EXPECT_EQ(config->BuildingCount(), 0);
    EXPECT_EQ(config->GetBuildingInfo(1), nullptr);
    EXPECT_EQ(config->GetDrawItemById(1), nullptr);
}

TEST_F(ConfigTest, TheAnswerBecomesTablesInSecondsInItsOrder) {
    // Level 2 comes before level 1 here, so a lookup by position instead of by level number would
    // return the wrong entry. The unknown key in misc must pass without an error.
    HandleAnswer(
        wire::api::Config{}, *config, &Config::OnConfig,
        Answer({Level(2, 1500), Level(1, 5000)}, R"({"getGoldCD":30,"other":1})", {{4, 1, 0.9f}}));
    ASSERT_TRUE(config->IsReady());
    EXPECT_EQ(config->BuildingCount(), 2);
    ASSERT_NE(config->GetBuildingInfo(1), nullptr);
    // 5000 ms becomes 5 s, and 1500 ms below becomes 1.5 s, so the division must keep the
    // fraction.
    EXPECT_EQ(config->GetBuildingInfo(1)->interval, 5);
    EXPECT_EQ(config->GetBuildingInfo(2)->interval, 1.5f);
    EXPECT_EQ(config->GetBuildingInfo(2)->levelup, 200);
    // 0 and 3 lie just outside the two levels of the table.
    EXPECT_EQ(config->GetBuildingInfo(0), nullptr);
    EXPECT_EQ(config->GetBuildingInfo(3), nullptr);
    EXPECT_EQ(config->CDTime(), 30) << "seconds already";
    ASSERT_EQ(config->GetDrawItems().size(), 1u);
    EXPECT_EQ(config->GetDrawItemById(4)->actualAmount, 0.9f);
    EXPECT_EQ(world.log->CountAtLevel(engine::LogLevel::Error), 0);
}

TEST_F(ConfigTest, WithdrawalOptionsAreFoundByExactAmount) {
    // Options 1 and 3 share the amount 0.3, and the first in the list wins. The comparison has no
    // tolerance, so 0.3f must survive being written to JSON and read back, and 0.30001f finds
    // nothing.
    HandleAnswer(wire::api::Config{}, *config, &Config::OnConfig,
                 Answer({}, "{}", {{1, 0.3f, 0.3f}, {2, 1, 1}, {3, 0.3f, 0.25f}}));
    ASSERT_NE(config->GetDrawItemByAmount(0.3f), nullptr);
    EXPECT_EQ(config->GetDrawItemByAmount(0.3f)->id, 1);
    EXPECT_EQ(config->GetDrawItemByAmount(1)->id, 2);
    EXPECT_EQ(config->GetDrawItemByAmount(0.30001f), nullptr);
    EXPECT_EQ(config->GetDrawItemById(3)->actualAmount, 0.25f);
    EXPECT_EQ(config->GetDrawItemById(9), nullptr);
}

// The errors field is the number of log entries the misc text must cause, and cdTime is the
// cool-down expected afterwards.
struct MiscCase {
    const char* name;
    const char* misc;
    float cdTime;
    int errors;

    // GoogleTest finds this by argument-dependent lookup and prints the case name in place of the
    // raw bytes.
    friend void PrintTo(const MiscCase& c, std::ostream* out) { *out << c.name; }
};

class ConfigMisc : public ConfigTest, public ::testing::WithParamInterface<MiscCase> {};

TEST_P(ConfigMisc, AMiscThatCannotBeReadLeavesTheCoolDownAt0AndTheConfigurationReady) {
    // A first answer sets the cool-down to 12. Without it, a 0 after the second answer could just
    // mean that nothing was ever stored.
    HandleAnswer(wire::api::Config{}, *config, &Config::OnConfig,
                 Answer({Level(1, 5000)}, R"({"getGoldCD":12})"));
    HandleAnswer(wire::api::Config{}, *config, &Config::OnConfig,
                 Answer({Level(1, 5000)}, GetParam().misc));
    EXPECT_TRUE(config->IsReady());
    EXPECT_EQ(config->BuildingCount(), 1);
    EXPECT_EQ(config->CDTime(), GetParam().cdTime);
    EXPECT_EQ(world.log->CountContaining(engine::LogLevel::Error, "misc"), GetParam().errors);
    // Together with the check above, this proves that the misc errors are the only entries of any
    // level in the log.
    EXPECT_EQ(world.log->Entries().size(), static_cast<std::size_t>(GetParam().errors));
}

// "5" and "[1]" are valid JSON but not objects, so they count as errors. An object that merely
// lacks the key is accepted and gives 0. The names become part of the test names, so they hold
// letters only.
INSTANTIATE_TEST_SUITE_P(Config, ConfigMisc,
                         ::testing::Values(MiscCase{"Empty", "", 0, 1},
                                           MiscCase{"ANumber", "5", 0, 1},
                                           MiscCase{"AList", "[1]", 0, 1},
                                           MiscCase{"NotJson", "getGoldCD=3", 0, 1},
                                           MiscCase{"AWrongType", R"({"getGoldCD":"3"})", 0, 1},
                                           MiscCase{"AnObjectWithoutTheKey", "{}", 0, 0},
                                           MiscCase{"AnObject", R"({"getGoldCD":45.5})", 45.5f, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConfigTest, AnUnreadableAnswerIsLoggedAndChangesNothing) {
    HandleAnswer(wire::api::Config{}, *config, &Config::OnConfig,
                 Answer({Level(1, 5000)}, R"({"getGoldCD":12})"));
    // Here the level list is a text, so the whole answer is refused, unlike a bad misc, which
    // costs only the cool-down. The building and the 12 seconds of the first answer must stay.
    HandleAnswer(wire::api::Config{}, *config, &Config::OnConfig, R"({"level":"many"})");
    EXPECT_EQ(world.log->CountContaining(engine::LogLevel::Error, "config answer ignored"), 1);
    EXPECT_EQ(config->BuildingCount(), 1);
    EXPECT_EQ(config->CDTime(), 12);
}

// Members are destroyed in reverse order, so the server outlives the world and the client
// connections in it.
struct ConfigOverHttp : ::testing::Test {
    test::FakeGameServer server;
    test::WorldFixture world;
    Network* network = nullptr;
    Config* config = nullptr;

    ConfigOverHttp() {
        engine::World::CreationBatch batch(*world);
        auto& services = world->CreateObject("services");
        network = &services.AddComponent<Network>();
        network->Url = server.Url();
        config = &services.AddComponent<Config>();
    }
};

TEST_F(ConfigOverHttp, EachLoginAsksWithoutABodyAndTheNewAnswerReplacesTheTables) {
    test::FakeGameServer::Connect(world, *network);
    server.Succeed("config", Answer({Level(1, 5000), Level(2, 5000), Level(3, 5000)},
                                    R"({"getGoldCD":30})", {{1, 1, 1}}));
    // Init only sends the request. The answer is handled in a later step of the world, so the
    // configuration cannot be ready on the next line.
    config->Init();
    EXPECT_FALSE(config->IsReady());
    test::FakeGameServer::StepUntil(world, [&] { return config->IsReady(); });
    EXPECT_EQ(config->BuildingCount(), 3);

    // The second answer is smaller and uses other ids, so entries merged into the old tables
    // instead of replacing them would be noticed.
    server.Succeed("config", Answer({Level(1, 2000), Level(2, 2000)}, R"({"getGoldCD":20})",
                                    {{5, 2, 2}, {6, 3, 3}}));
    config->Init();
    EXPECT_FALSE(config->IsReady());
    EXPECT_EQ(config->BuildingCount(), 3) << "the old tables stay readable until the answer";
    test::FakeGameServer::StepUntil(world, [&] { return config->IsReady(); });
    EXPECT_EQ(config->BuildingCount(), 2);
    EXPECT_EQ(config->GetBuildingInfo(1)->interval, 2);
    EXPECT_EQ(config->CDTime(), 20);
    EXPECT_EQ(config->GetDrawItemById(1), nullptr);
    EXPECT_EQ(config->GetDrawItems().size(), 2u);

    // One call for each Init; connecting adds none to this list.
    const auto calls = server.Calls();
    ASSERT_EQ(calls.size(), 2u);
    for (const auto& call : calls) {
        EXPECT_EQ(call.id, "config");
        EXPECT_EQ(call.body, "");
    }
}

// An answer that came but cannot be read is told apart from one still to come, so that the login
// can end instead of waiting; each Init starts afresh. Nothing is queued for it.
TEST_F(ConfigOverHttp, AnAnswerThatCannotBeReadIsToldApartFromOneStillToCome) {
    test::FakeGameServer::Connect(world, *network);
    const std::string readable = Answer({Level(1, 5000)}, R"({"getGoldCD":30})");
    // The readable case must stay first: it stores the one building that every later case expects
    // to find. A misc that is an object has the wrong type for a text field and spoils the whole
    // answer, while a misc text with bad content does not.
    const struct {
        const char* name;
        std::string answer;
        bool unreadable;
    } cases[] = {
        {"readable", readable, false},
        {"misc an object", R"({"level":[],"misc":{"getGoldCD":30},"withdraw":[]})", true},
        {"not JSON", "<html>502 Bad Gateway</html>", true},
        {"misc a text that is no object", Answer({Level(1, 5000)}, "getGoldCD=3"), false},
        {"a list", "[1]", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.Succeed("config", c.answer);
        config->Init();
        // From the second case on, this shows that Init clears the result of the case before.
        EXPECT_FALSE(config->AnswerUnreadable());
        EXPECT_FALSE(config->IsReady());
        // The wait must end on either outcome, since an unreadable answer never makes the
        // configuration ready.
        test::FakeGameServer::StepUntil(
            world, [&] { return config->IsReady() || config->AnswerUnreadable(); });
        EXPECT_EQ(config->AnswerUnreadable(), c.unreadable);
        EXPECT_EQ(config->IsReady(), !c.unreadable);
        EXPECT_EQ(config->BuildingCount(), 1) << "an unreadable answer keeps the old tables";
        EXPECT_FALSE(network->ConsumeError().has_value());
    }
}

// The shipped building table, bound to Config by a scene file as the game binds it.
struct ConfigBuildingTable : ::testing::Test {
    // Must stay above the world, which takes this path in its initializer.
    std::filesystem::path assets = MakeAssets();
    test::WorldFixture world{false, assets};

    static std::filesystem::path MakeAssets() {
        // The process id keeps test programs that run at the same time out of each other's
        // directory.
        const auto root = std::filesystem::temp_directory_path() /
                          ("idletower-model-assets." + std::to_string(::getpid()));
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root / "data");
        std::filesystem::create_directories(root / "scenes");
        std::filesystem::copy_file(
            std::filesystem::path(IDLETOWER_ASSETS_DIR) / "data/buildings.json",
            root / "data/buildings.json");
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before a test loads it.
        std::ofstream(root / "scenes/services.json")
            << R"({"objects": [{"name": "services", "components": [)"
               R"({"type": "Config", "Build": "data/buildings.json"}, {"type": "Model"}]}]})";
        return root;
    }

    ~ConfigBuildingTable() override {
        // With an error code remove_all reports a failure instead of throwing, which a destructor
        // must not do.
        std::error_code ignored;
        std::filesystem::remove_all(assets, ignored);
    }
};

TEST_F(ConfigBuildingTable, EveryLevelHasANameAndATemplatePathThatIsNotLoaded) {
    // The scene file names its components by type, so the types must be registered before it is
    // loaded.
    RegisterModelComponents(world->Types());
    ASSERT_TRUE(engine::LoadSceneFile(*world, "scenes/services.json"))
        << (world.log->Entries().empty() ? "" : world.log->Entries().back().text);
    const auto& config = Config::Instance();
    ASSERT_TRUE(config);
    EXPECT_TRUE(Model::Instance());
    for (std::int32_t level = 1; level <= 30; ++level) {
        const auto* item = config->GetBuildingConfig(level);
        ASSERT_NE(item, nullptr) << "level " << level;
        EXPECT_FALSE(item->Name.empty());
        EXPECT_EQ(item->Prefab.path, "prefabs/buildings/level_" + std::to_string(level) + ".json");
        EXPECT_EQ(item->Prefab.data, nullptr);
    }
    EXPECT_EQ(config->GetBuildingConfig(1)->Name, "茅草屋");
    // 0 and 31 are the neighbours of the valid range 1 to 30.
    EXPECT_EQ(config->GetBuildingConfig(0), nullptr);
    EXPECT_EQ(config->GetBuildingConfig(31), nullptr);
}

TEST(ConfigBuildingTableFile, ATableThatIsNotOfTheFormIsRefusedWithAReason) {
    BuildingConfig table;
    std::string error;
    EXPECT_FALSE(BuildingConfig::Parse(R"({"BuildingItems": [{"Level": "one"}]})", table, error));
    EXPECT_NE(error.find("Level"), std::string::npos) << error;
    // Otherwise the reason left by the first failure would satisfy the next check.
    error.clear();
    EXPECT_FALSE(BuildingConfig::Parse("not json", table, error));
    EXPECT_FALSE(error.empty());
    ASSERT_TRUE(BuildingConfig::Parse(
        R"({"BuildingItems": [{"Level": 2, "Name": "b"}, {"Level": 2, "Name": "c"}]})", table,
        error));
    EXPECT_EQ(table.GetItem(2)->Name, "b") << "the first entry of a level";
}
