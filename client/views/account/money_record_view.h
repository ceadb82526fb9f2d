// "ui_moneyrecord": the player's cash records as the server lists them, one row per record in
// the server's order, asked for ("record") at every opening; the rows of the previous opening go
// first. An answer whose list is absent or empty shows no rows, and then the empty-list hint. A
// record call still out when the view opens again is dropped, so that one opening never shows the
// rows twice; a failed call is the pipeline's to report and leaves the list empty. Content
// scrolls, and every opening starts at its top.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "client/net/server_call.h"
#include "client/ui/views/ui_base.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/ui/button.h"
#include "wire/account_records.h"

class MoneyRecordView : public UIBase {
  public:
    static constexpr std::string_view kViewName = "ui_moneyrecord";

    engine::Ref<engine::Button> CloseButton;
    /// Parent of the rows.
    engine::Ref<engine::GameObject> Content;
    /// Template of one row (hidden), carrying a MoneyRecordItem.
    engine::Ref<engine::GameObject> RecordItem;
    /// Shown while the list has no rows; optional.
    engine::Ref<engine::GameObject> EmptyTip;

    void OnEnter(const engine::ValueList& parms) override;
    /// Adds the rows of the answer of "record".
    void BindData(const wire::RecordResp& answer);
    void AddRecord(const wire::RecordItem& recordItem);

    /// The rows made at this opening.
    const std::vector<engine::Ref<engine::GameObject>>& RecordItems() const { return _recordItems; }

    void Reflect(engine::FieldVisitor& fields) override;

  protected:
    void Awake() override;

  private:
    void GetData();

    std::vector<engine::Ref<engine::GameObject>> _recordItems;
    CallSlot _record;
};
