// Reads a player's row from the server's database file on a read-only connection of its own,
// so that a run can compare the client with what the server committed while the server runs.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "app/explore/explore_checks.h"

namespace app {

/// Empty when the file, the player or the row cannot be read (the reason in `error`).
std::optional<ServerRow> ReadStoredRow(const std::filesystem::path& database,
                                       const std::string& playerId, std::string& error);

}  // namespace app
