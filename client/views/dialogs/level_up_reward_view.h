// "ui_levelup_reward": the reward of a successful level-up, opened with (reward: float). The
// player takes it plainly ("levelupreward" with the empty ad id, at once) or doubled (the ad
// gate with AdType::LevelUp, then the request with the watched ad's id). The answer shows the
// server's amount, sets the gold balance and the ad count, and leaves only the OK button. A
// claim that failed leaves the choice and shows the frame's close button, a way out of a claim
// the server may never take.
// Resumed from the stack it shows what it showed when hidden (after the answer, OK alone), asks
// for the feed ad again and shows the ad count the server reported last.
#pragma once

#include <string>
#include <string_view>

#include "client/net/server_call.h"
#include "client/ui/text_filler.h"
#include "client/ui/views/ui_feed.h"
#include "engine/animation/animation.h"
#include "engine/core/ref.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "wire/reward_records.h"

class LevelUpRewardView : public UIFeed {
  public:
    static constexpr std::string_view kViewName = "ui_levelup_reward";
    /// The opening parameters, in order.
    static engine::ValueList Parms(float reward) { return {reward}; }

    engine::Ref<engine::Animation> Pop;
    engine::Ref<engine::Button> Normal;
    engine::Ref<engine::Button> Double;
    engine::Ref<engine::Button> OK;
    /// The frame's close button, shown once a claim failed.
    engine::Ref<engine::Button> Close;
    engine::Ref<engine::Text> ADTimes;
    engine::Ref<TextFiller> Gold;

    void Init() override;
    void OnEnter(const engine::ValueList& parms) override;
    void OnResume(const engine::ValueList& lastParms) override;
    void Reflect(engine::FieldVisitor& fields) override;

  protected:
    void Awake() override;

  private:
    /// The claim of this opening, one at a time.
    CallSlot _claim;
    void GetReward(bool isDouble);
    void Send(const std::string& adId);
    void OnReward(const wire::LevelUpRewardView::LevelUpRewardResp& answer);
    /// A claim that failed may never be taken (the server may have paid it already): the player
    /// may try again or close.
    void OnRewardFailed();
};
