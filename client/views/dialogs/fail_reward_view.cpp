#include "client/views/dialogs/fail_reward_view.h"

#include "client/model/model.h"
#include "client/net/network.h"
#include "client/services/format_utils.h"
#include "client/ui/views/ui_manager.h"
#include "client/views/dialogs/dialog_parms.h"
#include "client/views/dialogs/dialog_widgets.h"
#include "engine/core/reflect.h"
#include "engine/log/log.h"
#include "wire/api_calls.h"
#include "wire/reward_records.h"

void FailRewardView::Reflect(engine::FieldVisitor& fields) {
    fields.Field("Pop", Pop);
    fields.Field("OK", OK);
    fields.Field("Gold", Gold);
}

void FailRewardView::Awake() {
    UIBase::Awake();
    BindClick(OK, [this] { Send(); });
}

void FailRewardView::Init() {
    Owner().SetActive(false);
}

void FailRewardView::OnEnter(const engine::ValueList& parms) {
    UIBase::OnEnter(parms);
    _claim.NewAction();
    _answered = false;
    Owner().SetActive(true);
    PlayPop(Pop);
    const auto reward = FloatParm(parms, 0);
    if (!reward) {
        GetLog().Error("ui_fail_reward opened without its reward");
    }
    if (Gold) {
        Gold->Fill({FormatUtils::Money(reward.value_or(0))});
    }
}

void FailRewardView::Send() {
    if (_claim.InFlight() || _answered) {
        return;
    }
    _claim.Send(*this, wire::api::LevelUpReward{}, wire::FailRewardView::LevelUpRewardReq{},
                &FailRewardView::OnReward, &FailRewardView::OnRewardFailed);
}

void FailRewardView::OnRewardFailed() {
    // Made already: the level and the gold the server holds come back through the resync, so
    // the level is not stepped down here.
    if (_claim.FailedWith(wire::kAlreadyClaimed)) {
        CloseIfInFront();
    }
}

void FailRewardView::OnResume(const engine::ValueList&) {
    // Answered while hidden: the reward and the level are applied already, only the close is left.
    if (_answered) {
        OnClose();
    }
}

void FailRewardView::OnReward(const wire::FailRewardView::LevelUpRewardResp& answer) {
    // A second answer (a second tap before the first answer) finds the reward applied already.
    if (_answered) {
        return;
    }
    _answered = true;
    if (Player* player = Model::Instance() ? Model::Instance()->GetPlayer() : nullptr) {
        player->SetMoney(answer.money);
        player->SetADTimes(answer.todayADRemainCount);
    }
    const auto levelDown = [] {
        if (const auto& model = Model::Instance()) {
            model->LevelDown();
        }
    };
    // In front, the level steps down between the hide and the re-opening of the view below.
    // Behind another view, closing would close that one: the level steps down now, and the
    // dialog closes when it is resumed.
    const auto& manager = UIManager::Instance();
    if (manager && manager->CurrentUI() == this) {
        OnClose(levelDown);
    } else {
        levelDown();
    }
}
