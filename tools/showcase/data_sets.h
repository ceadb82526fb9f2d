// The data a showcase plays with, as real players send it. A list set fills every list the
// server sends with the same number of entries (0, 1, 5, 50 are the usual ones; any count goes);
// a name set gives the player, and everyone the lists name beside the player, nicknames of one
// hard kind: 32 Latin letters, 32 Chinese characters, emoji, or characters beyond the Basic
// Multilingual Plane. The names of list sets mix every kind, the way a real ranking does.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace showcase {

enum class NameKind { Latin32, Chinese32, Emoji, Rare };

/// "latin32", "chinese32", "emoji", "rare": the spelling of file names and of --sets.
std::string_view NameKindLabel(NameKind kind);
std::optional<NameKind> ParseNameKind(std::string_view label);
inline constexpr NameKind kNameKinds[] = {NameKind::Latin32, NameKind::Chinese32, NameKind::Emoji,
                                          NameKind::Rare};

/// One run of the game: a list set (rows) or a name set (names).
struct DataSet {
    /// Entries of every list; a name set has a few of them, to show the names in rows.
    int rows = 0;
    std::optional<NameKind> names;

    /// "5", or "name-emoji": the part of a file name after the screen's.
    std::string Label() const;
    bool operator==(const DataSet&) const = default;
};

/// Rows of the lists of a name set.
inline constexpr int kNameSetRows = 5;

/// The sets of a run when none are named: each list count, then each kind of name.
std::vector<DataSet> DefaultSets();
/// Reads "0,1,5,50,emoji": counts are list sets, names of NameKindLabel name sets. Empty, with
/// the reason in `error`, when an item is neither (or a count is above 10,000).
std::vector<DataSet> ParseSets(std::string_view text, std::string& error);

/// The player's own nickname in a set.
std::string OwnName(const DataSet& set);
/// The nickname of the `index`th other player (0 first) in a set.
std::string OtherName(const DataSet& set, int index);

}  // namespace showcase
