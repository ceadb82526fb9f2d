// The timed bonuses of the main page: the red-pocket rain (after a video), the level-up red
// pocket, the online award, the shake, and the two flying boxes (the money box after a
// full-screen ad when the server asks for one, the red pocket after a video). Each claim is a
// request whose answer updates the player and opens the dialog that shows the reward.

#include <string>

#include "client/model/model.h"
#include "client/net/network.h"
#include "client/platform/sdk_manager.h"
#include "client/services/time_utils.h"
#include "client/ui/fly_reward.h"
#include "client/ui/view_text.h"
#include "client/ui/views/table_ad_view.h"
#include "client/views/dialogs/get_gold_view.h"
#include "client/views/dialogs/red_pocket_type.h"
#include "client/views/dialogs/shake_red_pocket_view.h"
#include "client/views/dialogs/show_red_pocket_view.h"
#include "client/views/main/main_page.h"
#include "engine/core/while_alive.h"
#include "engine/core/world.h"
#include "wire/api_calls.h"
#include "wire/reward_records.h"

namespace {

/// Length of one vibration of the shake button.
constexpr std::int32_t kVibrateMilliseconds = 400;

constexpr char kGold[] = "gold";
constexpr char kRmb[] = "Rmb";

}  // namespace

Player* MainPage::ClaimingPlayer(std::string_view id) {
    Player* player = GetPlayer();
    if (!player) {
        GetLog().Error(std::string(id) + " answer ignored: no player");
        SetMaskStates(false);
    }
    return player;
}

void MainPage::UnmaskUnlessSent(const CallHandle& claim) {
    if (!claim.InFlight()) {
        SetMaskStates(false);
    }
}

void MainPage::OnClickRedRain() {
    const Player* player = GetPlayer();
    if (!player || player->RedRainCount() <= 0 || player->RedRainCd() > 0) {
        return;
    }
    const auto& sdk = SDKManager::Instance();
    if (!sdk) {
        GetLog().Error("red-pocket rain: no SDKManager to play the video with");
        return;
    }
    // No request follows a video that did not complete, so nothing else would release the
    // screen. The mask goes up after the request: a video request this one replaces hears of
    // it at once, and its requester may let the mask go.
    sdk->PlayVideoAd(AdType::RedRain, engine::WhileAlive(*this, &MainPage::ClaimRedRain),
                     engine::WhileAlive(*this, &MainPage::OnClaimFailed));
    SetMaskStates(true);
}

void MainPage::ClaimRedRain(const std::string& adId) {
    UnmaskUnlessSent(CallServer(*this, wire::api::RedPocketRain{}, wire::AdReq{adId},
                                &MainPage::ReadRainInfo, &MainPage::OnClaimFailed));
}

void MainPage::ReadRainInfo(const wire::RedPocketRainResp& rain) {
    Player* player = ClaimingPlayer(wire::api::RedPocketRain::id);
    if (!player) {
        return;
    }
    player->SetRmb(rain.rmb);
    player->SetRedRainCd(static_cast<float>(rain.redPocketRainData.clickRedPocketRainCD) / 1000);
    player->SetRedRainCount(rain.redPocketRainData.levelCount);
    ShowView<ShowRedPocketView>(rain.addRmb, RedPocketType::RedRain);
    if (const auto& sdk = SDKManager::Instance()) {
        sdk->RedRain();
    }
    SetMaskStates(false);
}

void MainPage::OnClickGetRedPocket() {
    const Player* player = GetPlayer();
    if (!player) {
        return;
    }
    if (player->LvUpRedPocketStatus().nextPocketStatus != wire::kPocketReady) {
        Toast(LocalizedText("level_limit"));
        return;
    }
    SetMaskStates(true);
    UnmaskUnlessSent(CallServer(*this, wire::api::GetLvUpRedPocket{},
                                &MainPage::OnLvUpRedPocketAnswer, &MainPage::OnClaimFailed));
}

void MainPage::OnLvUpRedPocketAnswer(const wire::GetLvUpRedPocketResp& pocket) {
    Player* player = ClaimingPlayer(wire::api::GetLvUpRedPocket::id);
    if (!player) {
        return;
    }
    player->SetRmb(pocket.totalRMB);
    player->SetLvUpRedPocketStatus(pocket.statusInfo);
    ShowView<ShowRedPocketView>(pocket.currentPocketRMB, RedPocketType::RankUp);
    SetMaskStates(false);
}

void MainPage::OnClickOnLine() {
    const Player* player = GetPlayer();
    if (!player || player->OnLineAwardOver() || player->OnLineAwardCd() > 0) {
        return;
    }
    SetMaskStates(true);
    UnmaskUnlessSent(CallServer(*this, wire::api::GetOnlineReward{}, &MainPage::ReadOnlineInfo,
                                &MainPage::OnClaimFailed));
}

void MainPage::ReadOnlineInfo(const wire::OnlieRewardResp& online) {
    Player* player = ClaimingPlayer(wire::api::GetOnlineReward::id);
    if (!player) {
        return;
    }
    const float amount = online.money;
    player->SetOnLineAwardCd(
        TimeUtils::Translate(static_cast<double>(online.statusInfo.nextRewardCD)));
    player->SetOnLineAwardOver(online.statusInfo.todayOnlineRewardIsOver);
    player->SetMoney(online.totalMoney);
    player->SetOnlineDailyInfo(online.dailyTaskInfo);
    ShowView<GetGoldView>(amount, false);
    if (const auto& sdk = SDKManager::Instance()) {
        sdk->OnlineReward(amount);
    }
    SetMaskStates(false);
}

