/*
 * Checks the two halves of judging a soak run: reading back the summary that an autoplay client
 * prints, and comparing such reports with the server's database. The first half formats a known
 * summary and parses the text again. The second fills a PlayerStore on disk, builds client
 * outcomes by hand, and passes both to CheckSoak, which returns the server's totals and a list of
 * violations. The store must be committed before the check, since CheckSoak is given only the
 * file's path.
 */
#include "app/soak/soak_checks.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/autoplay/autoplay_run.h"
#include "app/soak/soak_report.h"
#include "server/player_store.h"
#include "support/scratch_folder.h"
#include "wire/account_records.h"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

app::AutoplaySummary TwoHours() {
    app::AutoplaySummary summary;
    summary.reachedMain = true;
    summary.lastScreen = "main";
    summary.playerId = "10000007";
    summary.startLevel = 1;
    summary.level = 12;
    summary.gold = 123456.789f;
    summary.cash = 0.37f;
    summary.requests = {{"collect", 40}, {"levelup", 12}};
    summary.errors = {{"1000", 2}, {"6", 5}};
    // Each row holds the game time in seconds, the level, the gold and the calls answered so far.
    // The gold of the first has a fraction, to show what printing does to it.
    summary.hours = {{3600, 8, 5000.4f, 30}, {7200, 12, 123456.789f, 45}};
    summary.warmUpSeconds = 3600;
    summary.peakMemoryAtWarmUp = 36 * 1024 * 1024;
    summary.peakMemoryAtEnd = 37 * 1024 * 1024 + 512 * 1024;
    summary.gameSeconds = 7200;
    summary.realSeconds = 9.5;
    summary.logErrors = 1;
    return summary;
}

TEST(SoakReport, ReadsBackWhatTheAutoplayPrints) {
    const app::ClientReport report = app::ParseSummary(app::FormatSummary(TwoHours()));
    ASSERT_TRUE(report.parsed);
    EXPECT_EQ(report.gameSeconds, 7200);
    EXPECT_DOUBLE_EQ(report.realSeconds, 9.5);
    EXPECT_TRUE(report.reachedMain);
    EXPECT_EQ(report.playerId, "10000007");
    EXPECT_EQ(report.startLevel, 1);
    EXPECT_EQ(report.level, 12);
    // The final gold is printed with enough digits to give back the same float, while the hourly
    // rows carry whole gold only: 5000.4 is read back as 5000.
    EXPECT_EQ(report.gold, 123456.789f) << "to the float";
    EXPECT_EQ(report.cash, 0.37f);
    EXPECT_EQ(report.Requests(), 52);
    EXPECT_EQ(report.Errors(), 7);
    ASSERT_EQ(report.hours.size(), 2u);
    EXPECT_EQ(report.hours[0].gameSeconds, 3600);
    EXPECT_EQ(report.hours[0].level, 8);
    EXPECT_EQ(report.hours[0].gold, 5000);
    EXPECT_EQ(report.hours[1].answered, 45);
    EXPECT_EQ(report.warmUpSeconds, 3600);
    EXPECT_DOUBLE_EQ(report.memoryAtWarmUp, 36.0);
    // The summary holds bytes and the report MiB: 37 MiB plus 512 KiB is 37.5.
    EXPECT_DOUBLE_EQ(report.memoryAtEnd, 37.5);
    EXPECT_EQ(report.logErrors, 1);
}

