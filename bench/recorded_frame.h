// A frame as the offscreen renderer sent it to SDL: every drawing call with what its texture was
// made from (Renderer::RecordDraws). A drawing benchmark records the frames it timed; its bare
// SDL2 anchor (bare_sdl_anchor.cpp) repeats the same calls on textures it makes itself, so both
// draw the same sprites and texts at the same sizes, clipped to the same rectangles.
#pragma once

#include <benchmark/benchmark.h>

#include <span>
#include <string>
#include <vector>

#include "engine/render/renderer.h"

namespace bench {

struct RecordedFrame {
    std::vector<engine::DrawCall> calls;
    engine::FrameDraws counts;
    std::string fontPath;
    /// Set when the frame could not be recorded (the game did not get there).
    std::string error;
};

/// The anchor's benchmark body: the frames' calls repeated with SDL2 alone, one frame per
/// iteration, the frames in turn. Its counters are the first frame's.
void DrawBareSdlFrames(benchmark::State& state, std::span<const RecordedFrame> frames);

}  // namespace bench
