// The building's own calls: collecting produced gold, levelling up, and the gold button of the
// main page.
#pragma once

#include <cstdint>

#include "engine/json/json_fields.h"
#include "wire/field_check.h"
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

inline void CheckFields(FieldCheck& check, const CollectResp& answer) {
    check.Gold("income", answer.income);
}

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

/// Whether the level table has the level (and, after a failure, the one above) is the model's
/// check.
inline void CheckFields(FieldCheck& check, const LevelUpResp& answer) {
    check.Level("level", answer.level);
    check.Gold("money", answer.money);
    check.Nested("statusInfo", answer.statusInfo);
}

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

inline void CheckFields(FieldCheck& check, const GoldResp& answer) {
    check.Gold("addMoney", answer.addMoney);
}

}  // namespace wire::MainPage