TEST(SoakReport, ShortRunsNoPlayerAndOtherTextRead) {
    app::AutoplaySummary summary = TwoHours();
    summary.playerId.clear();
    summary.peakMemoryAtWarmUp = 0;
    // A run shorter than an hour still has one row, at its end, and no memory figure after the
    // warm-up.
    summary.hours = {{300, 3, 90, 7}};
    const app::ClientReport shortRun = app::ParseSummary(app::FormatSummary(summary));
    ASSERT_TRUE(shortRun.parsed);
    EXPECT_EQ(shortRun.playerId, "");
    EXPECT_EQ(shortRun.memoryAtWarmUp, 0);
    EXPECT_DOUBLE_EQ(shortRun.memoryAtEnd, 37.5);
    ASSERT_EQ(shortRun.hours.size(), 1u);
    EXPECT_EQ(shortRun.hours[0].gameSeconds, 300);

    EXPECT_FALSE(app::ParseSummary("").parsed);
    // An indented line that looks like part of a summary is not enough to count as one.
    EXPECT_FALSE(app::ParseSummary("idletower: cannot draw\n  requests: x=1\n").parsed);
}

// A database with a sound player and, when asked, one that breaks every rule of the server's
// books, and the reports of clients against them.
class SoakChecks : public ::testing::Test {
  protected:
    // The sound player's books agree: the records 0.6 + 0.2 - 0.3 give the stored cash of 0.5, and
    // its one withdrawal has one withdrawal record. The broken player has negative gold, cash of
    // 1.0 against records of 0.7, and a withdrawal without a record; the second ad reward belongs
    // to a player who does not exist.
    void Fill(bool withBroken) {
        server::PlayerStore store(database);
        store.Begin();
        server::PlayerState sound;
        sound.level = 5;
        sound.money = 100.5;
        sound.rmb = 0.5;
        sound.withDrawList = {1};
        soundId = store.InsertPlayer("sound", sound);
        store.AddCash(soundId, 1, 0.6, 0);
        store.AddCash(soundId, 2, 0.2, 1);
        store.AddCash(soundId, 3, -0.3, wire::kRecordWithdrawal);
        store.UseAdId("ad-1", soundId, 1);
        if (withBroken) {
            server::PlayerState broken;
            broken.level = 3;
            broken.money = -1;
            broken.rmb = 1.0;
            broken.withDrawList = {1};
            brokenId = store.InsertPlayer("broken", broken);
            store.AddCash(brokenId, 1, 0.7, 0);
            store.UseAdId("ad-2", "nobody", 1);
        }
        store.Commit();
    }

    // A healthy client by default: it ended with status 0, made progress between its two hours,
    // and its memory grew by only 1 MiB. A test then spoils just the fields it is about.
    static app::ClientOutcome Client(const std::string& name, const std::string& player,
                                     std::int32_t level, float gold, float cash) {
        app::ClientOutcome client;
        client.name = name;
        client.exitStatus = 0;
        app::ClientReport& report = client.report;
        report.parsed = true;
        report.reachedMain = true;
        report.playerId = player;
        report.startLevel = 1;
        report.level = level;
        report.gold = gold;
        report.cash = cash;
        report.hours = {{3600, 2, 50, 30}, {7200, level, gold, 60}};
        report.warmUpSeconds = 3600;
        report.memoryAtWarmUp = 36;
        report.memoryAtEnd = 37;
        return client;
    }

    // Must stay above `database`, whose initializer uses it; members are initialized in the order
    // of declaration.
    test::ScratchFolder scratch;
    std::filesystem::path database = scratch / "server.db";
    std::string soundId;
    std::string brokenId;
};

TEST_F(SoakChecks, ASoundRunHasNoViolations) {
    Fill(false);
    const auto verdict = app::CheckSoak(database, {Client("client-01", soundId, 5, 100.5f, 0.5f)});
    EXPECT_THAT(verdict.violations, IsEmpty());
    EXPECT_EQ(verdict.server.players, 1);
    EXPECT_EQ(verdict.server.adsRewarded, 1);
    // The withdrawal counts as a money record too, so the two incomes and it make 3.
    EXPECT_EQ(verdict.server.moneyRecords, 3);
    EXPECT_EQ(verdict.server.withdrawals, 1);
}

