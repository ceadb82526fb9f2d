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
#include "engine/core/world.h"
#include "engine/json/json_reader.h"
#include "engine/json/json_writer.h"
#include "wire/api_ids.h"
#include "wire/reward_records.h"

namespace {

/// Length of one vibration of the shake button.
constexpr std::int32_t kVibrateMilliseconds = 400;

constexpr char kGold[] = "gold";
constexpr char kRmb[] = "Rmb";

}  // namespace

void MainPage::SendBonus(std::string_view id, std::string json,
                         std::function<void(const std::string&)> onAnswer, bool maskOnFailure) {
    const auto& network = Network::Instance();
    if (!network) {
        GetLog().Error(std::string(id) + ": no Network to send the request with");
        SetMaskStates(false);
        return;
    }
    Request::ErrorHandler onFailure;
    if (maskOnFailure) {
        onFailure = [self = engine::Ref<MainPage>(this)] {
            if (self) {
                self->SetMaskStates(false);
            }
        };
    }
    network->Send(
        id, json,
        [self = engine::Ref<MainPage>(this),
         onAnswer = std::move(onAnswer)](const std::string& answer) {
            if (self) {
                onAnswer(answer);
            }
        },
        std::move(onFailure));
}

void MainPage::OnClickRedRain() {
    const Player* player = GetPlayer();
    if (!player || player->RedRainCount() <= 0 || player->RedRainCd() > 0) {
        return;
    }
    SetMaskStates(true);
    const auto& sdk = SDKManager::Instance();
    if (!sdk) {
        GetLog().Error("red-pocket rain: no SDKManager to play the video with");
        SetMaskStates(false);
        return;
    }
    sdk->PlayVideoAd(
        AdType::RedRain,
        [self = engine::Ref<MainPage>(this)](const std::string& adId) {
            if (self) {
                self->SendBonus(
                    wire::api::kRedPocketRain, engine::ToJson(wire::AdReq{adId}),
                    [self](const std::string& json) { self->ReadRainInfo(json); }, true);
            }
        },
        // No request follows a video that did not complete, so nothing else would release
        // the screen.
        [self = engine::Ref<MainPage>(this)] {
            if (self) {
                self->SetMaskStates(false);
            }
        });
}

void MainPage::ReadRainInfo(const std::string& json) {
    const auto answer = engine::FromJson<wire::RedPocketRainResp>(json);
    Player* player = GetPlayer();
    if (!answer || !player) {
        GetLog().Error("redpocketrain answer ignored: " + answer.error);
        SetMaskStates(false);
        return;
    }
    const wire::RedPocketRainResp& rain = answer.value;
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
    SendBonus(
        wire::api::kGetLvUpRedPocket, "",
        [this](const std::string& json) { OnLvUpRedPocketAnswer(json); }, true);
}

void MainPage::OnLvUpRedPocketAnswer(const std::string& json) {
    const auto answer = engine::FromJson<wire::GetLvUpRedPocketResp>(json);
    Player* player = GetPlayer();
    if (!answer || !player) {
        GetLog().Error("getLvUpRedPocket answer ignored: " + answer.error);
        SetMaskStates(false);
        return;
    }
    const wire::GetLvUpRedPocketResp& pocket = answer.value;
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
    SendBonus(
        wire::api::kGetOnlineReward, "", [this](const std::string& json) { ReadOnlineInfo(json); },
        true);
}

void MainPage::ReadOnlineInfo(const std::string& json) {
    const auto answer = engine::FromJson<wire::OnlieRewardResp>(json);
    Player* player = GetPlayer();
    if (!answer || !player) {
        GetLog().Error("getOnlineReward answer ignored: " + answer.error);
        SetMaskStates(false);
        return;
    }
    const wire::OnlieRewardResp& online = answer.value;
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
    SendBonus(
        wire::api::kShake, "", [this](const std::string& json) { OnShakeAnswer(json); }, true);
}

void MainPage::OnShakeAnswer(const std::string& json) {
    const auto answer = engine::FromJson<wire::ShakeResp>(json);
    Player* player = GetPlayer();
    if (!answer || !player) {
        GetLog().Error("shake answer ignored: " + answer.error);
        SetMaskStates(false);
        return;
    }
    const wire::ShakeResp& shake = answer.value;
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
    _flymoneyIsADing = true;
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
    SendBonus(
        wire::api::kGetFlyMoneyBoxReward, "",
        [this](const std::string& json) { ReadFlyMoneyInfo(json); }, false);
}

void MainPage::ReadFlyMoneyInfo(const std::string& json) {
    const auto answer = engine::FromJson<wire::GetFlyMoneyBoxRewardResp>(json);
    Player* player = GetPlayer();
    if (!answer || !player) {
        GetLog().Error("getFlyMoneyBoxReward answer ignored: " + answer.error);
        return;
    }
    const wire::GetFlyMoneyBoxRewardResp& box = answer.value;
    player->SetFlyMoneyHasAD(box.statusInfo.hasAD);
    player->SetMoney(box.playerTotalMoney);
    if (box.statusInfo.nextRewardCD == wire::kNoneLeftToday) {
        player->SetFlyMoneyOver(true);
    } else {
        player->SetFlyMoneyTime(
            TimeUtils::Translate(static_cast<double>(box.statusInfo.nextRewardCD)));
    }
    ShowView<GetGoldView>(box.currentRewardMoney, false);
    _flymoneyIsADing = false;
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
    _flyrmbIsADing = true;
    if (!sdk) {
        GetLog().Error("flying red pocket: no SDKManager to play the video with");
        return;
    }
    sdk->PlayVideoAd(AdType::Fly, [self = engine::Ref<MainPage>(this)](const std::string& adId) {
        if (self) {
            self->SendBonus(
                wire::api::kGetFlyRedPocketReward, engine::ToJson(wire::AdReq{adId}),
                [self](const std::string& json) { self->ReadFlyRmbInfo(json); }, true);
        }
    });
}

void MainPage::ReadFlyRmbInfo(const std::string& json) {
    const auto answer = engine::FromJson<wire::GetFlyRedPocketRewardResp>(json);
    Player* player = GetPlayer();
    if (!answer || !player) {
        GetLog().Error("getFlyRedPocketReward answer ignored: " + answer.error);
        return;
    }
    const wire::GetFlyRedPocketRewardResp& box = answer.value;
    player->SetRmb(box.playerTotalRmb);
    if (box.statusInfo.nextRewardCD == wire::kNoneLeftToday) {
        player->SetFlyRmbOver(true);
    } else {
        player->SetFlyRmbTime(
            TimeUtils::Translate(static_cast<double>(box.statusInfo.nextRewardCD)));
    }
    ShowView<ShowRedPocketView>(box.currentRewardRmb, RedPocketType::RedRain);
    _flyrmbIsADing = false;
}
