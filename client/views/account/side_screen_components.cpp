#include "client/views/account/side_screen_components.h"

#include "client/views/account/building_info_item.h"
#include "client/views/account/building_info_view.h"
#include "client/views/account/rank_item_info.h"
#include "client/views/account/rank_view.h"
#include "client/views/account/rule_item.h"
#include "client/views/account/rule_view.h"
#include "client/views/account/setting_view.h"
#include "client/views/account/share_view.h"
#include "engine/scene/component_types.h"

void RegisterSideScreenComponents(engine::ComponentTypes& types) {
    types.Register<RankView>("RankView");
    types.Register<RankItemInfo>("RankItemInfo");
    types.Register<BuildingInfoView>("BuildingInfoView");
    types.Register<BuildingItem>("BuildingItem");
    types.Register<RuleView>("RuleView");
    types.Register<RuleItem>("RuleItem");
    types.Register<SettingView>("SettingView");
    types.Register<ShareView>("ShareView");
}
