// "ui_fail_reward": the consolation after a failed level-up, opened with (reward: float). Its
// one button sends "levelupreward" with the empty object (no ad is involved). The answer sets
// the gold balance and the ad count and closes the dialog; the level steps back down between
// the hide and the re-opening of any view below. An answer that comes while another view is in
// front (the quit question) is applied at once, level included, and the dialog closes itself
// when it is resumed; it never closes the view in front. Only the first answer of an opening
// counts, so a second tap cannot step the level down twice. A failed request leaves the dialog
// open and the level where it is.
#pragma once

#include <string>
#include <string_view>

#include "client/net/server_call.h"
#include "client/ui/text_filler.h"
#include "client/ui/views/ui_base.h"
#include "engine/animation/animation.h"
#include "engine/core/ref.h"
#include "engine/ui/button.h"
#include "wire/reward_records.h"

class FailRewardView : public UIBase {
  public:
    static constexpr std::string_view kViewName = "ui_fail_reward";
    /// The opening parameters, in order.
    static engine::ValueList Parms(float reward) { return {reward}; }

    engine::Ref<engine::Animation> Pop;
    engine::Ref<engine::Button> OK;
    engine::Ref<TextFiller> Gold;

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
    void Send();
    void OnReward(const wire::FailRewardView::LevelUpRewardResp& answer);

    bool _answered = false;
};
