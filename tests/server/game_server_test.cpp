// The reference server driven through the client's real request pipeline over 127.0.0.1, and
// through a bare HTTP client where the pipeline cannot send what is being tested.
#include "server/game_server.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <variant>

#include "client/net/network.h"
#include "engine/json/json_reader.h"
#include "engine/json/json_writer.h"
#include "server/balance.h"
#include "server/http_routes.h"
#include "server/rules.h"
#include "support/http_test_server.h"
#include "support/net_strings.h"
#include "support/scratch_folder.h"
#include "support/server_client_fixture.h"
#include "support/world_fixture.h"
#include "wire/account_records.h"
#include "wire/api_calls.h"
#include "wire/building_records.h"
#include "wire/config_records.h"
#include "wire/cryption.h"
#include "wire/login_records.h"
#include "wire/reward_records.h"

namespace {

// The tests start a server on the fixture's balance tables, log a client in, move a settable clock
// and compare the decoded answers with those same tables. Balance changes are made before the
// server starts or restarts, and random outcomes are pinned through the tables where a test needs
// a certain one. Refusals are checked by error code and action. Requests that the client cannot
// produce are posted by hand, encrypted under the bootstrap or the session key, and the key that
// opens the answer is part of the check.
constexpr std::int64_t kHourMs = 3'600'000;

using Outcome = test::CallOutcome;

template <class Record>
Record Read(const Outcome& outcome) {
    return test::ReadAnswer<Record>(outcome);
}

struct ServerGameTest : test::ServerClientFixture {
    bool strictAds = false;

    void AdjustOptions(server::ServerOptions& options) override {
        // Start stores the flag in the member before it calls StartServer, so that this hook has
        // it to copy into the options.
        options.strictAdVerify = strictAds;
    }

    /// Starts the server with the balance as the test left it, and the client before it.
    void Start(bool strictAdVerify = false) {
        strictAds = strictAdVerify;
        StartServer();
        StartClient();
    }

    // Runs the whole sequence: a new handshake, the WeChat login with `code`, the switch to the
    // game URL from the answer, then the login by player id. The part of the code before the colon
    // picks the account and a code works once, so a test that logs in again passes "alice:2" to
    // reach the player of "alice:1".
    wire::StartPage::LoginResp LogIn(const std::string& code = "alice:1") {
        Connect();
        const auto who = Read<wire::StartPage::WResponse>(
            Call(wire::api::WLogin::id, wire::StartPage::WReq{code, ""}));
        network->SetGameURL(who.serverURL);
        return Read<wire::StartPage::LoginResp>(
            Call(wire::api::Login::id, wire::StartPage::LoginReq{who.playerId}));
    }

    /// Lets the building fill its store and collects it.
    void Earn() {
        clock->Advance(kHourMs);
        // Claims far more than the store can hold, so the amount credited is the server's own
        // count and not the client's.
        Read<wire::Model::CollectResp>(Call(wire::api::Collect::id, wire::Model::CollectReq{1e9f}));
    }
};

void ExpectRefused(const Outcome& outcome, std::int32_t code, std::int32_t action) {
    EXPECT_FALSE(outcome.msg);
    // A failed ASSERT leaves only this helper, which protects the reads of `error` below; the
    // calling test goes on.
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->errorCode, code) << outcome.error->errorMsg;
    EXPECT_EQ(outcome.error->action, action);
    EXPECT_FALSE(outcome.error->errorMsg.empty());
}

}  // namespace

TEST_F(ServerGameTest, AHandshakeAndAFullLoginMakeANewPlayer) {
    Start();
    Connect();
    const auto who = Read<wire::StartPage::WResponse>(
        Call(wire::api::WLogin::id, wire::StartPage::WReq{"alice:1", "nobody"}));
    EXPECT_TRUE(who.isNewPlayer);
    EXPECT_FALSE(who.playerId.empty());
    EXPECT_EQ(who.serverURL, http->Url("/"));
    // The second field of the request names the inviter, and an id that matches no player is
    // dropped without failing the login.
    EXPECT_EQ(who.shareId, "") << "the inviter does not exist";

    network->SetGameURL(who.serverURL);
    const auto login = Read<wire::StartPage::LoginResp>(
        Call(wire::api::Login::id, wire::StartPage::LoginReq{who.playerId}));
    EXPECT_EQ(login.level, 1);
    EXPECT_EQ(login.money, 0);
    EXPECT_EQ(login.nickName, "alice");
    EXPECT_EQ(login.photo, http->Url("/avatar/") + who.playerId);
    EXPECT_EQ(login.todayADRemainCount, balance.adPerDay);
    EXPECT_EQ(login.ADCD, balance.ADCD);
    EXPECT_DOUBLE_EQ(login.nextReloadTime, balance.reloadTime);
    EXPECT_EQ(login.lvUpRedPocketStatusInfo.nextPocketStatus, wire::kPocketLocked);
    EXPECT_FALSE(login.signInData.todaySigned);

    // The same WeChat user with a new code finds the account, and invites the next one.
    Connect();
    const auto again = Read<wire::StartPage::WResponse>(
        Call(wire::api::WLogin::id, wire::StartPage::WReq{"alice:2", ""}));
    EXPECT_FALSE(again.isNewPlayer);
    EXPECT_EQ(again.playerId, who.playerId);
    const auto bob = Read<wire::StartPage::WResponse>(
        Call(wire::api::WLogin::id, wire::StartPage::WReq{"bob", who.playerId}));
    EXPECT_TRUE(bob.isNewPlayer);
    EXPECT_EQ(bob.shareId, who.playerId);
    EXPECT_NE(bob.playerId, who.playerId);

    // "alice:2" was spent a few calls earlier, so the same code is refused although the account
    // exists.
    ExpectRefused(Call(wire::api::WLogin::id, wire::StartPage::WReq{"alice:2", ""}),
                  server::kRefused, 1);
}

