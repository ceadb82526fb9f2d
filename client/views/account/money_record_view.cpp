#include "client/views/account/money_record_view.h"

#include <string>

#include "client/net/network.h"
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
    fields.Field("PageSize", PageSize);
    fields.Field("LastBtn", LastBtn);
    fields.Field("NextBtn", NextBtn);
    fields.Field("PageInfo", PageInfo);
    fields.Field("Pager", Pager);
}

void MoneyRecordView::Awake() {
    UIBase::Awake();
    BindClick(CloseButton, [this] { OnClose(); });
    BindClick(LastBtn, [this] { ShowPage(_page - 1); });
    BindClick(NextBtn, [this] { ShowPage(_page + 1); });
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
    SetShown(EmptyTip, false);
    ShowPage(0);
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
    ShowPage(0);
}

std::int32_t MoneyRecordView::PageCount() const {
    const auto rows = static_cast<std::int32_t>(_recordItems.size());
    if (PageSize <= 0 || rows == 0) {
        return 1;
    }
    return (rows + PageSize - 1) / PageSize;
}

void MoneyRecordView::ShowPage(std::int32_t page) {
    const std::int32_t pages = PageCount();
    _page = page < 0 ? 0 : (page >= pages ? pages - 1 : page);
    for (std::size_t i = 0; i < _recordItems.size(); ++i) {
        const auto index = static_cast<std::int32_t>(i);
        SetShown(_recordItems[i], PageSize <= 0 || index / PageSize == _page);
    }
    SetShown(Pager, pages > 1);
    if (LastBtn) {
        LastBtn->SetInteractable(_page > 0);
    }
    if (NextBtn) {
        NextBtn->SetInteractable(_page < pages - 1);
    }
    SetLabel(PageInfo, LocalizedFormat("money_record_page", {_page + 1, pages}));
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
    copy->SetName(RecordItem->Name() + "_" + std::to_string(_recordItems.size()));
    _recordItems.emplace_back(copy);
    if (auto* item = copy->GetComponent<MoneyRecordItem>()) {
        item->BindData(recordItem);
    } else {
        GetLog().Error("ui_moneyrecord: the row template has no MoneyRecordItem");
    }
    const auto index = static_cast<std::int32_t>(_recordItems.size()) - 1;
    copy->SetActive(PageSize <= 0 || index / PageSize == _page);
}
