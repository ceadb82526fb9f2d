// The seeded reference server sends what was seeded, through the client's real pipeline after a
// real login: every cash record, twelve receivers, nine withdrawal options, fifty ranked players,
// and names with emoji and characters beyond the Basic Multilingual Plane byte for byte.
#include <gtest/gtest.h>

#include <optional>

#include "client/model/config.h"
#include "client/model/model.h"
#include "client/net/network.h"
#include "support/scratch_folder.h"
#include "tools/showcase/seed_plan.h"
#include "tools/showcase/session.h"
#include "wire/account_records.h"
#include "wire/api_calls.h"

namespace {

/// The answer record of a call made through the pipeline, once it came.
template <class Answer, class ApiCall>
Answer Ask(showcase::Session& session, ApiCall call) {
    Network& network = *Network::Instance();
    std::optional<Answer> answer;
    bool failed = false;
    // The callbacks write to locals by reference, so Ask must not return while one of them can
    // still run; the wait below is for either to have run.
    network.Call(
        network, call, [&](const Answer& record) { answer = record; },
        [&](CallEnd) { failed = true; });
    session.Until([&] { return answer || failed; }, std::string(ApiCall::id) + " answer");
    EXPECT_FALSE(failed) << ApiCall::id << " failed: " << session.TakeLogLines();
    // After a failure the caller gets an empty record instead of a read from an empty optional.
    // Its own ASSERT on the list size then ends the test before anything is indexed.
    return answer.value_or(Answer{});
}

// Starts from the mixed plan of 50 rows and then gives the lists different lengths (12 receivers,
// 9 options, 50 records and players), so an answer filled from the wrong list or cut at the wrong
// count shows up by its size.
showcase::SeedPlan RealWorldPlan() {
    showcase::SeedPlan plan = showcase::PlanFor({50, std::nullopt});
    plan.nickName = "🐉小明🐲";
    plan.others[0].nickName = "𠮷野家";
    // A family emoji is several four-byte characters held together by zero-width joiners, so
    // losing any one of its code points changes the name.
    plan.others[1].nickName = "👨‍👩‍👧‍👦一家人";
    plan.receivers = 12;
    // The plan has 50 options at this point, so the resize keeps the first nine as they were
    // seeded.
    plan.withdrawOptions.resize(9);
    return plan;
}

TEST(ShowcaseSeededServer, SendsWhatWasSeededThroughTheClientPipeline) {
    // Declared before the session, so it is destroyed after the session that uses its path.
    test::ScratchFolder folder;
    showcase::SessionSettings settings;
    settings.plan = RealWorldPlan();
    settings.folder = folder.Path();
    const showcase::SeedPlan& plan = settings.plan;
    showcase::Session session(settings);
    session.LogIn();

    const Player* player = Model::Instance()->GetPlayer();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->NickName(), "🐉小明🐲");
    // Bytes, not characters: 4 + 3 + 3 + 4 for the two emoji and the two Chinese characters.
    EXPECT_EQ(player->NickName().size(), 14u);

    const auto& options = Config::Instance()->GetDrawItems();
    // Fatal on a mismatch, because the loop indexes the plan by the positions of the client's
    // list.
    ASSERT_EQ(options.size(), 9u);
    for (std::size_t i = 0; i < options.size(); ++i) {
        EXPECT_EQ(options[i].id, plan.withdrawOptions[i].id);
        EXPECT_EQ(options[i].amount, plan.withdrawOptions[i].amount);
        EXPECT_EQ(options[i].actualAmount, plan.withdrawOptions[i].actualAmount);
    }

    const auto records = Ask<wire::RecordResp>(session, wire::api::Record{});
    ASSERT_EQ(records.records.size(), 50u);
    for (std::size_t i = 0; i < records.records.size(); ++i) {
        // The seeded amount is rounded to float before comparing, since an amount such as 0.3 has
        // a different value as a float and as a double.
        EXPECT_EQ(records.records[i].rmb, static_cast<float>(plan.records[i].rmb)) << i;
        EXPECT_EQ(records.records[i].redPocketType, plan.records[i].kind) << i;
        EXPECT_FALSE(records.records[i].time.empty());
    }

    const auto details =
        Ask<wire::RedPocketDetailView::BonusData>(session, wire::api::GetBonusDetails{});
    // The receivers are the first twelve of the plan's other players, in plan order, so the two
    // hand-set names are among them.
    ASSERT_EQ(details.bonusPlayerInfos.size(), 12u);
    for (std::size_t i = 0; i < details.bonusPlayerInfos.size(); ++i) {
        EXPECT_EQ(details.bonusPlayerInfos[i].nickName, plan.others[i].nickName) << i;
    }

    const auto rank = Ask<wire::RankResp>(session, wire::api::Rank{});
    ASSERT_EQ(rank.rankItems.size(), 50u) << "seeded players only, no computer players";
    for (std::size_t i = 0; i < rank.rankItems.size(); ++i) {
        EXPECT_EQ(rank.rankItems[i].nickName, plan.others[i].nickName) << i;
        EXPECT_EQ(rank.rankItems[i].level, plan.others[i].level) << i;
    }
    // The plan puts all fifty others at a higher level than the player, so the player comes 51st
    // and is not among the fifty items.
    EXPECT_EQ(rank.myRank, 51);
}

}  // namespace
