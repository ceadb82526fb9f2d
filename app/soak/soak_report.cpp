/*
 * Turns the text one client printed into a ClientReport, line by line. ParseSummary picks a branch
 * by how a line begins and hands lists to ParseCounts and ParseHours, while single values go
 * through sscanf. A line that is missing or does not match leaves its fields at their defaults, so
 * damage costs single readings and raises no error. Lines may come in any order.
 */
#include "app/soak/soak_report.h"

#include <cstdio>
#include <sstream>

namespace app {

namespace {

// Reads words such as "12=40 1000=2" into a map. A word without an equals sign is skipped, and a
// repeated key keeps its last count.
std::map<std::string, std::int64_t> ParseCounts(const std::string& list) {
    std::map<std::string, std::int64_t> counts;
    std::istringstream words(list);
    std::string word;
    while (words >> word) {
        const auto equals = word.find('=');
        if (equals == std::string::npos) {
            continue;
        }
        try {
            // The right side is evaluated first, so a count that throws, being no number or too
            // large, leaves no entry behind for its key.
            counts[word.substr(0, equals)] = std::stoll(word.substr(equals + 1));
        } catch (const std::exception&) {
            // a damaged count is left out
        }
    }
    return counts;
}

// Any unit other than "h" and "min" counts as seconds.
double UnitSeconds(const std::string& unit) {
    if (unit == "h") {
        return 3600;
    }
    return unit == "min" ? 60 : 1;
}

// " 1 h 19 260356 856; 2 h 21 935413 1365;"
std::vector<ClientHour> ParseHours(const std::string& list) {
    std::vector<ClientHour> hours;
    std::istringstream marks(list);
    std::string mark;
    while (std::getline(marks, mark, ';')) {
        std::istringstream fields(mark);
        double amount = 0;
        std::string unit;
        ClientHour hour;
        // A mark counts only when all five fields read. The first one in the example above gives
        // 3600 game seconds, level 19, gold 260356 and 856 answered calls.
        if (fields >> amount >> unit >> hour.level >> hour.gold >> hour.answered) {
            hour.gameSeconds = amount * UnitSeconds(unit);
            hours.push_back(hour);
        }
    }
    return hours;
}

// The line must already be known to start with prefix; substr throws when the line is shorter.
std::string After(const std::string& line, std::string_view prefix) {
    return line.substr(prefix.size());
}

}  // namespace

std::int64_t ClientReport::Requests() const {
    std::int64_t total = 0;
    for (const auto& [id, count] : requests) {
        total += count;
    }
    return total;
}

// Sums over all codes, the client's own failures (1000) included; FormatSoak takes those out again
// to get the refusals.
std::int64_t ClientReport::Errors() const {
    std::int64_t total = 0;
    for (const auto& [code, count] : errors) {
        total += count;
    }
    return total;
}

ClientReport ParseSummary(std::string_view text) {
    ClientReport report;
    std::istringstream lines{std::string(text)};
    std::string line;
    while (std::getline(lines, line)) {
        const auto starts = [&line](std::string_view prefix) { return line.rfind(prefix, 0) == 0; };
        if (starts("autoplay: ")) {
            report.parsed = std::sscanf(line.c_str(), "autoplay: %lf s of game time in %lf s",
                                        &report.gameSeconds, &report.realSeconds) == 2;
        } else if (starts("  reached the main page: ")) {
            report.reachedMain = starts("  reached the main page: yes");
        } else if (starts("  level ")) {
            std::sscanf(line.c_str(), "  level %d ->", &report.startLevel);
        } else if (starts("  player ")) {
            char id[64] = {};
            // The width 63 leaves room for the terminating zero in id. The id "none" leaves
            // playerId empty, though the level, gold and cash of that line are still stored.
            if (std::sscanf(line.c_str(),
                            "  player %63[^,], as last answered: level %d, gold %f, cash %f", id,
                            &report.level, &report.gold, &report.cash) == 4 &&
                std::string_view(id) != "none") {
                report.playerId = id;
            }
        } else if (starts("  requests:")) {
            report.requests = ParseCounts(After(line, "  requests:"));
        } else if (starts("  errors by code:")) {
            report.errors = ParseCounts(After(line, "  errors by code:"));
        } else if (starts("  by hour ")) {
            const auto colon = line.find("):");
            if (colon != std::string::npos) {
                // The marks begin after the "):" that closes the heading, hence the 2.
                report.hours = ParseHours(line.substr(colon + 2));
            }
        } else if (starts("  memory: peak ")) {
            double amount = 0;
            char unit[16] = {};
            if (std::sscanf(line.c_str(), "  memory: peak %lf MiB at %lf %15[a-z], %lf MiB",
                            &report.memoryAtWarmUp, &amount, unit, &report.memoryAtEnd) == 4) {
                report.warmUpSeconds = amount * UnitSeconds(unit);
            } else {
                // On the short form, "peak 80 MiB at the end", the first sscanf has already put 80
                // into memoryAtWarmUp before failing at "the". It is cleared here, since 0 means
                // there was no warm-up reading.
                report.memoryAtWarmUp = 0;
                std::sscanf(line.c_str(), "  memory: peak %lf MiB at the end", &report.memoryAtEnd);
            }
        } else if (starts("  log errors: ")) {
            std::sscanf(line.c_str(), "  log errors: %d", &report.logErrors);
        }
    }
    return report;
}

}  // namespace app
