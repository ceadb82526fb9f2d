/*
 * Pairs two component classes with the name strings scene files use, so a changed string must
 * change there too.
 */
#include "client/views/account/cash_components.h"

#include "client/views/account/money_record_item.h"
#include "client/views/account/withdraw_toggle.h"
#include "engine/scene/component_types.h"

void RegisterCashComponents(engine::ComponentTypes& types) {
    types.Register<WithDrawToggle>("WithDrawToggle");
    types.Register<MoneyRecordItem>("MoneyRecordItem");
}
