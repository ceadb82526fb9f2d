// The configuration answer of "config": one entry per building level, the withdrawal options,
// and the miscellaneous settings, which arrive as a JSON text inside a string and are read a
// second time as Misc.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/json/json_fields.h"

namespace wire::Config {

struct BuildingInfo {
    std::int32_t level = 0;
    /// ms between two production steps.
    float interval = 0;
    /// Gold per step.
    float income = 0;
    /// Gold the building can hold.
    float limit = 0;
    /// Gold price of the next level.
    float levelup = 0;
    float reward = 0;
    float noMoneyReward = 0;
    /// The level carries a red pocket; spelled this way on the wire.
    bool hasRodPocket = false;

    static constexpr auto Fields =
        engine::JsonFields(engine::JsonField("level", &BuildingInfo::level),
                           engine::JsonField("interval", &BuildingInfo::interval),
                           engine::JsonField("income", &BuildingInfo::income),
                           engine::JsonField("limit", &BuildingInfo::limit),
                           engine::JsonField("levelup", &BuildingInfo::levelup),
                           engine::JsonField("reward", &BuildingInfo::reward),
                           engine::JsonField("noMoneyReward", &BuildingInfo::noMoneyReward),
                           engine::JsonField("hasRodPocket", &BuildingInfo::hasRodPocket));
};

struct WithDrawItem {
    std::int32_t id = 0;
    /// Cash taken from the balance.
    float amount = 0;
    /// Cash the player receives.
    float actualAmount = 0;

    static constexpr auto Fields =
        engine::JsonFields(engine::JsonField("id", &WithDrawItem::id),
                           engine::JsonField("amount", &WithDrawItem::amount),
                           engine::JsonField("actualAmount", &WithDrawItem::actualAmount));
};

/// Read from the text of ConfigResp::misc.
struct Misc {
    /// Cool-down of the gold button, in seconds already.
    float getGoldCD = 0;

    static constexpr auto Fields =
        engine::JsonFields(engine::JsonField("getGoldCD", &Misc::getGoldCD));
};

struct ConfigResp {
    std::vector<BuildingInfo> level;
    /// The JSON text of a Misc record, carried as a string.
    std::string misc;
    std::vector<WithDrawItem> withdraw;

    static constexpr auto Fields =
        engine::JsonFields(engine::JsonField("level", &ConfigResp::level),
                           engine::JsonField("misc", &ConfigResp::misc),
                           engine::JsonField("withdraw", &ConfigResp::withdraw));
};

}  // namespace wire::Config
