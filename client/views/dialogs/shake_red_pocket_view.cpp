#include "client/views/dialogs/shake_red_pocket_view.h"

#include "client/model/model.h"
#include "client/net/network.h"
#include "client/services/format_utils.h"
#include "client/ui/view_text.h"
#include "client/views/dialogs/ad_gate.h"
#include "client/views/dialogs/dialog_parms.h"
#include "client/views/dialogs/dialog_widgets.h"
#include "engine/core/reflect.h"
#include "engine/json/json_reader.h"
#include "engine/json/json_writer.h"
#include "engine/log/log.h"
#include "engine/text/format.h"
#include "wire/api_ids.h"
#include "wire/reward_records.h"

void ShakeRedPocketView::Reflect(engine::FieldVisitor& fields) {
    fields.Field("AdButton", AdButton);
    fields.Field("SureButton", SureButton);
    fields.Field("CloseButton", CloseButton);
    fields.Field("Pop", Pop);
    fields.Field("MoneyText", MoneyText);
    fields.Field("ADTimes", ADTimes);
}

void ShakeRedPocketView::Awake() {
    UIFeed::Awake();
    BindClick(CloseButton, [this] { OnClose(); });
    BindClick(SureButton, [this] { OnClose(); });
    BindClick(AdButton, [this] { ClickAd(); });
}

void ShakeRedPocketView::OnEnter(const engine::ValueList& parms) {
    UIFeed::OnEnter(parms);
    const auto money = FloatParm(parms, 0);
    if (!money) {
        GetLog().Error("ui_shakeredpocket opened without its amount");
    }
    _money = money.value_or(0);
    SetLabel(MoneyText, LocalizedFormat("money_rule", {FormatUtils::Money(_money)}));
    InitView();
    PlayPop(Pop);
    const Player* player = Model::Instance() ? Model::Instance()->GetPlayer() : nullptr;
    SetLabel(ADTimes, LocalizedFormat("adtimes", {player ? player->ADTimes() : 0}));
}

void ShakeRedPocketView::InitView() {
    SetShown(AdButton, true);
    SetShown(SureButton, false);
    SetShown(CloseButton, true);
}

void ShakeRedPocketView::ClickAd() {
    RequestRewardAd(*this, AdType::Shake,
                    [self = engine::Ref<ShakeRedPocketView>(this)](const std::string& adId) {
                        if (self) {
                            self->ShakeCallBack(adId);
                        }
                    });
}

void ShakeRedPocketView::ShakeCallBack(const std::string& adId) {
    const auto& network = Network::Instance();
    if (!network) {
        GetLog().Error("no network to claim the shake red pocket");
        return;
    }
    network->Send(wire::api::kShakeReward, engine::ToJson(wire::AdReq{adId}),
                  [self = engine::Ref<ShakeRedPocketView>(this)](const std::string& json) {
                      if (self) {
                          self->OnClaimed(json);
                      }
                  });
}

void ShakeRedPocketView::OnClaimed(const std::string& json) {
    const auto answer = engine::FromJson<wire::ShakeRewardResp>(json);
    if (!answer) {
        GetLog().Error("shakeReward answer ignored: " + answer.error);
        return;
    }
    if (Player* player = Model::Instance() ? Model::Instance()->GetPlayer() : nullptr) {
        player->SetRmb(answer.value.playerTotalRMB);
        player->SetADTimes(answer.value.todayADRemainCount);
    }
    // The count stays on screen, so it shows what the answer says is left.
    SetLabel(ADTimes, LocalizedFormat("adtimes", {answer.value.todayADRemainCount}));
    Toast(engine::Format(kClaimedToast, {_money}));
    SetShown(CloseButton, false);
    SetShown(AdButton, false);
    SetShown(SureButton, true);
    PlayPop(Pop);
}
