/*
 * Replaces a label's text once, at Start, with the table's text for LanguageKey.
 */
#include "client/ui/ui_localize.h"

#include "client/services/localization_manager.h"
#include "engine/core/game_object.h"
#include "engine/core/reflect.h"
#include "engine/log/log.h"
#include "engine/ui/text.h"

void UILocalize::Reflect(engine::FieldVisitor& fields) {
    fields.Field("LanguageKey", LanguageKey);
}

void UILocalize::Start() {
    auto* label = Owner().GetComponent<engine::Text>();
    if (!label) {
        return;
    }
    // The table service must exist by now: the lookup is not repeated, and without it the label
    // keeps its present text.
    const auto& strings = LocalizationManager::Instance();
    if (!strings) {
        GetLog().Error("UILocalize on '" + Owner().Name() + "' found no string table for key " +
                       LanguageKey);
        return;
    }
    label->SetValue(strings->GetString(LanguageKey));
}
