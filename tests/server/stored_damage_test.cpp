// The reference server on a database file damaged behind its back, between two runs: a player
// row out of range is repaired (the original kept aside, one log line) and the player plays on
// with what could be kept; cash records, session times and ranking levels out of range are held
// in range as they are read. Driven through the client's real pipeline over 127.0.0.1.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "client/net/network.h"
#include "engine/json/json_reader.h"
#include "engine/json/json_writer.h"
#include "server/balance.h"
#include "server/game_server.h"
#include "server/http_routes.h"
#include "server/rules.h"
#include "support/http_test_server.h"
#include "support/locked_log_sink.h"
#include "support/net_strings.h"
#include "support/scratch_folder.h"
#include "support/server_client_fixture.h"
#include "support/sqlite_file.h"
#include "support/world_fixture.h"
#include "wire/account_records.h"
#include "wire/api_calls.h"
#include "wire/building_records.h"
#include "wire/login_records.h"
#include "wire/reward_records.h"

namespace {

using engine::LogLevel;
namespace api = wire::api;
using Outcome = test::CallOutcome;

/// The database's folder: made before the server and removed after it.
struct ServerFolder {
    test::ScratchFolder scratch{"server"};
};

// ServerFolder has to stay the first base. Bases are built in this order and destroyed in reverse,
// before which all members are already gone; a folder held as a member would be removed while the
// fixture's server may still use it.
struct StoredDamageTest : ServerFolder, test::ServerClientFixture {
    // Shared with the options of every server started, so one count of lines covers all runs of a
    // test.
    std::shared_ptr<test::LockedLogSink> log = std::make_shared<test::LockedLogSink>();
    // Filled by StartAndLogIn; the queries and Login below depend on it.
    std::string playerId;

    // Sets the path in the body, when both bases exist, and before any test starts a server.
    StoredDamageTest() { database = scratch / "server.db"; }

    void AdjustOptions(server::ServerOptions& options) override { options.logSink = log; }

    // Worked out from the fixed start time and the balance's time zone, by the same rule that the
    // server's day tests use, not from a running clock.
    std::int64_t Today() const { return server::DayOf(kStartMs, balance.timeZoneMinutes); }

    /// The server and a client logged in as a new player "alice".
    void StartAndLogIn() {
        // The order matters: the client needs a running server, the handshake a client, and
        // "wlogin" a session. "login" in turn needs the player id and the game address that
        // "wlogin" returns.
        StartServer();
        StartClient();
        Connect();
        const auto who = test::ReadAnswer<wire::StartPage::WResponse>(
            Call(api::WLogin::id, engine::ToJson(wire::StartPage::WReq{"alice:1", ""})));
        playerId = who.playerId;
        network->SetGameURL(who.serverURL);
        test::ReadAnswer<wire::StartPage::LoginResp>(Login());
    }

    // Hands back the whole outcome instead of the parsed answer, so that a test can show the
    // server's error when the login is refused.
    Outcome Login() {
        return Call(api::Login::id, engine::ToJson(wire::StartPage::LoginReq{playerId}));
    }

    /// Lines about the player's row.
    int RowLines() const { return log->CountContaining(LogLevel::Error, "player " + playerId); }

    /// The kept originals of the player's row; nothing when there is no such table.
    std::optional<std::vector<std::string>> KeptOriginals() const {
        return test::QuerySql(database, "SELECT state FROM damaged_players WHERE player = ?1",
                              {playerId});
    }

