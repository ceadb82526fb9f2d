/*
 * Forwards close requests from views to the view manager and keeps the views' button connections.
 */
#include "client/ui/views/ui_base.h"

#include <utility>

#include "client/ui/views/ui_manager.h"
#include "engine/log/log.h"

void UIBase::OnClose() {
    // The null argument picks the std::function overload; CloseUI skips an empty callback.
    OnClose(nullptr);
}

void UIBase::OnClose(std::function<void()> onFinished) {
    const auto& manager = UIManager::Instance();
    if (!manager) {
        GetLog().Error("no ui manager to close " + Owner().Name());
        return;
    }
    manager->CloseUI(std::move(onFinished));
}

void UIBase::CloseIfInFront() {
    const auto& manager = UIManager::Instance();
    if (manager && manager->CurrentUI() == this) {
        // The virtual overload, so that a derived close step such as UIFeed's runs too.
        OnClose();
    }
}

void UIBase::BindClick(const engine::Ref<engine::Button>& button, std::function<void()> onClick) {
    if (!button || !onClick) {
        return;
    }
    _clicks.push_back(button->onClick.Connect(std::move(onClick)));
}
