// The building's own calls: collecting produced gold, levelling up, and the gold button of the
// main page.
#pragma once

#include <cstdint>

#include "engine/json/json_fields.h"
#include "wire/status_records.h"

namespace wire::Model {

struct CollectReq {
    /// Gold produced and collected; never sent when it is 0.
    float income = 0;

    static constexpr auto Fields =
        engine::JsonFields(engine::JsonField("income", &CollectReq::income));
};

struct CollectResp {
    /// Gold added to the balance.
    float income = 0;

    static constexpr auto Fields =
        engine::JsonFields(engine::JsonField("income", &CollectResp::income));
};

struct LevelUpResp {
    std::int32_t level = 0;
    float money = 0;
    /// False when the attempt ended in the building's break.
    bool success = false;
    LvUpRedPocketStatusInfo statusInfo;

    static constexpr auto Fields =
        engine::JsonFields(engine::JsonField("level", &LevelUpResp::level),
                           engine::JsonField("money", &LevelUpResp::money),
                           engine::JsonField("success", &LevelUpResp::success),
                           engine::JsonField("statusInfo", &LevelUpResp::statusInfo));
};

}  // namespace wire::Model

namespace wire::MainPage {

struct GoldResp {
    /// The gold button now enters its cool-down.
    bool intoCD = false;
    bool todayOver = false;
    float addMoney = 0;

    static constexpr auto Fields =
        engine::JsonFields(engine::JsonField("intoCD", &GoldResp::intoCD),
                           engine::JsonField("todayOver", &GoldResp::todayOver),
                           engine::JsonField("addMoney", &GoldResp::addMoney));
};

}  // namespace wire::MainPage
