// The reward calls of the main page and its dialogs: red pockets (level-up, shaking, rain,
// flying), the online award, the flying money box, and the video-ad rewards of the level-up,
// fail and not-enough-money dialogs. An ad reward names the finished ad view by its id.
#pragma once

#include <cstdint>
#include <string>

#include "engine/json/json_fields.h"
#include "wire/field_check.h"
#include "wire/status_records.h"

namespace wire {

struct AdReq {
    /// Id of the finished video-ad view that earns the reward.
    std::string adId;

    static constexpr auto Fields = engine::JsonFields(engine::JsonField("adId", &AdReq::adId));
};

struct GetLvUpRedPocketResp {
    LvUpRedPocketStatusInfo statusInfo;
    float currentPocketRMB = 0;
    float totalRMB = 0;

    static constexpr auto Fields = engine::JsonFields(
        engine::JsonField("statusInfo", &GetLvUpRedPocketResp::statusInfo),
        engine::JsonField("currentPocketRMB", &GetLvUpRedPocketResp::currentPocketRMB),
        engine::JsonField("totalRMB", &GetLvUpRedPocketResp::totalRMB));
};

inline void CheckFields(FieldCheck& check, const GetLvUpRedPocketResp& answer) {
    check.Nested("statusInfo", answer.statusInfo);
    check.Cash("currentPocketRMB", answer.currentPocketRMB);
    check.Cash("totalRMB", answer.totalRMB);
}

/// The values of ShakeResp::shakeEventType.
inline constexpr std::int32_t kShakeInterstitialAd = 1;
inline constexpr std::int32_t kShakeGold = 2;
inline constexpr std::int32_t kShakeRedPocket = 3;

struct ShakeResp {
    bool shakeTodayIsOver = false;
    /// kShakeInterstitialAd, kShakeGold or kShakeRedPocket.
    std::int32_t shakeEventType = 0;
    /// Gold or cash, for kShakeGold and kShakeRedPocket.
    float eventValue = 0;

    static constexpr auto Fields =
        engine::JsonFields(engine::JsonField("shakeTodayIsOver", &ShakeResp::shakeTodayIsOver),
                           engine::JsonField("shakeEventType", &ShakeResp::shakeEventType),
                           engine::JsonField("eventValue", &ShakeResp::eventValue));
};

/// The amount is cash for a red pocket and gold otherwise.
inline void CheckFields(FieldCheck& check, const ShakeResp& answer) {
    check.OneOf("shakeEventType", answer.shakeEventType,
                {kShakeInterstitialAd, kShakeGold, kShakeRedPocket});
    if (answer.shakeEventType == kShakeRedPocket) {
        check.Cash("eventValue", answer.eventValue);
    } else {
        check.Gold("eventValue", answer.eventValue);
    }
}

/// The answer of "getOnlineReward"; the name is spelled as the server spells it.
struct OnlieRewardResp {
    OnlineRewardStatusInfo statusInfo;
    float money = 0;
    float totalMoney = 0;
    OnlineRewardDailyTaskInfo dailyTaskInfo;

    static constexpr auto Fields =
        engine::JsonFields(engine::JsonField("statusInfo", &OnlieRewardResp::statusInfo),
                           engine::JsonField("money", &OnlieRewardResp::money),
                           engine::JsonField("totalMoney", &OnlieRewardResp::totalMoney),
                           engine::JsonField("dailyTaskInfo", &OnlieRewardResp::dailyTaskInfo));
};

inline void CheckFields(FieldCheck& check, const OnlieRewardResp& answer) {
    check.Nested("statusInfo", answer.statusInfo);
    check.Gold("money", answer.money);
    check.Gold("totalMoney", answer.totalMoney);
    check.Nested("dailyTaskInfo", answer.dailyTaskInfo);
}

struct RedPocketRainResp {
    float addRmb = 0;
    float rmb = 0;
    RedPocketRainData redPocketRainData;

    static constexpr auto Fields = engine::JsonFields(
        engine::JsonField("addRmb", &RedPocketRainResp::addRmb),
        engine::JsonField("rmb", &RedPocketRainResp::rmb),
        engine::JsonField("redPocketRainData", &RedPocketRainResp::redPocketRainData));
};

inline void CheckFields(FieldCheck& check, const RedPocketRainResp& answer) {
    check.Cash("addRmb", answer.addRmb);
    check.Cash("rmb", answer.rmb);
    check.Nested("redPocketRainData", answer.redPocketRainData);
}

struct GetFlyMoneyBoxRewardResp {
    FlyMoneyBoxStatusInfo statusInfo;
    float playerTotalMoney = 0;
    float currentRewardMoney = 0;

    static constexpr auto Fields = engine::JsonFields(
        engine::JsonField("statusInfo", &GetFlyMoneyBoxRewardResp::statusInfo),
        engine::JsonField("playerTotalMoney", &GetFlyMoneyBoxRewardResp::playerTotalMoney),
        engine::JsonField("currentRewardMoney", &GetFlyMoneyBoxRewardResp::currentRewardMoney));
};

inline void CheckFields(FieldCheck& check, const GetFlyMoneyBoxRewardResp& answer) {
    check.Nested("statusInfo", answer.statusInfo);
    check.Gold("playerTotalMoney", answer.playerTotalMoney);
    check.Gold("currentRewardMoney", answer.currentRewardMoney);
}

struct GetFlyRedPocketRewardResp {
    FlyRedPocketStatusInfo statusInfo;
    float currentRewardRmb = 0;
    float playerTotalRmb = 0;

