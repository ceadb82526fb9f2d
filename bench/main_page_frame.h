// One settled frame of the game's main page at 720 x 1280, as the offscreen renderer sends it to
// SDL (recorded_frame.h). The main-page drawing benchmark records it; the bare SDL2 anchor
// repeats the same calls on textures it makes itself.
#pragma once

#include "bench/recorded_frame.h"

namespace bench {

/// Recorded on first use (a whole login to the main page when no benchmark has recorded it
/// yet), then kept for the rest of the process.
const RecordedFrame& RecordedMainPageFrame();

}  // namespace bench
