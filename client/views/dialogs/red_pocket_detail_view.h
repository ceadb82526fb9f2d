// "ui_redpocketdetail": the player's red-pocket income (yesterday, in total, yesterday's per
// bonus building), the counts of bonus buildings and the recent receivers. Every opening clears
// the rows and asks "getBonusDetails" again; until the answer the labels keep the last
// opening's figures and the list is empty, and a failed request leaves it so; only the
// answer of the latest opening is shown. Rows are copies
// of the DetailPrefab template under Content, in the server's order; an entry that is all
// empty (what a null in the list reads as) makes no row. Content scrolls, and every opening
// starts at its top; an answer without a receiver shows EmptyTip. The rules button opens the
// building page of the rules.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "client/ui/views/ui_base.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "wire/account_records.h"

class RedPocketDetailView : public UIBase {
  public:
    static constexpr std::string_view kViewName = "ui_redpocketdetail";

    using BonusData = wire::RedPocketDetailView::BonusData;
    using BonusPlayerInfo = wire::RedPocketDetailView::BonusPlayerInfo;

    engine::Ref<engine::Button> CloseButton;
    engine::Ref<engine::Button> BuildingRuleBtn;
    /// Bound in the scene data; nothing of this view is attached to it.
    engine::Ref<engine::Button> GuideRuleBtn;
    engine::Ref<engine::Text> LastIncome;
    engine::Ref<engine::Text> AllIncome;
    engine::Ref<engine::Text> LastIncomeAverage;
    engine::Ref<engine::Text> AllProduce;
    engine::Ref<engine::Text> TodayProduce;
    engine::Ref<engine::Text> TodayWillProduce;
    engine::Ref<engine::GameObject> Content;
    engine::Ref<engine::GameObject> DetailPrefab;
    /// Shown while an answer holds no receiver; optional.
    engine::Ref<engine::GameObject> EmptyTip;

    void OnEnter(const engine::ValueList& parms) override;
    void Reflect(engine::FieldVisitor& fields) override;

    /// Shows the figures and the rows of an answer of "getBonusDetails" of this opening.
    void BindData(const BonusData& data) { BindData(data, _opening); }

    /// The rows of the latest answer, in order.
    const std::vector<engine::Ref<engine::GameObject>>& DetailItems() const { return _detailItems; }

  protected:
    void Awake() override;

  private:
    void GetData();
    void BindData(const BonusData& data, unsigned opening);
    void AddDetail(const BonusPlayerInfo& detail);
    void ClearDetails();
    void OnClickRule();

    std::vector<engine::Ref<engine::GameObject>> _detailItems;
    // Counts the openings, so that the answer of an earlier one, still on its way when the view
    // opened again, adds no second set of rows.
    unsigned _opening = 0;
};
