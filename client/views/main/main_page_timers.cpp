// The per-second refreshes of the bonus displays: the rain countdown, the online award's
// countdown and picture, the level lock of the level-up red pocket, and the launch of the
// flying boxes.

#include "client/model/model.h"
#include "client/ui/fly_reward.h"
#include "client/ui/view_text.h"
#include "client/views/main/main_page.h"
#include "client/views/main/main_page_text.h"

std::string MainPage::GetCountDownTime(std::int32_t second) {
    return CountDownText(second);
}

void MainPage::SetRedPorketTime(float time) {
    const Player* player = GetPlayer();
    // Time adds up even without a player, so the label can be set in the first frame that has one,
    // provided a second has passed by then.
    _tempTime += time;
    if (!player || _tempTime < 1) {
        return;
    }
    // With no rain left the accumulator is not reset, so the label is set again every frame.
    if (player->RedRainCount() <= 0) {
        if (CountDownTime) {
            CountDownTime->Owner().SetActive(true);
            CountDownTime->SetValue(LocalizedText("redpocket_noTimes"));
        }
        return;
    }
    if (CountDownTime) {
        if (player->RedRainCd() > 0) {
            if (!CountDownTime->Owner().ActiveSelf()) {
                CountDownTime->Owner().SetActive(true);
            }
            // The wait is rounded to the nearest second, so 59.6 shows as 00:01:00 and a last 0.4
            // as 00:00:00 although the rain is not ready yet.
            CountDownTime->SetValue(GetCountDownTime(RoundSeconds(player->RedRainCd())));
        } else {
            CountDownTime->SetValue(
                LocalizedFormat("redpocket_countDownTimes", {player->RedRainCount()}));
        }
    }
    // Set to zero rather than reduced by 1: the excess of a long frame is dropped. Only the
    // refresh rate depends on this, as the wait itself is read from the player.
    _tempTime = 0;
}

void MainPage::UpdateOnLineAward(float time) {
    const Player* player = GetPlayer();
    _onLineTime += time;
    if (!player || _onLineTime < 1) {
        return;
    }
    // Picture 1 stands for an award that can be collected, picture 0 for waiting or finished. If
    // the list is too short, the current picture stays.
    auto picture = [this](std::size_t index) {
        if (OnLineImage && index < OnLineSp.size()) {
            OnLineImage->SetSprite(OnLineSp[index]);
        }
    };
    auto label = [this](const std::string& text) {
        if (OnLineCountDownTime) {
            OnLineCountDownTime->SetValue(text);
        }
    };
    // The finished day is tested first, because the wait may be 0 then too and the next branch
    // would announce an award that is no longer due.
    if (player->OnLineAwardOver()) {
        label(LocalizedText("online_over"));
        SetShown(OnLineEffect, false);
        picture(0);
    } else if (player->OnLineAwardCd() <= 0) {
        picture(1);
        label(LocalizedText("can_get"));
        SetShown(OnLineEffect, true);
    } else {
        picture(0);
        SetShown(OnLineEffect, false);
        label(GetCountDownTime(RoundSeconds(player->OnLineAwardCd())));
    }
    _onLineTime = 0;
}

// Applies the status to the button and its level label; a status not listed here leaves both as
// they are.
void MainPage::SetPocketStatus(const wire::LvUpRedPocketStatusInfo& statusInfo) {
    switch (statusInfo.nextPocketStatus) {
        case wire::kPocketNoneLeft:
            if (GetRedPocket) {
                GetRedPocket->Owner().SetActive(false);
            }
            break;
        case wire::kPocketLocked:
            if (RedPocketLimitLv) {
                RedPocketLimitLv->Owner().SetActive(true);
                // The label names the level at which the pocket unlocks, taken from the same
                // status record.
                RedPocketLimitLv->SetValue(LocalizedFormat("level", {statusInfo.levelLimit}));
            }
            break;
        case wire::kPocketReady:
            if (RedPocketLimitLv) {
                RedPocketLimitLv->Owner().SetActive(false);
            }
            break;
        default:
            break;
    }
}

void MainPage::CheckFlyStates(float deltaTime) {
    const Player* player = GetPlayer();
    _flyTime += deltaTime;
    if (!player || _flyTime < 1) {
        return;
    }
    // A box flies when its wait is over, it is not already showing, the day's allowance remains
    // and no claim is out. The claim flag matters because the box is hidden on the click while the
    // old wait stays at 0 until the answer arrives; without it the box would relaunch during the
    // request.
    if (player->FlyMoneyTime() <= 0 && FlyMoney && !FlyMoney->Owner().ActiveSelf() &&
        !player->FlyMoneyOver() && !_flymoneyIsADing) {
        ShowFlyReward(1);
    }
    if (player->FlyRmbTime() <= 0 && FlyRmb && !FlyRmb->Owner().ActiveSelf() &&
        !player->FlyRmbOver() && !_flyrmbIsADing) {
        ShowFlyReward(2);
    }
    _flyTime = 0;
}

void MainPage::ShowFlyReward(std::int32_t type) {
    // Type 1 selects the money box; any other value selects the red pocket.
    if (flyReward* box = FlyBox(type == 1 ? FlyMoney : FlyRmb)) {
        box->ShowFly();
    }
}

// Returns null both for a box that is not set and for one without the flyReward component, and
// logs only the second case. Callers must test the result before using it.
flyReward* MainPage::FlyBox(const engine::Ref<engine::Button>& box) const {
    if (!box) {
        return nullptr;
    }
    auto* fly = box->Owner().GetComponent<flyReward>();
    if (!fly) {
        GetLog().Error("flying box " + box->Owner().Name() + " has no flyReward");
    }
    return fly;
}
