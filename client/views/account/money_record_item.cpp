/*
 * Turns one cash record into the texts of a row. Only a withdrawal builds a description, using the
 * option Config has for that amount; type, time and signed amount are set for every record.
 */
#include "client/views/account/money_record_item.h"

#include <string>

#include "client/model/config.h"
#include "client/services/format_utils.h"
#include "client/ui/view_text.h"
#include "engine/core/game_object.h"
#include "engine/core/reflect.h"

void MoneyRecordItem::Reflect(engine::FieldVisitor& fields) {
    fields.Field("Type", Type);
    fields.Field("CreateTime", CreateTime);
    fields.Field("Money", Money);
    fields.Field("Desc", Desc);
}

void MoneyRecordItem::BindData(const wire::RecordItem& recordItem) {
    if (recordItem.redPocketType == wire::kRecordWithdrawal) {
        // A withdrawal is recorded as a negative amount: -50 becomes 50 for the lookup and the
        // description, while Money below keeps the sign.
        const float paid = -recordItem.rmb;
        const auto& config = Config::Instance();
        const Config::WithDrawItem* item = config ? config->GetDrawItemByAmount(paid) : nullptr;
        // Without an option of that amount there is no received amount to name.
        const std::string desc =
            item ? LocalizedFormat("withdraw_tips",
                                   {FormatUtils::Rmb(paid), FormatUtils::Rmb(item->actualAmount)})
                 : LocalizedFormat("withdraw_tips_paid", {FormatUtils::Rmb(paid)});
        SetLabel(Desc, desc);
        if (Desc) {
            Desc->Owner().SetActive(true);
        }
    }
    // The type number becomes part of the key, so type 3 reads "redpocket_type3" and a new type
    // needs its own string.
    SetLabel(Type, LocalizedText("redpocket_type" + std::to_string(recordItem.redPocketType)));
    SetLabel(CreateTime, recordItem.time);
    SetLabel(Money, LocalizedFormat("money_rule", {FormatUtils::Rmb(recordItem.rmb)}));
}
