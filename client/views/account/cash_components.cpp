#include "client/views/account/cash_components.h"

#include "client/views/account/money_record_item.h"
#include "client/views/account/money_record_view.h"
#include "client/views/account/user_center_view.h"
#include "client/views/account/withdraw_toggle.h"
#include "client/views/account/withdraw_view.h"
#include "engine/scene/component_types.h"

void RegisterCashComponents(engine::ComponentTypes& types) {
    types.Register<WithDrawView>("WithDrawView");
    types.Register<WithDrawToggle>("WithDrawToggle");
    types.Register<MoneyRecordView>("MoneyRecordView");
    types.Register<MoneyRecordItem>("MoneyRecordItem");
    types.Register<UserCenterView>("UserCenterView");
}
