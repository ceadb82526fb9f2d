#include "server/player_store.h"

#include <type_traits>

#include "engine/json/json_reader.h"
#include "engine/json/json_writer.h"

namespace server {

namespace {

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS players (id TEXT PRIMARY KEY NOT NULL, wechat TEXT UNIQUE NOT "
    "NULL, level INTEGER NOT NULL, state TEXT NOT NULL);"
    "CREATE INDEX IF NOT EXISTS players_level ON players (level DESC);"
    "CREATE TABLE IF NOT EXISTS codes (code TEXT PRIMARY KEY NOT NULL);"
    "CREATE TABLE IF NOT EXISTS devices (device TEXT NOT NULL, player TEXT NOT NULL, PRIMARY KEY "
    "(device, player));"
    "CREATE TABLE IF NOT EXISTS ads_used (ad_id TEXT PRIMARY KEY NOT NULL, player TEXT NOT "
    "NULL, at INTEGER NOT NULL);"
    "CREATE TABLE IF NOT EXISTS ads_completed (trans_id TEXT PRIMARY KEY NOT NULL, extra TEXT "
    "NOT NULL, at INTEGER NOT NULL);"
    "CREATE TABLE IF NOT EXISTS cash (seq INTEGER PRIMARY KEY AUTOINCREMENT, player TEXT NOT "
    "NULL, at INTEGER NOT NULL, rmb REAL NOT NULL, kind INTEGER NOT NULL);"
    "CREATE INDEX IF NOT EXISTS cash_player ON cash (player, seq);";

// The first player id; ids are decimal texts counted up from here.
constexpr std::int64_t kFirstPlayerId = 10000001;

void BindOne(sqlite3_stmt* statement, int index, std::string_view text) {
    sqlite3_bind_text64(statement, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}
void BindOne(sqlite3_stmt* statement, int index, std::int64_t value) {
    sqlite3_bind_int64(statement, index, value);
}
void BindOne(sqlite3_stmt* statement, int index, double value) {
    sqlite3_bind_double(statement, index, value);
}

template <class... Args>
void Bind(sqlite3_stmt* statement, Args... args) {
    int index = 0;
    (BindOne(statement, ++index, args), ...);
}

std::string ColumnText(sqlite3_stmt* statement, int column) {
    const auto* bytes = sqlite3_column_text(statement, column);
    return bytes ? std::string(reinterpret_cast<const char*>(bytes),
                               static_cast<std::size_t>(sqlite3_column_bytes(statement, column)))
                 : std::string();
}

}  // namespace

PlayerStore::PlayerStore(const std::filesystem::path& path) {
    if (sqlite3_open_v2(path.c_str(), &_database,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        const std::string reason = _database ? sqlite3_errmsg(_database) : "out of memory";
        sqlite3_close_v2(_database);
        _database = nullptr;
        throw StoreFailure("cannot open the database " + path.string() + ": " + reason);
    }
    sqlite3_busy_timeout(_database, 2000);
    try {
        // synchronous=FULL: a grant's commit is on disk before its answer goes out. Nothing in
        // a file from outside (triggers, views) may run functions on our behalf.
        Execute(
            "PRAGMA trusted_schema = OFF; PRAGMA journal_mode = WAL; PRAGMA synchronous = "
            "FULL;");
        Execute(kSchema);
    } catch (...) {
        sqlite3_close_v2(_database);
        _database = nullptr;
        throw;
    }
}

PlayerStore::~PlayerStore() {
    sqlite3_close_v2(_database);
}

void PlayerStore::Fail(const char* what) {
    throw StoreFailure(std::string(what) + ": " + sqlite3_errmsg(_database));
}

void PlayerStore::Execute(const char* sql) {
    if (sqlite3_exec(_database, sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
        Fail("statement failed");
    }
}

PlayerStore::Statement PlayerStore::Prepare(const char* sql) {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(_database, sql, -1, &raw, nullptr) != SQLITE_OK) {
        Fail("cannot prepare a statement");
    }
    return Statement(raw);
}

void PlayerStore::Begin() {
    Execute("BEGIN IMMEDIATE");
}

void PlayerStore::Commit() {
    Execute("COMMIT");
}

void PlayerStore::Rollback() noexcept {
    if (!sqlite3_get_autocommit(_database)) {
        sqlite3_exec(_database, "ROLLBACK", nullptr, nullptr, nullptr);
    }
}

std::optional<PlayerState> PlayerStore::FindPlayer(std::string_view playerId) {
    auto statement = Prepare("SELECT state FROM players WHERE id = ?1");
    Bind(statement.get(), playerId);
    const int code = sqlite3_step(statement.get());
    if (code == SQLITE_DONE) {
        return std::nullopt;
    }
    if (code != SQLITE_ROW) {
        Fail("cannot read a player");
    }
    auto state = engine::FromJson<PlayerState>(ColumnText(statement.get(), 0));
    if (!state) {
        throw StoreFailure("a player row does not read: " + state.error);
    }
    return state.value;
}

std::optional<std::string> PlayerStore::FindPlayerByWeChat(std::string_view weChatUser) {
    auto statement = Prepare("SELECT id FROM players WHERE wechat = ?1");
    Bind(statement.get(), weChatUser);
    const int code = sqlite3_step(statement.get());
    if (code == SQLITE_DONE) {
        return std::nullopt;
    }
    if (code != SQLITE_ROW) {
        Fail("cannot find a player");
    }
    return ColumnText(statement.get(), 0);
}

std::string PlayerStore::InsertPlayer(std::string_view weChatUser, const PlayerState& state) {
    auto count = Prepare("SELECT count(*) FROM players");
    if (sqlite3_step(count.get()) != SQLITE_ROW) {
        Fail("cannot count players");
    }
    const std::string id = std::to_string(kFirstPlayerId + sqlite3_column_int64(count.get(), 0));
    auto insert = Prepare("INSERT INTO players (id, wechat, level, state) VALUES (?1, ?2, ?3, ?4)");
    Bind(insert.get(), std::string_view(id), weChatUser, std::int64_t{state.level},
         std::string_view(engine::ToJson(state)));
    if (sqlite3_step(insert.get()) != SQLITE_DONE) {
        Fail("cannot insert a player");
    }
    return id;
}

void PlayerStore::SavePlayer(std::string_view playerId, const PlayerState& state) {
    auto statement = Prepare("UPDATE players SET level = ?2, state = ?3 WHERE id = ?1");
    const std::string json = engine::ToJson(state);
    Bind(statement.get(), playerId, std::int64_t{state.level}, std::string_view(json));
    if (sqlite3_step(statement.get()) != SQLITE_DONE || sqlite3_changes(_database) != 1) {
        Fail("cannot save a player");
    }
}

bool PlayerStore::UseCode(std::string_view code) {
    auto statement = Prepare("INSERT OR IGNORE INTO codes (code) VALUES (?1)");
    Bind(statement.get(), code);
    if (sqlite3_step(statement.get()) != SQLITE_DONE) {
        Fail("cannot mark a code");
    }
    return sqlite3_changes(_database) == 1;
}

void PlayerStore::BindDevice(std::string_view deviceId, std::string_view playerId) {
    auto statement = Prepare("INSERT OR IGNORE INTO devices (device, player) VALUES (?1, ?2)");
    Bind(statement.get(), deviceId, playerId);
    if (sqlite3_step(statement.get()) != SQLITE_DONE) {
        Fail("cannot bind a device");
    }
}

bool PlayerStore::IsDeviceBound(std::string_view deviceId, std::string_view playerId) {
    auto statement = Prepare("SELECT 1 FROM devices WHERE device = ?1 AND player = ?2");
    Bind(statement.get(), deviceId, playerId);
    return sqlite3_step(statement.get()) == SQLITE_ROW;
}

bool PlayerStore::UseAdId(std::string_view adId, std::string_view playerId, std::int64_t nowMs) {
    auto statement =
        Prepare("INSERT OR IGNORE INTO ads_used (ad_id, player, at) VALUES (?1, ?2, ?3)");
    Bind(statement.get(), adId, playerId, nowMs);
    if (sqlite3_step(statement.get()) != SQLITE_DONE) {
        Fail("cannot mark an ad id");
    }
    return sqlite3_changes(_database) == 1;
}

void PlayerStore::RecordAdCompletion(std::string_view transId, std::string_view extra,
                                     std::int64_t nowMs) {
    auto statement =
        Prepare("INSERT OR IGNORE INTO ads_completed (trans_id, extra, at) VALUES (?1, ?2, ?3)");
    Bind(statement.get(), transId, extra, nowMs);
    if (sqlite3_step(statement.get()) != SQLITE_DONE) {
        Fail("cannot record an ad completion");
    }
}

bool PlayerStore::AdCompleted(std::string_view transId) {
    auto statement = Prepare("SELECT 1 FROM ads_completed WHERE trans_id = ?1");
    Bind(statement.get(), transId);
    const int code = sqlite3_step(statement.get());
    if (code != SQLITE_ROW && code != SQLITE_DONE) {
        Fail("cannot look up an ad completion");
    }
    return code == SQLITE_ROW;
}

void PlayerStore::AddCash(std::string_view playerId, std::int64_t atMs, double rmb,
                          std::int32_t kind) {
    auto statement = Prepare("INSERT INTO cash (player, at, rmb, kind) VALUES (?1, ?2, ?3, ?4)");
    Bind(statement.get(), playerId, atMs, rmb, std::int64_t{kind});
    if (sqlite3_step(statement.get()) != SQLITE_DONE) {
        Fail("cannot add a cash record");
    }
}

std::vector<CashRow> PlayerStore::CashRecords(std::string_view playerId, int limit) {
    auto statement =
        Prepare("SELECT at, rmb, kind FROM cash WHERE player = ?1 ORDER BY seq DESC LIMIT ?2");
    Bind(statement.get(), playerId, std::int64_t{limit});
    std::vector<CashRow> rows;
    int code = 0;
    while ((code = sqlite3_step(statement.get())) == SQLITE_ROW) {
        rows.push_back({sqlite3_column_int64(statement.get(), 0),
                        sqlite3_column_double(statement.get(), 1),
                        static_cast<std::int32_t>(sqlite3_column_int(statement.get(), 2))});
    }
    if (code != SQLITE_DONE) {
        Fail("cannot read cash records");
    }
    return rows;
}

double PlayerStore::CashIncome(std::string_view playerId, std::int64_t fromMs, std::int64_t toMs) {
    auto statement = Prepare(
        "SELECT COALESCE(SUM(rmb), 0) FROM cash WHERE player = ?1 AND rmb > 0 AND at >= ?2 AND "
        "at < ?3");
    Bind(statement.get(), playerId, fromMs, toMs);
    if (sqlite3_step(statement.get()) != SQLITE_ROW) {
        Fail("cannot sum cash records");
    }
    return sqlite3_column_double(statement.get(), 0);
}

std::vector<RankRow> PlayerStore::TopLevels(int limit) {
    auto statement =
        Prepare("SELECT id, state, level FROM players ORDER BY level DESC, id ASC LIMIT ?1");
    Bind(statement.get(), std::int64_t{limit});
    std::vector<RankRow> rows;
    int code = 0;
    while ((code = sqlite3_step(statement.get())) == SQLITE_ROW) {
        const auto state = engine::FromJson<PlayerState>(ColumnText(statement.get(), 1));
        rows.push_back({ColumnText(statement.get(), 0), state.value.nickName,
                        static_cast<std::int32_t>(sqlite3_column_int(statement.get(), 2))});
    }
    if (code != SQLITE_DONE) {
        Fail("cannot read the ranking");
    }
    return rows;
}

std::int64_t PlayerStore::CountAbove(std::int32_t level) {
    auto statement = Prepare("SELECT count(*) FROM players WHERE level > ?1");
    Bind(statement.get(), std::int64_t{level});
    if (sqlite3_step(statement.get()) != SQLITE_ROW) {
        Fail("cannot count players");
    }
    return sqlite3_column_int64(statement.get(), 0);
}

}  // namespace server
