// One settled frame of the game's main page at 720 x 1280, as the offscreen renderer sends it to
// SDL: every drawing call with what its texture was made from. The main-page drawing benchmark
// records it; the bare SDL2 anchor (bare_sdl_anchor.cpp) repeats the same calls on textures it
// makes itself, so both draw the same number of sprites and texts of the same sizes.
#pragma once

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/render/renderer.h"

namespace bench {

struct MainPageFrame {
    std::vector<engine::DrawCall> calls;
    engine::FrameDraws counts;
    std::string fontPath;
    /// Set when the game did not reach its main page.
    std::string error;
};

/// Recorded on first use (a whole login to the main page when no benchmark has recorded it
/// yet), then kept for the rest of the process.
const MainPageFrame& RecordedMainPageFrame();

/// The anchor's benchmark body: the frame's calls repeated with SDL2 alone, each iteration one
/// frame (bare_sdl_anchor.cpp).
void DrawBareSdlMainPage(benchmark::State& state, const MainPageFrame& frame);

}  // namespace bench
