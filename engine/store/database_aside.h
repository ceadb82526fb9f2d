// Moving a damaged SQLite file out of the way without losing it: the file and its journal
// companions are renamed to "<name>.corrupt-<UTC time>" (with "-2", "-3" ... when that name is
// taken) in the same folder. The journals must go too: left behind, SQLite would play them into
// the fresh file. Used by the key-value store and by the reference server's database.
#pragma once

#include <filesystem>
#include <system_error>

namespace engine {

/// The suffixes SQLite gives the companions of a database file.
inline constexpr const char* kDatabaseCompanions[] = {"-journal", "-wal", "-shm"};

/// Whether anything is at `path`, a dangling link included; an error reads as nothing there.
bool AnythingAt(const std::filesystem::path& path);

/// Renames `file` (when it is there: a journal alone may be what is wrong) and its companions;
/// `aside` is the new name of the file.
std::error_code MoveDatabaseAside(const std::filesystem::path& file, std::filesystem::path& aside);

}  // namespace engine
