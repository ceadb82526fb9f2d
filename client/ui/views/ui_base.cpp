#include "client/ui/views/ui_base.h"

#include <utility>

#include "client/ui/views/ui_manager.h"
#include "engine/log/log.h"

void UIBase::OnDestroy() {
    for (const Binding& binding : _bindings) {
        if (binding.button) {
            binding.button->onClick.RemoveListener(binding.handle);
        }
    }
    _bindings.clear();
}

void UIBase::OnClose() {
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

void UIBase::BindClick(const engine::Ref<engine::Button>& button, std::function<void()> onClick) {
    if (!button || !onClick) {
        return;
    }
    const engine::ListenerHandle handle = button->onClick.AddListener(std::move(onClick));
    _bindings.push_back({button, handle});
}