TEST_F(ServerGameTest, ConfigCarriesTheLevelTableAndMiscAsText) {
    Start();
    LogIn();
    const auto config = Read<wire::Config::ConfigResp>(Call(wire::api::Config::id));
    ASSERT_EQ(config.level.size(), balance.levels.size());
    EXPECT_EQ(config.level[0].level, 1);
    EXPECT_EQ(config.level[0].interval, balance.levels[0].interval);
    // Index 4 is level 5, since the table starts with level 1 at index 0.
    EXPECT_EQ(config.level[4].hasRodPocket, balance.levels[4].hasRodPocket);
    // `misc` is JSON text inside the JSON answer, so it has to be parsed a second time.
    const auto misc = engine::FromJson<wire::Config::Misc>(config.misc);
    ASSERT_TRUE(misc);
    EXPECT_EQ(misc.value.getGoldCD, balance.misc.getGoldCD);
    EXPECT_EQ(config.withdraw.size(), balance.withdraw.size());
}

TEST_F(ServerGameTest, CollectCreditsOnlyWhatTheBuildingProduced) {
    Start();
    LogIn();
    const auto& level = balance.levels[0];
    // Three whole intervals and 10 ms: the started fourth interval must not be paid.
    clock->Advance(static_cast<std::int64_t>(level.interval) * 3 + 10);
    auto credited =
        Read<wire::Model::CollectResp>(Call(wire::api::Collect::id, wire::Model::CollectReq{1e9f}));
    EXPECT_FLOAT_EQ(credited.income, level.income * 3);

    clock->Advance(kHourMs);
    credited =
        Read<wire::Model::CollectResp>(Call(wire::api::Collect::id, wire::Model::CollectReq{1e9f}));
    EXPECT_FLOAT_EQ(credited.income, level.limit) << "the store holds no more than the limit";
    credited =
        Read<wire::Model::CollectResp>(Call(wire::api::Collect::id, wire::Model::CollectReq{5}));
    // The clock has not moved since the last collect, so even a small claim of 5 is credited with
    // 0.
    EXPECT_EQ(credited.income, 0) << "nothing was produced since";

    ExpectRefused(Call(wire::api::Collect::id, wire::Model::CollectReq{-5}), server::kBadRequest,
                  1);
    // Written as raw JSON because 1e300 does not fit the float field of the request record.
    ExpectRefused(Call(wire::api::Collect::id, R"({"income":1e300})"), server::kBadRequest, 1);
    ExpectRefused(Call(wire::api::Collect::id, R"({"income":"lots"})"), server::kBadRequest, 1);

    // A new login hands the client the production it missed, so both stores agree.
    clock->Advance(static_cast<std::int64_t>(level.interval) * 2);
    const auto login = LogIn("alice:2");
    // Only the two credited collects are in the stored money. The two intervals since then are not
    // added here but reported as passTime, which the client turns into production itself.
    EXPECT_FLOAT_EQ(login.money, level.income * 3 + level.limit);
    EXPECT_GE(login.passTime, level.interval * 2);
    // The upper bound shows that passTime counts from the last collect and not from an earlier
    // moment, which would give three intervals or more.
    EXPECT_LT(login.passTime, level.interval * 3);
}

TEST_F(ServerGameTest, ALevelUpSucceedsWithItsChanceAndAFailureKeepsTheLevel) {
    // Chances of 1 and 0 take the luck out: the attempt from level 1 must succeed and the one from
    // level 2 must fail.
    balance.levels[0].successChance = 1;
    balance.levels[1].successChance = 0;
    Start();
    LogIn();
    ExpectRefused(Call(wire::api::LevelUp::id), server::kRefused, 1);  // no gold yet
    Earn();
    Earn();
    Earn();
    // Three full stores at level 1, which have to cover the cost of both attempts below.
    const float money = 3 * balance.levels[0].limit;
    auto up = Read<wire::Model::LevelUpResp>(Call(wire::api::LevelUp::id));
    EXPECT_TRUE(up.success);
    EXPECT_EQ(up.level, 2);
    EXPECT_FLOAT_EQ(up.money, money - balance.levels[0].levelup);

    up = Read<wire::Model::LevelUpResp>(Call(wire::api::LevelUp::id));
    EXPECT_FALSE(up.success);
    EXPECT_EQ(up.level, 2) << "a failed attempt answers the level kept";
    // The failed attempt is charged as well, so both level-up costs are gone from the three
    // stores.
    EXPECT_FLOAT_EQ(up.money, money - balance.levels[0].levelup - balance.levels[1].levelup);
    EXPECT_EQ(up.statusInfo.nextPocketStatus, wire::kPocketLocked);

    // The consolation of the fail dialog ("{}") is paid once.
    const auto reward = Read<wire::FailRewardView::LevelUpRewardResp>(
        Call(wire::api::LevelUpReward::id, std::string("{}")));
    // The consolation is read from the row of level 2, the level at which the attempt failed.
    EXPECT_FLOAT_EQ(reward.money, up.money + balance.levels[1].reward);
    // A second claim finds it taken: refused as made already.
    ExpectRefused(Call(wire::api::LevelUpReward::id, std::string("{}")), server::kAlreadyClaimed,
                  1);
}

