// The state records that several answers carry nested: red-pocket rain counters, level-up red
// pocket, online award and online task, sign-in, and the two flying rewards. Times marked "ms"
// are milliseconds on the wire; whoever applies an answer converts them to seconds.
#pragma once

#include <cstdint>

#include "engine/json/json_fields.h"
#include "wire/field_check.h"

namespace wire {

struct RedPocketRainData {
    /// Rains left.
    std::int32_t levelCount = 0;
    /// ms until the next rain may start.
    std::int32_t clickRedPocketRainCD = 0;

    static constexpr auto Fields = engine::JsonFields(
        engine::JsonField("levelCount", &RedPocketRainData::levelCount),
        engine::JsonField("clickRedPocketRainCD", &RedPocketRainData::clickRedPocketRainCD));
};

inline void CheckFields(FieldCheck& check, const RedPocketRainData& data) {
    check.Count("levelCount", data.levelCount);
    check.Wait("clickRedPocketRainCD", data.clickRedPocketRainCD);
}

/// The values of LvUpRedPocketStatusInfo::nextPocketStatus.
inline constexpr std::int32_t kPocketReady = 0;
inline constexpr std::int32_t kPocketLocked = 1;
inline constexpr std::int32_t kPocketNoneLeft = 2;

struct LvUpRedPocketStatusInfo {
    /// kPocketReady, kPocketLocked (until level `levelLimit`) or kPocketNoneLeft.
    std::int32_t nextPocketStatus = 0;
    std::int32_t levelLimit = 0;

    static constexpr auto Fields = engine::JsonFields(
        engine::JsonField("nextPocketStatus", &LvUpRedPocketStatusInfo::nextPocketStatus),
        engine::JsonField("levelLimit", &LvUpRedPocketStatusInfo::levelLimit));
};

inline void CheckFields(FieldCheck& check, const LvUpRedPocketStatusInfo& info) {
    check.OneOf("nextPocketStatus", info.nextPocketStatus,
                {kPocketReady, kPocketLocked, kPocketNoneLeft});
    check.LevelLimit("levelLimit", info.levelLimit);
}

struct OnlineRewardStatusInfo {
    bool todayOnlineRewardIsOver = false;
    /// ms until the next online award.
    std::int64_t nextRewardCD = 0;

    static constexpr auto Fields = engine::JsonFields(
        engine::JsonField("todayOnlineRewardIsOver",
                          &OnlineRewardStatusInfo::todayOnlineRewardIsOver),
        engine::JsonField("nextRewardCD", &OnlineRewardStatusInfo::nextRewardCD));
};

inline void CheckFields(FieldCheck& check, const OnlineRewardStatusInfo& info) {
    check.Wait("nextRewardCD", static_cast<double>(info.nextRewardCD));
}

struct SignInData {
    bool todaySigned = false;
    std::int32_t signInDays = 0;
    /// Gold, a whole number on the wire.
    std::int64_t rewardMoney = 0;

    static constexpr auto Fields =
        engine::JsonFields(engine::JsonField("todaySigned", &SignInData::todaySigned),
                           engine::JsonField("signInDays", &SignInData::signInDays),
                           engine::JsonField("rewardMoney", &SignInData::rewardMoney));
};

inline void CheckFields(FieldCheck& check, const SignInData& data) {
    check.Count("signInDays", data.signInDays);
    check.Gold("rewardMoney", data.rewardMoney);
}

struct OnlineRewardDailyTaskInfo {
    bool hasGet = false;
    std::int32_t dailyNeedCount = 0;
    std::int32_t todayOnlineRewardCount = 0;

    static constexpr auto Fields = engine::JsonFields(
        engine::JsonField("hasGet", &OnlineRewardDailyTaskInfo::hasGet),
        engine::JsonField("dailyNeedCount", &OnlineRewardDailyTaskInfo::dailyNeedCount),
        engine::JsonField("todayOnlineRewardCount",
                          &OnlineRewardDailyTaskInfo::todayOnlineRewardCount));
};

inline void CheckFields(FieldCheck& check, const OnlineRewardDailyTaskInfo& info) {
    check.Count("dailyNeedCount", info.dailyNeedCount);
    check.Count("todayOnlineRewardCount", info.todayOnlineRewardCount);
}

/// The nextRewardCD of the flying rewards that means none is left today; tested before any
/// conversion to seconds.
inline constexpr std::int64_t kNoneLeftToday = -1;

struct FlyMoneyBoxStatusInfo {
    /// ms until the next flying money box, or kNoneLeftToday.
    std::int64_t nextRewardCD = 0;
    /// The next box opens after a full-screen ad.
    bool hasAD = false;

    static constexpr auto Fields =
        engine::JsonFields(engine::JsonField("nextRewardCD", &FlyMoneyBoxStatusInfo::nextRewardCD),
                           engine::JsonField("hasAD", &FlyMoneyBoxStatusInfo::hasAD));
};

inline void CheckFields(FieldCheck& check, const FlyMoneyBoxStatusInfo& info) {
    check.WaitOr("nextRewardCD", info.nextRewardCD, kNoneLeftToday);
}

struct FlyRedPocketStatusInfo {
    /// ms until the next flying red pocket, or kNoneLeftToday.
    std::int64_t nextRewardCD = 0;

    static constexpr auto Fields = engine::JsonFields(
        engine::JsonField("nextRewardCD", &FlyRedPocketStatusInfo::nextRewardCD));
};

inline void CheckFields(FieldCheck& check, const FlyRedPocketStatusInfo& info) {
    check.WaitOr("nextRewardCD", info.nextRewardCD, kNoneLeftToday);
}

}  // namespace wire
