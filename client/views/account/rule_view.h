// "ui_rule": one of the three rule pages, chosen by the RuleType given when it opens; a title
// and one RuleItem row per numbered rule (five guide rules, three building rules, three
// withdrawal rules), each a copy of ItemPre stacked by the Grid's vertical layout. The row keys
// are the page's prefixes followed by the rule's number: "rule_guide_title_1", "rule_guide_des_1".
//
// Rows are made at each entry and removed by the close button. An entry always starts from an
// empty grid, so that a page re-entered from the stack (after a view opened over it closes)
// shows its rows once. Such a re-entry comes with no parameters and keeps the page shown last
// (the guide before any); a parameter that names no page does the same with one error line.
// ItemPre must not be a child of Grid. Grid scrolls when the rows do not fit; every entry starts
// at the first rule.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "client/ui/views/ui_base.h"
#include "client/views/account/rule_type.h"
#include "engine/core/ref.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"

namespace engine {
class GameObject;
}

class RuleView : public UIBase {
  public:
    static constexpr std::string_view kViewName = "ui_rule";
    /// The opening parameters, in order.
    static engine::ValueList Parms(RuleType type) { return {type}; }

    engine::Ref<engine::Button> Close;
    /// Parent of the rows; carries the vertical layout.
    engine::Ref<engine::GameObject> Grid;
    /// The row template (hidden), with a RuleItem.
    engine::Ref<engine::GameObject> ItemPre;
    engine::Ref<engine::Text> Title;

    void OnEnter(const engine::ValueList& parms) override;

    RuleType Type() const { return _type; }
    /// Rows of the page, one per rule.
    static std::int32_t RowCount(RuleType type);

    void Reflect(engine::FieldVisitor& fields) override;

  protected:
    void Awake() override;

  private:
    void InitStringInfo();
    void InitRuleInfo();
    void SetRuleInfo(std::int32_t count);
    void CloseView();
    void ClearChild();
    void SetLayout(bool enabled);

    RuleType _type = RuleType::Guide;
    std::string _bigTitle;
    std::string _title;
    std::string _des;
};
