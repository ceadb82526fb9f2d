/*
 * Copies column text out of a row and prepares statements on demand.
 */
#include "server/statement_cache.h"

namespace server {

std::string Query::Text(int column) const {
    const auto* bytes = sqlite3_column_text(_statement, column);
    // Asked for after the text, the byte count measures its UTF-8 form; NULL becomes an empty
    // string.
    return bytes ? std::string(reinterpret_cast<const char*>(bytes),
                               static_cast<std::size_t>(sqlite3_column_bytes(_statement, column)))
                 : std::string();
}

sqlite3_stmt* StatementCache::Get(const char* sql) {
    auto& slot = _statements[sql];
    if (!slot) {
        sqlite3_stmt* raw = nullptr;
        if (sqlite3_prepare_v3(_database, sql, -1, SQLITE_PREPARE_PERSISTENT, &raw, nullptr) !=
            SQLITE_OK) {
            // Removes the empty slot that operator[] just made.
            _statements.erase(sql);
            return nullptr;
        }
        slot.reset(raw);
    }
    return slot.get();
}

}  // namespace server
