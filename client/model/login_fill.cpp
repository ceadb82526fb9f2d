/*
 * Copies a login answer into the player record, converting waits to seconds on the way. The two
 * flying bonuses carry a marker value in place of a wait when none is left today, so each is
 * tested before its time is converted.
 */
#include "client/model/login_fill.h"

#include "client/services/time_utils.h"
#include "wire/status_records.h"

void FillPlayerFromLogin(Player& player, const wire::StartPage::LoginResp& login,
                         const std::string& playerId) {
    player.SetTodayGetGoldisOver(login.todayGetGoldIsOver);
    player.SetRmb(login.rmb);
    player.SetNickName(login.nickName);
    player.SetPhoto(login.photo);
    player.SetRedRainCount(login.redPocketRainData.levelCount);
    // The cast comes before the division to keep the fraction, which the setter then truncates:
    // 2500 gives 2.5 and is stored as 2.
    player.SetRedRainCd(static_cast<float>(login.redPocketRainData.clickRedPocketRainCD) / 1000);
    player.SetLvUpRedPocketStatus(login.lvUpRedPocketStatusInfo);
    player.SetTodayShakeIsOver(login.todayShakeIsOver);
    player.SetOneBuildingYesterdayIncome(login.oneBuildingYesterdayIncome);
    player.SetOnLineAwardCd(static_cast<float>(login.onlineRewardStatusInfo.nextRewardCD) / 1000);
    player.SetOnLineAwardOver(login.onlineRewardStatusInfo.todayOnlineRewardIsOver);
    player.SetPlayerId(playerId);
    player.SetSignInData(login.signInData);
    player.SetOnlineDailyInfo(login.onlineRewardDailyTaskInfo);
    player.SetHasRealName(login.hasRealName);
    player.SetADTimes(login.todayADRemainCount);
    // Sets only the length of the ad wait; a countdown already running goes on until
    // ResetADCDTimes.
    player.SetADCDConfig(static_cast<float>(login.ADCD));
    // Filters the options held by Config, so the configuration answer must be applied before this
    // fill.
    player.UpdateWithDrawList(login.withDrawList);
    const auto& flyMoney = login.flyMoneyBoxStatusInfo;
    if (flyMoney.nextRewardCD == wire::kNoneLeftToday) {
        player.SetFlyMoneyOver(true);
    } else {
        // Cleared explicitly because a resync fills the same player again, and an earlier fill may
        // have set it.
        player.SetFlyMoneyOver(false);
        player.SetFlyMoneyTime(TimeUtils::Translate(static_cast<double>(flyMoney.nextRewardCD)));
        player.SetFlyMoneyHasAD(flyMoney.hasAD);
    }
    const auto& flyRmb = login.flyRedPocketStatusInfo;
    if (flyRmb.nextRewardCD == wire::kNoneLeftToday) {
        player.SetFlyRmbOver(true);
    } else {
        player.SetFlyRmbOver(false);
        player.SetFlyRmbTime(TimeUtils::Translate(static_cast<double>(flyRmb.nextRewardCD)));
    }
}
