// What the window's quit request (Escape, the phone's back key, the close button) means to this
// game: the same GameQuit callback the phone's activity sends to the SDKManager object, which
// opens the quit question; the player decides there whether to leave.
#pragma once

#include "engine/core/world.h"

namespace app {

/// Posts the host's GameQuit callback; it is delivered at the start of the next frame.
void AskToQuit(engine::World& world);

}  // namespace app
