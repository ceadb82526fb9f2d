#include "client/views/dialogs/get_gold_view.h"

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
#include "wire/api_ids.h"
#include "wire/reward_records.h"

void GetGoldView::Reflect(engine::FieldVisitor& fields) {
    fields.Field("GetGoldBtn", GetGoldBtn);
    fields.Field("GetGoldDoubleBtn", GetGoldDoubleBtn);
    fields.Field("SureBtn", SureBtn);
    fields.Field("Pop", Pop);
    fields.Field("GoldText", GoldText);
    fields.Field("ADTimes", ADTimes);
}

void GetGoldView::Awake() {
    UIFeed::Awake();
    BindClick(GetGoldBtn, [this] { NormalGet(); });
    BindClick(GetGoldDoubleBtn, [this] { DoubleGet(); });
    BindClick(SureBtn, [this] { OnClose(); });
}

void GetGoldView::OnEnter(const engine::ValueList& parms) {
    UIFeed::OnEnter(parms);
    const auto gold = FloatParm(parms, 0);
    const auto playAd = BoolParm(parms, 1);
    if (!gold || !playAd) {
        GetLog().Error("ui_getgold opened without (gold, playAd)");
    }
    _goldCount = gold.value_or(0);
    _playAd = playAd.value_or(false);
    ChangeBtn(_playAd);
    PlayPop(Pop);
    SetLabel(GoldText, FormatUtils::Money(_goldCount));
    const Player* player = Model::Instance() ? Model::Instance()->GetPlayer() : nullptr;
    SetLabel(ADTimes, LocalizedFormat("adtimes", {player ? player->ADTimes() : 0}));
}

void GetGoldView::ChangeBtn(bool start) {
    SetShown(GetGoldBtn, start);
    SetShown(GetGoldDoubleBtn, start);
    SetShown(SureBtn, !start);
}

void GetGoldView::GetGold(bool isDouble) {
    _isDouble = isDouble;
    if (!isDouble) {
        GetGoldCallBack("");
        return;
    }
    RequestRewardAd(*this, AdType::Shake,
                    [self = engine::Ref<GetGoldView>(this)](const std::string& adId) {
                        if (self) {
                            self->GetGoldCallBack(adId);
                        }
                    });
}

void GetGoldView::GetGoldCallBack(const std::string& adId) {
    const auto& network = Network::Instance();
    if (!network) {
        GetLog().Error("no network to ask for the gold reward");
        return;
    }
    network->Send(wire::api::kShakeReward, engine::ToJson(wire::AdReq{adId}),
                  [self = engine::Ref<GetGoldView>(this)](const std::string& json) {
                      if (self) {
                          self->OnGetGold(json);
                      }
                  });
}

void GetGoldView::OnGetGold(const std::string& json) {
    const auto answer = engine::FromJson<wire::ShakeRewardResp>(json);
    if (!answer) {
        GetLog().Error("shakeReward answer ignored: " + answer.error);
        return;
    }
    if (Player* player = Model::Instance() ? Model::Instance()->GetPlayer() : nullptr) {
        player->SetMoney(answer.value.playerTotalMoney);
        player->SetADTimes(answer.value.todayADRemainCount);
    }
    // The count stays on screen, so it shows what the answer says is left.
    SetLabel(ADTimes, LocalizedFormat("adtimes", {answer.value.todayADRemainCount}));
    if (_isDouble) {
        SetLabel(GoldText, FormatUtils::Money(_goldCount * 2));
    }
    ChangeBtn(false);
    PlayPop(Pop);
}
