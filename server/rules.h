// The pure rules of the server: the day a moment belongs to, the building's production and
// what a collect may credit, the level-up roll, the level-up red-pocket state, cash draws,
// waits, and the real-name checks. No I/O and no state: the handlers feed them the player's
// stored values and the random draws.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "server/balance.h"
#include "wire/status_records.h"

namespace server {

inline constexpr std::int64_t kDayMs = 24LL * 60 * 60 * 1000;

// The ranges every stored value is held within, by the rules and when read back (see
// player_repair.h). Far above anything the balance pays out or counts in a day, far below
// where float or 32-bit arithmetic could overflow.
inline constexpr double kMaxAmount = 1e12;
inline constexpr std::int32_t kMaxCount = 1'000'000;
/// The end of the year 9999 in Unix ms.
inline constexpr std::int64_t kMaxTimeMs = 253'402'300'799'999;

/// The local day number of a Unix time in ms, with days starting at local midnight.
std::int64_t DayOf(std::int64_t nowMs, std::int32_t timeZoneMinutes);

/// Gold in the building's store and the moment its running step began.
struct Production {
    double gold = 0;
    double anchorMs = 0;
};

/// Production brought forward to `nowMs`: whole steps since the anchor, the store capped at the
/// level's limit, the part of the running step carried over. A clock that went back produces
/// nothing.
Production AdvanceProduction(Production production, const BalanceLevel& level, std::int64_t nowMs);

/// What a collect asking for `requested` credits from a store holding `stored`: at most the
/// store. Nothing for a request that is not a positive finite amount.
std::optional<double> CollectCredit(double requested, double stored);

/// A draw in [0, 1) succeeds when it falls below the chance; so 0 never and 1 always does.
bool RollSucceeds(double chance, double draw);

/// The level-up red pocket of a player at `level` who opened the pockets of every level up to
/// `openedUpTo`: ready when a pocket level at or below the player's level is unopened, locked
/// until the next pocket level above it, or none left.
wire::LvUpRedPocketStatusInfo LevelUpPocketState(const Balance& balance, std::int32_t level,
                                                 std::int32_t openedUpTo);
/// The lowest unopened pocket level at or below `level`, if any.
std::optional<std::int32_t> ReadyPocketLevel(const Balance& balance, std::int32_t level,
                                             std::int32_t openedUpTo);

/// An amount of the range for a draw in [0, 1), in whole fen.
float DrawCash(const CashRange& range, double draw);

/// ms left until `readyAtMs`, never below 0, held at the top of the type.
std::int64_t WaitLeft(std::int64_t readyAtMs, std::int64_t nowMs);
/// WaitLeft held within a 32-bit field.
std::int32_t WaitLeft32(std::int64_t readyAtMs, std::int64_t nowMs);

/// What is left of `limit` after `used`, never below 0; no pair of values overflows.
std::int32_t Remaining(std::int32_t limit, std::int32_t used);
/// One more than `count`, held at kMaxCount.
std::int32_t CountUp(std::int32_t count);
/// `balance` + `amount`, held within 0..kMaxAmount.
double Credited(double balance, double amount);

/// The citizen identification number check of the client: 18 characters with a valid birth
/// date and check character, or the older 15 digits with a valid birth month.
bool IsValidIdCard(std::string_view number);
/// Two to twenty Chinese characters, optionally joined by a middle dot.
bool IsChineseName(std::string_view name);

}  // namespace server
