/*
 * Rebuilds the list of cash records at each opening. OnEnter discards the old rows before GetData
 * sends the call, and the answer passes through BindData to AddRecord, once per record.
 * _recordItems ties these steps together: it tells which rows to remove, numbers the new ones and
 * decides whether the empty hint shows.
 */
#include "client/views/account/money_record_view.h"

#include <string>

#include "client/net/network.h"
#include "client/ui/list_start.h"
#include "client/ui/view_text.h"
#include "client/views/account/money_record_item.h"
#include "engine/core/reflect.h"
#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/scene/scene_file.h"
#include "wire/api_calls.h"

void MoneyRecordView::Reflect(engine::FieldVisitor& fields) {
    fields.Field("CloseButton", CloseButton);
    fields.Field("Content", Content);
    fields.Field("RecordItem", RecordItem);
    fields.Field("EmptyTip", EmptyTip);
}

void MoneyRecordView::Awake() {
    UIBase::Awake();
    BindClick(CloseButton, [this] { OnClose(); });
}

void MoneyRecordView::OnEnter(const engine::ValueList& parms) {
    UIBase::OnEnter(parms);
    for (const auto& row : _recordItems) {
        if (row) {
            // Hidden at once: the row itself goes at the end of the frame.
            row->SetActive(false);
            GetWorld().Destroy(*row);
        }
    }
    _recordItems.clear();
    // The hint stays hidden while the call is out, so an unanswered list does not look like an
    // empty one.
    SetShown(EmptyTip, false);
    ScrollListToStart(Content);
    GetData();
}

void MoneyRecordView::GetData() {
    // Replacing the call still out drops it.
    _record = CallServer(*this, wire::api::Record{}, &MoneyRecordView::BindData,
                         [this] { SetShown(EmptyTip, _recordItems.empty()); });
}

void MoneyRecordView::BindData(const wire::RecordResp& answer) {
    for (const auto& record : answer.records) {
        AddRecord(record);
    }
    SetShown(EmptyTip, _recordItems.empty());
}

void MoneyRecordView::AddRecord(const wire::RecordItem& recordItem) {
    if (!RecordItem || !Content) {
        GetLog().Error("ui_moneyrecord: no row template or no content node");
        return;
    }
    engine::GameObject* copy = engine::Instantiate(*RecordItem, Content.Get());
    if (!copy) {
        return;
    }
    // The count is taken before the row is added, so names end in _0, _1 and so on.
    copy->SetName(RecordItem->Name() + "_" + std::to_string(_recordItems.size()));
    // Kept before the component is looked up, so that even a row that cannot be filled is removed
    // at the next opening.
    _recordItems.emplace_back(copy);
    if (auto* item = copy->GetComponent<MoneyRecordItem>()) {
        item->BindData(recordItem);
    } else {
        GetLog().Error("ui_moneyrecord: the row template has no MoneyRecordItem");
    }
    // The template is hidden and so is its copy; it is shown only after filling, so template text
    // does not appear.
    copy->SetActive(true);
}
