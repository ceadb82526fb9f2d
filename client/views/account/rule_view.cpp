/*
 * Builds a page of numbered rules each time the view is entered. The page in _type outlives an
 * entry; the key prefixes are derived from it anew, and the rows then join those prefixes with
 * their numbers. Old rows go both at the start of a rebuild and on the close button, with the
 * layout switched off while the grid changes.
 */
#include "client/views/account/rule_view.h"

#include "client/ui/list_start.h"
#include "client/ui/view_text.h"
#include "client/views/account/rule_item.h"
#include "engine/core/game_object.h"
#include "engine/core/reflect.h"
#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/scene/scene_file.h"
#include "engine/ui/vertical_layout_group.h"

void RuleView::Reflect(engine::FieldVisitor& fields) {
    fields.Field("Close", Close);
    fields.Field("Grid", Grid);
    fields.Field("ItemPre", ItemPre);
    fields.Field("Title", Title);
}

void RuleView::Awake() {
    UIBase::Awake();
    BindClick(Close, [this] { CloseView(); });
}

// The count is not read from the string table: a rule added there shows only once the number here
// is raised.
std::int32_t RuleView::RowCount(RuleType type) {
    return type == RuleType::Guide ? 5 : 3;
}

void RuleView::OnEnter(const engine::ValueList& parms) {
    UIBase::OnEnter(parms);
    // An empty list is the view manager re-entering the page from the stack: the page stays.
    if (const auto type = RuleTypeParm(parms)) {
        _type = *type;
    } else if (!parms.empty()) {
        GetLog().Error("ui_rule: no rule page in the parameters; showing " +
                       std::string(EnumName(_type)));
    }
    // The order matters: the rows use the prefixes set by InitStringInfo, and the scroll comes
    // after the rows are in place.
    InitStringInfo();
    InitRuleInfo();
    ScrollListToStart(Grid);
}

void RuleView::InitStringInfo() {
    switch (_type) {
        case RuleType::Guide:
            _bigTitle = "rule_guide_title";
            _title = "rule_guide_title_";
            _des = "rule_guide_des_";
            break;
        case RuleType::Build:
            _bigTitle = "rule_build_title";
            _title = "rule_build_title_";
            _des = "rule_build_des_";
            break;
        case RuleType::GetMoney:
            _bigTitle = "rule_getmoney_title";
            _title = "rule_getmoney_title_";
            _des = "rule_getmoney_des_";
            break;
    }
    if (Title) {
        Title->SetValue(LocalizedText(_bigTitle));
    }
}

void RuleView::InitRuleInfo() {
    SetRuleInfo(RowCount(_type));
}

void RuleView::SetRuleInfo(std::int32_t count) {
    // Rows of an earlier entry that was not closed by the close button (the page was re-entered
    // from the stack) would otherwise stay above the new ones.
    ClearChild();
    if (!Grid || !ItemPre) {
        GetLog().Error("ui_rule: Grid or ItemPre is not bound");
        return;
    }
    // Counts from 1 because the keys do: the last building row asks for "rule_build_title_3" and
    // "rule_build_des_3".
    for (std::int32_t n = 1; n <= count; ++n) {
        engine::GameObject* row = engine::Instantiate(*ItemPre, Grid.Get());
        if (!row) {
            continue;
        }
        row->SetName("rule_" + std::to_string(n));
        row->SetActive(true);
        if (auto* item = row->GetComponent<RuleItem>()) {
            item->InitInfo(_title + std::to_string(n), _des + std::to_string(n));
        }
    }
    // ClearChild left the layout off, so the rows are arranged once here, when all of them exist.
    SetLayout(true);
}

void RuleView::CloseView() {
    ClearChild();
    OnClose();
}

void RuleView::ClearChild() {
    SetLayout(false);
    if (!Grid) {
        return;
    }
    // The count is taken before the loop because detaching shrinks the grid. Child 0 is taken each
    // time, as the next row moves into its place; with three rows, Child(i) would skip the second
    // and then run past the end. Detaching first empties the grid without depending on when
    // Destroy takes effect.
    const std::size_t count = Grid->ChildCount();
    for (std::size_t i = 0; i < count; ++i) {
        engine::GameObject& child = Grid->Child(0);
        child.SetParent(nullptr);
        GetWorld().Destroy(child);
    }
}

void RuleView::SetLayout(bool enabled) {
    if (!Grid) {
        return;
    }
    if (auto* layout = Grid->GetComponent<engine::VerticalLayoutGroup>()) {
        layout->SetEnabled(enabled);
        if (enabled) {
            layout->Arrange();
        }
    }
}
