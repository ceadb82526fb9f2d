/*
 * Adds one row class to the given type table, under the name scene files must use.
 */
#include "client/views/dialogs/dialog_components.h"

#include "client/views/dialogs/red_pocket_detail_item.h"
#include "engine/scene/component_types.h"

void RegisterDialogComponents(engine::ComponentTypes& types) {
    types.Register<RedPocketDetailItem>("RedPocketDetailItem");
}