    static constexpr auto Fields = engine::JsonFields(
        engine::JsonField("statusInfo", &GetFlyRedPocketRewardResp::statusInfo),
        engine::JsonField("currentRewardRmb", &GetFlyRedPocketRewardResp::currentRewardRmb),
        engine::JsonField("playerTotalRmb", &GetFlyRedPocketRewardResp::playerTotalRmb));
};

inline void CheckFields(FieldCheck& check, const GetFlyRedPocketRewardResp& answer) {
    check.Nested("statusInfo", answer.statusInfo);
    check.Cash("currentRewardRmb", answer.currentRewardRmb);
    check.Cash("playerTotalRmb", answer.playerTotalRmb);
}

/// The answer of "shakeReward": the gold reward dialog reads the gold balance, the shake red
/// pocket dialog the cash balance.
struct ShakeRewardResp {
    float playerTotalMoney = 0;
    float playerTotalRMB = 0;
    std::int32_t todayADRemainCount = 0;

    static constexpr auto Fields = engine::JsonFields(
        engine::JsonField("playerTotalMoney", &ShakeRewardResp::playerTotalMoney),
        engine::JsonField("playerTotalRMB", &ShakeRewardResp::playerTotalRMB),
        engine::JsonField("todayADRemainCount", &ShakeRewardResp::todayADRemainCount));
};

inline void CheckFields(FieldCheck& check, const ShakeRewardResp& answer) {
    check.Gold("playerTotalMoney", answer.playerTotalMoney);
    check.Cash("playerTotalRMB", answer.playerTotalRMB);
    check.Count("todayADRemainCount", answer.todayADRemainCount);
}

// "levelupreward" has two forms: the level-up reward dialog names the ad it showed, the fail
// reward dialog sends the empty object "{}". The server answers both alike; each dialog reads
// its own subset.

namespace LevelUpRewardView {

struct LevelUpRewardReq {
    std::string adId;

    static constexpr auto Fields =
        engine::JsonFields(engine::JsonField("adId", &LevelUpRewardReq::adId));
};

struct LevelUpRewardResp {
    float money = 0;
    float rewardMoney = 0;
    std::int32_t todayADRemainCount = 0;

    static constexpr auto Fields = engine::JsonFields(
        engine::JsonField("money", &LevelUpRewardResp::money),
        engine::JsonField("rewardMoney", &LevelUpRewardResp::rewardMoney),
        engine::JsonField("todayADRemainCount", &LevelUpRewardResp::todayADRemainCount));
};

inline void CheckFields(FieldCheck& check, const LevelUpRewardResp& answer) {
    check.Gold("money", answer.money);
    check.Gold("rewardMoney", answer.rewardMoney);
    check.Count("todayADRemainCount", answer.todayADRemainCount);
}

}  // namespace LevelUpRewardView

namespace FailRewardView {

/// Sent as "{}": a body is sent, since the text is not empty.
struct LevelUpRewardReq {
    static constexpr auto Fields = engine::JsonFields();
};

struct LevelUpRewardResp {
    float money = 0;
    std::int32_t todayADRemainCount = 0;

    static constexpr auto Fields = engine::JsonFields(
        engine::JsonField("money", &LevelUpRewardResp::money),
        engine::JsonField("todayADRemainCount", &LevelUpRewardResp::todayADRemainCount));
};

inline void CheckFields(FieldCheck& check, const LevelUpRewardResp& answer) {
    check.Gold("money", answer.money);
    check.Count("todayADRemainCount", answer.todayADRemainCount);
}

}  // namespace FailRewardView

namespace NoMoneyView {

struct NoMoneyLvUpADRewardReq {
    std::string adId;

    static constexpr auto Fields =
        engine::JsonFields(engine::JsonField("adId", &NoMoneyLvUpADRewardReq::adId));
};

struct NoMoneyLvUpADRewardResp {
    float addMoney = 0;
    float totalMoney = 0;
    std::int32_t todayADRemainCount = 0;

    static constexpr auto Fields = engine::JsonFields(
        engine::JsonField("addMoney", &NoMoneyLvUpADRewardResp::addMoney),
        engine::JsonField("totalMoney", &NoMoneyLvUpADRewardResp::totalMoney),
        engine::JsonField("todayADRemainCount", &NoMoneyLvUpADRewardResp::todayADRemainCount));
};

inline void CheckFields(FieldCheck& check, const NoMoneyLvUpADRewardResp& answer) {
    check.Gold("addMoney", answer.addMoney);
    check.Gold("totalMoney", answer.totalMoney);
    check.Count("todayADRemainCount", answer.todayADRemainCount);
}

}  // namespace NoMoneyView

}  // namespace wire
