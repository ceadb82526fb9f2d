/*
 * Shows the red-pocket figures and one row per receiver. OnEnter clears the old rows and calls
 * GetData, which numbers the request; BindData drops an answer with an outdated number, fills the
 * labels and adds the rows. _detailItems records the rows made, for the next clearing and for the
 * choice of the empty tip.
 */
#include "client/views/dialogs/red_pocket_detail_view.h"

#include "client/net/network.h"
#include "client/ui/list_start.h"
#include "client/ui/view_text.h"
#include "client/ui/views/ui_manager.h"
#include "client/views/account/rule_type.h"
#include "client/views/account/rule_view.h"
#include "client/views/dialogs/red_pocket_detail_item.h"
#include "engine/core/reflect.h"
#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/scene/scene_file.h"
#include "wire/api_calls.h"

namespace {

// A null in the server's list reads as an entry with every field empty: no player to show.
bool IsAbsent(const RedPocketDetailView::BonusPlayerInfo& detail) {
    // All three have to be empty: an entry with only a photo still gets a row.
    return detail.nickName.empty() && detail.photo.empty() && detail.timeStr.empty();
}

}  // namespace

void RedPocketDetailView::Reflect(engine::FieldVisitor& fields) {
    fields.Field("CloseButton", CloseButton);
    fields.Field("BuildingRuleBtn", BuildingRuleBtn);
    fields.Field("GuideRuleBtn", GuideRuleBtn);
    fields.Field("LastIncome", LastIncome);
    fields.Field("AllIncome", AllIncome);
    fields.Field("LastIncomeAverage", LastIncomeAverage);
    fields.Field("AllProduce", AllProduce);
    fields.Field("TodayProduce", TodayProduce);
    fields.Field("TodayWillProduce", TodayWillProduce);
    fields.Field("Content", Content);
    fields.Field("DetailPrefab", DetailPrefab);
    fields.Field("EmptyTip", EmptyTip);
}

void RedPocketDetailView::Awake() {
    UIBase::Awake();
    BindClick(CloseButton, [this] { OnClose(); });
    BindClick(BuildingRuleBtn, [this] { OnClickRule(); });
}

void RedPocketDetailView::OnEnter(const engine::ValueList& parms) {
    UIBase::OnEnter(parms);
    ClearDetails();
    SetShown(EmptyTip, false);
    ScrollListToStart(Content);
    GetData();
}

void RedPocketDetailView::ClearDetails() {
    for (const auto& item : _detailItems) {
        // A reference may be empty by now if its row has already been destroyed elsewhere.
        if (item) {
            GetWorld().Destroy(*item);
        }
    }
    _detailItems.clear();
}

void RedPocketDetailView::GetData() {
    // If the view opens twice, the requests carry 1 and 2; the answer for 1 then finds _opening at
    // 2 and is dropped.
    const unsigned opening = ++_opening;
    CallServer(*this, wire::api::GetBonusDetails{},
               [this, opening](const BonusData& data) { BindData(data, opening); });
}

// Rows are appended without clearing, so ClearDetails has to run before each answer that is shown.
void RedPocketDetailView::BindData(const BonusData& data, unsigned opening) {
    if (opening != _opening) {
        return;
    }
    SetLabel(LastIncome, LocalizedFormat("money_rule", {data.yesterdayIncome}));
    SetLabel(AllIncome, LocalizedFormat("money_rule", {data.historyIncome}));
    SetLabel(LastIncomeAverage, LocalizedFormat("money_rule2", {data.oneBuildingYesterdayIncome}));
    SetLabel(AllProduce, std::to_string(data.bonusBuildingNum));
    SetLabel(TodayProduce, std::to_string(data.todayNewAddBonusBuildingNum));
    SetLabel(TodayWillProduce, std::to_string(data.todayCanAddBonusBuildingNum));
    for (const BonusPlayerInfo& detail : data.bonusPlayerInfos) {
        AddDetail(detail);
    }
    // Goes by the rows made, not by the length of the answer's list: a list with nothing but
    // absent entries shows the tip as well.
    SetShown(EmptyTip, _detailItems.empty());
}

void RedPocketDetailView::AddDetail(const BonusPlayerInfo& detail) {
    if (IsAbsent(detail)) {
        return;
    }
    if (!DetailPrefab || !Content) {
        GetLog().Error("ui_redpocketdetail has no row template or no list to put rows in");
        return;
    }
    engine::GameObject* row = engine::Instantiate(*DetailPrefab, Content.Get());
    if (!row) {
        return;
    }
    // Activates the copy, so the template itself can stay inactive in the scene.
    row->SetActive(true);
    // Recorded before the component is looked up, so that ClearDetails also removes a row that
    // could not be filled.
    _detailItems.emplace_back(row);
    if (auto* item = row->GetComponent<RedPocketDetailItem>()) {
        item->BindData(detail);
    } else {
        GetLog().Error("the row template of ui_redpocketdetail has no RedPocketDetailItem");
    }
}

void RedPocketDetailView::OnClickRule() {
    if (const auto& manager = UIManager::Instance()) {
        manager->Show<RuleView>(RuleType::Build);
    }
}
