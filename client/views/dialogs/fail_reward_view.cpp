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
    CallServer(*this, wire::api::LevelUpReward{}, wire::FailRewardView::LevelUpRewardReq{},
               &FailRewardView::OnReward);
}

void FailRewardView::OnReward(const wire::FailRewardView::LevelUpRewardResp& answer) {
    if (Player* player = Model::Instance() ? Model::Instance()->GetPlayer() : nullptr) {
        player->SetMoney(answer.money);
        player->SetADTimes(answer.todayADRemainCount);
    }
    // A second answer (a second tap before the first answer) finds the dialog closed already;
    // closing again would close whatever view is shown now and step the level down twice.
    const auto& manager = UIManager::Instance();
    if (!manager || manager->CurrentUI() != this) {
        return;
    }
    OnClose([] {
        if (const auto& model = Model::Instance()) {
            model->LevelDown();
        }
    });
}
