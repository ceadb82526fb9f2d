/*
 * Fills the given type table in one pass, pairing component classes with the names they are looked
 * up by. Six classes are registered directly; the rest come from one function per area, each
 * adding its own components to the same table.
 */
#include "client/client_components.h"

#include "client/app/dont_destroy.h"
#include "client/app/scene_loader.h"
#include "client/app/start_page.h"
#include "client/model/model_components.h"
#include "client/net/network.h"
#include "client/platform/sdk_manager.h"
#include "client/services/localization_manager.h"
#include "client/services/service_components.h"
#include "client/ui/ui_widgets.h"
#include "client/ui/views/view_components.h"
#include "client/views/account/cash_components.h"
#include "client/views/account/side_screen_components.h"
#include "client/views/dialogs/dialog_components.h"
#include "client/views/main/main_page_components.h"
#include "client/views/main_scene_views.h"
#include "engine/scene/component_types.h"

void RegisterClientComponents(engine::ComponentTypes& types) {
    types.Register<SceneLoader>("SceneLoader");
    // The name is a plain string, separate from the C++ class: renaming the class alone leaves the
    // registered name unchanged, and changing the string breaks scene files that use the old one.
    types.Register<StartPage>("StartPage");
    types.Register<DontDestroy>("DontDestroy");
    types.Register<Network>("Network");
    types.Register<SDKManager>("SDKManager");
    types.Register<LocalizationManager>("LocalizationManager");
    RegisterModelComponents(types);
    RegisterServiceComponents(types);
    RegisterUiWidgets(types);
    RegisterViewComponents(types);
    RegisterMainPageComponents(types);
    RegisterDialogComponents(types);
    RegisterCashComponents(types);
    RegisterSideScreenComponents(types);
    MainSceneViews::Register(types);
}
