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
        GetLog().Warning("GameQuit with no ui manager");
        return;
    }
    manager->Show<GameQuitView>();
}
