// Reaching into a SQLite file behind the back of the program that owns it, as a disk fault or a
// hand edit would: statements run on a connection of their own.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace test {

using SqlValue = std::variant<std::int64_t, std::string>;

/// Binds ?1, ?2... of the statement to as many of `parameters` as it has.
inline void BindSql(sqlite3_stmt* statement, const std::vector<SqlValue>& parameters) {
    const int count = sqlite3_bind_parameter_count(statement);
    for (int i = 1; i <= count && i <= static_cast<int>(parameters.size()); ++i) {
        const SqlValue& value = parameters[static_cast<std::size_t>(i) - 1];
        if (const auto* number = std::get_if<std::int64_t>(&value)) {
            sqlite3_bind_int64(statement, i, *number);
        } else {
            sqlite3_bind_text(statement, i, std::get<std::string>(value).c_str(), -1,
                              SQLITE_TRANSIENT);
        }
    }
}

/// Runs every statement of `sql`, binding ?1, ?2... of each to `parameters`; false (with a test
/// failure) when one fails.
inline bool RunSql(const std::filesystem::path& file, const std::string& sql,
                   const std::vector<SqlValue>& parameters = {}) {
    sqlite3* database = nullptr;
    bool ok = sqlite3_open(file.c_str(), &database) == SQLITE_OK;
    const char* next = sql.c_str();
    while (ok && *next != '\0') {
        sqlite3_stmt* statement = nullptr;
        ok = sqlite3_prepare_v2(database, next, -1, &statement, &next) == SQLITE_OK;
        if (!ok || !statement) {
            break;
        }
        BindSql(statement, parameters);
        int code = SQLITE_ROW;
        while ((code = sqlite3_step(statement)) == SQLITE_ROW) {
        }
        ok = code == SQLITE_DONE;
        sqlite3_finalize(statement);
    }
    EXPECT_TRUE(ok) << sqlite3_errmsg(database) << " in: " << sql;
    sqlite3_close(database);
    return ok;
}

/// The first column of every row `sql` answers, as text; nothing when it does not run.
inline std::optional<std::vector<std::string>> QuerySql(
    const std::filesystem::path& file, const std::string& sql,
    const std::vector<SqlValue>& parameters = {}) {
    sqlite3* database = nullptr;
    std::optional<std::vector<std::string>> rows;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_open_v2(file.c_str(), &database, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(database, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK) {
        BindSql(statement, parameters);
        rows.emplace();
        while (sqlite3_step(statement) == SQLITE_ROW) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
            rows->push_back(text ? text : "");
        }
    }
    sqlite3_finalize(statement);
    sqlite3_close(database);
    return rows;
}

}  // namespace test
