/*
 * Pairs the host's feed ad with the base view's enter and close steps.
 */
#include "client/ui/views/ui_feed.h"

#include "client/platform/sdk_manager.h"

void UIFeed::OnEnter(const engine::ValueList& parms) {
    UIBase::OnEnter(parms);
    RequestFeedAd();
}

void UIFeed::OnClose() {
    // An unqualified call would come back to this override and never end.
    UIBase::OnClose();
    if (const auto& sdk = SDKManager::Instance()) {
        sdk->CloseFeedAd();
    }
}

void UIFeed::RequestFeedAd() {
    if (const auto& sdk = SDKManager::Instance()) {
        sdk->PlayFeedAd();
    }
}
