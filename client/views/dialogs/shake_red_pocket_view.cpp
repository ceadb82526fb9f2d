/*
 * Offers an amount of money for a watched ad. ClickAd requests the ad, ShakeCallBack sends the
 * claim with the ad's id, and OnClaimed updates the player, shows the toast and leaves only the
 * confirm button. OnEnter prepares this by resetting _claim, storing the amount in _money and
 * calling InitView; resuming does none of that, so a finished claim stays finished.
 */
#include "client/views/dialogs/shake_red_pocket_view.h"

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
#include "engine/text/format.h"
#include "wire/api_calls.h"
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
    _claim.NewAction();
    const auto money = FloatParm(parms, 0);
    if (!money) {
        GetLog().Error("ui_shakeredpocket opened without its amount");
    }
    // Stored because OnClaimed needs the amount again for its toast. A missing parameter counts as
    // 0.
    _money = money.value_or(0);
    SetLabel(MoneyText, LocalizedFormat("money_rule", {FormatUtils::Money(_money)}));
    InitView();
    PlayPop(Pop);
    ShowAdTimes(ADTimes);
}

void ShakeRedPocketView::OnResume(const engine::ValueList&) {
    // Shows what it showed when hidden (a claim already made stays made), with the feed ad and
    // the count the server reported last.
    RequestFeedAd();
    ShowAdTimes(ADTimes);
}

// Undoes the button state that OnClaimed leaves, so every opening starts with the offer.
void ShakeRedPocketView::InitView() {
    SetShown(AdButton, true);
    SetShown(SureButton, false);
    SetShown(CloseButton, true);
}

void ShakeRedPocketView::ClickAd() {
    if (_claim.InFlight() || _claim.Answered()) {
        return;
    }
    RequestRewardAd(*this, AdType::Shake,
                    engine::WhileAlive(*this, &ShakeRedPocketView::ShakeCallBack));
}

void ShakeRedPocketView::ShakeCallBack(const std::string& adId) {
    // ClickAd made this check before the ad; another ad's callback may have sent a claim since
    // then.
    if (_claim.InFlight() || _claim.Answered()) {
        return;
    }
    _claim.Send(*this, wire::api::ShakeReward{}, wire::AdReq{adId}, &ShakeRedPocketView::OnClaimed,
                &ShakeRedPocketView::OnClaimFailed);
}

// Any other failure leaves the ad and close buttons as they are, so the player can try again or
// leave.
void ShakeRedPocketView::OnClaimFailed() {
    // Made already: the state the server holds shows through the resync.
    if (_claim.FailedWith(wire::kAlreadyClaimed)) {
        CloseIfInFront();
    }
}

void ShakeRedPocketView::OnClaimed(const wire::ShakeRewardResp& answer) {
    if (Player* player = Model::Instance() ? Model::Instance()->GetPlayer() : nullptr) {
        // This answer is applied to the RMB balance, whereas GetGoldView applies the answer of the
        // same request to the gold balance.
        player->SetRmb(answer.playerTotalRMB);
        player->SetADTimes(answer.todayADRemainCount);
    }
    // The count stays on screen, so it shows what the answer says is left.
    SetLabel(ADTimes, LocalizedFormat("adtimes", {answer.todayADRemainCount}));
    // The toast names the amount the dialog was opened with, not a figure from the answer.
    Toast(engine::Format(kClaimedToast, {_money}));
    SetShown(CloseButton, false);
    SetShown(AdButton, false);
    SetShown(SureButton, true);
    PlayPop(Pop);
}
