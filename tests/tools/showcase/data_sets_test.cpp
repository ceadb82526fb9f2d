// The data sets a showcase plays: the names are as hard as real players make them, and --sets
// reads what a person types.
#include "tools/showcase/data_sets.h"

#include <gtest/gtest.h>

#include "engine/text/utf8.h"
#include "tools/showcase/seed_plan.h"
#include "wire/account_records.h"

namespace {

// The first byte of a four-byte UTF-8 sequence has the bits 11110xxx, so the mask 0xF8 leaves 0xF0
// for it and for no other valid byte. 🐉 starts with 0xF0 and matches; 小 starts with 0xE5, which
// masks to 0xE0 and does not, and continuation bytes (10xxxxxx) never do.
bool HasFourByteCharacter(const std::string& text) {
    for (const char c : text) {
        if ((static_cast<unsigned char>(c) & 0xF8) == 0xF0) {
            return true;
        }
    }
    return false;
}

// The player's own name comes first, so the result holds rows + 1 names and is not empty even for
// a set of 0 rows.
std::vector<std::string> NamesOf(const showcase::DataSet& set) {
    std::vector<std::string> names = {showcase::OwnName(set)};
    for (int i = 0; i < set.rows; ++i) {
        names.push_back(showcase::OtherName(set, i));
    }
    return names;
}

TEST(ShowcaseDataSets, EveryNameOfANameSetIsOfItsKind) {
    for (const showcase::NameKind kind : showcase::kNameKinds) {
        const showcase::DataSet set{showcase::kNameSetRows, kind};
        for (const std::string& name : NamesOf(set)) {
            SCOPED_TRACE(name);
            EXPECT_TRUE(engine::IsValidUtf8(name));
            // A kind added to kNameKinds needs its own case here; without one its names get only
            // the UTF-8 check above.
            switch (kind) {
                case showcase::NameKind::Latin32:
                    EXPECT_EQ(name.size(), 32u);
                    break;
                case showcase::NameKind::Chinese32:
                    // Code points and bytes are counted apart because the two differ: 32
                    // characters in 96 bytes makes three bytes each on average.
                    EXPECT_EQ(engine::CountCodePoints(name), 32u);
                    EXPECT_EQ(name.size(), 96u);
                    break;
                case showcase::NameKind::Emoji:
                case showcase::NameKind::Rare:
                    EXPECT_TRUE(HasFourByteCharacter(name));
                    break;
            }
        }
    }
    EXPECT_EQ(showcase::OwnName({5, showcase::NameKind::Emoji}), "🐉小明🐲");
    EXPECT_EQ(showcase::OwnName({5, showcase::NameKind::Rare}), "𠮷野家");
}

// Equality on the longest name cuts both ways: some name reaches 32 code points and none goes past
// it.
TEST(ShowcaseDataSets, AListSetMixesEveryKindOfName) {
    const auto names = NamesOf({50, std::nullopt});
    std::size_t longest = 0;
    bool fourBytes = false;
    for (const std::string& name : names) {
        longest = std::max(longest, engine::CountCodePoints(name));
        fourBytes = fourBytes || HasFourByteCharacter(name);
    }
    EXPECT_EQ(longest, 32u);
    EXPECT_TRUE(fourBytes);
}

TEST(ShowcaseDataSets, SetsReadFromTheFlag) {
    using showcase::DataSet;
    // Both "emoji" and "name-emoji" must read as this set, so the label a set prints can be typed
    // back into the flag.
    const DataSet emoji{showcase::kNameSetRows, showcase::NameKind::Emoji};
    struct Case {
        const char* text;
        std::vector<DataSet> sets;  // empty: refused
    } cases[] = {
        {"0,1,5,50", {{0, {}}, {1, {}}, {5, {}}, {50, {}}}},
        {"12,emoji", {{12, {}}, emoji}},
        {"name-emoji", {emoji}},
        {"10000", {{10000, {}}}},
        {"10001", {}},
        {"-1", {}},
        {"5,", {}},
        {"", {}},
        {"5x", {}},
        {"klingon", {}},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(showcase::ParseSets(c.text, error), c.sets) << c.text;
        // An error text must be there exactly when the sets are refused. "10000" gives a set and
        // no error, "10001" gives no sets and an error.
        EXPECT_EQ(error.empty(), !c.sets.empty()) << c.text << ": " << error;
    }
    EXPECT_EQ(showcase::DataSet({50, {}}).Label(), "50");
    EXPECT_EQ(emoji.Label(), "name-emoji");
}

TEST(ShowcaseDataSets, APlanFillsEveryListWithTheSetsRows) {
    for (const int rows : {0, 1, 5, 50}) {
        SCOPED_TRACE(rows);
        const showcase::SeedPlan plan = showcase::PlanFor({rows, std::nullopt});
        EXPECT_EQ(plan.others.size(), static_cast<std::size_t>(rows));
        EXPECT_EQ(plan.records.size(), static_cast<std::size_t>(rows));
        EXPECT_EQ(plan.withdrawOptions.size(), static_cast<std::size_t>(rows));
        EXPECT_EQ(plan.rankSize, rows);
        EXPECT_EQ(plan.receivers, rows);
        for (const auto& other : plan.others) {
            // Strictly above, not level with the player: the rank of 51 among fifty others in the
            // seeded server test rests on this.
            EXPECT_GT(other.level, plan.level) << "everyone else ranks above the player";
            EXPECT_LE(other.level, 30);
        }
        for (const auto& record : plan.records) {
            // Checked in both directions: a withdrawal must be negative, and a record of another
            // kind must not be.
            EXPECT_EQ(record.rmb < 0, record.kind == wire::kRecordWithdrawal);
        }
    }
}

}  // namespace
