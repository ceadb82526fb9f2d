// The game as a process: the time from starting `idletower` to its first drawn frame of the start
// page (headless, the built-in server starting, one frame drawn offscreen, then it quits), and the
// peak memory of a two-hour headless autoplay, each beside a program that links the same
// libraries and exits (bench/anchors/exit_anchor.cpp).
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "bench/scratch_folder.h"

namespace {

struct Outcome {
    bool ok = false;
    double seconds = 0;
    long peakKiB = 0;
};

// Runs the program with its arguments, output discarded; its wall time and peak resident size.
Outcome RunProcess(const std::vector<std::string>& command) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    if (child == 0) {
        std::vector<char*> argv;
        for (const std::string& part : command) {
            argv.push_back(const_cast<char*>(part.c_str()));
        }
        argv.push_back(nullptr);
        if (std::freopen("/dev/null", "w", stdout) && std::freopen("/dev/null", "w", stderr)) {
            ::execv(argv[0], argv.data());
        }
        ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    if (child < 0 || ::wait4(child, &status, 0, &usage) != child) {
        return {};
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    return {WIFEXITED(status) && WEXITSTATUS(status) == 0, took.count(), usage.ru_maxrss};
}

void BM_StartToFirstFrame(benchmark::State& state) {
    bench::ScratchFolder data;
    for (auto _ : state) {
        const Outcome run =
            RunProcess({IDLETOWER_GAME_EXE, "--headless", "--run-for", "0.001s", "--screenshot",
                        "/dev/null", "--data-dir", (data.Path() / "game").string()});
        if (!run.ok) {
            state.SkipWithError("idletower did not start and quit cleanly");
            break;
        }
        state.SetIterationTime(run.seconds);
    }
}
BENCHMARK(BM_StartToFirstFrame)
    ->Name("Process/StartToFirstFrame")
    ->UseManualTime()
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);

void BM_AnchorExit(benchmark::State& state) {
    for (auto _ : state) {
        const Outcome run = RunProcess({IDLETOWER_ANCHOR_EXE});
        if (!run.ok) {
            state.SkipWithError("the anchor program failed");
            break;
        }
        state.SetIterationTime(run.seconds);
        state.counters["peak_kib"] = static_cast<double>(run.peakKiB);
    }
}
BENCHMARK(BM_AnchorExit)
    ->Name("Process/AnchorExit")
    ->UseManualTime()
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);

// The peak resident size, in KiB, is reported as the "time" so that the figure table can set it
// beside the anchor's; one iteration is one whole run.
void BM_AutoplayPeakMemory(benchmark::State& state) {
    bench::ScratchFolder data;
    for (auto _ : state) {
        const Outcome run = RunProcess({IDLETOWER_GAME_EXE, "--autoplay", "2h", "--data-dir",
                                        (data.Path() / "game").string()});
        if (!run.ok) {
            state.SkipWithError("the autoplay did not finish cleanly");
            break;
        }
        state.SetIterationTime(static_cast<double>(run.peakKiB) * 1e-9);
        state.counters["peak_kib"] = static_cast<double>(run.peakKiB);
        state.counters["run_s"] = run.seconds;
    }
}
BENCHMARK(BM_AutoplayPeakMemory)
    ->Name("Process/AutoplayPeakKiB")
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kNanosecond);

void BM_AnchorPeakMemory(benchmark::State& state) {
    for (auto _ : state) {
        const Outcome run = RunProcess({IDLETOWER_ANCHOR_EXE});
        if (!run.ok) {
            state.SkipWithError("the anchor program failed");
            break;
        }
        state.SetIterationTime(static_cast<double>(run.peakKiB) * 1e-9);
    }
}
BENCHMARK(BM_AnchorPeakMemory)
    ->Name("Process/AnchorPeakKiB")
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kNanosecond);

}  // namespace
