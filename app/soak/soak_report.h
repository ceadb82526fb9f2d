// One autoplay client's summary as the soak harness reads it back from what `idletower
// --autoplay` printed (app::FormatSummary): the player and its last answered level, gold and
// cash, the calls by API id and the failures by code, a mark after every simulated hour and the
// peak memory after the warm-up and at the end. Lines it does not know are skipped; a text
// without the summary's first line reads as not parsed.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace app {

struct ClientHour {
    double gameSeconds = 0;
    std::int32_t level = 0;
    double gold = 0;
    std::int64_t answered = 0;
};

struct ClientReport {
    bool parsed = false;
    double gameSeconds = 0;
    double realSeconds = 0;
    bool reachedMain = false;
    std::string playerId;
    std::int32_t startLevel = 0;
    std::int32_t level = 0;
    float gold = 0;
    float cash = 0;
    std::map<std::string, std::int64_t> requests;
    std::map<std::string, std::int64_t> errors;
    std::vector<ClientHour> hours;
    /// MiB; 0 when the summary has no reading.
    double memoryAtWarmUp = 0;
    double warmUpSeconds = 0;
    double memoryAtEnd = 0;
    int logErrors = 0;

    std::int64_t Requests() const;
    std::int64_t Errors() const;
};

ClientReport ParseSummary(std::string_view text);

}  // namespace app
