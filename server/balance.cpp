/*
 * Loads the rule tables and checks them before use. LoadBalance reads the file and passes its text
 * to ParseBalance, which fills the record from JSON and then runs Check over it. Check stops at
 * the first broken rule and returns its description, or an empty text when the rules hold. The
 * lookups at the end rely on what it has established, such as the numbering of the levels.
 */
#include "server/balance.h"

#include <cmath>
#include <fstream>
#include <iterator>
#include <set>

#include "engine/json/json_reader.h"

namespace server {

namespace {

// Needed beside the range tests because a NaN makes every ordering comparison false, so "value <
// 0" alone would let it through.
bool Finite(double value) {
    return std::isfinite(value);
}

std::string CheckRange(const CashRange& range, const char* name) {
    // Equal bounds are accepted and describe a fixed amount.
    if (!Finite(range.min) || !Finite(range.max) || range.min < 0 || range.min > range.max) {
        return std::string("redPockets.") + name + ": needs 0 <= min <= max";
    }
    return {};
}

std::string Check(const Balance& balance) {
    if (balance.levels.empty()) {
        return "levels: the table is empty";
    }
    for (std::size_t i = 0; i < balance.levels.size(); ++i) {
        const BalanceLevel& level = balance.levels[i];
        const std::string where = "levels[" + std::to_string(i) + "]";
        // Level() finds an entry by position, so levels[2] has to be level 3; a gap or a swap
        // would hand out another level's prices.
        if (level.level != static_cast<std::int32_t>(i) + 1) {
            return where + ": levels must be numbered 1, 2, 3... in order";
        }
        if (!Finite(level.interval) || level.interval <= 0) {
            return where + ".interval: must be above 0";
        }
        for (const float value :
             {level.income, level.limit, level.levelup, level.reward, level.noMoneyReward}) {
            if (!Finite(value) || value < 0) {
                return where + ": amounts must not be negative";
            }
        }
        if (!Finite(level.successChance) || level.successChance < 0 || level.successChance > 1) {
            return where + ".successChance: must be within 0..1";
        }
    }
    std::set<std::int32_t> ids;
    for (const auto& option : balance.withdraw) {
        // The insert reports false for an id already seen. WithdrawOption returns the first match,
        // so a second entry with that id could never be reached.
        if (!ids.insert(option.id).second) {
            return "withdraw: option ids must be unique";
        }
        if (!Finite(option.amount) || option.amount <= 0 || !Finite(option.actualAmount) ||
            option.actualAmount < 0) {
            return "withdraw: amounts must be above 0";
        }
    }
    const auto& ranges = balance.redPockets;
    // The pairs hold pointers, so the ranges are not copied, and the names go into the error text.
    for (const auto& [range, name] :
         {std::pair{&ranges.levelUp, "levelUp"}, std::pair{&ranges.rain, "rain"},
          std::pair{&ranges.shake, "shake"}, std::pair{&ranges.fly, "fly"},
          std::pair{&ranges.task, "task"}}) {
        if (auto error = CheckRange(*range, name); !error.empty()) {
            return error;
        }
    }
    const auto& weights = balance.shake;
    // Stated as what must hold and then negated, so a NaN weight, which fails each comparison, is
    // refused too. A single weight may be 0 as long as the sum is positive.
    if (!(weights.interstitialAd >= 0 && weights.gold >= 0 && weights.redPocket >= 0 &&
          weights.interstitialAd + weights.gold + weights.redPocket > 0)) {
        return "shake: weights must not be negative and not all 0";
    }
    // The last entry serves all later days of a streak, so there must be one.
    if (balance.signInRewards.empty()) {
        return "signInRewards: needs at least one day";
    }
    if (balance.daily.getGoldPerCD <= 0) {
        return "daily.getGoldPerCD: must be above 0";
    }
    if (balance.reloadTime <= 0 || balance.sessionIdle <= 0) {
        return "reloadTime and sessionIdle: must be above 0";
    }
    // The rules add these to the clock, so none may carry it past what a time can hold.
    constexpr std::int64_t kWeekMs = 7LL * 24 * 60 * 60 * 1000;
    const auto& waits = balance.waits;
    for (const std::int64_t wait :
         {waits.onlineReward, waits.redPocketRain, waits.flyMoneyBox, waits.flyRedPocket}) {
        if (wait < 0 || wait > kWeekMs) {
            return "waits: must be within 0 ms..a week";
        }
    }
    // Counted in seconds, unlike the waits above, so the same week is 604,800 here.
    if (!Finite(balance.misc.getGoldCD) || balance.misc.getGoldCD < 0 ||
        balance.misc.getGoldCD > 7 * 24 * 60 * 60) {
        return "misc.getGoldCD: must be within 0 s..a week";
    }
    if (balance.timeZoneMinutes < -14 * 60 || balance.timeZoneMinutes > 14 * 60) {
        return "timeZoneMinutes: must be within -840..840";
    }
    if (balance.ranking.size < 0 || balance.ranking.size > kMaxListedPlayers) {
        return "ranking.size: must be within 0..10000";
    }
    if (balance.bonusReceivers < 0 || balance.bonusReceivers > kMaxListedPlayers) {
        return "bonusReceivers: must be within 0..10000";
    }
    return {};
}

}  // namespace

// Level 1 is at index 0. The pointer leads into the levels vector, so it must not outlive this
// Balance or a change of that table.
const BalanceLevel* Balance::Level(std::int32_t level) const {
    if (level < 1 || level > MaxLevel()) {
        return nullptr;
    }
    return &levels[static_cast<std::size_t>(level) - 1];
}

const wire::Config::WithDrawItem* Balance::WithdrawOption(std::int32_t id) const {
    for (const auto& option : withdraw) {
        if (option.id == id) {
            return &option;
        }
    }
    return nullptr;
}

// The rules are checked only on a table that was read completely, so a reading error is not
// overwritten. A refused result still carries the values it read: test the result before using
// them.
engine::JsonResult<Balance> ParseBalance(std::string_view text) {
    auto result = engine::FromJson<Balance>(text);
    if (result) {
        result.error = Check(result.value);
    }
    return result;
}

engine::JsonResult<Balance> LoadBalance(const std::filesystem::path& path) {
    // Binary mode passes the bytes on unchanged, without line-end translation.
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return {Balance{}, "cannot open the balance file " + path.string()};
    }
    // The extra parentheses around the first iterator keep this from being parsed as the
    // declaration of a function.
    const std::string text((std::istreambuf_iterator<char>(file)),
                           std::istreambuf_iterator<char>());
    auto result = ParseBalance(text);
    if (!result) {
        // Adds the path to reading and rule errors alike; ParseBalance knows only the text.
        result.error = path.string() + ": " + result.error;
    }
    return result;
}

}  // namespace server
