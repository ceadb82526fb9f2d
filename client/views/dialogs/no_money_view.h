// "ui_no_money": offered when the level-up costs more gold than the player has, opened with
// (gold the ad grants: float). Page 1 offers a video (the ad gate with AdType::Gold, then
// "noMoneyLvUpADReward" with the watched ad's id); there is no plain reward, only closing.
// The answer turns to page 2 with the granted gold and sets the balance and the ad count.
// Resumed from the stack it keeps its page, asks for the feed ad again and shows the ad count
// the server reported last.
#pragma once

#include <string>
#include <string_view>

#include "client/net/server_call.h"
#include "client/ui/text_filler.h"
#include "client/ui/views/ui_feed.h"
#include "engine/animation/animation.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "wire/reward_records.h"

class NoMoneyView : public UIFeed {
  public:
    static constexpr std::string_view kViewName = "ui_no_money";
    /// The opening parameters, in order.
    static engine::ValueList Parms(float gold) { return {gold}; }

    engine::Ref<engine::GameObject> Page1;
    engine::Ref<engine::GameObject> Page2;
    engine::Ref<engine::Animation> Pop1;
    engine::Ref<engine::Animation> Pop2;
    engine::Ref<engine::Button> Ad;
    engine::Ref<engine::Button> Ok;
    engine::Ref<engine::Button> Close;
    engine::Ref<TextFiller> Gold1;
    engine::Ref<TextFiller> Gold2;
    engine::Ref<engine::Text> ADText;

    void Init() override;
    void OnEnter(const engine::ValueList& parms) override;
    void OnResume(const engine::ValueList& lastParms) override;
    void Reflect(engine::FieldVisitor& fields) override;

  protected:
    void Awake() override;

  private:
    void OnRewardFailed();
    /// The claim of this opening, one at a time.
    CallSlot _claim;
    void OnAd();
    void Send(const std::string& adId);
    void OnReward(const wire::NoMoneyView::NoMoneyLvUpADRewardResp& answer);
};
