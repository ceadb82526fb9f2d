/*
 * Writes the two localized texts of a rule row, each only if its label is bound, so a row with one
 * label still works.
 */
#include "client/views/account/rule_item.h"

#include <string>

#include "client/ui/view_text.h"
#include "engine/core/reflect.h"

void RuleItem::Reflect(engine::FieldVisitor& fields) {
    fields.Field("Title", Title);
    fields.Field("Content", Content);
}

void RuleItem::InitInfo(std::string_view title, std::string_view des) {
    if (Title) {
        Title->SetValue(LocalizedText(title));
    }
    if (Content) {
        Content->SetValue(LocalizedText(des));
    }
}
