// What a drawing benchmark reports beside its time: the text laid out per frame since
// `madeBefore` (none, once the caches hold the screen), and the SDL calls of the last frame by
// kind.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>

#include "engine/render/renderer.h"

namespace bench {

inline void ReportFrameCounters(benchmark::State& state, const engine::RenderStats& stats,
                                std::int64_t madeBefore) {
    state.counters["text_textures"] =
        benchmark::Counter(static_cast<double>(stats.textTexturesMade - madeBefore),
                           benchmark::Counter::kAvgIterations);
    state.counters["sprites"] = stats.lastFrame.spriteCopies;
    state.counters["texts"] = stats.lastFrame.textCopies;
    state.counters["fills"] = stats.lastFrame.fills;
    state.counters["triangles"] = stats.lastFrame.triangleDraws;
}

}  // namespace bench
