// Holds the screen while the host shows an interstitial ad: entering asks for the ad, and the
// host's answer closes the view. An answer that comes while another view was opened over this
// one closes nothing (that view is the player's now); it is kept, and the view closes itself as
// soon as it is resumed. A view resumed before the answer goes on waiting for the ad it asked
// for, without asking again.
#pragma once

#include <string_view>

#include "client/ui/views/ui_base.h"

class TableAdView : public UIBase {
  public:
    static constexpr std::string_view kViewName = "ui_tablead";

    void OnEnter(const engine::ValueList& parms) override;
    void OnResume(const engine::ValueList& lastParms) override;

  private:
    void OnAdEnded();

    bool _adEnded = false;
};