TEST_F(SoakChecks, EveryBrokenRuleIsNamed) {
    Fill(true);
    app::ClientOutcome stalled = Client("client-01", soundId, 5, 100.5f, 0.5f);
    // Both hours have the same level, gold and count of answered calls, which breaks two rules at
    // once: no call was answered, and nothing changed.
    stalled.report.hours = {{3600, 5, 100.5f, 30}, {7200, 5, 100.5f, 30}};
    stalled.report.memoryAtEnd = 48;
    stalled.report.errors = {{"1000", 2}};
    stalled.exitStatus = 1;
    // Gold and cash match the stored player, so the level, 4 against the stored 3, is this
    // client's only fault.
    app::ClientOutcome wrong = Client("client-02", brokenId, 4, -1, 1);
    app::ClientOutcome twin = Client("client-03", soundId, 5, 100.5f, 0.5f);
    // Keeps its default outcome, with no exit status and no parsed report, and each of these is a
    // violation of its own.
    app::ClientOutcome silent;
    silent.name = "client-04";
    const auto verdict = app::CheckSoak(database, {stalled, wrong, twin, silent});
    EXPECT_THAT(
        verdict.violations,
        UnorderedElementsAre(
            "client-01: exited with status 1",
            "client-01: 2 calls failed in the client (time limit or transport)",
            "client-01: no call answered between 3600 s and 7200 s of game time",
            "client-01: neither level nor gold changed between 3600 s and 7200 s of game time",
            "client-01: peak memory grew from 36.0 MiB after the warm-up to 48.0 MiB",
            "client-03: plays player " + soundId + ", as client-01 does",
            "client-04: did not end by itself", "client-04: printed no summary",
            "server: 1 ad rewards of no player", "player " + brokenId + ": gold -1.00, cash 1.00",
            "player " + brokenId + ": cash 1.0000, but its money records add up to 0.7000",
            "player " + brokenId + ": 1 withdrawals, 0 withdrawal records",
            HasSubstr("client-02: last answered level 4")));
}

// Past 2^24 the client's float sum of incomes parts from the server's double by rounding; a
// lost answer's income is still caught.
TEST_F(SoakChecks, GoldIsComparedWithinTheClientsFloatRounding) {
    // Near 479 million, neighbouring floats are 32 apart, so many small sums can drift: a gap of
    // 1563 passes, while one of about 300,000 does not. At 100.5 the rounding is tiny, and a gap
    // of 1 is already an error.
    const struct {
        double stored;
        float shown;
        bool same;
    } cases[] = {
        {100.5, 100.5f, true},
        {100.5, 101.5f, false},
        {479485925, 479487488.0f, true},
        {479485925, 479185925.0f, false},
    };
    for (const auto& c : cases) {
        // The whole part of the shown gold differs in each case, so each gets a fresh database.
        const std::filesystem::path file =
            scratch / ("gold-" + std::to_string(static_cast<long long>(c.shown)) + ".db");
        std::string id;
        {
            // The inner block closes the store before CheckSoak opens the same file.
            server::PlayerStore store(file);
            store.Begin();
            server::PlayerState state;
            state.money = c.stored;
            id = store.InsertPlayer("gold", state);
            store.Commit();
        }
        app::ClientOutcome client = Client("client-01", id, 1, c.shown, 0);
        // A single row leaves no two hours to compare, so the verdict depends on the gold alone.
        client.report.hours = {{3600, 1, c.shown, 30}};
        const auto verdict = app::CheckSoak(file, {client});
        EXPECT_EQ(verdict.violations.empty(), c.same)
            << c.stored << " shown as " << c.shown << ": "
            << (verdict.violations.empty() ? "" : verdict.violations.front());
    }
}

TEST_F(SoakChecks, AMissingDatabaseIsAViolation) {
    // With no clients given, the one violation can only come from the database.
    const auto verdict = app::CheckSoak(scratch / "none.db", {});
    EXPECT_THAT(verdict.violations, ElementsAre(HasSubstr("cannot open")));
}

}  // namespace
