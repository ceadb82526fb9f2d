#include "bench/figures.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>

namespace bench {

const std::vector<Figure>& Figures() {
    static const std::vector<Figure> figures = {
        {"A main-page frame, headless logic only (five calls in flight, a toast showing)",
         "MainPage/LogicFrame/min_time:1.000", "", 16.7e6, 0.0015,
         "at most 25 us, 0.15 % of the 16.7 ms frame budget"},
        {"One login-sized answer through the pipeline (Base64, AES, envelope, record)",
         "Pipeline/DecodeLoginResp/min_time:0.300", "Pipeline/ParseLoginJsonOnly/min_time:0.300",
         std::nullopt, 1.3, "at most 1.3 x parsing the record's JSON alone"},
        {"Loopback round trip through Network, frames unthrottled",
         "Loopback/Network/min_time:0.500/real_time", "Loopback/RawCurl/min_time:0.500/real_time",
         std::nullopt, 1.2, "at most 1.2 x a reused libcurl handle"},
        {"A busy frame (200 sprites, 60 cached labels) drawn offscreen at 720 x 1280",
         "Render/BusyFrame/CachedText/200/min_time:0.500", "Render/BareSdl/200/min_time:0.500",
         std::nullopt, 1.2, "at most 1.2 x bare SDL2 drawing the same"},
        {"Login to the first frame of the main page, frames unthrottled, progress bar included",
         "Login/StoredAccountToMainPage/min_time:1.000/real_time", "", std::nullopt, 150e6,
         "under 150 ms"},
        {"Start to the first drawn frame of the start page, headless, built-in server",
         "Process/StartToFirstFrame/iterations:10/manual_time",
         "Process/AnchorExit/iterations:10/manual_time", std::nullopt, 2,
         "at most 2 x a program that links the same libraries and exits"},
        {"Peak memory of a two-hour headless autoplay",
         "Process/AutoplayPeakKiB/iterations:1/manual_time",
         "Process/AnchorPeakKiB/iterations:1/manual_time", std::nullopt, 1.6,
         "at most 1.6 x the same bare program", true},
    };
    return figures;
}

namespace {

// Prints as the console reporter does and keeps each run's time per iteration.
class FigureReporter final : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && run.iterations > 0 && !run.error_occurred) {
                // Wall time per iteration, the same for the figure and its anchor.
                _nanoseconds[run.benchmark_name()] =
                    run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) *
                    1e9;
            }
        }
    }

    void PrintFigures() const {
        std::printf("\nFigures (each against its anchor measured in this run)\n");
        std::printf("%-8s %12s %12s %8s  %s\n", "", "measured", "anchor", "ratio", "figure");
        for (const Figure& figure : Figures()) {
            const auto measured = _nanoseconds.find(figure.measured);
            if (measured == _nanoseconds.end()) {
                std::printf("%-8s %12s %12s %8s  %s (not run)\n", "-", "-", "-", "-",
                            figure.title.c_str());
                continue;
            }
            double anchor = 0;
            if (figure.fixedAnchorNs) {
                anchor = *figure.fixedAnchorNs;
            } else if (!figure.anchor.empty()) {
                const auto found = _nanoseconds.find(figure.anchor);
                if (found == _nanoseconds.end()) {
                    std::printf("%-8s %12s %12s %8s  %s (anchor not run)\n", "-", "-", "-", "-",
                                figure.title.c_str());
                    continue;
                }
                anchor = found->second;
            }
            const double value = anchor > 0 ? measured->second / anchor : measured->second;
            const bool met = value <= figure.goal;
            if (figure.kibibytes) {
                std::printf("%-8s %9.1fMiB %9.1fMiB %8.3f  %s; goal %s\n", met ? "ok" : "MISSED",
                            measured->second / 1024, anchor / 1024, value, figure.title.c_str(),
                            figure.goalText.c_str());
                continue;
            }
            if (anchor <= 0) {
                std::printf("%-8s %10.3f%s %12s %8s  %s; goal %s\n", met ? "ok" : "MISSED",
                            Scaled(measured->second), Unit(measured->second), "-", "-",
                            figure.title.c_str(), figure.goalText.c_str());
                continue;
            }
            std::printf("%-8s %10.3f%s %10.3f%s %8.3f  %s; goal %s\n", met ? "ok" : "MISSED",
                        Scaled(measured->second), Unit(measured->second), Scaled(anchor),
                        Unit(anchor), value, figure.title.c_str(), figure.goalText.c_str());
        }
    }

  private:
    static double Scaled(double ns) { return ns >= 1e6 ? ns / 1e6 : ns >= 1e3 ? ns / 1e3 : ns; }
    static const char* Unit(double ns) { return ns >= 1e6 ? "ms" : ns >= 1e3 ? "us" : "ns"; }

    std::map<std::string, double> _nanoseconds;
};

}  // namespace

}  // namespace bench

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    bench::FigureReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintFigures();
    benchmark::Shutdown();
    return 0;
}
