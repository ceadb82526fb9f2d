/*
 * Runs one gold claim per opening. Both choice buttons go through GetGold and meet in
 * GetGoldCallBack, the one place that sends: the plain choice calls it directly, the double choice
 * calls it from the reward ad's callback. OnEnter has to come first, because it starts a new
 * action on _claim, which the guards on the way read, and sets the amount that OnGetGold may
 * double. ChangeBtn switches between the choice and the confirm button.
 */
#include "client/views/dialogs/get_gold_view.h"

#include "client/model/model.h"
#include "client/net/network.h"
#include "client/services/format_utils.h"
#include "client/ui/view_text.h"
#include "client/views/dialogs/ad_gate.h"
#include "client/views/dialogs/dialog_parms.h"
#include "client/views/dialogs/dialog_widgets.h"
#include "engine/core/reflect.h"
#include "engine/core/while_alive.h"
#include "engine/log/log.h"
#include "wire/api_calls.h"
#include "wire/reward_records.h"

void GetGoldView::Reflect(engine::FieldVisitor& fields) {
    fields.Field("GetGoldBtn", GetGoldBtn);
    fields.Field("GetGoldDoubleBtn", GetGoldDoubleBtn);
    fields.Field("SureBtn", SureBtn);
    fields.Field("Close", Close);
    fields.Field("Pop", Pop);
    fields.Field("GoldText", GoldText);
    fields.Field("ADTimes", ADTimes);
}

void GetGoldView::Awake() {
    UIFeed::Awake();
    BindClick(GetGoldBtn, [this] { NormalGet(); });
    BindClick(GetGoldDoubleBtn, [this] { DoubleGet(); });
    BindClick(SureBtn, [this] { OnClose(); });
    BindClick(Close, [this] { OnClose(); });
}

void GetGoldView::OnEnter(const engine::ValueList& parms) {
    UIFeed::OnEnter(parms);
    const auto gold = FloatParm(parms, 0);
    const auto playAd = BoolParm(parms, 1);
    if (!gold || !playAd) {
        GetLog().Error("ui_getgold opened without (gold, playAd)");
    }
    _claim.NewAction();
    // An opening without its parameters falls back to 0 gold and no choice, so the dialog shows
    // only the confirm button and cannot start a claim.
    _goldCount = gold.value_or(0);
    _playAd = playAd.value_or(false);
    ChangeBtn(_playAd);
    PlayPop(Pop);
    SetLabel(GoldText, FormatUtils::Money(_goldCount));
    ShowAdTimes(ADTimes);
}

void GetGoldView::OnResume(const engine::ValueList&) {
    // Shows what it showed when hidden (a claim already made stays made), with the feed ad and
    // the count the server reported last.
    RequestFeedAd();
    ShowAdTimes(ADTimes);
}

void GetGoldView::ChangeBtn(bool start) {
    SetShown(GetGoldBtn, start);
    SetShown(GetGoldDoubleBtn, start);
    SetShown(SureBtn, !start);
    // Hidden in both states, so a close button that OnGetGoldFailed brought up is gone again once
    // a retry is answered.
    SetShown(Close, false);
}

void GetGoldView::GetGold(bool isDouble) {
    if (_claim.InFlight() || _claim.Answered()) {
        return;
    }
    // Kept for OnGetGold, which chooses the displayed amount by it.
    _isDouble = isDouble;
    if (!isDouble) {
        GetGoldCallBack("");
        return;
    }
    RequestRewardAd(*this, AdType::Shake, engine::WhileAlive(*this, &GetGoldView::GetGoldCallBack));
}

void GetGoldView::GetGoldCallBack(const std::string& adId) {
    // Checked again because the ad takes time: the plain button may have sent the claim while the
    // ad was pending.
    if (_claim.InFlight() || _claim.Answered()) {
        return;
    }
    _claim.Send(*this, wire::api::ShakeReward{}, wire::AdReq{adId}, &GetGoldView::OnGetGold,
                &GetGoldView::OnGetGoldFailed);
}

void GetGoldView::OnGetGoldFailed() {
    // Made already: the state the server holds shows through the resync.
    if (_claim.FailedWith(wire::kAlreadyClaimed)) {
        CloseIfInFront();
        return;
    }
    SetShown(Close, true);
}

void GetGoldView::OnGetGold(const wire::ShakeRewardResp& answer) {
    if (Player* player = Model::Instance() ? Model::Instance()->GetPlayer() : nullptr) {
        player->SetMoney(answer.playerTotalMoney);
        player->SetADTimes(answer.todayADRemainCount);
    }
    // The count stays on screen, so it shows what the answer says is left.
    SetLabel(ADTimes, LocalizedFormat("adtimes", {answer.todayADRemainCount}));
    if (_isDouble) {
        // An offer of 50 is shown as 100 here.
        SetLabel(GoldText, FormatUtils::Money(_goldCount * 2));
    }
    ChangeBtn(false);
    PlayPop(Pop);
}