void MainPage::OnClickShake() {
    const Player* player = GetPlayer();
    if (!player) {
        return;
    }
    if (player->TodayShakeIsOver()) {
        Toast(LocalizedText("shake_over"));
        return;
    }
    GetWorld().Host().Vibrate(kVibrateMilliseconds);
    SetMaskStates(true);
    GetWorld().Host().Vibrate(kVibrateMilliseconds);
    UnmaskUnlessSent(
        CallServer(*this, wire::api::Shake{}, &MainPage::OnShakeAnswer, &MainPage::OnClaimFailed));
}

void MainPage::OnShakeAnswer(const wire::ShakeResp& shake) {
    Player* player = ClaimingPlayer(wire::api::Shake::id);
    if (!player) {
        return;
    }
    switch (shake.shakeEventType) {
        case wire::kShakeRedPocket:
            ShowView<ShakeRedPocketView>(shake.eventValue);
            break;
        case wire::kShakeGold:
            ShowView<GetGoldView>(shake.eventValue, true);
            break;
        case wire::kShakeInterstitialAd:
            ShowView<TableAdView>();
            GetLog().Info("插页广告");
            break;
        default:
            break;
    }
    if (const auto& sdk = SDKManager::Instance()) {
        sdk->ShakeShake(shake.shakeEventType);
    }
    player->SetTodayShakeIsOver(shake.shakeTodayIsOver);
    SetMaskStates(false);
}

void MainPage::OnClickFlyMoney() {
    if (flyReward* box = FlyBox(FlyMoney)) {
        box->Hide();
    }
    const auto& sdk = SDKManager::Instance();
    if (sdk) {
        sdk->FlyReward(kGold);
    }
    const Player* player = GetPlayer();
    if (!player) {
        return;
    }
    if (player->FlyMoneyOver()) {
        Toast(LocalizedText("flymoney_over"));
        return;
    }
    // The box counts as claimed only while its claim is out: an ad answered "Fail", or never,
    // leaves it due, and it flies again at the next check. A later click asks for a new ad,
    // which replaces the waiting one, so one claim is sent at most.
    if (player->FlyMoneyHasAD() && sdk) {
        sdk->PlayFullScreenAd([self = engine::Ref<MainPage>(this)](bool) {
            if (self) {
                self->SendFlyMoneyClaim();
            }
        });
    } else {
        SendFlyMoneyClaim();
    }
}

void MainPage::SendFlyMoneyClaim() {
    // An ad that reports back late may find the box flying again.
    if (flyReward* box = FlyBox(FlyMoney)) {
        box->Hide();
    }
    _flymoneyIsADing = CallServer(*this, wire::api::GetFlyMoneyBoxReward{},
                                  &MainPage::ReadFlyMoneyInfo, &MainPage::OnFlyMoneyClaimFailed)
                           .InFlight();
}

void MainPage::OnFlyMoneyClaimFailed() {
    _flymoneyIsADing = false;
}

void MainPage::ReadFlyMoneyInfo(const wire::GetFlyMoneyBoxRewardResp& box) {
    _flymoneyIsADing = false;
    Player* player = GetPlayer();
    if (!player) {
        GetLog().Error("getFlyMoneyBoxReward answer ignored: no player");
        return;
    }
    player->SetFlyMoneyHasAD(box.statusInfo.hasAD);
    player->SetMoney(box.playerTotalMoney);
    if (box.statusInfo.nextRewardCD == wire::kNoneLeftToday) {
        player->SetFlyMoneyOver(true);
    } else {
        player->SetFlyMoneyTime(
            TimeUtils::Translate(static_cast<double>(box.statusInfo.nextRewardCD)));
    }
    ShowView<GetGoldView>(box.currentRewardMoney, false);
}

void MainPage::OnClickFlyRmb() {
    if (flyReward* box = FlyBox(FlyRmb)) {
        box->Hide();
    }
    const auto& sdk = SDKManager::Instance();
    if (sdk) {
        sdk->FlyReward(kRmb);
    }
    const Player* player = GetPlayer();
    if (!player) {
        return;
    }
    if (player->FlyRmbOver()) {
        Toast(LocalizedText("flymoney_over"));
        return;
    }
    if (!sdk) {
        GetLog().Error("flying red pocket: no SDKManager to play the video with");
        return;
    }
    // As for the money box: claimed only while the claim is out, so a video answered "Fail", or
    // never, leaves the box due.
    sdk->PlayVideoAd(AdType::Fly, engine::WhileAlive(*this, &MainPage::ClaimFlyRmb));
}

void MainPage::ClaimFlyRmb(const std::string& adId) {
    if (flyReward* box = FlyBox(FlyRmb)) {
        box->Hide();
    }
    _flyrmbIsADing = CallServer(*this, wire::api::GetFlyRedPocketReward{}, wire::AdReq{adId},
                                &MainPage::ReadFlyRmbInfo, &MainPage::OnFlyRmbClaimFailed)
                         .InFlight();
}

void MainPage::OnFlyRmbClaimFailed() {
    _flyrmbIsADing = false;
    SetMaskStates(false);
}

void MainPage::ReadFlyRmbInfo(const wire::GetFlyRedPocketRewardResp& box) {
    _flyrmbIsADing = false;
    Player* player = GetPlayer();
    if (!player) {
        GetLog().Error("getFlyRedPocketReward answer ignored: no player");
        return;
    }
    player->SetRmb(box.playerTotalRmb);
    if (box.statusInfo.nextRewardCD == wire::kNoneLeftToday) {
        player->SetFlyRmbOver(true);
    } else {
        player->SetFlyRmbTime(
            TimeUtils::Translate(static_cast<double>(box.statusInfo.nextRewardCD)));
    }
    ShowView<ShowRedPocketView>(box.currentRewardRmb, RedPocketType::RedRain);
}
