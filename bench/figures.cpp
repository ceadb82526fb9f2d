/*
 * Runs the selected benchmarks and judges their results against a fixed table of goals. The
 * reporter prints each batch of runs as usual and also stores times and counters under the
 * benchmark's full name. After the last run it goes through the table, looks up each figure and
 * its anchor by name, and prints value, ratio and verdict. The printing must therefore follow the
 * run, and the names in the table must match the registered benchmarks exactly.
 */
#include "bench/figures.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <utility>

namespace bench {

const std::vector<Figure>& Figures() {
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid. Fields left out of an entry keep their defaults: nanoseconds, no counter, no
    // anchor, and a goal that is a ceiling.
    static const std::vector<Figure> figures = [] {
        std::vector<Figure> list;
        const auto add = [&list](Figure figure) { list.push_back(std::move(figure)); };
        // The fixed anchor is the frame budget in nanoseconds: 16.7e6 * 0.0015 is 25050 ns, the 25
        // us of the goal text.
        add({.title = "A main-page frame, headless logic only (five calls in flight, a toast "
                      "showing)",
             .measured = "MainPage/LogicFrame/min_time:1.000",
             .fixedAnchor = 16.7e6,
             .goal = 0.0015,
             .goalText = "at most 25 us, 0.15 % of the 16.7 ms frame budget"});
        // Suffixes such as min_time:0.500 belong to the name, so changing the minimum time of a
        // benchmark means changing its entry here.
        add({.title = "A main-page frame drawn offscreen at 720 x 1280",
             .measured = "Render/MainPage/min_time:0.500",
             .anchor = "Render/BareSdlMainPage/min_time:0.500",
             .goal = 1.2,
             .goalText = "at most 1.2 x bare SDL2 drawing as many sprites and cached texts"});
        add({.title = "A frame of a 50-row list being dragged, drawn offscreen at 720 x 1280",
             .measured = "Render/ScrollingList/min_time:0.500",
             .anchor = "Render/BareSdlScrollingList/min_time:0.500",
             .goal = 1.2,
             .goalText = "at most 1.2 x bare SDL2 drawing the same frames, clipped alike"});
        add({.title = "A busy frame (200 sprites, 60 cached labels) drawn offscreen at 720 x 1280",
             .measured = "Render/BusyFrame/CachedText/200/min_time:0.500",
             .anchor = "Render/BareSdl/200/min_time:0.500",
             .goal = 1.2,
             .goalText = "at most 1.2 x bare SDL2 drawing the same"});
        add({.title = "One login-sized answer through the pipeline (Base64, AES, envelope, record)",
             .measured = "Pipeline/DecodeLoginResp/min_time:0.300",
             .anchor = "Pipeline/ParseLoginJsonOnly/min_time:0.300",
             .goal = 1.3,
             .goalText = "at most 1.3 x parsing the record's JSON alone"});
        add({.title = "Loopback round trip through Network, frames unthrottled",
             .measured = "Loopback/Network/min_time:0.500/real_time",
             .anchor = "Loopback/RawCurl/min_time:0.500/real_time",
             .goal = 1.2,
             .goalText = "at most 1.2 x a reused libcurl handle"});
        add({.title = "Start to the first drawn frame of the start page, headless, built-in server",
             .measured = "Process/StartToFirstFrame/iterations:10/manual_time",
             .anchor = "Process/AnchorExit/iterations:10/manual_time",
             .goal = 2,
             .goalText = "at most 2 x a program that links the same libraries and exits"});
        // Without an anchor the goal is compared with the value itself, here 150e6 ns.
        add({.title = "Login to the first frame of the main page, frames unthrottled, progress bar "
                      "included",
             .measured = "Login/StoredAccountToMainPage/min_time:1.000/real_time",
             .goal = 150e6,
             .goalText = "under 150 ms"});
        // The measured side is read from a counter and the anchor side from a time, yet both are
        // numbers of KiB, so their ratio is meaningful.
        add({.title = "Peak memory of a two-hour headless autoplay",
             .measured = "Process/AutoplayPeakKiB/iterations:1/manual_time",
             .counter = "peak_kib",
             // Its time is its peak in KiB (as nanoseconds), as is every memory benchmark's.
             .anchor = "Process/AnchorPeakKiB/iterations:1/manual_time",
             .goal = 1.6,
             .goalText = "at most 1.6 x the same bare program",
             .unit = Unit::KiB});
        // The anchor is the benchmark measured by the figure before, so both have to run for this
        // ratio to appear.
        add({.title = "Peak memory of that autoplay with every avatar a picture bomb",
             .measured = "Process/AutoplayAvatarBombsPeakKiB/iterations:1/manual_time",
             .counter = "peak_kib",
             .anchor = "Process/AutoplayPeakKiB/iterations:1/manual_time",
             .goal = 1.5,
             .goalText = "at most 1.5 x the same autoplay with the server's own avatars",
             .unit = Unit::KiB});
        // Another counter of the same autoplay run, which thus yields several figures without
        // being repeated.
        add({.title = "Memory growth of that autoplay after its first simulated hour",
             .measured = "Process/AutoplayPeakKiB/iterations:1/manual_time",
             .counter = "growth_kib",
             .goal = 256,
             .goalText = "none (at most 256 KiB of allocator slack)",
             .unit = Unit::KiB});
        add({.title = "Peak memory of the windowed game on the main page",
             .measured = "Process/WindowedMainPeakKiB/iterations:1/manual_time",
             .counter = "peak_kib",
             // Its time is its peak in KiB (as nanoseconds), as is every memory benchmark's.
             .anchor = "Process/AnchorPeakKiB/iterations:1/manual_time",
             .goal = 4,
             .goalText = "at most 4 x the same bare program",
             .unit = Unit::KiB});
        add({.title = "Headless autoplay: wall time per simulated hour",
             .measured = "Process/AutoplayPeakKiB/iterations:1/manual_time",
             .counter = "s_per_hour",
             .goal = 3,
             .goalText = "at most 3 s",
             .unit = Unit::Seconds});
        // With atLeast the rate is compared directly with 10000. The anchor is a time, not a rate,
        // so it has its own unit and serves only as information.
        add({.title = "Reference server, 64 clients on loopback, mixed calls: throughput",
             .measured = "ServerLoad/Mixed/clients:64/iterations:1/manual_time",
             .counter = "rps",
             .anchor = "ServerLoad/CipherAndJson/min_time:0.300",
             .goal = 10000,
             .atLeast = true,
             .goalText = "at least 10,000 requests/s (anchor: the server's own cipher and JSON "
                         "work for one call)",
             .unit = Unit::PerSecond,
             .anchorUnit = Unit::Nanoseconds});
        add({.title = "Reference server, 64 clients: 99th percentile of a call",
             .measured = "ServerLoad/Mixed/clients:64/iterations:1/manual_time",
             .counter = "p99_us",
             .goal = 5000,
             .goalText = "under 5 ms",
             .unit = Unit::Microseconds});
        return list;
    }();
    return figures;
}

namespace {

// Formats a value for the table. Times pick their own scale, so 25050 ns prints as 25.050us and
// 2.2e6 ns as 2.200ms; KiB are shown as MiB, so 1536 prints as 1.5MiB.
std::string Show(double value, Unit unit) {
    char text[32];
    switch (unit) {
        case Unit::Nanoseconds:
            std::snprintf(text, sizeof text, "%.3f%s",
                          value >= 1e6   ? value / 1e6
                          : value >= 1e3 ? value / 1e3
                                         : value,
                          value >= 1e6   ? "ms"
                          : value >= 1e3 ? "us"
                                         : "ns");
            break;
        case Unit::KiB:
            std::snprintf(text, sizeof text, "%.1fMiB", value / 1024);
            break;
        case Unit::Seconds:
            std::snprintf(text, sizeof text, "%.2fs", value);
            break;
        case Unit::PerSecond:
            std::snprintf(text, sizeof text, "%.0f/s", value);
            break;
        case Unit::Microseconds:
            std::snprintf(text, sizeof text, "%.0fus", value);
            break;
    }
    return text;
}

// Prints as the console reporter does and keeps each run's time per iteration and counters.
class FigureReporter final : public benchmark::ConsoleReporter {
  public:
    // The base class is called first, so the normal console output is unchanged by the collecting.
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            // Keeps only real measurements: aggregates such as a mean over repetitions, and runs
            // that ended in an error, would otherwise pass for results.
            if (run.run_type == Run::RT_Iteration && run.iterations > 0 && !run.error_occurred) {
                // Repetitions share a name, so the last one stands. The adjusted time is in the
                // run's own unit and is brought to nanoseconds by way of seconds: 2 ms is 2 / 1000
                // * 1e9 = 2e6.
                Kept& kept = _runs[run.benchmark_name()];
                // Wall time per iteration, the same for the figure and its anchor.
                kept.nanoseconds = run.GetAdjustedRealTime() /
                                   benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e9;
                for (const auto& [name, counter] : run.counters) {
                    kept.counters[name] = counter.value;
                }
            }
        }
    }