TEST_F(ServerGameTest, AnAdIdEarnsOneRewardOnly) {
    Start();
    LogIn();
    const auto first = Read<wire::NoMoneyView::NoMoneyLvUpADRewardResp>(Call(
        wire::api::NoMoneyLvUpADReward::id, wire::NoMoneyView::NoMoneyLvUpADRewardReq{"ad-1"}));
    EXPECT_FLOAT_EQ(first.addMoney, balance.levels[0].noMoneyReward);
    EXPECT_EQ(first.todayADRemainCount, balance.adPerDay - 1);
    // The same id again is refused as already claimed, while the empty id below is refused as no
    // valid ad, under a different code.
    ExpectRefused(
        Call(wire::api::NoMoneyLvUpADReward::id, wire::NoMoneyView::NoMoneyLvUpADRewardReq{"ad-1"}),
        server::kAlreadyClaimed, 1);
    ExpectRefused(
        Call(wire::api::NoMoneyLvUpADReward::id, wire::NoMoneyView::NoMoneyLvUpADRewardReq{""}),
        server::kAdRefused, 1);
    // The refused calls granted nothing.
    const auto login = LogIn("alice:2");
    // The clock has stood still, so the new login must show exactly the total after the one paid
    // reward.
    EXPECT_FLOAT_EQ(login.money, first.totalMoney);
    EXPECT_EQ(login.todayADRemainCount, balance.adPerDay - 1);
}

TEST_F(ServerGameTest, AWithdrawalUsesItsOptionAndIsRecorded) {
    // A range with equal ends fixes the drawn amount at 0.3, which the withdrawal and the records
    // below rely on.
    balance.redPockets.rain = {0.3f, 0.3f};
    Start();
    LogIn();
    const auto rain =
        Read<wire::RedPocketRainResp>(Call(wire::api::RedPocketRain::id, wire::AdReq{"ad-rain"}));
    EXPECT_FLOAT_EQ(rain.rmb, 0.3f);
    EXPECT_EQ(rain.redPocketRainData.levelCount, balance.daily.redPocketRain - 1);
    EXPECT_EQ(rain.redPocketRainData.clickRedPocketRainCD, balance.waits.redPocketRain);

    const auto paid = Read<wire::WithDrawView::WithDrawResp>(
        Call(wire::api::Withdraw::id, wire::WithDrawView::WithDrawReq{1}));
    // Option 1 takes the whole 0.3, which leaves nothing.
    EXPECT_FLOAT_EQ(paid.rmb, 0);
    EXPECT_EQ(paid.withDrawList, std::vector<std::int32_t>{1});
    // An option can be used once per player; the next call names an option that is not in the
    // table.
    ExpectRefused(Call(wire::api::Withdraw::id, wire::WithDrawView::WithDrawReq{1}),
                  server::kRefused, 1);
    ExpectRefused(Call(wire::api::Withdraw::id, wire::WithDrawView::WithDrawReq{99}),
                  server::kRefused, 1);

    const auto records = Read<wire::RecordResp>(Call(wire::api::Record::id));
    ASSERT_EQ(records.records.size(), 2u);
    // The newest record comes first: the withdrawal as -0.3, then the rain that paid 0.3.
    EXPECT_EQ(records.records[0].redPocketType, wire::kRecordWithdrawal);
    EXPECT_FLOAT_EQ(records.records[0].rmb, -0.3f);
    EXPECT_FLOAT_EQ(records.records[1].rmb, 0.3f);
    EXPECT_EQ(records.records[0].time, "2025-12-22 12:00");
    // The used options are kept with the player, so a new session still lists option 1.
    EXPECT_EQ(LogIn("alice:2").withDrawList, std::vector<std::int32_t>{1});
}

