// What the reference server holds before a showcase logs in: the player (a WeChat user of its
// own, its nickname, level, gold and cash), the other players that the ranking and the list of
// red-pocket receivers name, the player's cash records, the withdrawal options, and how many
// players those two lists name. Plain data; server_seed.h writes it into the server's files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/showcase/data_sets.h"
#include "wire/config_records.h"

namespace showcase {

struct SeededPlayer {
    std::string nickName;
    std::int32_t level = 1;
};

struct SeededCash {
    /// How long before the server's start it was made.
    std::int64_t agoMs = 0;
    double rmb = 0;
    /// The record's kind (wire::kRecordWithdrawal for a withdrawal, paid out as a negative).
    std::int32_t kind = 0;
};

struct SeedPlan {
    /// The player's WeChat user: a login code "<user>:<n>" logs in as the seeded player.
    std::string weChatUser = "showcase";
    std::string nickName;
    std::int32_t level = 10;
    double gold = 0;
    double cash = 0;
    /// Everyone else, each above the player's level, so that they come first in the lists.
    std::vector<SeededPlayer> others;
    /// Newest first.
    std::vector<SeededCash> records;
    std::vector<wire::Config::WithDrawItem> withdrawOptions;
    /// Players named by the ranking (computer players stay out) and by the receiver list.
    std::int32_t rankSize = 0;
    std::int32_t receivers = 0;
};

/// The plan of a data set: `set.rows` of everything, names as the set says.
SeedPlan PlanFor(const DataSet& set);

/// The login code of the plan's player.
std::string LoginCode(const SeedPlan& plan);

}  // namespace showcase
