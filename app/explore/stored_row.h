// Reads a player's row from the server's database file on a read-only connection of its own,
// so that a run can compare the client with what the server committed while the server runs.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "app/explore/explore_checks.h"

namespace app {

/// The flying boxes and red pockets the server grants a player a day.
struct DailyFlyLimits {
    std::int32_t boxes = 0;
    std::int32_t pockets = 0;
};

/// Empty when the file, the player or the row cannot be read (the reason in `error`).
std::optional<ServerRow> ReadStoredRow(const std::filesystem::path& database,
                                       const std::string& playerId, const DailyFlyLimits& limits,
                                       std::string& error);

}  // namespace app
