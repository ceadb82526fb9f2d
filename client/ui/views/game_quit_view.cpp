/*
 * Binds two buttons once at creation: Close goes to the view manager through OnClose, Quit goes
 * straight to the application, past the view stack.
 */
#include "client/ui/views/game_quit_view.h"

#include "engine/core/reflect.h"
#include "engine/core/world.h"

void GameQuitView::Reflect(engine::FieldVisitor& fields) {
    fields.Field("Close", Close);
    fields.Field("Quit", Quit);
}

void GameQuitView::Awake() {
    UIBase::Awake();
    BindClick(Close, [this] { OnClose(); });
    BindClick(Quit, [this] { GameQuit(); });
}

void GameQuitView::GameQuit() {
    GetWorld().GetApplication().Quit();
}
