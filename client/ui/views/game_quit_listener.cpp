#include "client/ui/views/game_quit_listener.h"

#include "client/ui/views/game_quit_view.h"
#include "client/ui/views/ui_manager.h"
#include "engine/core/reflect.h"
#include "engine/log/log.h"

void GameQuitListener::Reflect(engine::FieldVisitor& fields) {
    fields.Method("GameQuit", [this] { GameQuit(); });
}

void GameQuitListener::GameQuit() {
    const auto& manager = UIManager::Instance();
    if (!manager) {
        // The first screen has no views: the back key leaves the game, as it leaves an app
        // from its first screen on a phone.
        GetLog().Info("back key on a screen without views: the game ends");
        GetWorld().GetApplication().Quit();
        return;
    }
    manager->Show<GameQuitView>();
}
