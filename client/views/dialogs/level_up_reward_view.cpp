/*
 * Claims the level-up reward, plain or doubled. GetReward either calls Send directly with an empty
 * ad id or leaves the call to the reward ad's callback, and _claim guards both steps so that one
 * opening gets one answered claim. OnEnter resets that slot and the buttons; OnReward then applies
 * the answer to the player and the labels, while OnRewardFailed closes the dialog or leaves the
 * player to retry.
 */
#include "client/views/dialogs/level_up_reward_view.h"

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

void LevelUpRewardView::Reflect(engine::FieldVisitor& fields) {
    fields.Field("Pop", Pop);
    fields.Field("Normal", Normal);
    fields.Field("Double", Double);
    fields.Field("OK", OK);
    fields.Field("Close", Close);
    fields.Field("ADTimes", ADTimes);
    fields.Field("Gold", Gold);
}

void LevelUpRewardView::Awake() {
    UIFeed::Awake();
    BindClick(Normal, [this] { GetReward(false); });
    BindClick(Double, [this] { GetReward(true); });
    BindClick(OK, [this] { OnClose(); });
    BindClick(Close, [this] { OnClose(); });
}

// The object starts inactive, and OnEnter is what turns it on.
void LevelUpRewardView::Init() {
    Owner().SetActive(false);
}

void LevelUpRewardView::OnEnter(const engine::ValueList& parms) {
    UIFeed::OnEnter(parms);
    _claim.NewAction();
    Owner().SetActive(true);
    // All four buttons are set on every opening, so nothing that an earlier OnReward or
    // OnRewardFailed left behind carries over.
    SetShown(Normal, true);
    SetShown(Double, true);
    SetShown(OK, false);
    SetShown(Close, false);
    PlayPop(Pop);
    const auto reward = FloatParm(parms, 0);
    if (!reward) {
        GetLog().Error("ui_levelup_reward opened without its reward");
    }
    if (Gold) {
        // A missing reward is logged and shown as 0; the dialog can still be used.
        Gold->Fill({FormatUtils::Money(reward.value_or(0))});
    }
    ShowAdTimes(ADTimes);
}

void LevelUpRewardView::OnResume(const engine::ValueList&) {
    // Shows what it showed when hidden (a claim already made stays made), with the feed ad and
    // the count the server reported last.
    RequestFeedAd();
    ShowAdTimes(ADTimes);
}

void LevelUpRewardView::GetReward(bool isDouble) {
    if (_claim.InFlight() || _claim.Answered()) {
        return;
    }
    if (!isDouble) {
        Send("");
        return;
    }
    RequestRewardAd(*this, AdType::LevelUp, engine::WhileAlive(*this, &LevelUpRewardView::Send));
}

void LevelUpRewardView::Send(const std::string& adId) {
    // Repeats the check of GetReward, because a plain claim may have gone out between the request
    // for the ad and its callback.
    if (_claim.InFlight() || _claim.Answered()) {
        return;
    }
    _claim.Send(*this, wire::api::LevelUpReward{}, wire::LevelUpRewardView::LevelUpRewardReq{adId},
                &LevelUpRewardView::OnReward, &LevelUpRewardView::OnRewardFailed);
}

void LevelUpRewardView::OnRewardFailed() {
    // Made already: the state the server holds shows through the resync.
    if (_claim.FailedWith(wire::kAlreadyClaimed)) {
        CloseIfInFront();
        return;
    }
    SetShown(Close, true);
}

void LevelUpRewardView::OnReward(const wire::LevelUpRewardView::LevelUpRewardResp& answer) {
    // Replaces the offered amount with the answer's own, so the doubling is not worked out here.
    if (Gold) {
        Gold->Fill({FormatUtils::Money(answer.rewardMoney)});
    }
    if (Player* player = Model::Instance() ? Model::Instance()->GetPlayer() : nullptr) {
        player->SetMoney(answer.money);
        player->SetADTimes(answer.todayADRemainCount);
    }
    // The count stays on screen, so it shows what the answer says is left.
    SetLabel(ADTimes, LocalizedFormat("adtimes", {answer.todayADRemainCount}));
    SetShown(Normal, false);
    SetShown(Double, false);
    SetShown(OK, true);
    // A failed try before this answer may have left the close button visible.
    SetShown(Close, false);
    PlayPop(Pop);
}
