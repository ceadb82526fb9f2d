// Everything the server keeps about one player, stored as one JSON text per player row. The
// daily counters belong to the local day `day`; BeginDay clears them when a call arrives on a
// later day, so a day's limits start over at local midnight.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/json/json_fields.h"

namespace server {

struct PlayerState {
    std::string nickName;
    std::string inviter;
    std::int32_t level = 1;
    double money = 0;
    double rmb = 0;
    /// The building's store and the start of its running step (see Production).
    double storeGold = 0;
    double storeAnchorMs = 0;
    /// The highest level whose level-up red pocket was opened.
    std::int32_t pocketOpenedUpTo = 0;
    bool hasRealName = false;
    std::int32_t signInDays = 0;
    std::int64_t lastSignInDay = -1;
    std::vector<std::int32_t> withDrawList;
    /// Gold of the level-up reward dialog owed for the last attempt; 0 when none is owed.
    double levelUpRewardOwed = 0;
    /// The surprise of the last shake that waits for "shakeReward": 2 gold, 3 cash, 0 none.
    std::int32_t shakeOwedType = 0;
    double shakeOwedValue = 0;
    std::int64_t lastLoginMs = 0;

    // Daily counters, all of day `day`.
    std::int64_t day = -1;
    std::int32_t goldClicks = 0;
    std::int32_t goldStreak = 0;
    std::int64_t goldReadyAtMs = 0;
    std::int32_t shakes = 0;
    std::int32_t onlineRewards = 0;
    std::int64_t onlineReadyAtMs = 0;
    bool onlineTaskTaken = false;
    std::int32_t rains = 0;
    std::int64_t rainReadyAtMs = 0;
    std::int32_t flyBoxes = 0;
    std::int64_t flyBoxReadyAtMs = 0;
    std::int32_t flyPockets = 0;
    std::int64_t flyPocketReadyAtMs = 0;
    std::int32_t ads = 0;

    static constexpr auto Fields = engine::JsonFields(
        engine::JsonField("nickName", &PlayerState::nickName),
        engine::JsonField("inviter", &PlayerState::inviter),
        engine::JsonField("level", &PlayerState::level),
        engine::JsonField("money", &PlayerState::money),
        engine::JsonField("rmb", &PlayerState::rmb),
        engine::JsonField("storeGold", &PlayerState::storeGold),
        engine::JsonField("storeAnchorMs", &PlayerState::storeAnchorMs),
        engine::JsonField("pocketOpenedUpTo", &PlayerState::pocketOpenedUpTo),
        engine::JsonField("hasRealName", &PlayerState::hasRealName),
        engine::JsonField("signInDays", &PlayerState::signInDays),
        engine::JsonField("lastSignInDay", &PlayerState::lastSignInDay),
        engine::JsonField("withDrawList", &PlayerState::withDrawList),
        engine::JsonField("levelUpRewardOwed", &PlayerState::levelUpRewardOwed),
        engine::JsonField("shakeOwedType", &PlayerState::shakeOwedType),
        engine::JsonField("shakeOwedValue", &PlayerState::shakeOwedValue),
        engine::JsonField("lastLoginMs", &PlayerState::lastLoginMs),
        engine::JsonField("day", &PlayerState::day),
        engine::JsonField("goldClicks", &PlayerState::goldClicks),
        engine::JsonField("goldStreak", &PlayerState::goldStreak),
        engine::JsonField("goldReadyAtMs", &PlayerState::goldReadyAtMs),
        engine::JsonField("shakes", &PlayerState::shakes),
        engine::JsonField("onlineRewards", &PlayerState::onlineRewards),
        engine::JsonField("onlineReadyAtMs", &PlayerState::onlineReadyAtMs),
        engine::JsonField("onlineTaskTaken", &PlayerState::onlineTaskTaken),
        engine::JsonField("rains", &PlayerState::rains),
        engine::JsonField("rainReadyAtMs", &PlayerState::rainReadyAtMs),
        engine::JsonField("flyBoxes", &PlayerState::flyBoxes),
        engine::JsonField("flyBoxReadyAtMs", &PlayerState::flyBoxReadyAtMs),
        engine::JsonField("flyPockets", &PlayerState::flyPockets),
        engine::JsonField("flyPocketReadyAtMs", &PlayerState::flyPocketReadyAtMs),
        engine::JsonField("ads", &PlayerState::ads));

    bool operator==(const PlayerState&) const = default;

    /// Clears the daily counters when `today` is another day than `day`.
    void BeginDay(std::int64_t today) {
        if (today == day) {
            return;
        }
        const PlayerState fresh;
        day = today;
        goldClicks = fresh.goldClicks;
        goldStreak = fresh.goldStreak;
        goldReadyAtMs = fresh.goldReadyAtMs;
        shakes = fresh.shakes;
        onlineRewards = fresh.onlineRewards;
        onlineReadyAtMs = fresh.onlineReadyAtMs;
        onlineTaskTaken = fresh.onlineTaskTaken;
        rains = fresh.rains;
        rainReadyAtMs = fresh.rainReadyAtMs;
        flyBoxes = fresh.flyBoxes;
        flyBoxReadyAtMs = fresh.flyBoxReadyAtMs;
        flyPockets = fresh.flyPockets;
        flyPocketReadyAtMs = fresh.flyPocketReadyAtMs;
        ads = fresh.ads;
    }
};

}  // namespace server
