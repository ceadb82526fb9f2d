/*
 * Ties a view to one ad request: _adEnded carries the host's answer from OnAdEnded to a later
 * OnResume when the view was not in front.
 */
#include "client/ui/views/table_ad_view.h"

#include "client/platform/sdk_manager.h"
#include "client/ui/views/ui_manager.h"
#include "engine/core/while_alive.h"
#include "engine/log/log.h"

void TableAdView::OnEnter(const engine::ValueList& parms) {
    UIBase::OnEnter(parms);
    // Reset before the request, so that an answer given during PlayInteractionAd is not wiped out.
    _adEnded = false;
    if (const auto& sdk = SDKManager::Instance()) {
        sdk->PlayInteractionAd(engine::WhileAlive(*this, &TableAdView::OnAdEnded));
    }
    GetLog().Info("adview");
}

void TableAdView::OnResume(const engine::ValueList&) {
    if (_adEnded) {
        OnClose();
    }
}

void TableAdView::OnAdEnded() {
    _adEnded = true;
    const auto& manager = UIManager::Instance();
    if (manager && manager->CurrentUI() == this) {
        OnClose();
    }
}
