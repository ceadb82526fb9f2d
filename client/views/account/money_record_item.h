// One row of the cash records: the kind of movement, its time as the server wrote it, the signed
// amount, and for a withdrawal a description of the amount paid out and the amount received.
// The received amount is that of the configured withdrawal option of exactly the paid amount;
// when no option has that amount the description names the paid amount alone. Rows of other
// kinds leave the description as the template has it.
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/ui/text.h"
#include "wire/account_records.h"

class MoneyRecordItem : public engine::Component {
  public:
    engine::Ref<engine::Text> Type;
    engine::Ref<engine::Text> CreateTime;
    engine::Ref<engine::Text> Money;
    engine::Ref<engine::Text> Desc;

    void BindData(const wire::RecordItem& recordItem);

    void Reflect(engine::FieldVisitor& fields) override;
};
