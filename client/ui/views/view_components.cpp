/*
 * Links three component types to the strings that name them in scene files; the strings do not
 * follow a class rename.
 */
#include "client/ui/views/view_components.h"

#include "client/ui/views/game_quit_listener.h"
#include "client/ui/views/temp_view.h"
#include "client/ui/views/ui_manager.h"
#include "engine/scene/component_types.h"

void RegisterViewComponents(engine::ComponentTypes& types) {
    types.Register<UIManager>("UIManager");
    types.Register<TempView>("TempView");
    types.Register<GameQuitListener>("GameQuitListener");
}
