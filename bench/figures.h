// The performance figures the project holds itself to: each a measured benchmark beside an
// anchor measured in the same run (or a fixed budget), their ratio and its goal. The runner's
// own main runs the benchmarks as Google Benchmark does, then prints the table of figures, so
// that a figure never compares runs on different days or machines.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace bench {

struct Figure {
    std::string title;
    /// The benchmark whose time is measured (its full name as Google Benchmark prints it).
    std::string measured;
    /// The benchmark of the anchor; empty when the anchor is a fixed time.
    std::string anchor;
    /// The fixed anchor, in nanoseconds, when there is no anchor benchmark.
    std::optional<double> fixedAnchorNs;
    /// The largest ratio of measured to anchor that meets the goal; or, without any anchor,
    /// the longest time in nanoseconds.
    double goal = 1;
    /// The goal as it is written in words, e.g. "at most 1.3 x".
    std::string goalText;
    /// The benchmarks report KiB in the place of nanoseconds (peak memory).
    bool kibibytes = false;
};

/// Every figure, in the order printed.
const std::vector<Figure>& Figures();

}  // namespace bench
