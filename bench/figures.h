// The performance figures the project holds itself to: each a measured benchmark beside an
// anchor measured in the same run (or a fixed budget), their ratio and its goal. The runner's
// own main runs the benchmarks as Google Benchmark does, then prints the table of figures, so
// that a figure never compares runs on different days or machines.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace bench {

/// What a figure's numbers are.
enum class Unit { Nanoseconds, KiB, Seconds, PerSecond, Microseconds };

struct Figure {
    std::string title{};
    /// The benchmark measured (its full name as Google Benchmark prints it).
    std::string measured{};
    /// The user counter of that benchmark read as the value; empty: its time per iteration.
    std::string counter{};
    /// The benchmark of the anchor (its time, or `anchorCounter`); empty for none.
    std::string anchor{};
    std::string anchorCounter{};
    /// A fixed anchor in the figure's unit, when there is no anchor benchmark.
    std::optional<double> fixedAnchor{};
    /// With an anchor, the ratio of measured to anchor that meets the goal; without one, the
    /// value itself.
    double goal = 1;
    /// The goal is a floor (at least), not a ceiling (at most).
    bool atLeast = false;
    /// The goal as it is written in words, e.g. "at most 1.3 x".
    std::string goalText{};
    Unit unit = Unit::Nanoseconds;
    /// The anchor's unit when it differs (a budget in time beside a rate, say).
    std::optional<Unit> anchorUnit{};
};

/// Every figure, in the order printed.
const std::vector<Figure>& Figures();

}  // namespace bench