    // Reads what ReportRuns has stored, so it is meant for the time after all benchmarks are done.
    void PrintFigures() const {
        std::printf("\nFigures (each against its anchor measured in this run)\n");
        std::printf("%-8s %14s %14s %8s  %s\n", "", "measured", "anchor", "ratio", "figure");
        for (const Figure& figure : Figures()) {
            const std::optional<double> measured = Value(figure.measured, figure.counter);
            // A benchmark left out by a filter, or one that failed, has no stored value. Its line
            // says so and carries no verdict.
            if (!measured) {
                std::printf("%-8s %14s %14s %8s  %s (not run)\n", "-", "-", "-", "-",
                            figure.title.c_str());
                continue;
            }
            std::optional<double> anchor = figure.fixedAnchor;
            // A named anchor benchmark takes the place of a fixed anchor, even when it has no
            // result.
            if (!figure.anchor.empty()) {
                anchor = Value(figure.anchor, figure.anchorCounter);
            }
            // A rate's anchor (the work of one request) is shown beside it, not divided.
            const bool ratio = anchor && *anchor > 0 && !figure.atLeast;
            // With 2.2 ms measured and 2.0 ms for the anchor, 1.1 is judged, which meets a ceiling
            // of 1.2. The test for an anchor above 0 keeps the division defined.
            const double judged = ratio ? *measured / *anchor : *measured;
            const bool met = figure.atLeast ? judged >= figure.goal : judged <= figure.goal;
            // A dash means that the figure has no anchor by design; the words tell that its anchor
            // benchmark gave no result.
            const std::string anchorText =
                anchor ? Show(*anchor, figure.anchorUnit.value_or(figure.unit))
                       : std::string(figure.anchor.empty() ? "-" : "not run");
            char ratioText[16] = "-";
            if (ratio) {
                std::snprintf(ratioText, sizeof ratioText, "%.3f", judged);
            }
            std::printf("%-8s %14s %14s %8s  %s; goal %s\n", met ? "ok" : "MISSED",
                        Show(*measured, figure.unit).c_str(), anchorText.c_str(), ratioText,
                        figure.title.c_str(), figure.goalText.c_str());
        }
    }

  private:
    // What is remembered of one benchmark: its wall time per iteration and its user counters by
    // name.
    struct Kept {
        double nanoseconds = 0;
        std::map<std::string, double> counters;
    };

    // Gives the time when no counter is named. An unknown benchmark or counter gives no value
    // instead of 0, which would pass any ceiling.
    std::optional<double> Value(const std::string& benchmark, const std::string& counter) const {
        const auto found = _runs.find(benchmark);
        if (found == _runs.end()) {
            return std::nullopt;
        }
        if (counter.empty()) {
            return found->second.nanoseconds;
        }
        const auto value = found->second.counters.find(counter);
        return value == found->second.counters.end() ? std::nullopt
                                                     : std::optional<double>(value->second);
    }

    std::map<std::string, Kept> _runs;
};

}  // namespace

}  // namespace bench

int main(int argc, char** argv) {
    // Takes the library's own flags out of the arguments, so that what remains can be reported as
    // unrecognized.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    bench::FigureReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Has to follow the run, as the reporter holds no results before it.
    reporter.PrintFigures();
    benchmark::Shutdown();
    // The status does not depend on the goals: a missed one shows only in the table.
    return 0;
}
