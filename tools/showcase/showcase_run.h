// A whole showcase: for each data set a seeded server and a logged-in game of its own
// (session.h), every screen of screens.h that belongs to the set opened as a player does and
// shot; a list at the top, then turned to its middle and last page if it has pages, and moved by
// its scroll view (engine/ui/scroll_view.h) to the middle and the end. The pictures go into one
// folder; the report lists each with what the screen showed, and every failure with its screen
// and set: a screen that does not open, an answer that does not come or fails, a list that shows
// another number of entries than the server sent, a list that does not stop moving. After a
// failure the game goes back to the main page and the next screen is tried.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tools/showcase/data_sets.h"

namespace showcase {

struct RunSettings {
    std::filesystem::path out;
    std::vector<DataSet> sets = DefaultSets();
    /// Screen names (screens.h); empty: every screen.
    std::vector<std::string> only;
    /// Empty: the build's assets.
    std::filesystem::path assetsDir;
    /// Hears a line as each set starts and ends.
    std::function<void(const std::string&)> progress;
};

struct ShotRecord {
    std::string screen;
    /// The set's label, or a fixed list's own ("guide").
    std::string set;
    /// "top", "middle", "end"; empty for a name set's one picture.
    std::string place;
    std::filesystem::path file;
    /// Entries shown, and the number the server sent (empty: not a list, or nobody counts).
    std::optional<int> rows;
    std::optional<int> expectedRows;
    /// Where the list's scroll view stands (0 top, 1 end); empty: no scroll view holds it.
    std::optional<float> scroll;
};

struct Failure {
    std::string screen;
    std::string set;
    std::string reason;
};

struct RunReport {
    std::vector<ShotRecord> shots;
    std::vector<Failure> failures;
    double seconds = 0;
};

/// The names --only takes, in the order of a run.
std::vector<std::string> ScreenNames();

RunReport RunShowcase(const RunSettings& settings);

/// The table of pictures, then the failures, for a person.
std::string FormatReport(const RunReport& report);

}  // namespace showcase
