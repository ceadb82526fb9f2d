// Receives the host's GameQuit callback (the player asked to leave, say with the back key) and
// opens the quit question. The host addresses its callbacks to the object named "SDKManager",
// so this component sits on that object beside the SDKManager. With no view manager loaded (the
// start scene, the first screen) there is no question to ask: the game ends, with one log line.
#pragma once

#include "engine/core/component.h"

class GameQuitListener : public engine::Component {
  public:
    /// The object the host sends GameQuit to.
    static constexpr const char* kHostObject = "SDKManager";

    void GameQuit();

    void Reflect(engine::FieldVisitor& fields) override;
};
