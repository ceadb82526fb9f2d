#include "client/views/account/withdraw_text.h"

#include <utility>

#include "client/services/localization_manager.h"
#include "client/ui/tips_view.h"

std::string CashString(std::string_view key) {
    return LocalizationManager::Lookup(key);
}

std::string CashFormat(std::string_view key, std::initializer_list<engine::Value> pars) {
    return LocalizationManager::Lookup(key, pars);
}

void CashToast(std::string_view key) {
    // Cream on the toast's dark pill, as the style guide has it.
    static constexpr engine::Color kCream{1, 0.96f, 0.88f, 1};
    if (const auto& tips = TipsView::Instance()) {
        tips->Show(CashString(key), engine::Vector3{}, kCream);
    }
}

void SetCashLabel(const engine::Ref<engine::Text>& label, std::string text) {
    if (label) {
        label->SetValue(std::move(text));
    }
}
