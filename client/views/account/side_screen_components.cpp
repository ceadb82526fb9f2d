/*
 * Ties three component classes to the names scene files know them by; renaming one here breaks its
 * match with scenes using it.
 */
#include "client/views/account/side_screen_components.h"

#include "client/views/account/building_info_item.h"
#include "client/views/account/rank_item_info.h"
#include "client/views/account/rule_item.h"
#include "engine/scene/component_types.h"

void RegisterSideScreenComponents(engine::ComponentTypes& types) {
    types.Register<RankItemInfo>("RankItemInfo");
    types.Register<BuildingItem>("BuildingItem");
    types.Register<RuleItem>("RuleItem");
}