TEST_F(ServerGameTest, RecordTimesPastTheYear2038KeepTheirDate) {
    balance.redPockets.rain = {0.3f, 0.3f};
    Start();
    // 5182 days from 2025-12-22 are 14 years with three leap days (5113) and 69 days more, which
    // gives 2040-02-29; the 30 minutes turn 12:00 into 12:30. The clock is set before LogIn so
    // that the session starts at the new time.
    clock->Set(kStartMs + std::int64_t{5182} * 24 * kHourMs + 30 * 60'000);
    LogIn();
    Read<wire::RedPocketRainResp>(Call(wire::api::RedPocketRain::id, wire::AdReq{"ad-rain"}));
    Read<wire::WithDrawView::WithDrawResp>(
        Call(wire::api::Withdraw::id, wire::WithDrawView::WithDrawReq{1}));
    const auto records = Read<wire::RecordResp>(Call(wire::api::Record::id));
    ASSERT_EQ(records.records.size(), 2u);
    // Signed 32-bit seconds run out in January 2038, so a time cut to that width would print
    // another date.
    EXPECT_EQ(records.records[0].time, "2040-02-29 12:30") << "a leap day, past a 32-bit time";
    EXPECT_EQ(records.records[1].time, "2040-02-29 12:30");
}

TEST_F(ServerGameTest, DailyLimitsStartOverAtLocalMidnight) {
    Start();
    LogIn();
    const auto first = Read<wire::SignInResp>(Call(wire::api::SignIn::id));
    EXPECT_TRUE(first.signInData.todaySigned);
    EXPECT_EQ(first.signInData.signInDays, 1);
    EXPECT_EQ(first.signInData.rewardMoney, balance.signInRewards[0]);
    ExpectRefused(Call(wire::api::SignIn::id), server::kRefused, 1);

    // The test starts at 12:00 local time, so 11 hours and 59 minutes stop one minute short of the
    // next day.
    clock->Advance(11 * kHourMs + 59 * 60'000);  // 23:59 local
    LogIn("alice:2");                            // the old session has expired meanwhile
    // Refused even in a new session, because the sign-in of the day belongs to the player and not
    // to the session.
    ExpectRefused(Call(wire::api::SignIn::id), server::kRefused, 1);
    clock->Advance(60'000);  // midnight
    const auto second = Read<wire::SignInResp>(Call(wire::api::SignIn::id));
    // Signing in on the following day continues the count, so the second entry of the reward table
    // is paid.
    EXPECT_EQ(second.signInData.signInDays, 2);
    EXPECT_EQ(second.money, first.money + balance.signInRewards[1]);
}

TEST_F(ServerGameTest, EveryOtherCallAnswersItsRecord) {
    Start();
    LogIn();
    const auto gold = Read<wire::MainPage::GoldResp>(Call(wire::api::GetGold::id));
    EXPECT_GT(gold.addMoney, 0);
    const auto online = Read<wire::OnlieRewardResp>(Call(wire::api::GetOnlineReward::id));
    EXPECT_GT(online.money, 0);
    EXPECT_EQ(online.statusInfo.nextRewardCD, balance.waits.onlineReward);
    EXPECT_EQ(online.dailyTaskInfo.todayOnlineRewardCount, 1);
    // The wait started by the first reward is still running, as the clock has not moved.
    ExpectRefused(Call(wire::api::GetOnlineReward::id), server::kRefused, 1);
    // One online reward does not meet the default daily need; the test of pockets and tasks lowers
    // that need to 1 to get paid.
    ExpectRefused(Call(wire::api::GetOnlineTaskReward::id), server::kRefused, 1);

    const auto box =
        Read<wire::GetFlyMoneyBoxRewardResp>(Call(wire::api::GetFlyMoneyBoxReward::id));
    EXPECT_GT(box.currentRewardMoney, 0);
    EXPECT_TRUE(box.statusInfo.hasAD);
    const auto fly = Read<wire::GetFlyRedPocketRewardResp>(
        Call(wire::api::GetFlyRedPocketReward::id, wire::AdReq{"ad-fly"}));
    EXPECT_GT(fly.currentRewardRmb, 0);
    EXPECT_EQ(fly.statusInfo.nextRewardCD, balance.waits.flyRedPocket);

    const auto shake = Read<wire::ShakeResp>(Call(wire::api::Shake::id));
    EXPECT_GE(shake.shakeEventType, wire::kShakeInterstitialAd);
    EXPECT_LE(shake.shakeEventType, wire::kShakeRedPocket);
    // The outcome of the shake is drawn by the server, so both branches are valid. An interstitial
    // ad leaves no reward to claim; gold and a red pocket do.
    if (shake.shakeEventType == wire::kShakeInterstitialAd) {
        ExpectRefused(Call(wire::api::ShakeReward::id, wire::AdReq{"ad-shake"}), server::kRefused,
                      1);
    } else {
        const auto reward =
            Read<wire::ShakeRewardResp>(Call(wire::api::ShakeReward::id, wire::AdReq{"ad-shake"}));
        // Two ad ids have been used by now, "ad-fly" and "ad-shake"; the money box was taken
        // without one.
        EXPECT_EQ(reward.todayADRemainCount, balance.adPerDay - 2);
    }

    // A new player's level-up pocket is locked, as the login answer of the first test shows.
    ExpectRefused(Call(wire::api::GetLvUpRedPocket::id), server::kRefused, 1);
    const auto refresh = Read<wire::RefreshResp>(Call(wire::api::Refresh::id));
    // A red pocket from the shake counts once in the total, even though an ad was reported for it;
    // a gold shake leaves the rmb alone.
    EXPECT_FLOAT_EQ(refresh.rmb,
                    fly.playerTotalRmb +
                        (shake.shakeEventType == wire::kShakeRedPocket ? shake.eventValue : 0.0f));
    const auto schedule =
        Read<wire::BonusBuildingScheduleResp>(Call(wire::api::GetBonusBuildingSchedule::id));
    // The schedule is a percentage: the player is at level 1, so it is one level's share of 100.
    EXPECT_FLOAT_EQ(schedule.schedule, 100.0f / balance.MaxLevel());
    const auto details =
        Read<wire::RedPocketDetailView::BonusData>(Call(wire::api::GetBonusDetails::id));
    // Nothing has been withdrawn yet, so all that was ever earned equals the current amount.
    EXPECT_FLOAT_EQ(details.historyIncome, refresh.rmb);

    ExpectRefused(Call(wire::api::SubmitRealName::id, wire::SubmitRealNameReq{"张三", "123"}),
                  server::kRefused, 1);
    // The final check character is accepted as a lower-case x.
    const auto realName = Read<wire::SubmitRealNameResp>(
        Call(wire::api::SubmitRealName::id, wire::SubmitRealNameReq{"张三", "11010519491231002x"}));
    EXPECT_TRUE(realName.hasRealName);
    EXPECT_FLOAT_EQ(realName.rewardMoney, balance.realNameReward);
    // A second submission after a success is refused, here with the same number ending in a
    // capital X.
    ExpectRefused(
        Call(wire::api::SubmitRealName::id, wire::SubmitRealNameReq{"张三", "11010519491231002X"}),
        server::kRefused, 1);

    const auto rank = Read<wire::RankResp>(Call(wire::api::Rank::id));
    // Only one player has logged in, yet the default ranking has 50 rows, so it does not depend on
    // the number of real accounts.
    ASSERT_EQ(rank.rankItems.size(), 50u);
    EXPECT_EQ(rank.rankItems[0].rank, 1);
    EXPECT_GE(rank.rankItems[0].level, rank.rankItems[49].level);
    EXPECT_GE(rank.myRank, 1);
}

TEST_F(ServerGameTest, TheTablesSayHowManyPlayersTheRankingAndTheReceiversName) {
    test::ScratchFolder scratch("server");
    // A database file lets the players and the open session outlive the RestartServer call below.
    database = scratch / "server.db";
    // Three rows for four players, and with the second field false each name listed must be one of
    // the four.
    balance.ranking = {3, false};
    balance.bonusReceivers = 2;
    Start();
    const std::set<std::string> players = {"bob", "carol", "dave", "alice"};
    // Each login replaces the client's session, so the calls after the loop are made as alice, the
    // last one.
    for (const char* code : {"bob:1", "carol:1", "dave:1", "alice:1"}) {
        LogIn(code);
    }
    const auto rank = Read<wire::RankResp>(Call(wire::api::Rank::id));
    ASSERT_EQ(rank.rankItems.size(), 3u);
    for (const auto& item : rank.rankItems) {
        EXPECT_TRUE(players.count(item.nickName)) << item.nickName << " is no player";
    }
    EXPECT_GE(rank.myRank, 1);
    const auto details =
        Read<wire::RedPocketDetailView::BonusData>(Call(wire::api::GetBonusDetails::id));
    EXPECT_EQ(details.bonusPlayerInfos.size(), 2u);

    // Tables that ask for nobody get empty lists, and the player's own rank still.
    balance.ranking.size = 0;
    balance.bonusReceivers = 0;
    // The server works on the balance it was started with, so the new sizes need a restart. No new
    // login follows, because the session comes back from the database.
    RestartServer();
    const auto none = Read<wire::RankResp>(Call(wire::api::Rank::id));
    EXPECT_TRUE(none.rankItems.empty());
    EXPECT_GE(none.myRank, 1);
    EXPECT_TRUE(Read<wire::RedPocketDetailView::BonusData>(Call(wire::api::GetBonusDetails::id))
                    .bonusPlayerInfos.empty());
}

TEST_F(ServerGameTest, EveryCallOfTheTableIsDispatchedAndNothingElse) {
    Start();
    LogIn();
    // Each call goes out as the client sends it: its request record at its defaults, or no body.
    wire::api::ForEachApiCall([&](auto call) {
        using ApiCall = decltype(call);
        std::string body;
        // A compile-time branch, so that the Request type is not instantiated for a call that has
        // no body.
        if constexpr (!ApiCall::kNoBody) {
            body = engine::ToJson(typename ApiCall::Request{});
        }
        const Outcome outcome = Call(call.id, body);
        // Other refusals are fine here, since default records often ask for something not allowed;
        // only kUnknownApi shows that the dispatch has no entry.
        EXPECT_FALSE(outcome.error && outcome.error->errorCode == server::kUnknownApi)
            << call.id << " has no handler";
    });
    // Names close to real ones, differing in case or by a letter, and the name of the picture
    // route: the lookup has to be exact.
    for (const std::string_view other : {"Rank", "levelUpReward", "avatar", "ranks"}) {
        ExpectRefused(Call(other), server::kUnknownApi, 1);
    }
}

TEST_F(ServerGameTest, RefusalsOfThePipelineCarryTheirActions) {
    Start();
    // Before the handshake the refusal comes under the bootstrap key, which the client does not
    // hold yet.
    ExpectRefused(Call(wire::api::Collect::id, wire::Model::CollectReq{5}), 1000, 1);
    Connect();
    // The session exists now but no player is bound to it, so the answer is action 2 instead of 1.
    ExpectRefused(Call(wire::api::Collect::id, wire::Model::CollectReq{5}), server::kNotLoggedIn,
                  2);
    ExpectRefused(Call("noSuchCall"), server::kUnknownApi, 1);
    ExpectRefused(Call(wire::api::Login::id, wire::StartPage::LoginReq{"404"}),
                  server::kUnknownPlayer, 1);
    LogIn();
    EXPECT_TRUE(Call(wire::api::Refresh::id).msg);
    // One millisecond past the allowed idle time, counted from the refresh just above.
    clock->Advance(balance.sessionIdle + 1);
    ExpectRefused(Call(wire::api::Refresh::id), server::kInvalidSession, 2);
    // Puts the clock back to 1 ms after the last good call. A server that only compared times
    // would accept the session again, so the expiry has to be remembered.
    clock->Advance(-balance.sessionIdle);
    // An expired session stays expired.
    ExpectRefused(Call(wire::api::Refresh::id), server::kInvalidSession, 2);
}

namespace {

// What the pipeline cannot send: no token, a token nobody issued, a body no key opens.
struct RawAnswer {
    // Stays 0 when no HTTP answer came at all.
    int status = 0;
    // Empty when the body does not open under the cipher tried or is not an envelope.
    std::optional<wire::Request::Response> envelope;
};

// The answer is opened with the one cipher the caller passes, so a filled envelope also proves
// which key the server answered under.
RawAnswer PostRaw(const test::HttpTestServer& http, const httplib::Headers& headers,
                  const std::string& body, ICryption& cipher) {
    httplib::Client client("127.0.0.1", http.Port());
    const auto result = client.Post("/", headers, body, "application/json;charset=utf-8");
    RawAnswer answer;
    if (!result) {
        return answer;
    }
    answer.status = result->status;
    if (const auto plain = cipher.ConductDecrypt(result->body)) {
        if (auto envelope = engine::FromJson<wire::Request::Response>(*plain)) {
            answer.envelope = envelope.value;
        }
    }
    return answer;
}

// A refusal still travels with HTTP status 200; the error record is JSON text in the envelope's
// msg. The value_or calls let the test go on with an empty record after a failed check, where
// reading an empty optional would be undefined.
wire::NetError ErrorOf(const RawAnswer& answer) {
    EXPECT_EQ(answer.status, 200);
    EXPECT_TRUE(answer.envelope) << "answered under the expected key";
    EXPECT_NE(answer.envelope.value_or(wire::Request::Response{}).status, "success");
    return engine::FromJson<wire::NetError>(answer.envelope.value_or(wire::Request::Response{}).msg)
        .value;
}

}  // namespace

TEST_F(ServerGameTest, BadInputIsRefusedUnderAKeyTheSenderHolds) {
    Start();
    auto bootstrap = Cryption::Create(server::kDefaultBootstrapKey);
    const std::string connect =
        bootstrap->ConductEncryption(engine::ToJson(wire::Network::ConnectReq{"device-1"}));

    // The first "connect" carries an empty token, which cpp-httplib does not even send.
    const auto opened = PostRaw(*http, {{"url", "connect"}, {"token", ""}}, connect, *bootstrap);
    ASSERT_TRUE(opened.envelope);
    ASSERT_EQ(opened.envelope->status, "success");
    const auto session = engine::FromJson<wire::Network::ConnectResp>(opened.envelope->msg).value;
    // The lengths are part of the contract: a token of 32 characters and a key of 16, from which
    // the session cipher is built.
    EXPECT_EQ(session.token.size(), 32u);
    EXPECT_EQ(session.signKey.size(), 16u);
    auto sessionCipher = Cryption::Create(session.signKey);
    ASSERT_TRUE(sessionCipher);

    struct Case {
        const char* name;
        httplib::Headers headers;
        std::string body;
        // The key the answer must come under, which may differ from the one the body was encrypted
        // with: "another key" sends a bootstrap body on a valid token and is answered under the
        // session key. The pointers are borrowed from the two ciphers above.
        ICryption* cipher;
        std::int32_t code, action;
    } cases[] = {
        {"connect, not base64",
         {{"url", "connect"}},
         "%%%",
         bootstrap.get(),
         server::kBadRequest,
         1},
        {"connect, not a record",
         {{"url", "connect"}},
         bootstrap->ConductEncryption("[1]"),
         bootstrap.get(),
         server::kBadRequest,
         1},
        {"no token", {{"url", "refresh"}}, "", bootstrap.get(), server::kInvalidSession, 2},
        {"no url header",
         {{"token", session.token}},
         "",
         sessionCipher.get(),
         server::kUnknownApi,
         1},
        {"another key",
         {{"url", "login"}, {"token", session.token}},
         bootstrap->ConductEncryption("{}"),
         sessionCipher.get(),
         server::kBadRequest,
         1},
        {"not json",
         {{"url", "login"}, {"token", session.token}},
         sessionCipher->ConductEncryption("playerId="),
         sessionCipher.get(),
         server::kBadRequest,
         1},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without a token the server has no session to take a key from, so those rows expect the
        // bootstrap key; rows with the session's token expect the session key.
        const auto error = ErrorOf(PostRaw(*http, c.headers, c.body, *c.cipher));
        EXPECT_EQ(error.errorCode, c.code);
        EXPECT_EQ(error.action, c.action);
    }

    // An unknown token, from a logged-in client holding its session key: a server that never
    // issued the token can only answer under the bootstrap key, and the client's pipeline takes
    // that as the refusal it is, back to the start screen.
    LogIn();
    server::ServerOptions options;
    options.balance = balance;
    options.clock = clock;
    // A second server with the same balance and clock but none of the first one's sessions, so the
    // client's token means nothing to it.
    server::GameServer stranger(std::move(options));
    // Declared after `stranger`, so the listener is destroyed before the server object that its
    // routes were installed for.
    test::HttpTestServer strangerHttp;
    server::InstallRoutes(strangerHttp.Routes(), stranger);
    strangerHttp.Start();
    network->SetGameURL(strangerHttp.Url("/"));
    const Outcome unknown = Call(wire::api::Refresh::id);
    EXPECT_FALSE(unknown.msg);
    ASSERT_TRUE(unknown.error) << "the client queued the refusal";
    EXPECT_EQ(unknown.error->errorCode, server::kInvalidSession);
    EXPECT_EQ(unknown.error->action, wire::kActionBackToStart);
    EXPECT_EQ(unknown.error->errorMsg, "") << "no message is believed from the bootstrap key";
    // Call has already taken the refusal out as its outcome, so no second error may be left
    // waiting.
    EXPECT_FALSE(network->ConsumeError());
    // Points the client back to the fixture's server, because the stranger ends with this test.
    network->SetGameURL(http->Url("/"));
}

TEST_F(ServerGameTest, SessionsAndTheirLoginsOutliveARestartOfTheServer) {
    test::ScratchFolder scratch("server");
    database = scratch / "server.db";
    balance.sessionIdle = 3 * kHourMs;
    // The stored last use may lag the real one by up to this much. The 21 refreshes below cover
    // 840,000 ms, and the idle stretch after them is 10,800,000 - 120,000 = 10,680,000 ms. With a
    // lag of one minute the session is within its time; had the last use never been stored again,
    // 11,520,000 ms would have passed and it would be refused.
    constexpr std::int64_t kStoreEveryMs = 60'000;
    Start();
    LogIn();
    Earn();
    // Leaves a mark on the player. It is about 13:00 here and about 16:12 after the restart, still
    // the same day, so a second sign-in must be refused if the right player came back.
    Read<wire::SignInResp>(Call(wire::api::SignIn::id));
    // In use for a while, so that the stored last use lags the real one.
    for (int i = 0; i < 21; ++i) {
        // Steps of 40 seconds are shorter than the storing interval, so some of the calls fall
        // between two stored times.
        clock->Advance(40'000);
        ASSERT_TRUE(Call(wire::api::Refresh::id).msg);
    }
    // Idle, but well within its time, when the server goes down and comes back.
    clock->Advance(balance.sessionIdle - 2 * kStoreEveryMs);
    RestartServer();
    // Sent without a new handshake or login, so both the key and the bound player must come from
    // the database.
    const Outcome again = Call(wire::api::Refresh::id);
    ASSERT_TRUE(again.msg) << "the session and its login came back: "
                           << (again.error ? again.error->errorMsg : std::string());
    // Logged in as the player that signed in before the restart.
    ExpectRefused(Call(wire::api::SignIn::id), server::kRefused, 1);

    // Idle past its time across a restart: still refused under its own key, as expired.
    clock->Advance(balance.sessionIdle + 1);
    RestartServer();
    // ExpectRefused reads the error through the client's session key, so the restarted server must
    // still know the expired session.
    ExpectRefused(Call(wire::api::Refresh::id), server::kInvalidSession, 2);

    // Long past its time it is forgotten from the database when the next session opens.
    clock->Advance(2 * balance.sessionIdle);
    RestartServer();
    auto bootstrap = Cryption::Create(server::kDefaultBootstrapKey);
    const auto opened =
        PostRaw(*http, {{"url", "connect"}},
                bootstrap->ConductEncryption(engine::ToJson(wire::Network::ConnectReq{"device-2"})),
                *bootstrap);
    // Opening this session is what clears out the old one, so the rows are counted only after it
    // has succeeded.
    ASSERT_TRUE(opened.envelope);
    EXPECT_EQ(opened.envelope->status, "success");
    sqlite3* file = nullptr;
    // A connection of the test's own, opened while the server is running, so it sees only what has
    // been committed.
    ASSERT_EQ(sqlite3_open(database.c_str(), &file), SQLITE_OK);
    sqlite3_stmt* count = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(file, "SELECT count(*) FROM sessions", -1, &count, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(count), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(count, 0), 1) << "only the new session is kept";
    sqlite3_finalize(count);
    sqlite3_close(file);
}

TEST_F(ServerGameTest, OnlyADeviceThatWentThroughTheWeChatLoginMayLogIn) {
    Start();
    const auto alice = LogIn();
    (void)alice;
    // Also the player id that the ad callback test passes as `extra`.
    const std::string playerId = "10000001";
    // Another device opens a session of its own and names alice's player id.
    auto bootstrap = Cryption::Create(server::kDefaultBootstrapKey);
    const auto opened = PostRaw(
        *http, {{"url", "connect"}},
        bootstrap->ConductEncryption(engine::ToJson(wire::Network::ConnectReq{"other-device"})),
        *bootstrap);
    ASSERT_TRUE(opened.envelope);
    const auto session = engine::FromJson<wire::Network::ConnectResp>(opened.envelope->msg).value;
    auto sessionCipher = Cryption::Create(session.signKey);
    ASSERT_TRUE(sessionCipher);
    // Token, key and record are all valid here; what is missing is a WeChat login by this device.
    const auto error = ErrorOf(PostRaw(
        *http, {{"url", "login"}, {"token", session.token}},
        sessionCipher->ConductEncryption(engine::ToJson(wire::StartPage::LoginReq{playerId})),
        *sessionCipher));
    // The same code that an id without any player gets, so the answer does not tell the other
    // device whether the account exists.
    EXPECT_EQ(error.errorCode, server::kUnknownPlayer);
}

TEST_F(ServerGameTest, StrictAdsMustBeReportedCompleteFirst) {
    Start(true);
    LogIn();
    const wire::NoMoneyView::NoMoneyLvUpADRewardReq ad{"ad-7"};
    // In strict mode the claim alone is not enough: the ad's completion has to arrive through the
    // callback route first.
    ExpectRefused(Call(wire::api::NoMoneyLvUpADReward::id, ad), server::kAdRefused, 1);

    httplib::Client client("127.0.0.1", http->Port());
    // trans_id carries the ad id and extra the player id; the request after it leaves trans_id out
    // and gets a 400.
    EXPECT_EQ(client.Get("/adcallback?trans_id=ad-7&extra=10000001")->status, 200);
    EXPECT_EQ(client.Get("/adcallback?extra=10000001")->status, 400);
    // The same id now pays, so the refusal before the callback did not use it up.
    EXPECT_TRUE(Call(wire::api::NoMoneyLvUpADReward::id, ad).msg);
    ExpectRefused(Call(wire::api::NoMoneyLvUpADReward::id, ad), server::kAlreadyClaimed, 1);
}

TEST_F(ServerGameTest, AvatarsArePicturesMadeFromTheId) {
    Start();
    httplib::Client client("127.0.0.1", http->Port());
    const auto first = client.Get("/avatar/1000000196");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->status, 200);
    EXPECT_EQ(first->get_header_value("Content-Type"), "image/png");
    // The eight signature bytes with which each PNG file starts.
    EXPECT_EQ(first->body.substr(0, 8), "\x89PNG\r\n\x1a\n");
    // The picture depends on the id alone: asking twice gives the same bytes, and an id with one
    // digit changed gives others.
    EXPECT_EQ(client.Get("/avatar/1000000196")->body, first->body);
    EXPECT_NE(client.Get("/avatar/1000000296")->body, first->body);
    // Dots and an encoded slash do not form an id, so the route finds nothing.
    EXPECT_EQ(client.Get("/avatar/..%2Fetc")->status, 404);
}

TEST_F(ServerGameTest, PocketsTasksAndDoubledRewardsArePaidOnce) {
    // Gives the starting level a pocket, so that the first login already finds one ready.
    balance.levels[0].hasRodPocket = true;
    balance.daily.onlineTaskNeed = 1;
    // Leaves gold as the only possible outcome of a shake, which the assertion on the event type
    // below confirms.
    balance.shake = {0, 1, 0};
    balance.redPockets.levelUp = {0.5f, 0.5f};
    balance.redPockets.task = {0.2f, 0.2f};
    Start();
    EXPECT_EQ(LogIn().lvUpRedPocketStatusInfo.nextPocketStatus, wire::kPocketReady);
    const auto pocket = Read<wire::GetLvUpRedPocketResp>(Call(wire::api::GetLvUpRedPocket::id));
    EXPECT_FLOAT_EQ(pocket.currentPocketRMB, 0.5f);
    EXPECT_EQ(pocket.statusInfo.nextPocketStatus, wire::kPocketLocked);
    // Once the pocket of level 1 is taken, the next one stays locked until level 5.
    EXPECT_EQ(pocket.statusInfo.levelLimit, 5);
    ExpectRefused(Call(wire::api::GetLvUpRedPocket::id), server::kRefused, 1);

    const auto online = Read<wire::OnlieRewardResp>(Call(wire::api::GetOnlineReward::id));
    const auto task = Read<wire::GetOnlineTaskRewardResp>(Call(wire::api::GetOnlineTaskReward::id));
    EXPECT_TRUE(task.taskInfo.hasGet);
    // 0.5 from the level-up pocket and 0.2 from the task, both fixed by the equal range ends
    // above.
    EXPECT_FLOAT_EQ(task.totalRMB, 0.7f);
    ExpectRefused(Call(wire::api::GetOnlineTaskReward::id), server::kRefused, 1);

    const auto shake = Read<wire::ShakeResp>(Call(wire::api::Shake::id));
    ASSERT_EQ(shake.shakeEventType, wire::kShakeGold);
    const auto before = Read<wire::RefreshResp>(Call(wire::api::Refresh::id));
    const auto doubled =
        Read<wire::ShakeRewardResp>(Call(wire::api::ShakeReward::id, wire::AdReq{"ad-s"}));
    // A gold reward must not touch the rmb, which is why the total is read just before the claim.
    EXPECT_FLOAT_EQ(doubled.playerTotalRMB, before.rmb);
    // The shake pays its value once and the ad pays it once more, on top of the total after the
    // online reward.
    EXPECT_FLOAT_EQ(doubled.playerTotalMoney, online.totalMoney + 2 * shake.eventValue);
    // The reward is used up, so the code is kRefused; an empty id alone would give kAdRefused, as
    // the test of ad ids shows.
    ExpectRefused(Call(wire::api::ShakeReward::id, wire::AdReq{""}), server::kRefused, 1);

    // Fills the store so that the level-up below can be paid for.
    Earn();
    const auto up = Read<wire::Model::LevelUpResp>(Call(wire::api::LevelUp::id));
    const auto reward = Read<wire::LevelUpRewardView::LevelUpRewardResp>(
        Call(wire::api::LevelUpReward::id, wire::LevelUpRewardView::LevelUpRewardReq{"ad-l"}));
    // Claiming with an ad pays the reward of level 1 twice, level 1 being where the attempt was
    // made.
    EXPECT_FLOAT_EQ(reward.rewardMoney, 2 * balance.levels[0].reward);
    EXPECT_FLOAT_EQ(reward.money, up.money + reward.rewardMoney);
    // "ad-s" and "ad-l" each used one ad of the day; the refused claim with the empty id used
    // none.
    EXPECT_EQ(reward.todayADRemainCount, balance.adPerDay - 2);
}