    // Gives an empty text when the query fails or the row is missing.
    std::string StoredState() const {
        const auto rows =
            test::QuerySql(database, "SELECT state FROM players WHERE id = ?1", {playerId});
        return rows && !rows->empty() ? rows->front() : "";
    }
};

/// A damage written into alice's row, and what the server must make of it.
struct RowCase {
    // Also becomes the last part of the test's name, so it may hold only letters, digits and
    // underscores.
    const char* name;
    /// ?1 the player, ?2 today, ?3 yesterday.
    const char* sql;
    // Gets the first login after the damage, and the test itself for further calls in the same
    // session.
    std::function<void(StoredDamageTest& test, const wire::StartPage::LoginResp& login)> check;
};

// Found by GoogleTest through the namespace of RowCase, so it has to stay beside it; without it a
// failure would print the raw bytes of the struct.
void PrintTo(const RowCase& damage, std::ostream* out) {
    *out << damage.name;
}

// Uses WithParamInterface because the fixture already has a GoogleTest base; TestWithParam would
// bring in a second one.
struct DamagedPlayerRow : StoredDamageTest, ::testing::WithParamInterface<RowCase> {};

TEST_P(DamagedPlayerRow, IsRepairedOnceWithTheOriginalKeptAndThePlayerPlaysOn) {
    StartAndLogIn();
    // The row is changed only while no server runs, so that none can write its own copy over the
    // damage.
    StopServer();
    const RowCase& damage = GetParam();
    // All three values are passed for every case, though most statements use only the first.
    ASSERT_TRUE(test::RunSql(database, damage.sql, {playerId, Today(), Today() - 1}));
    // Must be read before the server starts again, because the repair replaces it.
    const std::string damaged = StoredState();
    StartServer();
    // The client keeps its session and does not shake hands again, so the new run has to know the
    // session from the file. Only the address is set anew.
    network->SetGameURL(http->Url("/"));

    const Outcome login = Login();
    // Stops here with the server's message if the damaged player is turned away; the case's check
    // needs a real answer.
    ASSERT_TRUE(login.msg) << "the player plays on: "
                           << (login.error ? login.error->errorMsg : std::string());
    damage.check(*this, test::ReadAnswer<wire::StartPage::LoginResp>(login));
    EXPECT_EQ(RowLines(), 1) << log->Lines();
    const auto kept = KeptOriginals();
    // Nothing at all means the table was never made, which is told apart from a table without this
    // player's row.
    ASSERT_TRUE(kept) << "no table of damaged rows";
    ASSERT_EQ(kept->size(), 1u);
    EXPECT_EQ(kept->front(), damaged) << "the original is kept as it was";

    // Repaired in the file: neither another login nor another run repairs it again.
    ASSERT_TRUE(Login().msg);
    // The log sink and the table of originals both outlast the restart, so a second repair in
    // either run would raise the counts below.
    RestartServer();
    ASSERT_TRUE(Login().msg);
    EXPECT_EQ(RowLines(), 1) << log->Lines();
    EXPECT_EQ(KeptOriginals().value_or(std::vector<std::string>{}).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedPlayerRow,
    ::testing::Values(
        RowCase{"LevelAboveTheTable",
                "UPDATE players SET level = 999, state = json_set(state, '$.level', 999) WHERE "
                "id = ?1",
                [](StoredDamageTest& test, const wire::StartPage::LoginResp& login) {
                    // The level stands both in its own column and inside the state. The damage
                    // spoils both, so neither can supply a good value, and the level is lowered to
                    // the highest in the table.
                    EXPECT_EQ(login.level, test.balance.MaxLevel());
                }},
        RowCase{"LevelAtTheBottomOfInt",
                "UPDATE players SET level = -2147483648, state = json_set(state, '$.level', "
                "-2147483648) WHERE id = ?1",
                [](StoredDamageTest&, const wire::StartPage::LoginResp& login) {
                    // The lower end is held as well: the smallest int becomes level 1, the first
                    // in the table.
                    EXPECT_EQ(login.level, 1);
                }},
        RowCase{"CountersAtTheBottomOfInt",
                "UPDATE players SET state = json_set(state, '$.day', ?2, '$.ads', -2147483648, "
                "'$.rains', -2147483648, '$.goldClicks', -2147483648, '$.shakes', -2147483648) "
                "WHERE id = ?1",
                [](StoredDamageTest& test, const wire::StartPage::LoginResp& login) {
                    // The day is set to today so that the counters count as today's and not as
                    // those of a day gone by. A negative count has to read as nothing used: the
                    // allowance minus -2147483648 would not fit in 32 bits.
                    EXPECT_EQ(login.todayADRemainCount, test.balance.adPerDay);
                    EXPECT_EQ(login.redPocketRainData.levelCount, test.balance.daily.redPocketRain);
                    EXPECT_FALSE(login.todayGetGoldIsOver);
                    EXPECT_FALSE(login.todayShakeIsOver);
                    EXPECT_TRUE(test.Call(api::GetGold::id).msg);
                }},
        RowCase{"CountersAtTheTopOfInt",
                "UPDATE players SET state = json_set(state, '$.day', ?2, '$.goldStreak', "
                "2147483647, '$.signInDays', 2147483647, '$.lastSignInDay', ?3, '$.ads', "
                "2147483647) WHERE id = ?1",
                [](StoredDamageTest& test, const wire::StartPage::LoginResp& login) {
                    // The last sign-in is set to yesterday, so the run of days continues and its
                    // length matters. The count is held at kMaxCount, and the reward is the last
                    // one in the table, not one past its end.
                    EXPECT_EQ(login.signInData.signInDays, server::kMaxCount);
                    EXPECT_EQ(login.signInData.rewardMoney, test.balance.signInRewards.back());
                    EXPECT_EQ(login.todayADRemainCount, 0);
                    const auto gold =
                        test::ReadAnswer<wire::MainPage::GoldResp>(test.Call(api::GetGold::id));
                    EXPECT_TRUE(gold.intoCD) << "a streak that long is over";
                    const auto signIn =
                        test::ReadAnswer<wire::SignInResp>(test.Call(api::SignIn::id));
                    // One more day on a count already at its maximum leaves it there.
                    EXPECT_EQ(signIn.signInData.signInDays, server::kMaxCount);
                }},
        RowCase{"WaitsBeyondTheClock",
                "UPDATE players SET state = json_set(state, '$.day', ?2, '$.rainReadyAtMs', "
                "json('9223372036854775807'), '$.onlineReadyAtMs', json('-9223372036854775808'), "
                "'$.storeAnchorMs', 1e300) WHERE id = ?1",
                [](StoredDamageTest&, const wire::StartPage::LoginResp& login) {
                    // One wait ends at the largest 64-bit time and the other at the smallest.
                    // Neither may leave the player waiting, so both read as 0.
                    EXPECT_EQ(login.redPocketRainData.clickRedPocketRainCD, 0);
                    EXPECT_EQ(login.onlineRewardStatusInfo.nextRewardCD, 0);
                    // The store's anchor of 1e300 feeds into this value, which must still be a
                    // finite time that is not negative.
                    EXPECT_TRUE(std::isfinite(login.passTime) && login.passTime >= 0)
                        << login.passTime;
                }},
        RowCase{"HugeAmounts",
                "UPDATE players SET state = json_set(state, '$.money', 1e300, '$.storeGold', "
                "1e300) WHERE id = ?1",
                [](StoredDamageTest& test, const wire::StartPage::LoginResp& login) {
                    // Too much money is cut to the maximum and not reset to 0. The cast is there
                    // because the record carries a float.
                    EXPECT_EQ(login.money, static_cast<float>(server::kMaxAmount));
                    const auto collect = test::ReadAnswer<wire::Model::CollectResp>(
                        test.Call(api::Collect::id, engine::ToJson(wire::Model::CollectReq{1e9f})));
                    // The player is new and so at level 1; the request asks for far more than that
                    // store's limit, and the damaged 1e300 must not come through.
                    EXPECT_LE(collect.income, test.balance.Level(1)->limit);
                }},
        RowCase{"CashOutOfRangeIsWhatTheCashRecordsAddUpTo",
                "INSERT INTO cash (player, at, rmb, kind) VALUES (?1, 1, 1.5, 1), (?1, 2, 0.25, "
                "3), (?1, 3, 9e999, 3);"
                "UPDATE players SET state = json_set(state, '$.rmb', -1e300) WHERE id = ?1",
                [](StoredDamageTest&, const wire::StartPage::LoginResp& login) {
                    // The sum of the cash records replaces the damaged total: 1.5 + 0.25 = 1.75.
                    // SQLite reads 9e999 as infinity, and that record is left out.
                    EXPECT_EQ(login.rmb, 1.75f);
                }},
        RowCase{"OwedRewardsBeyondRange",
                "UPDATE players SET state = json_set(state, '$.shakeOwedType', 2, "
                "'$.shakeOwedValue', 1e300, '$.levelUpRewardOwed', 1e300) WHERE id = ?1",
                [](StoredDamageTest& test, const wire::StartPage::LoginResp&) {
                    const auto shake =
                        test::ReadAnswer<wire::ShakeRewardResp>(test.Call(api::ShakeReward::id));
                    EXPECT_TRUE(std::isfinite(shake.playerTotalMoney));
                    // The owed amount is paid out into the total, so the total is what has to stay
                    // within the maximum.
                    EXPECT_LE(shake.playerTotalMoney, server::kMaxAmount);
                    const auto reward =
                        test::ReadAnswer<wire::LevelUpRewardView::LevelUpRewardResp>(
                            test.Call(api::LevelUpReward::id, "{}"));
                    // The owed reward may be no higher than that of the last level.
                    EXPECT_LE(reward.rewardMoney, test.balance.levels.back().reward);
                }},
        RowCase{"FieldsOfTheWrongTypeKeepTheRest",
                "UPDATE players SET level = 3, state = json_set(state, '$.money', 1234.5, "
                "'$.ads', 'many', '$.level', 'high') WHERE id = ?1",
                [](StoredDamageTest& test, const wire::StartPage::LoginResp& login) {
                    // Here only the state's level is unreadable, so the column supplies it. Fields
                    // are repaired one by one: the valid money stays, and the unreadable ad count
                    // becomes a full allowance.
                    EXPECT_EQ(login.level, 3) << "the level column's";
                    EXPECT_EQ(login.money, 1234.5f);
                    EXPECT_EQ(login.todayADRemainCount, test.balance.adPerDay);
                    EXPECT_EQ(login.nickName, "alice");
                }},
        RowCase{"NotANumberStartsThePlayerAgainWithWhatTheOtherTablesKeep",
                "INSERT INTO cash (player, at, rmb, kind) VALUES (?1, 1, 2.5, 1);"
                "UPDATE players SET level = 5, state = '{\"money\": NaN, \"level\": 5}' WHERE "
                "id = ?1",
                [](StoredDamageTest&, const wire::StartPage::LoginResp& login) {
                    // NaN is not valid JSON, so nothing in the state can be used, not even its
                    // level. The level comes from the column and the cash from the records, while
                    // the money, which is kept nowhere else, starts at 0.
                    EXPECT_EQ(login.level, 5);
                    EXPECT_EQ(login.money, 0);
                    EXPECT_EQ(login.rmb, 2.5f);
                    EXPECT_EQ(login.nickName, "alice");
                }},
        RowCase{"ANumberBeyondDoubleStartsThePlayerAgainWithItsWithdrawals",
                "INSERT INTO cash (player, at, rmb, kind) VALUES (?1, 1, 3.0, 1), (?1, 2, -1.0, "
                "5);"
                "UPDATE players SET level = 4, state = '{\"level\": 4, \"money\": 1e999}' WHERE "
                "id = ?1",
                [](StoredDamageTest&, const wire::StartPage::LoginResp& login) {
                    EXPECT_EQ(login.level, 4);
                    // 3.0 earned less 1.0 withdrawn. The number 1e999 is too large for a double
                    // and makes the whole state unreadable, so the balance comes from the records.
                    EXPECT_EQ(login.rmb, 2.0f);
                    // The withdrawal record also tells which option was used, so the player cannot
                    // take it a second time.
                    EXPECT_EQ(login.withDrawList, std::vector<std::int32_t>{2})
                        << "the option of 1 yuan was used";
                }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StoredDamageTest, CashRecordsSessionTimesAndRankingLevelsAreHeldInRangeAsTheyAreRead) {
    StartAndLogIn();
    // Another player whose level column went wrong, and cash records out of range.
    Connect();
    // Leaves the new session with bob; his id is needed for the damage to his level below.
    const auto bob = test::ReadAnswer<wire::StartPage::WResponse>(
        Call(api::WLogin::id, engine::ToJson(wire::StartPage::WReq{"bob:1", ""})));
    test::ReadAnswer<wire::StartPage::LoginResp>(Login());  // the new session plays alice again
    StopServer();
    // Four records for alice: one good amount at an impossible time, one wholly good, and one
    // infinite amount in each direction. Bob gets the largest 32-bit level.
    ASSERT_TRUE(test::RunSql(database,
                             "UPDATE players SET level = 2147483647 WHERE id = ?2;"
                             "INSERT INTO cash (player, at, rmb, kind) VALUES (?1, "
                             "9223372036854775807, 0.5, 1), (?1, 4, 1.5, 1), (?1, 5, 9e999, 3), "
                             "(?1, 6, -9e999, 5);",
                             {playerId, bob.playerId}));
    StartServer();
    network->SetGameURL(http->Url("/"));

    const auto rank = test::ReadAnswer<wire::RankResp>(Call(api::Rank::id));
    // The ranking takes in bob without his ever logging in, so his level has to be held in range
    // when it is read, not by the repair at login.
    for (const auto& item : rank.rankItems) {
        EXPECT_GE(item.level, 1);
        EXPECT_LE(item.level, balance.MaxLevel()) << item.nickName;
    }
    const auto records = test::ReadAnswer<wire::RecordResp>(Call(api::Record::id));
    // Records out of range are still listed, with amount and time brought into range, and none is
    // dropped.
    ASSERT_EQ(records.records.size(), 4u);
    for (const auto& record : records.records) {
        EXPECT_TRUE(std::isfinite(record.rmb));
        EXPECT_LE(std::abs(record.rmb), server::kMaxAmount);
        EXPECT_FALSE(record.time.empty());
    }
    const auto bonus =
        test::ReadAnswer<wire::RedPocketDetailView::BonusData>(Call(api::GetBonusDetails::id));
    // Of 0.5, 1.5 and the two infinities only 1.5 counts: the 0.5 has an impossible time, and
    // including it would give 2.0.
    EXPECT_EQ(bonus.historyIncome, 1.5f) << "only the records in range count";

    // A session whose last use makes no sense has expired.
    StopServer();
    // The smallest 64-bit time: a plain "now minus last use" would overflow with it and might look
    // like a recent use.
    ASSERT_TRUE(test::RunSql(database, "UPDATE sessions SET last_used = ?2 WHERE player = ?1",
                             {playerId, std::numeric_limits<std::int64_t>::min()}));
    StartServer();
    network->SetGameURL(http->Url("/"));
    const Outcome refresh = Call(api::Refresh::id);
    EXPECT_FALSE(refresh.msg);
    // The error is read below, so its absence must end the test here.
    ASSERT_TRUE(refresh.error);
    EXPECT_EQ(refresh.error->errorCode, server::kInvalidSession);
    // The client is sent back to the start, where a new handshake gives it a new session.
    EXPECT_EQ(refresh.error->action, wire::kActionBackToStart);
}

}  // namespace
