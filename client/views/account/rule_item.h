// One row of a rule page: a numbered rule's title and text, both looked up in the string table
// by the keys the rules view gives it.
#pragma once

#include <string_view>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/ui/text.h"

class RuleItem : public engine::Component {
  public:
    engine::Ref<engine::Text> Title;
    engine::Ref<engine::Text> Content;

    /// Shows the texts of the two string-table keys.
    void InitInfo(std::string_view title, std::string_view des);

    void Reflect(engine::FieldVisitor& fields) override;
};
