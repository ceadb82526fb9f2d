// Scene data: loading the main page through LoadSceneFile, the first time in a run (the files
// read and parsed) and again (the parsed files cached, as on a return to the page), and filling
// a ten-row list from a row template, with the time per row as the counter "per_row".
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/scene_assets.h"
#include "engine/core/world.h"
#include "engine/scene/prefab_asset.h"
#include "engine/scene/scene_file.h"

namespace {

// Sets both the rows made per iteration and the divisor of "per_row". The benchmark's registered
// name repeats the number as text.
constexpr int kRows = 10;

// The files are written at the first call, not before main, and the one folder then serves every
// benchmark here until the program exits. Callers check Ok() before they build a World on it.
const bench::SceneAssets& Assets() {
    static const bench::SceneAssets assets;
    return assets;
}

engine::WorldSettings Settings() {
    engine::WorldSettings settings;
    settings.assetsFolder = Assets().Root();
    settings.dataFolder = Assets().Data();
    return settings;
}

// Counts the object itself plus everything below it, so a button with its label gives 2.
std::size_t CountObjects(const engine::GameObject& object) {
    std::size_t count = 1;
    for (std::size_t i = 0; i < object.ChildCount(); ++i) {
        count += CountObjects(object.Child(i));
    }
    return count;
}

std::size_t CountObjects(const engine::World& world) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < world.ActiveScene().RootCount(); ++i) {
        count += CountObjects(world.ActiveScene().Root(i));
    }
    return count;
}

/// Destroys every root of the active scene; the frame that follows removes them.
void Clear(engine::World& world) {
    // Walking up by index works because destroyed roots keep their places until the Step below. If
    // they left at once, the next root would move into the freed index and be skipped.
    for (std::size_t i = 0; i < world.ActiveScene().RootCount(); ++i) {
        world.Destroy(world.ActiveScene().Root(i));
    }
    world.Step();
}

void BM_LoadFirstTime(benchmark::State& state) {
    if (!Assets().Ok()) {
        state.SkipWithError("the scene assets could not be written");
        return;
    }
    std::size_t objects = 0;
    for (auto _ : state) {
        // A new World has a new asset cache, so the files are read and parsed again.
        state.PauseTiming();
        // Building the World, counting its objects and tearing it down all happen with the clock
        // paused, so that only LoadSceneFile is timed.
        auto world = std::make_unique<engine::World>(Settings());
        state.ResumeTiming();
        const bool loaded = engine::LoadSceneFile(*world, bench::kMainScene);
        state.PauseTiming();
        objects = CountObjects(*world);
        world.reset();
        // The clock runs again before the result is checked, because the library expects a running
        // timer when an iteration ends.
        state.ResumeTiming();
        if (!loaded) {
            state.SkipWithError("the main scene did not load");
            break;
        }
    }
    state.counters["objects"] = static_cast<double>(objects);
}
BENCHMARK(BM_LoadFirstTime)
    ->Name("Scene/LoadMain/FirstTime")
    ->MinTime(0.3)
    ->Unit(benchmark::kMillisecond);

void BM_LoadCached(benchmark::State& state) {
    if (!Assets().Ok()) {
        state.SkipWithError("the scene assets could not be written");
        return;
    }
    engine::World world(Settings());
    // This untimed load fills the World's asset cache, which the timed loads then reuse because
    // the World stays the same.
    if (!engine::LoadSceneFile(world, bench::kMainScene)) {
        state.SkipWithError("the main scene did not load");
        return;
    }
    // Counted before Clear, which empties the scene.
    const std::size_t objects = CountObjects(world);
    Clear(world);
    for (auto _ : state) {
        if (!engine::LoadSceneFile(world, bench::kMainScene)) {
            state.SkipWithError("the main scene did not load");
            break;
        }
        state.PauseTiming();
        // Each timed load starts from an empty scene, as the first one did, and the removal stays
        // out of the time.
        Clear(world);
        state.ResumeTiming();
    }
    state.counters["objects"] = static_cast<double>(objects);
}
BENCHMARK(BM_LoadCached)
    ->Name("Scene/LoadMain/Cached")
    ->MinTime(0.3)
    ->Unit(benchmark::kMillisecond);

void BM_InstantiateRows(benchmark::State& state) {
    if (!Assets().Ok()) {
        state.SkipWithError("the scene assets could not be written");
        return;
    }
    engine::World world(Settings());
    engine::PrefabAsset row{bench::kRowTemplate, {}};
    std::string error;
    engine::GameObject* canvas = engine::LoadSceneFile(world, bench::kMainScene)
                                     ? world.ActiveScene().FindRoot("canvas")
                                     : nullptr;
    // This path starts below the canvas, unlike the button targets in the assets, which begin with
    // "canvas". A failed load gives a null canvas and so a null list, and the one check below
    // covers both.
    engine::GameObject* list = canvas ? canvas->Find(bench::kRowListPath) : nullptr;
    // Loading the template here keeps its reading and parsing out of the timed loop.
    if (!list || !row.Load(world.Assets(), error)) {
        state.SkipWithError("the main scene or the row template did not load");
        return;
    }
    world.Step();
    std::vector<engine::GameObject*> rows;
    for (auto _ : state) {
        bool made = true;
        for (int i = 0; i < kRows; ++i) {
            rows.push_back(engine::Instantiate(world, row, list));
            made = made && rows.back();
        }
        // Leaves before the loop below, which dereferences every pointer in rows, can meet a null
        // one.
        if (!made) {
            state.SkipWithError("a row did not instantiate");
            break;
        }
        state.PauseTiming();
        for (engine::GameObject* done : rows) {
            world.Destroy(*done);
        }
        rows.clear();
        // Removes the ten rows, so each iteration fills an empty list instead of one that keeps
        // growing.
        world.Step();
        state.ResumeTiming();
    }
    // The rate is rows times iterations over elapsed time, and kInvert turns it into time per row.
    // For example, 100 iterations in 0.2 s are 1000 rows, or 5000 per second, which is reported as
    // 0.0002 s.
    state.counters["per_row"] = benchmark::Counter(
        kRows, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_InstantiateRows)
    ->Name("Scene/InstantiateRows/10")
    ->MinTime(0.3)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
