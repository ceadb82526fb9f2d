// A player row read back from the database is checked before any rule sees it: the file is
// outside the server's control (a disk fault, a hand edit), and the rules trust their inputs
// to be in range, so nothing they compute can overflow. A row is read field by field; what is
// out of range is brought back in, keeping as much of the player's progress as it can:
//
// - level: into 1..the top level of the table; a level that does not read is the level column's.
// - gold (money) into 0..kMaxAmount, a building store into 0..its level's limit.
// - cash (rmb) that is not within 0..kMaxAmount is what the cash records add up to.
// - counters into 0..kMaxCount; times into 0..kMaxTimeMs (a wait that does not read is over, a
//   production start is the last login); days into -1 (none)..the day of kMaxTimeMs.
// - an owed reward into 0..what the table can owe; an owed shake of no known kind is dropped.
// - a field of the wrong type keeps its default (the rule above for the level).
// A row that does not read as an object at all starts again as a new player of its WeChat user,
// keeping the level column and the cash and withdrawals its cash records tell.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "server/balance.h"
#include "server/player_state.h"
#include "server/rules.h"

namespace server {

/// What the cash records of a player tell, for a repair that needs them.
struct CashLedger {
    /// The sum of the player's cash records, held within 0..kMaxAmount.
    std::function<double()> balance;
    /// The withdrawal options the records show as used.
    std::function<std::vector<std::int32_t>()> withdrawals;
};

/// A row as read back: the state in range, and what had to be repaired.
struct StoredPlayer {
    PlayerState state;
    /// The fields that were out of range or did not read; empty for a sound row.
    std::vector<std::string> faults;
    /// The state did not read at all; it starts again.
    bool unreadable = false;
};

/// Reads the row's state text beside its level column. Without a table only the checks that
/// need none are made.
StoredPlayer ReadStoredPlayer(std::string_view stateJson, std::int64_t levelColumn,
                              std::string_view weChatUser, const Balance* balance,
                              const CashLedger& ledger);

/// Brings a read state into range; the names of the fields it changed.
std::vector<std::string> RepairPlayer(PlayerState& state, const Balance* balance,
                                      const CashLedger& ledger);

}  // namespace server
