// "ui_showredpocket": a red pocket the server has already granted, opened with (amount: float,
// RMB; kind: RedPocketType). Page 1 is the closed pocket with the player's photo and name and
// the "up to" line of its kind; the open button plays the opening animation and then turns to
// page 2, the amount, with the host's feed ad. A shake pocket starts on page 2. "Get" closes
// the dialog and the feed ad. The dialog grants nothing: its opener has applied the answer.
// Resumed from the stack it keeps its page (an opened pocket stays open) and, on page 2, asks
// for the feed ad again.
#pragma once

#include <string>
#include <string_view>

#include "client/model/player.h"
#include "client/ui/play_once.h"
#include "client/ui/views/ui_base.h"
#include "client/views/dialogs/red_pocket_type.h"
#include "engine/animation/animation.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

class ShowRedPocketView : public UIBase {
  public:
    static constexpr std::string_view kViewName = "ui_showredpocket";
    /// The opening parameters, in order.
    static engine::ValueList Parms(float amount, RedPocketType kind) { return {amount, kind}; }

    engine::Ref<engine::GameObject> Page1;
    engine::Ref<engine::Animation> Pop1;
    engine::Ref<PlayOnce> OpenAnimation;
    engine::Ref<engine::Button> OpenBtn;
    engine::Ref<engine::Text> MaxRmb;
    engine::Ref<engine::Image> Photo;
    engine::Ref<engine::Text> NickName;
    engine::Ref<engine::GameObject> Page2;
    engine::Ref<engine::Animation> Pop2;
    engine::Ref<engine::Button> GetBtn;
    engine::Ref<engine::Text> GetMoney;

    void Init() override;
    void OnEnter(const engine::ValueList& parms) override;
    void OnResume(const engine::ValueList& lastParms) override;
    void Reflect(engine::FieldVisitor& fields) override;

  protected:
    void Awake() override;

  private:
    void InitInfo();
    void SetPageStates(bool isOne);
    void InitView();
    /// Puts the pocket back in the opening's first pose (closed), as a previous opening left
    /// it opened.
    void RewindOpening();
    void OnClickOpen();
    void OnClickGet();

    const Player* _player = nullptr;
    std::string _maxRmb;
    float _getRmb = 0;
    RedPocketType _type = RedPocketType::RankUp;
    bool _onPageOne = true;
};
