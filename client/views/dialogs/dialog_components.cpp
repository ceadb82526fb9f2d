#include "client/views/dialogs/dialog_components.h"

#include "client/views/dialogs/fail_reward_view.h"
#include "client/views/dialogs/get_gold_view.h"
#include "client/views/dialogs/level_up_reward_view.h"
#include "client/views/dialogs/no_money_view.h"
#include "client/views/dialogs/red_pocket_detail_item.h"
#include "client/views/dialogs/red_pocket_detail_view.h"
#include "client/views/dialogs/shake_red_pocket_view.h"
#include "client/views/dialogs/show_red_pocket_view.h"
#include "engine/scene/component_types.h"

void RegisterDialogComponents(engine::ComponentTypes& types) {
    types.Register<GetGoldView>("GetGoldView");
    types.Register<LevelUpRewardView>("LevelUpRewardView");
    types.Register<NoMoneyView>("NoMoneyView");
    types.Register<FailRewardView>("FailRewardView");
    types.Register<ShakeRedPocketView>("ShakeRedPocketView");
    types.Register<ShowRedPocketView>("ShowRedPocketView");
    types.Register<RedPocketDetailView>("RedPocketDetailView");
    types.Register<RedPocketDetailItem>("RedPocketDetailItem");
}
