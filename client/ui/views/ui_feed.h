// Base of the views that show the host's feed ad while they are open: entering requests it, and
// closing first closes the view (which may already re-open the view below, and with it that
// view's own feed-ad request) and then closes the feed ad. A view that overrides OnResume asks
// for the ad again there with RequestFeedAd. Without an SDKManager there is no ad to show and
// nothing is asked.
#pragma once

#include "client/ui/views/ui_base.h"

class UIFeed : public UIBase {
  public:
    /// Derived views run this first in their own OnEnter.
    void OnEnter(const engine::ValueList& parms) override;

  protected:
    using UIBase::OnClose;
    void OnClose() override;
    /// Asks the host for the feed ad.
    void RequestFeedAd();
};
