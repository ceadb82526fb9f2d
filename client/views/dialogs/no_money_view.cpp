/*
 * Grants gold for a watched ad in two pages. OnAd asks for the ad, its callback Send makes the
 * claim with the ad's id, and OnReward turns from the offer on page 1 to the result on page 2.
 * OnEnter must reset _claim and the pages before that path can run again, since an answered slot
 * blocks both OnAd and Send.
 */
#include "client/views/dialogs/no_money_view.h"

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

void NoMoneyView::Reflect(engine::FieldVisitor& fields) {
    fields.Field("Page1", Page1);
    fields.Field("Page2", Page2);
    fields.Field("Pop1", Pop1);
    fields.Field("Pop2", Pop2);
    fields.Field("Ad", Ad);
    fields.Field("Ok", Ok);
    fields.Field("Close", Close);
    fields.Field("Gold1", Gold1);
    fields.Field("Gold2", Gold2);
    fields.Field("ADText", ADText);
}

void NoMoneyView::Awake() {
    UIFeed::Awake();
    BindClick(Ad, [this] { OnAd(); });
    BindClick(Ok, [this] { OnClose(); });
    BindClick(Close, [this] { OnClose(); });
}

void NoMoneyView::Init() {
    Owner().SetActive(false);
}

void NoMoneyView::OnEnter(const engine::ValueList& parms) {
    UIFeed::OnEnter(parms);
    _claim.NewAction();
    Owner().SetActive(true);
    // Goes back to the offer, as an earlier answer leaves page 2 showing.
    SetShown(Page1, true);
    SetShown(Page2, false);
    PlayPop(Pop1);
    const auto gold = FloatParm(parms, 0);
    if (!gold) {
        GetLog().Error("ui_no_money opened without its gold");
    }
    if (Gold1) {
        // Without the parameter the offer reads as 0 and the ad can still be asked for.
        Gold1->Fill({FormatUtils::Money(gold.value_or(0))});
    }
    ShowAdTimes(ADText);
}

void NoMoneyView::OnResume(const engine::ValueList&) {
    // Shows what it showed when hidden (a claim already made stays made), with the feed ad and
    // the count the server reported last.
    RequestFeedAd();
    ShowAdTimes(ADText);
}

void NoMoneyView::OnAd() {
    // Stops a tap from starting another ad while a claim is on its way or already answered.
    if (_claim.InFlight() || _claim.Answered()) {
        return;
    }
    RequestRewardAd(*this, AdType::Gold, engine::WhileAlive(*this, &NoMoneyView::Send));
}

void NoMoneyView::Send(const std::string& adId) {
    // Two ads could have been asked for before either claim was sent; the later callback ends
    // here.
    if (_claim.InFlight() || _claim.Answered()) {
        return;
    }
    _claim.Send(*this, wire::api::NoMoneyLvUpADReward{},
                wire::NoMoneyView::NoMoneyLvUpADRewardReq{adId}, &NoMoneyView::OnReward,
                &NoMoneyView::OnRewardFailed);
}

// A failure of another kind changes nothing on screen: page 1 stays and the ad button can be
// tapped again.
void NoMoneyView::OnRewardFailed() {
    // Made already: the state the server holds shows through the resync.
    if (_claim.FailedWith(wire::kAlreadyClaimed)) {
        CloseIfInFront();
    }
}

void NoMoneyView::OnReward(const wire::NoMoneyView::NoMoneyLvUpADRewardResp& answer) {
    SetShown(Page1, false);
    SetShown(Page2, true);
    PlayPop(Pop2);
    if (Gold2) {
        Gold2->Fill({FormatUtils::Money(answer.addMoney)});
    }
    if (Player* player = Model::Instance() ? Model::Instance()->GetPlayer() : nullptr) {
        // The balance is set to the answer's total, not raised by addMoney, so applying it does
        // not depend on the balance held before.
        player->SetMoney(answer.totalMoney);
        player->SetADTimes(answer.todayADRemainCount);
    }
}
