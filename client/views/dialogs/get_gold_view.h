// "ui_getgold": a gold reward, opened with (gold: float, playAd: bool). With playAd false the
// server has already granted the gold: the dialog shows the amount and the confirm button.
// With playAd true (the shake's gold) the player chooses: the plain button asks "shakeReward"
// at once with the empty ad id, the double button goes through the ad gate with AdType::Shake
// and asks with the watched ad's id. The answer sets the gold balance and the ad count; after a
// doubled answer the amount shown is the client's own double of the offered gold, whatever the
// balance says. A failed request leaves the choice and shows the frame's close button, a way
// out of a claim the server may never take. Resumed from the stack it shows
// what it showed when hidden (after the answer, the confirm button alone), asks for the feed
// ad again and shows the ad count the server reported last.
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

class GetGoldView : public UIFeed {
  public:
    static constexpr std::string_view kViewName = "ui_getgold";
    /// The opening parameters, in order.
    static engine::ValueList Parms(float gold, bool playAd) { return {gold, playAd}; }

    engine::Ref<engine::Button> GetGoldBtn;
    engine::Ref<engine::Button> GetGoldDoubleBtn;
    engine::Ref<engine::Button> SureBtn;
    /// The frame's close button, shown once a claim failed.
    engine::Ref<engine::Button> Close;
    engine::Ref<engine::Animation> Pop;
    engine::Ref<engine::Text> GoldText;
    engine::Ref<engine::Text> ADTimes;

    void OnEnter(const engine::ValueList& parms) override;
    void OnResume(const engine::ValueList& lastParms) override;
    void Reflect(engine::FieldVisitor& fields) override;

  protected:
    void Awake() override;

  private:
    void NormalGet() { GetGold(false); }
    void DoubleGet() { GetGold(true); }
    void GetGold(bool isDouble);
    void GetGoldCallBack(const std::string& adId);
    void OnGetGold(const wire::ShakeRewardResp& answer);
    /// A claim that failed may never be taken (the server may have paid it already): the player
    /// may try again or close.
    void OnGetGoldFailed();
    /// `start`: the two choice buttons; otherwise the confirm button alone.
    void ChangeBtn(bool start);

    /// The claim of this opening, one at a time.
    CallSlot _claim;
    float _goldCount = 0;
    bool _playAd = false;
    bool _isDouble = false;
};
