// The peak memory of the game in a window on its main page: `idletower` started as a child
// process with SDL2's dummy video driver, which gives a real window with a software framebuffer
// where there is no display (and the dummy audio driver, so that the sound is opened as on a
// desktop), on a device that has logged in before, left on its main page for a few seconds and
// then quitting with a screenshot. The peak resident size is the child's own; it is reported as
// the "time" so that the figure table can set it beside Process/AnchorPeakKiB (the program that
// links the same libraries and exits, in process_bench.cpp). The screenshot is checked to be
// the main page (its sky is blue where the start page is orange).
#include <SDL_image.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/child_process.h"
#include "bench/scratch_folder.h"

namespace {

// With a window forced onto the dummy video driver (and the dummy sound device).
bench::ChildOutcome RunWindowed(const std::vector<std::string>& command) {
    return bench::RunChild(command, {},
                           {{"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "dummy"}});
}

// The main page has a blue sky along its top; the start page is orange there.
bool ShowsMainPage(const std::filesystem::path& screenshot) {
    SDL_Surface* loaded = IMG_Load(screenshot.c_str());
    if (!loaded) {
        return false;
    }
    SDL_Surface* pixels = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!pixels) {
        return false;
    }
    int blue = 0;
    for (int x = 0; x < pixels->w; x += 4) {
        const auto* pixel = static_cast<const Uint8*>(pixels->pixels) + 4 * x;  // the top row
        blue += pixel[2] > pixel[0] + 40 ? 1 : 0;
    }
    const bool sky = blue * 4 * 2 > pixels->w;  // most of the row
    SDL_FreeSurface(pixels);
    return sky;
}

void BM_WindowedMainPeakMemory(benchmark::State& state) {
    bench::ScratchFolder data;
    const std::string device = (data.Path() / "game").string();
    const auto screenshot = data.Path() / "main.png";
    // The first login plays itself headless (in a window it would wait for a click on the
    // authorisation); it leaves the stored account that the windowed run logs in with.
    const bench::ChildOutcome first =
        RunWindowed({IDLETOWER_GAME_EXE, "--headless", "--autoplay", "10s", "--data-dir", device});
    if (!first.ok) {
        state.SkipWithError("the first login did not reach the main page");
        return;
    }
    for (auto _ : state) {
        const bench::ChildOutcome run =
            RunWindowed({IDLETOWER_GAME_EXE, "--window", "--dev", "--run-for", "8s", "--screenshot",
                         screenshot.string(), "--data-dir", device});
        if (!run.ok || !ShowsMainPage(screenshot)) {
            state.SkipWithError(run.ok ? "the windowed game was not on its main page"
                                       : "the windowed game did not run and quit cleanly");
            break;
        }
        state.SetIterationTime(static_cast<double>(run.peakKiB) * 1e-9);
        state.counters["peak_kib"] = static_cast<double>(run.peakKiB);
        state.counters["run_s"] = run.seconds;
    }
}
BENCHMARK(BM_WindowedMainPeakMemory)
    ->Name("Process/WindowedMainPeakKiB")
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kNanosecond);

}  // namespace
