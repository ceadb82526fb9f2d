/*
 * Judges a finished soak run from two sides: what each client process reported and what the
 * server's database holds. CheckSoak first tests each client on its own, then reads the tables
 * through a read-only connection, then loads each player through the server's own store and checks
 * it against the money records, and last compares each client's final report with the stored
 * player. Findings are gathered as text in one list of violations, so one finding rarely hides the
 * others; only a database that cannot be opened or read ends the work early. The last comparison
 * presumes that nothing changed a player after its client's last answer.
 */
#include "app/soak/soak_checks.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>

#include "server/player_store.h"
#include "wire/account_records.h"

namespace app {

namespace {

// Money records may differ from the stored cash by the rounding of their sum.
constexpr double kCashTolerance = 1e-3;
// The client shows cash as a float, the server keeps a double.
constexpr double kShownCashTolerance = 0.005;
// The client adds a collect's income to its float balance, the server to a double: past 2^24
// the sums part by float rounding, a few millionths of the balance over a day. One lost
// answer's income is far more.
constexpr double kGoldRoundingShare = 1e-5;

// The bound is the larger of two: four float steps at the shown value, or the share of the stored
// gold. At 1,000,000 stored the share allows a difference of 10, far above four steps of 0.0625.
// The steps matter where the share vanishes or turns negative, at a stored balance of zero or
// below.
bool SameGold(float shown, double stored) {
    const double difference = std::fabs(static_cast<double>(shown) - stored);
    const double ulp = std::fabs(std::nextafter(shown, HUGE_VALF) - shown);
    return difference <= std::max(4 * static_cast<double>(ulp), kGoldRoundingShare * stored);
}
// The client's failures of its own making: time limits and transport.
constexpr const char* kClientFailureCode = "1000";

// SQLite refuses to close a connection that still has unfinished statements. Query finishes its
// own before it returns, so the close at the end of CheckSoak goes through.
struct DatabaseCloser {
    void operator()(sqlite3* database) const { sqlite3_close(database); }
};
struct StatementFinisher {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Database = std::unique_ptr<sqlite3, DatabaseCloser>;
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinisher>;

// Runs a query and hands each row to `row`; false (with the reason in `error`) when it fails.
template <class Row>
bool Query(sqlite3* database, const char* sql, Row&& row, std::string& error) {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(database, sql, -1, &raw, nullptr) != SQLITE_OK) {
        error = std::string(sql) + ": " + sqlite3_errmsg(database);
        return false;
    }
    // From here the statement is finished on each way out, also when `row` throws. A failed
    // prepare leaves no statement, so the return above has nothing to free.
    const Statement statement(raw);
    int code = SQLITE_ROW;
    while ((code = sqlite3_step(raw)) == SQLITE_ROW) {
        row(raw);
    }
    // The loop also ends on an error halfway, and only SQLITE_DONE means that the rows were read
    // to the end. Rows handed over before a failure keep their effect on the caller's data.
    if (code != SQLITE_DONE) {
        error = std::string(sql) + ": " + sqlite3_errmsg(database);
        return false;
    }
    return true;
}

// SQLite gives a null pointer for NULL, which must not reach the std::string constructor, so NULL
// reads as empty text. The copy is needed because the pointer dies with the next step of the
// statement.
std::string Text(sqlite3_stmt* statement, int column) {
    const auto* text = sqlite3_column_text(statement, column);
    return text ? reinterpret_cast<const char*>(text) : "";
}

struct MoneyRecords {
    double sum = 0;
    std::int64_t withdrawals = 0;
};

// Checks that need nothing but the client's own report. They add to `violations` and go on, except
// when there is no summary to judge.
void CheckClient(const ClientOutcome& client, const SoakLimits& limits,
                 std::vector<std::string>& violations) {
    const auto fail = [&](const std::string& what) {
        violations.push_back(client.name + ": " + what);
    };
    const ClientReport& report = client.report;
    if (client.exitStatus != 0) {
        fail(client.exitStatus < 0 ? "did not end by itself"
                                   : SoakLine("exited with status %d", client.exitStatus));
    }
    // Without a summary the other fields of the report say nothing about the run, and testing them
    // would only add false findings.
    if (!report.parsed) {
        fail("printed no summary");
        return;
    }
    if (!report.reachedMain) {
        fail("never reached the main page");
    }
    if (report.logErrors > 0) {
        fail(SoakLine("%d log errors", report.logErrors));
    }
    if (const auto found = report.errors.find(kClientFailureCode); found != report.errors.end()) {
        fail(SoakLine("%lld calls failed in the client (time limit or transport)",
                      static_cast<long long>(found->second)));
    }
    // A made-up mark for the start of the run, so that the first real mark goes through the same
    // comparison as the later ones.
    ClientHour before;
    before.level = report.startLevel;
    before.gold = -1;  // any gold at the first mark is a change
    for (const ClientHour& hour : report.hours) {
        // `answered` is a running total, so it has to rise from mark to mark: 120 followed by 120
        // means that a whole stretch passed without an answer.
        if (hour.answered <= before.answered) {
            fail(SoakLine("no call answered between %.0f s and %.0f s of game time",
                          before.gameSeconds, hour.gameSeconds));
        }
        // Either value moving is enough, in either direction: level 5 with gold going from 300 to
        // 250 passes, since spending is play too.
        if (hour.level == before.level && hour.gold == before.gold) {
            fail(SoakLine("neither level nor gold changed between %.0f s and %.0f s of game time",
                          before.gameSeconds, hour.gameSeconds));
        }
        before = hour;
    }
    // The share and the fixed allowance add up: with a share of 0.1 and 20 MiB, a warm-up peak of
    // 200 MiB allows 240. A warm-up value of zero skips the check.
    if (report.memoryAtWarmUp > 0 &&
        report.memoryAtEnd >
            report.memoryAtWarmUp * (1 + limits.memoryGrowthShare) + limits.memoryGrowthMiB) {
        fail(SoakLine("peak memory grew from %.1f MiB after the warm-up to %.1f MiB",
                      report.memoryAtWarmUp, report.memoryAtEnd));
    }
    if (report.playerId.empty()) {
        fail("never had a player");
    }
}

}  // namespace

SoakVerdict CheckSoak(const std::filesystem::path& database,
                      const std::vector<ClientOutcome>& clients, const SoakLimits& limits) {
    SoakVerdict verdict;
    auto& violations = verdict.violations;
    std::map<std::string, std::string> playedBy;
    for (const ClientOutcome& client : clients) {
        CheckClient(client, limits, violations);
        const std::string& id = client.report.playerId;
        if (id.empty()) {
            continue;
        }
        // emplace keeps the first client of a player, so a third one with the same id is reported
        // against the first, not the second.
        if (const auto [other, added] = playedBy.emplace(id, client.name); !added) {
            violations.push_back(client.name + ": plays player " + id + ", as " + other->second +
                                 " does");
        }
    }

    sqlite3* raw = nullptr;
    // Read-only without the create flag: a missing file is an error here instead of a new, empty
    // database.
    if (sqlite3_open_v2(database.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        violations.push_back("server: cannot open " + database.string());
        // SQLite can hand out a connection even when opening fails, and it has to be closed;
        // closing null does nothing.
        sqlite3_close(raw);
        return verdict;
    }
    const Database db(raw);
    std::string error;
    std::vector<std::string> players;
    std::map<std::string, MoneyRecords> money;
    // The chain stops at the first query that fails, which leaves that query's reason in `error`.
    // The counts in the verdict are then incomplete.
    const bool read =
        Query(
            raw, "SELECT id FROM players",
            [&](sqlite3_stmt* row) { players.push_back(Text(row, 0)); }, error) &&
        Query(
            raw, "SELECT ad_id, COUNT(*) FROM ads_used GROUP BY ad_id HAVING COUNT(*) > 1",
            [&](sqlite3_stmt* row) {
                violations.push_back(
                    SoakLine("server: ad id %s rewarded %lld times", Text(row, 0).c_str(),
                             static_cast<long long>(sqlite3_column_int64(row, 1))));
            },
            error) &&
        Query(
            raw, "SELECT COUNT(*) FROM ads_used WHERE player NOT IN (SELECT id FROM players)",
            [&](sqlite3_stmt* row) {
                // COUNT(*) gives a row even when nothing matches, so zero has to be filtered out
                // here.
                if (const auto strays = sqlite3_column_int64(row, 0); strays > 0) {
                    violations.push_back(SoakLine("server: %lld ad rewards of no player",
                                                  static_cast<long long>(strays)));
                }
            },
            error) &&
        Query(
            raw, "SELECT COUNT(*) FROM ads_used",
            [&](sqlite3_stmt* row) { verdict.server.adsRewarded = sqlite3_column_int64(row, 0); },
            error) &&
        Query(
            raw, "SELECT player, rmb, kind FROM cash",
            [&](sqlite3_stmt* row) {
                MoneyRecords& records = money[Text(row, 0)];
                records.sum += sqlite3_column_double(row, 1);
                if (sqlite3_column_int(row, 2) == wire::kRecordWithdrawal) {
                    ++records.withdrawals;
                    ++verdict.server.withdrawals;
                }
                ++verdict.server.moneyRecords;
            },
            error);
    if (!read) {
        violations.push_back("server: " + error);
        return verdict;
    }
    verdict.server.players = static_cast<std::int64_t>(players.size());

    // Optional, so that the constructor can run inside the try block while the store lives on
    // after it.
    std::optional<server::PlayerStore> store;
    try {
        store.emplace(database);
    } catch (const std::exception& failure) {
        violations.push_back(std::string("server: ") + failure.what());
        return verdict;
    }
    std::map<std::string, server::PlayerState> states;
    // A player that cannot be loaded is reported and skipped, and the others are still checked. It
    // stays out of `states`, so a client that played it is also reported below as not in the
    // database.
    for (const std::string& id : players) {
        std::optional<server::PlayerState> state;
        try {
            state = store->FindPlayer(id);
        } catch (const std::exception& failure) {
            violations.push_back("player " + id + ": " + failure.what());
            continue;
        }
        if (!state) {
            violations.push_back("player " + id + ": listed but not readable");
            continue;
        }
        if (state->money < 0 || state->rmb < 0) {
            violations.push_back(
                SoakLine("player %s: gold %.2f, cash %.2f", id.c_str(), state->money, state->rmb));
        }
        // A player without money records gets zeros here, and so passes only with no cash and no
        // withdrawals.
        const MoneyRecords& records = money[id];
        if (std::fabs(records.sum - state->rmb) > kCashTolerance) {
            violations.push_back(
                SoakLine("player %s: cash %.4f, but its money records add up to %.4f", id.c_str(),
                         state->rmb, records.sum));
        }
        if (records.withdrawals != static_cast<std::int64_t>(state->withDrawList.size())) {
            violations.push_back(SoakLine("player %s: %zu withdrawals, %lld withdrawal records",
                                          id.c_str(), state->withDrawList.size(),
                                          static_cast<long long>(records.withdrawals)));
        }
        // Moved only now, since the checks above still read the state.
        states.emplace(id, std::move(*state));
    }

    for (const ClientOutcome& client : clients) {
        const ClientReport& report = client.report;
        if (report.playerId.empty()) {
            continue;
        }
        const auto found = states.find(report.playerId);
        if (found == states.end()) {
            violations.push_back(client.name + ": player " + report.playerId +
                                 " is not in the database");
            continue;
        }
        const server::PlayerState& stored = found->second;
        // The level must match exactly; gold and cash get the room that the client's floats need.
        if (report.level != stored.level || !SameGold(report.gold, stored.money) ||
            std::fabs(static_cast<double>(report.cash) - stored.rmb) > kShownCashTolerance) {
            // Nine significant digits tell any two floats apart, so a gold difference that failed
            // the check is visible in the message.
            violations.push_back(SoakLine(
                "%s: last answered level %d, gold %.9g, cash %.4f; stored level %d, gold %.9g, "
                "cash %.4f",
                client.name.c_str(), report.level, static_cast<double>(report.gold),
                static_cast<double>(report.cash), stored.level, stored.money, stored.rmb));
        }
    }
    return verdict;
}

}  // namespace app
