// Prepared statements of one SQLite connection, each prepared on its first use and kept for the
// connection's life. A use is a Query: it binds the parameters, steps, and resets the statement
// and clears its bindings when it ends, so the next use starts clean and no read lock lingers.
//
// Not thread-safe, like the connection it belongs to. Keyed by the address of the SQL text, so
// callers pass string literals.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

namespace server {

/// One use of a prepared statement; resets it on the way out.
class Query {
  public:
    explicit Query(sqlite3_stmt* statement) : _statement(statement) {}
    ~Query() {
        sqlite3_reset(_statement);
        sqlite3_clear_bindings(_statement);
    }
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    /// Binds the arguments to parameters 1, 2, ... in order.
    template <class... Args>
    Query& Bind(Args... args) {
        int index = 0;
        (BindOne(++index, args), ...);
        return *this;
    }

    /// SQLITE_ROW, SQLITE_DONE or an error code.
    int Step() { return sqlite3_step(_statement); }

    std::int64_t Int(int column) const { return sqlite3_column_int64(_statement, column); }
    double Real(int column) const { return sqlite3_column_double(_statement, column); }
    std::string Text(int column) const;

  private:
    void BindOne(int index, std::string_view text) {
        sqlite3_bind_text64(_statement, index, text.data(), text.size(), SQLITE_TRANSIENT,
                            SQLITE_UTF8);
    }
    void BindOne(int index, std::int64_t value) { sqlite3_bind_int64(_statement, index, value); }
    void BindOne(int index, double value) { sqlite3_bind_double(_statement, index, value); }

    sqlite3_stmt* _statement;
};

class StatementCache {
  public:
    explicit StatementCache(sqlite3* database) : _database(database) {}

    /// The statement of `sql`, prepared now if this is its first use; null when it does not
    /// prepare (sqlite3_errmsg tells why).
    sqlite3_stmt* Get(const char* sql);

    /// Finalizes every statement; needed before the connection closes.
    void Clear() { _statements.clear(); }

  private:
    struct Finalize {
        void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
    };

    sqlite3* _database;
    std::unordered_map<const char*, std::unique_ptr<sqlite3_stmt, Finalize>> _statements;
};

}  // namespace server
