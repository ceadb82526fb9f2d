// What a soak run must show, checked after it: of every client, that it ran to its end, kept
// making calls that were answered and kept gaining levels or gold in every simulated hour, had
// no failure of its own making (code 1000: time limits, transport) and no log error, and that its
// peak memory at the end is within a margin of the peak after its warm-up; of the server's
// database (opened once the server has stopped), that no player has negative gold or cash, that
// no ad id was rewarded twice or to nobody, that every player's cash is the sum of its money
// records and every withdrawal has its record, and that each client's last answered level, gold
// and cash are the stored row's (so they changed only by answered calls; the client's gold, a
// float sum of incomes, within its rounding).
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/soak/soak_report.h"

namespace app {

/// A line of the soak's output or verdict, printf-style, cut at 511 bytes.
std::string SoakLine(const char* format, auto... values) {
    char text[512];
    std::snprintf(text, sizeof text, format, values...);
    return text;
}

struct ClientOutcome {
    std::string name;  // "client-07"
    /// The process's exit status; -1 when it did not end by itself.
    int exitStatus = -1;
    ClientReport report;
};

struct SoakLimits {
    /// Allowed growth of the peak memory from the end of the warm-up to the end.
    double memoryGrowthShare = 0.10;
    double memoryGrowthMiB = 2;
};

struct ServerFacts {
    std::int64_t players = 0;
    std::int64_t adsRewarded = 0;
    std::int64_t moneyRecords = 0;
    std::int64_t withdrawals = 0;
};

struct SoakVerdict {
    std::vector<std::string> violations;
    ServerFacts server;
};

SoakVerdict CheckSoak(const std::filesystem::path& database,
                      const std::vector<ClientOutcome>& clients, const SoakLimits& limits = {});

}  // namespace app
