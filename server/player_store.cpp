#include "server/player_store.h"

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
    "CREATE INDEX IF NOT EXISTS cash_player ON cash (player, seq);"
    "CREATE TABLE IF NOT EXISTS sessions (digest TEXT PRIMARY KEY NOT NULL, sealed_key TEXT NOT "
    "NULL, device TEXT NOT NULL, player TEXT NOT NULL, last_used INTEGER NOT NULL);"
    "CREATE INDEX IF NOT EXISTS sessions_last_used ON sessions (last_used);";

// The first player id; ids are decimal texts counted up from here.
constexpr std::int64_t kFirstPlayerId = 10000001;

// Past this many kept players the memory starts over; rows are read again as they are used.
constexpr std::size_t kMaxKeptPlayers = 20000;

}  // namespace

PlayerStore::PlayerStore(const std::filesystem::path& path) {
    // The connection is only ever used by one thread at a time, so SQLite's own locking of
    // every call is not needed.
    if (sqlite3_open_v2(path.c_str(), &_database,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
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
    _statements = std::make_unique<StatementCache>(_database);
}

PlayerStore::~PlayerStore() {
    _statements.reset();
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

Query PlayerStore::Prepare(const char* sql) {
    sqlite3_stmt* statement = _statements->Get(sql);
    if (!statement) {
        Fail("cannot prepare a statement");
    }
    return Query(statement);
}

void PlayerStore::Run(const char* sql, const char* what) {
    if (Prepare(sql).Step() != SQLITE_DONE) {
        Fail(what);
    }
}

void PlayerStore::ForgetKept() noexcept {
    _players.clear();
    _touched.clear();
    ForgetRanking();
}

void PlayerStore::ForgetUncommitted() noexcept {
    _playersWritten.clear();
    _rankingWritten = false;
    _othersWritten = false;
    _sessionsWritten = false;
    _readUncommitted = false;
}

void PlayerStore::ReadPlayer(const std::string& playerId) {
    _readUncommitted = _readUncommitted || _playersWritten.contains(playerId);
}

void PlayerStore::Begin() {
    Run("BEGIN IMMEDIATE", "cannot begin a transaction");
}

void PlayerStore::Commit() {
    if (Prepare("COMMIT").Step() != SQLITE_DONE) {
        const std::string reason = sqlite3_errmsg(_database);
        Rollback();
        throw StoreFailure("cannot commit: " + reason);
    }
    _touched.clear();
    ForgetUncommitted();
}

void PlayerStore::Rollback() noexcept {
    if (!sqlite3_get_autocommit(_database)) {
        sqlite3_exec(_database, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    ForgetKept();
    ForgetUncommitted();
}

bool PlayerStore::InTransaction() const {
    return !sqlite3_get_autocommit(_database);
}

void PlayerStore::Savepoint() {
    _touched.clear();
    _readUncommitted = false;
    Run("SAVEPOINT call", "cannot mark a savepoint");
}

void PlayerStore::Release() {
    Run("RELEASE call", "cannot release a savepoint");
    _touched.clear();
}

void PlayerStore::RollbackToSavepoint() noexcept {
    const bool undone = sqlite3_exec(_database, "ROLLBACK TO call; RELEASE call", nullptr, nullptr,
                                     nullptr) == SQLITE_OK;
    if (!undone) {
        // The transaction itself may be gone; nothing kept can be trusted then.
        ForgetKept();
        return;
    }
    for (const std::string& playerId : _touched) {
        _players.erase(playerId);
    }
    if (!_touched.empty()) {
        ForgetRanking();
    }
    _touched.clear();
}

std::int64_t PlayerStore::ChangeCount() const {
    return sqlite3_total_changes64(_database);
}

std::optional<PlayerState> PlayerStore::FindPlayer(std::string_view playerId) {
    const std::string id(playerId);
    ReadPlayer(id);
    if (const auto kept = _players.find(id); kept != _players.end()) {
        return kept->second;
    }
    auto query = Prepare("SELECT state FROM players WHERE id = ?1");
    query.Bind(playerId);
    const int code = query.Step();
    if (code == SQLITE_DONE) {
        return std::nullopt;
    }
    if (code != SQLITE_ROW) {
        Fail("cannot read a player");
    }
    auto state = engine::FromJson<PlayerState>(query.Text(0));
    if (!state) {
        throw StoreFailure("a player row does not read: " + state.error);
    }
    if (_players.size() >= kMaxKeptPlayers) {
        _players.clear();
    }
    _players.emplace(id, state.value);
    return std::move(state.value);
}

std::optional<std::string> PlayerStore::FindPlayerByWeChat(std::string_view weChatUser) {
    ReadOthers();
    auto query = Prepare("SELECT id FROM players WHERE wechat = ?1");
    query.Bind(weChatUser);
    const int code = query.Step();
    if (code == SQLITE_DONE) {
        return std::nullopt;
    }
    if (code != SQLITE_ROW) {
        Fail("cannot find a player");
    }
    return query.Text(0);
}

std::string PlayerStore::InsertPlayer(std::string_view weChatUser, const PlayerState& state) {
    ReadOthers();  // the count of players
    std::string id;
    {
        auto count = Prepare("SELECT count(*) FROM players");
        if (count.Step() != SQLITE_ROW) {
            Fail("cannot count players");
        }
        id = std::to_string(kFirstPlayerId + count.Int(0));
    }
    auto insert = Prepare("INSERT INTO players (id, wechat, level, state) VALUES (?1, ?2, ?3, ?4)");
    insert.Bind(std::string_view(id), weChatUser, std::int64_t{state.level},
                std::string_view(engine::ToJson(state)));
    if (insert.Step() != SQLITE_DONE) {
        Fail("cannot insert a player");
    }
    _touched.push_back(id);
    ForgetRanking();
    _playersWritten.insert(id);
    _rankingWritten = true;
    _othersWritten = true;
    return id;
}

void PlayerStore::SavePlayer(std::string_view playerId, const PlayerState& state) {
    const std::string id(playerId);
    const auto kept = _players.find(id);
    if (kept != _players.end() && kept->second == state) {
        return;
    }
    auto query = Prepare("UPDATE players SET level = ?2, state = ?3 WHERE id = ?1");
    const std::string json = engine::ToJson(state);
    query.Bind(playerId, std::int64_t{state.level}, std::string_view(json));
    if (query.Step() != SQLITE_DONE || sqlite3_changes(_database) != 1) {
        Fail("cannot save a player");
    }
    _touched.push_back(id);
    _playersWritten.insert(id);
    if (kept == _players.end() || kept->second.level != state.level ||
        kept->second.nickName != state.nickName) {
        ForgetRanking();
        _rankingWritten = true;
    }
    if (kept != _players.end()) {
        kept->second = state;
    } else {
        _players.emplace(id, state);
    }
}

bool PlayerStore::UseCode(std::string_view code) {
    ReadOthers();
    _othersWritten = true;
    auto query = Prepare("INSERT OR IGNORE INTO codes (code) VALUES (?1)");
    query.Bind(code);
    if (query.Step() != SQLITE_DONE) {
        Fail("cannot mark a code");
    }
    return sqlite3_changes(_database) == 1;
}

void PlayerStore::BindDevice(std::string_view deviceId, std::string_view playerId) {
    _othersWritten = true;
    auto query = Prepare("INSERT OR IGNORE INTO devices (device, player) VALUES (?1, ?2)");
    query.Bind(deviceId, playerId);
    if (query.Step() != SQLITE_DONE) {
        Fail("cannot bind a device");
    }
}

bool PlayerStore::IsDeviceBound(std::string_view deviceId, std::string_view playerId) {
    ReadOthers();
    auto query = Prepare("SELECT 1 FROM devices WHERE device = ?1 AND player = ?2");
    query.Bind(deviceId, playerId);
    return query.Step() == SQLITE_ROW;
}

bool PlayerStore::UseAdId(std::string_view adId, std::string_view playerId, std::int64_t nowMs) {
    ReadOthers();
    _othersWritten = true;
    auto query = Prepare("INSERT OR IGNORE INTO ads_used (ad_id, player, at) VALUES (?1, ?2, ?3)");
    query.Bind(adId, playerId, nowMs);
    if (query.Step() != SQLITE_DONE) {
        Fail("cannot mark an ad id");
    }
    return sqlite3_changes(_database) == 1;
}

void PlayerStore::RecordAdCompletion(std::string_view transId, std::string_view extra,
                                     std::int64_t nowMs) {
    _othersWritten = true;
    auto query =
        Prepare("INSERT OR IGNORE INTO ads_completed (trans_id, extra, at) VALUES (?1, ?2, ?3)");
    query.Bind(transId, extra, nowMs);
    if (query.Step() != SQLITE_DONE) {
        Fail("cannot record an ad completion");
    }
}

bool PlayerStore::AdCompleted(std::string_view transId) {
    ReadOthers();
    auto query = Prepare("SELECT 1 FROM ads_completed WHERE trans_id = ?1");
    query.Bind(transId);
    const int code = query.Step();
    if (code != SQLITE_ROW && code != SQLITE_DONE) {
        Fail("cannot look up an ad completion");
    }
    return code == SQLITE_ROW;
}

void PlayerStore::OpenSession(std::string_view digest, const StoredSession& session) {
    _sessionsWritten = true;
    auto query = Prepare(
        "INSERT OR REPLACE INTO sessions (digest, sealed_key, device, player, last_used) VALUES "
        "(?1, ?2, ?3, ?4, ?5)");
    query.Bind(digest, std::string_view(session.sealedKey), std::string_view(session.deviceId),
               std::string_view(session.playerId), session.lastUsedMs);
    if (query.Step() != SQLITE_DONE) {
        Fail("cannot open a session");
    }
}

std::optional<StoredSession> PlayerStore::FindSession(std::string_view digest) {
    ReadSessions();
    auto query =
        Prepare("SELECT sealed_key, device, player, last_used FROM sessions WHERE digest = ?1");
    query.Bind(digest);
    const int code = query.Step();
    if (code == SQLITE_DONE) {
        return std::nullopt;
    }
    if (code != SQLITE_ROW) {
        Fail("cannot read a session");
    }
    return StoredSession{query.Text(0), query.Text(1), query.Text(2), query.Int(3)};
}

void PlayerStore::BindSession(std::string_view digest, std::string_view playerId) {
    _sessionsWritten = true;
    auto query = Prepare("UPDATE sessions SET player = ?2 WHERE digest = ?1");
    query.Bind(digest, playerId);
    if (query.Step() != SQLITE_DONE) {
        Fail("cannot bind a session");
    }
}

void PlayerStore::TouchSession(std::string_view digest, std::int64_t lastUsedMs) {
    _sessionsWritten = true;
    auto query = Prepare("UPDATE sessions SET last_used = ?2 WHERE digest = ?1 AND last_used < ?2");
    query.Bind(digest, lastUsedMs);
    if (query.Step() != SQLITE_DONE) {
        Fail("cannot mark a session used");
    }
}

void PlayerStore::ForgetSessions(std::int64_t beforeMs) {
    _sessionsWritten = true;
    auto query = Prepare("DELETE FROM sessions WHERE last_used < ?1");
    query.Bind(beforeMs);
    if (query.Step() != SQLITE_DONE) {
        Fail("cannot forget sessions");
    }
}

void PlayerStore::AddCash(std::string_view playerId, std::int64_t atMs, double rmb,
                          std::int32_t kind) {
    _playersWritten.insert(std::string(playerId));
    auto query = Prepare("INSERT INTO cash (player, at, rmb, kind) VALUES (?1, ?2, ?3, ?4)");
    query.Bind(playerId, atMs, rmb, std::int64_t{kind});
    if (query.Step() != SQLITE_DONE) {
        Fail("cannot add a cash record");
    }
}

std::vector<CashRow> PlayerStore::CashRecords(std::string_view playerId, int limit) {
    ReadPlayer(std::string(playerId));
    auto query =
        Prepare("SELECT at, rmb, kind FROM cash WHERE player = ?1 ORDER BY seq DESC LIMIT ?2");
    query.Bind(playerId, std::int64_t{limit});
    std::vector<CashRow> rows;
    int code = 0;
    while ((code = query.Step()) == SQLITE_ROW) {
        rows.push_back({query.Int(0), query.Real(1), static_cast<std::int32_t>(query.Int(2))});
    }
    if (code != SQLITE_DONE) {
        Fail("cannot read cash records");
    }
    return rows;
}

double PlayerStore::CashIncome(std::string_view playerId, std::int64_t fromMs, std::int64_t toMs) {
    ReadPlayer(std::string(playerId));
    auto query = Prepare(
        "SELECT COALESCE(SUM(rmb), 0) FROM cash WHERE player = ?1 AND rmb > 0 AND at >= ?2 AND "
        "at < ?3");
    query.Bind(playerId, fromMs, toMs);
    if (query.Step() != SQLITE_ROW) {
        Fail("cannot sum cash records");
    }
    return query.Real(0);
}

std::vector<RankRow> PlayerStore::TopLevels(int limit) {
    ReadRanking();
    if (const auto kept = _top.find(limit); kept != _top.end()) {
        return kept->second;
    }
    auto query =
        Prepare("SELECT id, state, level FROM players ORDER BY level DESC, id ASC LIMIT ?1");
    query.Bind(std::int64_t{limit});
    std::vector<RankRow> rows;
    int code = 0;
    while ((code = query.Step()) == SQLITE_ROW) {
        const auto state = engine::FromJson<PlayerState>(query.Text(1));
        rows.push_back(
            {query.Text(0), state.value.nickName, static_cast<std::int32_t>(query.Int(2))});
    }
    if (code != SQLITE_DONE) {
        Fail("cannot read the ranking");
    }
    _top[limit] = rows;
    return rows;
}

std::uint64_t PlayerStore::RankingVersion() {
    ReadRanking();
    return _rankingVersion;
}

std::int64_t PlayerStore::CountAbove(std::int32_t level) {
    ReadRanking();
    auto query = Prepare("SELECT count(*) FROM players WHERE level > ?1");
    query.Bind(std::int64_t{level});
    if (query.Step() != SQLITE_ROW) {
        Fail("cannot count players");
    }
    return query.Int(0);
}

}  // namespace server
