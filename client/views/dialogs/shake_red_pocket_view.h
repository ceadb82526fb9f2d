// "ui_shakeredpocket": the red pocket a shake drew, opened with (amount: float, RMB). The player
// claims it with a video (the ad gate with AdType::Shake, then "shakeReward" with the watched
// ad's id) or gives up. The answer sets the cash balance and the ad count, toasts the amount
// in the general form of a float ("恭喜获得0.35元") and leaves only the confirm button. A
// failed request, or a video that never completes, leaves the offer as it was. Resumed from the
// stack it shows what it showed when hidden (after the claim, the confirm button alone), asks
// for the feed ad again and shows the ad count the server reported last; a new opening offers
// afresh.
#pragma once

#include <string>
#include <string_view>

#include "client/net/server_call.h"
#include "client/ui/views/ui_feed.h"
#include "engine/animation/animation.h"
#include "engine/core/ref.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "wire/reward_records.h"

class ShakeRedPocketView : public UIFeed {
  public:
    static constexpr std::string_view kViewName = "ui_shakeredpocket";
    /// The opening parameters, in order.
    static engine::ValueList Parms(float amount) { return {amount}; }

    /// The toast of a claimed red pocket; {0} is the amount.
    static constexpr std::string_view kClaimedToast = "恭喜获得{0}元";

    engine::Ref<engine::Button> AdButton;
    engine::Ref<engine::Button> SureButton;
    engine::Ref<engine::Button> CloseButton;
    engine::Ref<engine::Animation> Pop;
    engine::Ref<engine::Text> MoneyText;
    engine::Ref<engine::Text> ADTimes;

    void OnEnter(const engine::ValueList& parms) override;
    void OnResume(const engine::ValueList& lastParms) override;
    void Reflect(engine::FieldVisitor& fields) override;

  protected:
    void Awake() override;

  private:
    void OnClaimFailed();
    /// The claim of this opening, one at a time.
    CallSlot _claim;
    void InitView();
    void ClickAd();
    void ShakeCallBack(const std::string& adId);
    void OnClaimed(const wire::ShakeRewardResp& answer);

    float _money = 0;
};
