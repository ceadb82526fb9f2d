/*
 * Looks up one player in the SQLite file and turns the stored JSON state into a ServerRow. Each
 * call opens a connection, runs one query and closes both on every way out. A failure fills
 * `error` and returns empty; on success `error` is left as it was.
 */
#include "app/explore/stored_row.h"

#include <sqlite3.h>

#include <memory>

#include "engine/json/json_reader.h"
#include "server/player_state.h"

namespace app {

std::optional<ServerRow> ReadStoredRow(const std::filesystem::path& database,
                                       const std::string& playerId, const DailyFlyLimits& limits,
                                       std::string& error) {
    sqlite3* raw = nullptr;
    const int opened = sqlite3_open_v2(database.c_str(), &raw,
                                       SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    // Owned before the result is checked, because SQLite usually hands out a handle even when
    // opening fails, and it must be closed. The statement is declared later and so finalized
    // first; sqlite3_close refuses while one is open.
    const std::unique_ptr<sqlite3, int (*)(sqlite3*)> db(raw, sqlite3_close);
    if (opened != SQLITE_OK) {
        error = "cannot open " + database.string();
        return std::nullopt;
    }
    // The server holds its write lock only for a commit.
    sqlite3_busy_timeout(db.get(), 2000);
    sqlite3_stmt* rawQuery = nullptr;
    if (sqlite3_prepare_v2(db.get(), "SELECT state FROM players WHERE id = ?1", -1, &rawQuery,
                           nullptr) != SQLITE_OK) {
        error = sqlite3_errmsg(db.get());
        return std::nullopt;
    }
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> query(rawQuery, sqlite3_finalize);
    sqlite3_bind_text(query.get(), 1, playerId.c_str(), static_cast<int>(playerId.size()),
                      SQLITE_TRANSIENT);
    if (sqlite3_step(query.get()) != SQLITE_ROW) {
        error = "no row for player " + playerId;
        return std::nullopt;
    }
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(query.get(), 0));
    // A NULL column gives a null pointer, read here as an empty text.
    const auto state = engine::FromJson<server::PlayerState>(text ? text : "");
    if (!state) {
        error = "the row of " + playerId + " does not read: " + state.error;
        return std::nullopt;
    }
    ServerRow row;
    row.numbers = {state.value.level, state.value.money, state.value.rmb};
    row.onlineReadyAtMs = state.value.onlineReadyAtMs;
    row.rainReadyAtMs = state.value.rainReadyAtMs;
    // The row stores what was used today, the result what is left: a limit of 5 with 2 used gives
    // 3.
    row.flyBoxesLeft = limits.boxes - state.value.flyBoxes;
    row.flyBoxReadyAtMs = state.value.flyBoxReadyAtMs;
    row.flyPocketsLeft = limits.pockets - state.value.flyPockets;
    row.flyPocketReadyAtMs = state.value.flyPocketReadyAtMs;
    return row;
}

}  // namespace app
