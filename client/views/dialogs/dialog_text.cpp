/*
 * Forwards lookups to the string table and toasts to the tips view. Toast does no lookup itself,
 * so callers resolve a key first.
 */
#include "client/views/dialogs/dialog_text.h"

#include <utility>

#include "client/services/localization_manager.h"
#include "client/ui/tips_view.h"

std::string DialogString(std::string_view key) {
    return LocalizationManager::Lookup(key);
}

std::string DialogFormat(std::string_view key, std::initializer_list<engine::Value> pars) {
    return LocalizationManager::Lookup(key, pars);
}

void Toast(std::string text) {
    if (const auto& tips = TipsView::Instance()) {
        tips->Show(std::move(text));
    }
}
