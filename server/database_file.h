// The server's database file before SQLite touches it: what lies at the path is looked at with
// lstat, stat and a non-blocking open, never a call that can wait (a FIFO would hold a plain
// open or read for ever). A file that cannot be a database as it stands is moved aside under
// "<name>.corrupt-<UTC time>" with its journal companions, as the client's key-value store does,
// so that nothing of it is lost and a fresh one can start. Files made here are owner-only
// (0600); SQLite gives its journals the mode of the database file.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

namespace server {

/// Why the database at `path` (or one of its journals) cannot be used as it stands: not a
/// regular file (a FIFO, a device, a folder) or a header that is not SQLite's. Nothing when it
/// is usable or missing.
std::optional<std::string> UnusableDatabaseFile(const std::filesystem::path& path);

/// Creates the file empty with mode 0600 when it is missing; an existing file and its journals
/// lose the access of others.
std::error_code PreparePrivateDatabase(const std::filesystem::path& path);

/// True for the names SQLite does not take as a file (":memory:", an empty name).
bool IsInMemoryDatabase(const std::filesystem::path& path);

}  // namespace server
