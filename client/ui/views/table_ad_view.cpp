#include "client/ui/views/table_ad_view.h"

#include "client/platform/sdk_manager.h"
#include "client/ui/views/ui_manager.h"
#include "engine/core/ref.h"
#include "engine/log/log.h"

void TableAdView::OnEnter(const engine::ValueList& parms) {
    UIBase::OnEnter(parms);
    if (const auto& sdk = SDKManager::Instance()) {
        sdk->PlayInteractionAd([self = engine::Ref<TableAdView>(this)] {
            const auto& manager = UIManager::Instance();
            if (self && manager && manager->CurrentUI() == self.Get()) {
                self->OnClose();
            }
        });
    }
    GetLog().Info("adview");
}
