/*
 * Turns the stored JSON text of a player into a PlayerState whose checked fields lie in known
 * ranges, and lists the fields it had to change. ReadStoredPlayer first tries the text as a whole,
 * then field by field, and last builds a new state from the cash ledger and the WeChat user.
 * Whichever way was taken, the state then goes through RepairPlayer, whose checks run in a fixed
 * order because later bounds use fields settled earlier. Faults gather in one list, and an empty
 * list tells the caller that nothing needs writing back.
 */
#include "server/player_repair.h"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "engine/json/json_reader.h"
#include "server/rules.h"

namespace server {

namespace {

// Integer division rounds down, so this is the last whole day that fits in kMaxTimeMs; it bounds
// `day` and `lastSignInDay`.
constexpr std::int64_t kMaxDay = kMaxTimeMs / kDayMs;

/// Brings `value` into lo..hi, noting `name` when it had to.
template <class Number>
void Hold(Number& value, Number lo, Number hi, const char* name, std::vector<std::string>& faults) {
    // A NaN fails both comparisons and would pass through unchanged, so amounts come in by way of
    // HoldAmount, which deals with NaN first.
    if (value < lo || value > hi) {
        value = std::clamp(value, lo, hi);
        faults.emplace_back(name);
    }
}

/// An amount into 0..hi: nothing known (NaN) is 0, too much is hi.
void HoldAmount(double& value, double hi, const char* name, std::vector<std::string>& faults) {
    if (std::isnan(value)) {
        value = 0;
        faults.emplace_back(name);
        return;
    }
    Hold(value, 0.0, hi, name, faults);
}

/// A moment into 0..kMaxTimeMs; one outside is replaced by `otherwise`.
template <class Time>
void HoldTime(Time& value, Time otherwise, const char* name, std::vector<std::string>& faults) {
    // Written as a test for being in range, so that NaN, for which every comparison is false,
    // lands on the replacing side.
    const bool inRange = value >= Time{0} && value <= static_cast<Time>(kMaxTimeMs);
    if (!inRange) {  // NaN included
        value = otherwise;
        faults.emplace_back(name);
    }
}

/// The most the table can owe as a level-up reward.
double MaxReward(const Balance* balance) {
    // Without a table there is no reward to measure against, so only the general cap on amounts
    // holds.
    if (!balance) {
        return kMaxAmount;
    }
    double most = 0;
    for (const BalanceLevel& level : balance->levels) {
        most = std::max(most, static_cast<double>(level.reward));
    }
    return std::min(most, kMaxAmount);
}

/// Reads what reads of a state whose text did not read as a whole; `level` says whether the
/// level was among what read.
void ReadFieldByField(const engine::detail::Json& json, StoredPlayer& stored, bool& level) {
    // Expands to one immediately called lambda per entry of PlayerState::Fields. The `return`
    // inside it skips a single absent field and goes on with the next; an absent field keeps its
    // default and is no fault.
    std::apply(
        [&](const auto&... field) {
            (
                [&] {
                    const auto found = json.find(field.key);
                    if (found == json.end()) {
                        return;
                    }
                    // Reads into a copy, so that a value failing halfway, such as a list with one
                    // bad element, leaves the default in the state untouched.
                    auto value = stored.state.*(field.member);
                    std::string path(field.key);
                    std::string error;
                    if (engine::detail::ReadJsonValue(*found, value, path, error)) {
                        stored.state.*(field.member) = std::move(value);
                        level = level || field.key == "level";
                    } else {
                        stored.faults.emplace_back(field.key);
                    }
                }(),
                ...);
        },
        PlayerState::Fields);
}

}  // namespace

std::vector<std::string> RepairPlayer(PlayerState& state, const Balance* balance,
                                      const CashLedger& ledger) {
    std::vector<std::string> faults;
    // The level is settled first because the store limit below is looked up by it, and that lookup
    // is dereferenced without a check for null.
    const std::int32_t maxLevel = balance ? balance->MaxLevel() : kMaxCount;
    Hold(state.level, 1, maxLevel, "level", faults);

    HoldAmount(state.money, kMaxAmount, "money", faults);
    // The negated form also catches NaN. The ledger is asked only here, so a row with sound cash
    // costs no query.
    if (!(state.rmb >= 0 && state.rmb <= kMaxAmount)) {
        state.rmb = ledger.balance ? ledger.balance() : 0;
        faults.emplace_back("rmb");
    }
    const double storeLimit =
        balance ? static_cast<double>(balance->Level(state.level)->limit) : kMaxAmount;
    HoldAmount(state.storeGold, std::min(storeLimit, kMaxAmount), "storeGold", faults);
    // A production start that makes no sense restarts at the last login, so nothing made
    // since then is lost and no more is made than since then.
    HoldTime(state.lastLoginMs, std::int64_t{0}, "lastLoginMs", faults);
    // Relies on lastLoginMs having been held just above: with a login of -5 and an anchor of NaN,
    // the login becomes 0 and the anchor follows it to 0.
    HoldTime(state.storeAnchorMs, static_cast<double>(state.lastLoginMs), "storeAnchorMs", faults);

    Hold(state.pocketOpenedUpTo, 0, maxLevel, "pocketOpenedUpTo", faults);
    Hold(state.signInDays, 0, kMaxCount, "signInDays", faults);
    Hold(state.lastSignInDay, std::int64_t{-1}, kMaxDay, "lastSignInDay", faults);

    HoldAmount(state.levelUpRewardOwed, MaxReward(balance), "levelUpRewardOwed", faults);
    const bool knownShake =
        state.shakeOwedType == 0 || state.shakeOwedType == 2 || state.shakeOwedType == 3;
    // Type and value are dropped together, since an amount without a known kind cannot be paid
    // out. A known kind keeps its value, subject to the check below.
    if (!knownShake) {
        state.shakeOwedType = 0;
        state.shakeOwedValue = 0;
        faults.emplace_back("shakeOwedType");
    }
    HoldAmount(state.shakeOwedValue, kMaxAmount, "shakeOwedValue", faults);

    Hold(state.day, std::int64_t{-1}, kMaxDay, "day", faults);
    for (const auto& [counter, name] :
         {std::pair{&state.goldClicks, "goldClicks"}, std::pair{&state.goldStreak, "goldStreak"},
          std::pair{&state.shakes, "shakes"}, std::pair{&state.onlineRewards, "onlineRewards"},
          std::pair{&state.rains, "rains"}, std::pair{&state.flyBoxes, "flyBoxes"},
          std::pair{&state.flyPockets, "flyPockets"}, std::pair{&state.ads, "ads"}}) {
        Hold(*counter, 0, kMaxCount, name, faults);
    }
    // A wait that makes no sense is over.
    for (const auto& [time, name] : {std::pair{&state.goldReadyAtMs, "goldReadyAtMs"},
                                     std::pair{&state.onlineReadyAtMs, "onlineReadyAtMs"},
                                     std::pair{&state.rainReadyAtMs, "rainReadyAtMs"},
                                     std::pair{&state.flyBoxReadyAtMs, "flyBoxReadyAtMs"},
                                     std::pair{&state.flyPocketReadyAtMs, "flyPocketReadyAtMs"}}) {
        HoldTime(*time, std::int64_t{0}, name, faults);
    }
    return faults;
}

// The level column is consulted only when the text did not yield a level; when both read, the
// level in the text wins.
StoredPlayer ReadStoredPlayer(std::string_view stateJson, std::int64_t levelColumn,
                              std::string_view weChatUser, const Balance* balance,
                              const CashLedger& ledger) {
    StoredPlayer stored;
    if (auto whole = engine::FromJson<PlayerState>(stateJson)) {
        stored.state = std::move(whole.value);
    } else {
        engine::detail::Json json;
        std::string error;
        bool levelRead = false;
        if (engine::detail::ParseJson(stateJson, "player", json, error) && json.is_object()) {
            ReadFieldByField(json, stored, levelRead);
        } else {
            // Nothing of it can be trusted; what the other columns and tables keep is.
            stored.unreadable = true;
            // This entry makes the fault list non-empty even if RepairPlayer finds nothing more,
            // so the caller sees that the row needs rewriting.
            stored.faults.emplace_back("state");
            stored.state.nickName = std::string(weChatUser);
            if (ledger.withdrawals) {
                stored.state.withDrawList = ledger.withdrawals();
            }
            stored.state.rmb = ledger.balance ? ledger.balance() : 0;
        }
        if (!levelRead) {
            // With a top level of 50, a column of 12 gives level 12, while 0 or 51 gives level 1.
            // The comparison is made in 64 bits, before the cast could cut a large value down to
            // one that looks valid.
            const std::int64_t top = balance ? balance->MaxLevel() : kMaxCount;
            stored.state.level =
                static_cast<std::int32_t>(levelColumn >= 1 && levelColumn <= top ? levelColumn : 1);
        }
    }
    // Runs for a text that read as a whole too, because well-formed JSON can still hold values out
    // of range.
    auto repaired = RepairPlayer(stored.state, balance, ledger);
    stored.faults.insert(stored.faults.end(), repaired.begin(), repaired.end());
    return stored;
}

}  // namespace server
