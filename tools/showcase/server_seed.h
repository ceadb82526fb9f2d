// Puts a seed plan into the files the reference server starts from, before it starts: the
// players and the player's cash records into a new database, through the server's own store
// (so the rows are what the server itself would write), and the withdrawal options and the
// lengths of the ranking and the receiver list into a copy of the balance tables, the rest of
// which stays as it is.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "tools/showcase/seed_plan.h"

namespace showcase {

struct SeededServer {
    std::filesystem::path database;
    std::filesystem::path balance;
};

/// Writes "server.db" and "balance.json" into `folder` (which must exist and hold neither), the
/// records dated before `nowMs`; empty, with the reason in `error`, when it cannot.
std::optional<SeededServer> WriteSeededServer(const SeedPlan& plan,
                                              const std::filesystem::path& folder,
                                              const std::filesystem::path& balance,
                                              std::int64_t nowMs, std::string& error);

}  // namespace showcase
