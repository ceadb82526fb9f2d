#include "client/views/dialogs/dialog_text.h"

#include <utility>

#include "client/services/localization_manager.h"
#include "client/ui/tips_view.h"

std::string DialogString(std::string_view key) {
    const auto& lang = LocalizationManager::Instance();
    return lang ? lang->GetString(key) : std::string(key);
}

std::string DialogFormat(std::string_view key, std::initializer_list<engine::Value> pars) {
    const auto& lang = LocalizationManager::Instance();
    return lang ? lang->GetStringFormat(key, pars) : std::string(key);
}

void Toast(std::string text) {
    if (const auto& tips = TipsView::Instance()) {
        tips->Show(std::move(text));
    }
}
