// The configuration answer of "config": one entry per building level, the withdrawal options,
// and the miscellaneous settings, which arrive as a JSON text inside a string and are read a
// second time as Misc.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/json/json_fields.h"
#include "wire/field_check.h"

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

/// An interval of 0 is the model's own case (a level that produces nothing).
inline void CheckFields(FieldCheck& check, const BuildingInfo& info) {
    check.Level("level", info.level);
    check.Wait("interval", info.interval);
    check.Gold("income", info.income);
    check.Gold("limit", info.limit);
    check.Gold("levelup", info.levelup);
    check.Gold("reward", info.reward);
    check.Gold("noMoneyReward", info.noMoneyReward);
}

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

inline void CheckFields(FieldCheck& check, const WithDrawItem& item) {
    check.Cash("amount", item.amount);
    check.Cash("actualAmount", item.actualAmount);
}

/// Read from the text of ConfigResp::misc.
struct Misc {
    /// Cool-down of the gold button, in seconds already.
    float getGoldCD = 0;

    static constexpr auto Fields =
        engine::JsonFields(engine::JsonField("getGoldCD", &Misc::getGoldCD));
};

/// The gold button's cool-down, in seconds. 0 means none: every gold claim still takes a run
/// of taps, so no cool-down can make the client call by itself.
inline void CheckFields(FieldCheck& check, const Misc& misc) {
    check.Wait("getGoldCD", static_cast<double>(misc.getGoldCD) * 1000);
}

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

/// The misc text is read, and checked, as Misc by Config.
inline void CheckFields(FieldCheck& check, const ConfigResp& answer) {
    check.Each("level", answer.level);
    check.Each("withdraw", answer.withdraw);
}

}  // namespace wire::Config
