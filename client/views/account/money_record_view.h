// "ui_moneyrecord": the player's cash records as the server lists them, one row per record in
// the server's order, asked for ("record") at every opening; the rows of the previous opening go
// first. An answer whose list is absent or empty shows no rows, and then the empty-list hint. A
// record call still out when the view opens again is dropped, so that one opening never shows the
// rows twice; a failed call is the pipeline's to report and leaves the list empty.
//
// The screen has room for PageSize rows: the rows are made all at once and shown a page at a
// time, the newest page first, with buttons to the previous and next page and the page label
// (hidden, with the buttons, while everything fits on one page). PageSize 0 shows every row.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "client/net/server_call.h"
#include "client/ui/views/ui_base.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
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
    /// Rows per page; 0 for one page of every row.
    std::int32_t PageSize = 0;
    /// The page buttons and label, and the object holding them (hidden for a single page); all
    /// optional.
    engine::Ref<engine::Button> LastBtn;
    engine::Ref<engine::Button> NextBtn;
    engine::Ref<engine::Text> PageInfo;
    engine::Ref<engine::GameObject> Pager;

    void OnEnter(const engine::ValueList& parms) override;
    /// Adds the rows of the answer of "record".
    void BindData(const wire::RecordResp& answer);
    void AddRecord(const wire::RecordItem& recordItem);

    /// The rows made at this opening.
    const std::vector<engine::Ref<engine::GameObject>>& RecordItems() const { return _recordItems; }
    /// The page shown, from 0.
    std::int32_t Page() const { return _page; }
    std::int32_t PageCount() const;

    void Reflect(engine::FieldVisitor& fields) override;

  protected:
    void Awake() override;

  private:
    void GetData();
    void ShowPage(std::int32_t page);

    std::vector<engine::Ref<engine::GameObject>> _recordItems;
    CallSlot _record;
    std::int32_t _page = 0;
};
