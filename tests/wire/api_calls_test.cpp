/*
 * Pins the set of API calls and the record forms of one of them. A table built from ForEachApiCall
 * must equal a list written out by hand, order included, so a call that is added, dropped, moved
 * or given a body fails the test until the list changes too. The ids of that list must also pass
 * IsApiId, while near misses must not. For the level-up reward, the pairs of request and answer
 * that belong together are checked during compilation, then an answer is written as one record and
 * read back as another.
 */
#include "wire/api_calls.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "engine/json/json_reader.h"
#include "engine/json/json_writer.h"

namespace {

// The body flag defaults to false, so the expected list spells it out only for calls that send
// none.
struct Listed {
    std::string id;
    bool noBody = false;

    friend bool operator==(const Listed&, const Listed&) = default;
    // GoogleTest finds this friend by argument lookup and uses it to print a mismatch as ids
    // instead of raw bytes.
    friend void PrintTo(const Listed& listed, std::ostream* out) {
        *out << listed.id << (listed.noBody ? " (no body)" : "");
    }
};

std::vector<Listed> Table() {
    std::vector<Listed> table;
    // The lambda is generic because each call is a type of its own; the body flag is read from
    // that type, not from the value.
    wire::api::ForEachApiCall([&](auto call) {
        table.push_back({std::string(call.id), decltype(call)::kNoBody});
    });
    return table;
}

}  // namespace

TEST(ApiCalls, AreTheWireIdsOfTheCatalogueWithTheirBodies) {
    const std::vector<Listed> expected = {
        {"connect"},
        {"wlogin"},
        {"login"},
        {"config", true},
        {"collect"},
        {"levelup", true},
        {"getGold", true},
        {"getLvUpRedPocket", true},
        {"shake", true},
        {"getOnlineReward", true},
        {"redpocketrain"},
        {"getFlyMoneyBoxReward", true},
        {"getFlyRedPocketReward"},
        {"levelupreward"},
        {"noMoneyLvUpADReward"},
        {"shakeReward"},
        {"getBonusDetails", true},
        {"record", true},
        {"withdraw"},
        {"refresh", true},
        {"signin", true},
        {"getOnlineTaskReward", true},
        {"submitRealName"},
        {"getBonusBuildingSchedule", true},
        {"rank", true},
    };
    EXPECT_EQ(Table(), expected);
    for (const Listed& listed : expected) {
        EXPECT_TRUE(wire::api::IsApiId(listed.id)) << listed.id;
    }
    // Ids match exactly: a capital letter, a trailing space or an empty text is enough to be
    // refused.
    for (const std::string_view other : {"", "Rank", "rank ", "levelUpReward", "url"}) {
        EXPECT_FALSE(wire::api::IsApiId(other)) << other;
    }
}

TEST(ApiCalls, TheFailRewardFormSendsAnEmptyObjectAndReadsTheServersAnswer) {
    using Call = wire::api::LevelUpReward;
    static_assert(Call::kHasForm<wire::LevelUpRewardView::LevelUpRewardReq,
                                 wire::LevelUpRewardView::LevelUpRewardResp>);
    static_assert(Call::kHasForm<wire::FailRewardView::LevelUpRewardReq,
                                 wire::FailRewardView::LevelUpRewardResp>);
    // Both records exist for this call, but in different forms, so crossing them must not count as
    // a form.
    static_assert(!Call::kHasForm<wire::FailRewardView::LevelUpRewardReq,
                                  wire::LevelUpRewardView::LevelUpRewardResp>);
    static_assert(!wire::api::ShakeReward::kHasForm<wire::AdReq, wire::ShakeResp>);

    // The request has no fields, yet the call is not one of those without a body, so an empty
    // object is sent.
    EXPECT_EQ(engine::ToJson(wire::FailRewardView::LevelUpRewardReq{}), "{}");
    // What the server writes for the call, read as the fail dialog's own record.
    const std::string written = engine::ToJson(Call::Answer{1500, 500, 7});
    const auto read = engine::FromJson<wire::FailRewardView::LevelUpRewardResp>(written);
    ASSERT_TRUE(read) << read.error;
    EXPECT_EQ(read.value.money, 1500.0f);
    // The 7 is the third value written above; the 500 before it is not checked here.
    EXPECT_EQ(read.value.todayADRemainCount, 7);
}
