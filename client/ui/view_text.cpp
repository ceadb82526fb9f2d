/*
 * Looks up string-table texts and hands finished strings to labels and the toast view, moving each
 * string on instead of copying it. Null targets are skipped.
 */
#include "client/ui/view_text.h"

#include <utility>

#include "client/services/localization_manager.h"
#include "client/ui/tips_view.h"

std::string LocalizedText(std::string_view key) {
    return LocalizationManager::Lookup(key);
}

std::string LocalizedFormat(std::string_view key, std::initializer_list<engine::Value> pars) {
    return LocalizationManager::Lookup(key, pars);
}

void SetLabel(const engine::Ref<engine::Text>& label, std::string text) {
    if (label) {
        label->SetValue(std::move(text));
    }
}

void Toast(std::string text) {
    if (const auto& tips = TipsView::Instance()) {
        tips->Show(std::move(text));
    }
}

void Toast(std::string text, engine::Color color) {
    if (const auto& tips = TipsView::Instance()) {
        // The zero vector fills the parameter that stands before the colour; the shorter overload
        // passes neither.
        tips->Show(std::move(text), engine::Vector3{}, color);
    }
}
