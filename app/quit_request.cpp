/*
 * Posts a GameQuit message without a payload to the quit listener's host object.
 */
#include "app/quit_request.h"

#include <optional>

#include "client/ui/views/game_quit_listener.h"

namespace app {

void AskToQuit(engine::World& world) {
    world.PostHostMessage({GameQuitListener::kHostObject, "GameQuit", std::nullopt});
}

}  // namespace app
