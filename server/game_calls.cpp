// The rules of every game call, one Handle per descriptor. Each runs inside the savepoint of
// RunGameCall on the player's loaded state with its request record already read; a Refusal
// rolls back everything of the call, ad ids included.
#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/json/json_writer.h"
#include "server/game_server.h"
#include "server/rules.h"
#include "wire/account_records.h"
#include "wire/building_records.h"
#include "wire/config_records.h"
#include "wire/reward_records.h"

namespace server {

namespace {

// The kinds of cash records; the client names them by number.
constexpr std::int32_t kCashLevelUp = 0;
constexpr std::int32_t kCashRain = 1;
constexpr std::int32_t kCashTask = 2;
constexpr std::int32_t kCashShake = 3;
constexpr std::int32_t kCashFly = 1;  // shown as rain, as the client shows it

constexpr int kRecordLimit = 100;

// For the plain kRefused code; refusals that carry another code are thrown directly. Being
// noreturn, it lets a handler go on to use a pointer or optional it has just checked.
[[noreturn]] void Refuse(const char* message) {
    throw Refusal{kRefused, message, 1};
}

/// An amount as the wire carries it; a double beyond float's range has no float.
float F(double value) {
    // The clamp comes before the cast, since converting a double outside float's range is
    // undefined: 1e39 goes out as about 3.4e38. NaN passes through clamp unchanged and is
    // therefore turned into 0 separately.
    constexpr double kTop = std::numeric_limits<float>::max();
    return std::isnan(value) ? 0.0f : static_cast<float>(std::clamp(value, -kTop, kTop));
}

}  // namespace

std::int32_t GameServer::AdsLeft(const PlayerState& state) const {
    return Remaining(_options.balance.adPerDay, state.ads);
}

// Prices a reward in steps of the player's current income, so that it grows with the level: an
// income of 50 and 3 steps give 150. The cast comes first so that the product is formed in double.
double GameServer::Steps(const PlayerState& state, float steps) const {
    return static_cast<double>(_options.balance.Level(state.level)->income) * steps;
}

// Brings the store's gold up to the time of the call; it must run before storeGold is read. An
// anchor 25 hours ahead of the clock is reset to now, while one 23 hours ahead is left for
// AdvanceProduction to deal with.
void GameServer::Produce(Call& call) {
    // A start more than a day ahead of the clock is no clock that went back but a damaged row:
    // the building would make nothing until then.
    if (call.state.storeAnchorMs > static_cast<double>(call.now) + static_cast<double>(kDayMs)) {
        call.state.storeAnchorMs = static_cast<double>(call.now);
    }
    const Production now = AdvanceProduction({call.state.storeGold, call.state.storeAnchorMs},
                                             *_options.balance.Level(call.state.level), call.now);
    call.state.storeGold = now.gold;
    call.state.storeAnchorMs = now.anchorMs;
}

// Spends one video for this player or throws. The handlers call it before they credit anything
// that depends on the video. An empty id is refused here, so a handler for which the video is
// optional must test for that first, and one that passes the id straight on makes the video
// compulsory.
void GameServer::UseAd(Call& call, const std::string& adId) {
    if (adId.empty()) {
        throw Refusal{kAdRefused, "请先观看视频", 1};
    }
    if (AdsLeft(call.state) <= 0) {
        throw Refusal{kAdRefused, "今日视频次数已用完", 1};
    }
    if (_options.strictAdVerify && !_store->AdCompleted(adId)) {
        throw Refusal{kAdRefused, "视频未完成", 1};
    }
    // The step that binds the id to the player; a false result is answered as a reward already
    // claimed.
    if (!_store->UseAdId(adId, call.playerId, call.now)) {
        throw Refusal{kAlreadyClaimed, "奖励已领取", 1};
    }
    // Counted last, after every check has passed. Answers built afterwards call AdsLeft on the new
    // count and so show what is left after this video.
    ++call.state.ads;
}

std::string GameServer::ConfigAnswer(const Balance& balance) {
    wire::Config::ConfigResp answer;
    for (const auto& level : balance.levels) {
        // Filled by position, so the order must match the wire record. The success chance that
        // LevelUp rolls against is not among the values sent.
        answer.level.push_back({level.level, level.interval, level.income, level.limit,
                                level.levelup, level.reward, level.noMoneyReward,
                                level.hasRodPocket});
    }
    // Goes in as JSON text of its own, so it is serialized before the answer around it.
    answer.misc = engine::ToJson(balance.misc);
    answer.withdraw = balance.withdraw;
    return engine::ToJson(answer);
}

GameServer::Written<wire::Config::ConfigResp> GameServer::Handle(api::Config, Call&) {
    // The balance is fixed for the server's life, and so is its answer.
    return {_configAnswer};
}

// The client names an amount, but the store decides: production is brought up to date first, and
// CollectCredit then weighs the request against the gold really there. What is credited leaves the
// store and the rest stays: with 500 in store and a credit of 480, money grows by 480 and 20
// remain.
wire::Model::CollectResp GameServer::Handle(api::Collect, Call& call,
                                            const wire::Model::CollectReq& request) {
    Produce(call);
    const auto credit = CollectCredit(request.income, call.state.storeGold);
    if (!credit) {
        throw Refusal{kBadRequest, "收取金额无效", 1};
    }
    call.state.storeGold -= *credit;
    call.state.money = Credited(call.state.money, *credit);
    return wire::Model::CollectResp{F(*credit)};
}

wire::Model::LevelUpResp GameServer::Handle(api::LevelUp, Call& call) {
    PlayerState& state = call.state;
    // Bound to the row of the level before the upgrade. The reference does not follow the
    // increment below, so price, chance and owed reward all come from the old level.
    const BalanceLevel& level = *_options.balance.Level(state.level);
    if (state.level >= _options.balance.MaxLevel()) {
        Refuse("已经是最高等级");
    }
    if (state.money < level.levelup) {
        Refuse("金币不足");
    }
    // Paid before the roll and not given back on failure: 1200 gold and a price of 1000 leave 200
    // either way.
    state.money -= level.levelup;
    const bool success = RollSucceeds(level.successChance, Draw());
    if (success) {
        ++state.level;
    }
    // Either way the client builds a new building, so the store starts over.
    state.storeGold = 0;
    state.storeAnchorMs = static_cast<double>(call.now);
    // Owed after a failed attempt as well as a successful one, and paid by LevelUpReward. It is
    // assigned, not added, so a new attempt replaces a reward not yet collected.
    state.levelUpRewardOwed = level.reward;
    return wire::Model::LevelUpResp{
        state.level, F(state.money), success,
        LevelUpPocketState(_options.balance, state.level, state.pocketOpenedUpTo)};
}

// Two separate limits apply: goldClicks against the daily total, and goldStreak, which starts a
// pause after each run of getGoldPerCD claims.
wire::MainPage::GoldResp GameServer::Handle(api::GetGold, Call& call) {
    PlayerState& state = call.state;
    const Balance& balance = _options.balance;
    if (state.goldClicks >= balance.daily.getGold) {
        Refuse("今日金币已领完");
    }
    if (call.now < state.goldReadyAtMs) {
        Refuse("请稍后再来");
    }
    const double gold = Steps(state, balance.goldSteps.getGold);
    state.money = Credited(state.money, gold);
    ++state.goldClicks;
    state.goldStreak = CountUp(state.goldStreak);
    wire::MainPage::GoldResp answer;
    answer.addMoney = F(gold);
    // With getGoldPerCD at 5, the fifth claim sets the streak back to 0 and starts the pause, and
    // the sixth is refused until it is over. The factor 1000 turns the configured seconds into the
    // milliseconds of call.now, so 30 becomes 30000.
    if (state.goldStreak >= balance.daily.getGoldPerCD) {
        state.goldStreak = 0;
        state.goldReadyAtMs = call.now + static_cast<std::int64_t>(balance.misc.getGoldCD * 1000);
        answer.intoCD = true;
    }
    answer.todayOver = state.goldClicks >= balance.daily.getGold;
    return answer;
}

wire::GetLvUpRedPocketResp GameServer::Handle(api::GetLvUpRedPocket, Call& call) {
    PlayerState& state = call.state;
    const auto ready = ReadyPocketLevel(_options.balance, state.level, state.pocketOpenedUpTo);
    if (!ready) {
        Refuse("暂无可领取的红包");
    }
    const float cash = DrawCash(_options.balance.redPockets.levelUp, Draw());
    state.rmb = Credited(state.rmb, cash);
    // Moved up to the level just paid, so that the same pocket is not ready again. It has to
    // change before LevelUpPocketState is asked, or the answer would still describe the pocket
    // just opened.
    state.pocketOpenedUpTo = *ready;
    _store->AddCash(call.playerId, call.now, cash, kCashLevelUp);
    return wire::GetLvUpRedPocketResp{
        LevelUpPocketState(_options.balance, state.level, state.pocketOpenedUpTo), cash,
        F(state.rmb)};
}

// Only draws and records the outcome; nothing is credited until ShakeReward. The amount is thus
// fixed on the server before the player decides how to claim it.
wire::ShakeResp GameServer::Handle(api::Shake, Call& call) {
    PlayerState& state = call.state;
    const Balance& balance = _options.balance;
    if (state.shakes >= balance.daily.shake) {
        Refuse("今日摇一摇已用完");
    }
    ++state.shakes;
    const ShakeWeights& weights = balance.shake;
    // The draw is scaled by the sum of the weights, so they need not add up to a fixed total. With
    // weights 20, 50 and 30, a Draw() of 0.15 gives 15 and picks the ad, 0.6 gives 60 and picks
    // gold (below 70), and 0.8 gives 80 and picks the red pocket.
    const double draw = Draw() * (weights.interstitialAd + weights.gold + weights.redPocket);
    wire::ShakeResp answer;
    if (draw < weights.interstitialAd) {
        answer.shakeEventType = wire::kShakeInterstitialAd;
        // There is one slot for an owed reward, and each shake overwrites it. An ad therefore also
        // clears whatever an earlier shake left unclaimed.
        state.shakeOwedType = 0;
        state.shakeOwedValue = 0;
    } else if (draw < weights.interstitialAd + weights.gold) {
        answer.shakeEventType = wire::kShakeGold;
        state.shakeOwedType = wire::kShakeGold;
        state.shakeOwedValue = Steps(state, balance.goldSteps.shake);
    } else {
        answer.shakeEventType = wire::kShakeRedPocket;
        state.shakeOwedType = wire::kShakeRedPocket;
        state.shakeOwedValue = DrawCash(balance.redPockets.shake, Draw());
    }
    answer.eventValue = F(state.shakeOwedValue);
    answer.shakeTodayIsOver = state.shakes >= balance.daily.shake;
    return answer;
}

wire::ShakeRewardResp GameServer::Handle(api::ShakeReward, Call& call, const wire::AdReq& request) {
    PlayerState& state = call.state;
    if (state.shakeOwedType == wire::kShakeGold) {
        double gold = state.shakeOwedValue;
        // The video is optional for gold and doubles it: 150 is paid without an id, 300 with one.
        // A refusal by UseAd leaves before the credit and before the slot is cleared, so the
        // reward can still be claimed.
        if (!request.adId.empty()) {
            UseAd(call, request.adId);
            gold *= 2;
        }
        state.money = Credited(state.money, gold);
    } else if (state.shakeOwedType == wire::kShakeRedPocket) {
        // The red pocket of a shake has no plain form: it is opened by a video.
        UseAd(call, request.adId);
        state.rmb = Credited(state.rmb, state.shakeOwedValue);
        _store->AddCash(call.playerId, call.now, state.shakeOwedValue, kCashShake);
    } else {
        Refuse("暂无可领取的奖励");
    }
    // Emptied once paid, so that a repeated call cannot collect the same shake twice.
    state.shakeOwedType = 0;
    state.shakeOwedValue = 0;
    return wire::ShakeRewardResp{F(state.money), F(state.rmb), AdsLeft(state)};
}

wire::OnlieRewardResp GameServer::Handle(api::GetOnlineReward, Call& call) {
    PlayerState& state = call.state;
    const Balance& balance = _options.balance;
    if (state.onlineRewards >= balance.daily.onlineReward) {
        Refuse("今日在线奖励已领完");
    }
    if (call.now < state.onlineReadyAtMs) {
        Refuse("在线时间未到");
    }
    const double gold = Steps(state, balance.goldSteps.onlineReward);
    state.money = Credited(state.money, gold);
    ++state.onlineRewards;
    // The wait runs from this claim, not from the moment the reward became ready, so claiming late
    // moves the following ones back too.
    state.onlineReadyAtMs = call.now + balance.waits.onlineReward;
    wire::OnlieRewardResp answer;
    answer.statusInfo = {state.onlineRewards >= balance.daily.onlineReward,
                         WaitLeft(state.onlineReadyAtMs, call.now)};
    answer.money = F(gold);
    answer.totalMoney = F(state.money);
    // The same onlineRewards count is the progress that GetOnlineTaskReward checks, so the client
    // learns here when the task can be claimed.
    answer.dailyTaskInfo = {state.onlineTaskTaken, balance.daily.onlineTaskNeed,
                            state.onlineRewards};
    return answer;
}

wire::RedPocketRainResp GameServer::Handle(api::RedPocketRain, Call& call,
                                           const wire::AdReq& request) {
    PlayerState& state = call.state;
    const Balance& balance = _options.balance;
    if (state.rains >= balance.daily.redPocketRain) {
        Refuse("今日红包雨已用完");
    }
    if (call.now < state.rainReadyAtMs) {
        Refuse("红包雨还未开始");
    }
    // Comes after the limit and the wait, so that a rain that is not available is refused for that
    // reason and not for its video.
    UseAd(call, request.adId);
    const float cash = DrawCash(balance.redPockets.rain, Draw());
    state.rmb = Credited(state.rmb, cash);
    ++state.rains;
    state.rainReadyAtMs = call.now + balance.waits.redPocketRain;
    // The record, the balance and the answer take the same float, so the history shows exactly the
    // amount paid.
    _store->AddCash(call.playerId, call.now, cash, kCashRain);
    return wire::RedPocketRainResp{cash,
                                   F(state.rmb),
                                   {Remaining(balance.daily.redPocketRain, state.rains),
                                    WaitLeft32(state.rainReadyAtMs, call.now)}};
}

wire::GetFlyMoneyBoxRewardResp GameServer::Handle(api::GetFlyMoneyBoxReward, Call& call) {
    PlayerState& state = call.state;
    const Balance& balance = _options.balance;
    if (state.flyBoxes >= balance.daily.flyMoneyBox) {
        Refuse("今日宝箱已领完");
    }
    if (call.now < state.flyBoxReadyAtMs) {
        Refuse("宝箱还未出现");
    }
    const double gold = Steps(state, balance.goldSteps.flyMoneyBox);
    state.money = Credited(state.money, gold);
    // The new count also sets the ad flag in the answer, which concerns the next box: after the
    // first box the count is 1, odd, so the second is announced with an ad; after the second it is
    // 2 and the third comes without.
    ++state.flyBoxes;
    state.flyBoxReadyAtMs = call.now + balance.waits.flyMoneyBox;
    wire::GetFlyMoneyBoxRewardResp answer;
    // Every second box opens after a full-screen ad.
    answer.statusInfo = {state.flyBoxes >= balance.daily.flyMoneyBox
                             ? wire::kNoneLeftToday
                             : WaitLeft(state.flyBoxReadyAtMs, call.now),
                         state.flyBoxes % 2 == 1};
    answer.playerTotalMoney = F(state.money);
    answer.currentRewardMoney = F(gold);
    return answer;
}

wire::GetFlyRedPocketRewardResp GameServer::Handle(api::GetFlyRedPocketReward, Call& call,
                                                   const wire::AdReq& request) {
    PlayerState& state = call.state;
    const Balance& balance = _options.balance;
    if (state.flyPockets >= balance.daily.flyRedPocket) {
        Refuse("今日飞行红包已领完");
    }
    if (call.now < state.flyPocketReadyAtMs) {
        Refuse("红包还未出现");
    }
    // The id is passed on unchecked by the handler itself, so UseAd refuses a claim without a
    // video.
    UseAd(call, request.adId);
    const float cash = DrawCash(balance.redPockets.fly, Draw());
    state.rmb = Credited(state.rmb, cash);
    ++state.flyPockets;
    state.flyPocketReadyAtMs = call.now + balance.waits.flyRedPocket;
    _store->AddCash(call.playerId, call.now, cash, kCashFly);
    wire::GetFlyRedPocketRewardResp answer;
    // When this claim was the last of the day, a marker takes the place of the waiting time,
    // because no further pocket will appear however long the player waits.
    answer.statusInfo.nextRewardCD = state.flyPockets >= balance.daily.flyRedPocket
                                         ? wire::kNoneLeftToday
                                         : WaitLeft(state.flyPocketReadyAtMs, call.now);
    answer.currentRewardRmb = cash;
    answer.playerTotalRmb = F(state.rmb);
    return answer;
}

wire::LevelUpRewardView::LevelUpRewardResp GameServer::Handle(
    api::LevelUpReward, Call& call, const wire::LevelUpRewardView::LevelUpRewardReq& request) {
    PlayerState& state = call.state;
    // The fail dialog sends "{}", which reads as the plain reward.
    // Nothing owed: the reward of this level-up was taken already.
    if (state.levelUpRewardOwed <= 0) {
        throw Refusal{kAlreadyClaimed, "暂无可领取的奖励", 1};
    }
    // The amount was fixed by LevelUp, so the level the player has now plays no part. An owed 800
    // pays 800, or 1600 with a video.
    double gold = state.levelUpRewardOwed;
    if (!request.adId.empty()) {
        UseAd(call, request.adId);
        gold *= 2;
    }
    state.money = Credited(state.money, gold);
    state.levelUpRewardOwed = 0;
    return wire::LevelUpRewardView::LevelUpRewardResp{F(state.money), F(gold), AdsLeft(state)};
}

wire::NoMoneyView::NoMoneyLvUpADRewardResp GameServer::Handle(
    api::NoMoneyLvUpADReward, Call& call,
    const wire::NoMoneyView::NoMoneyLvUpADRewardReq& request) {
    PlayerState& state = call.state;
    const BalanceLevel& level = *_options.balance.Level(state.level);
    // The mirror image of the checks in LevelUp: the help is for a player who has a next level and
    // cannot pay for it. It has no daily count of its own; UseAd's limit on videos is what bounds
    // it.
    if (state.level >= _options.balance.MaxLevel() || state.money >= level.levelup) {
        Refuse("金币已足够升级");
    }
    UseAd(call, request.adId);
    state.money = Credited(state.money, level.noMoneyReward);
    return wire::NoMoneyView::NoMoneyLvUpADRewardResp{level.noMoneyReward, F(state.money),
                                                      AdsLeft(state)};
}

wire::RedPocketDetailView::BonusData GameServer::Handle(api::GetBonusDetails, Call& call) {
    // Midnight of the player's day as a UTC time: call.today counts local days, so the zone offset
    // is taken off again. With 480 minutes, day 20000 starts at 1728000000000 - 28800000 =
    // 1727971200000. Yesterday is the kDayMs before that.
    const std::int64_t dayStart =
        call.today * kDayMs - std::int64_t{_options.balance.timeZoneMinutes} * 60 * 1000;
    wire::RedPocketDetailView::BonusData answer;
    answer.yesterdayIncome = F(_store->CashIncome(call.playerId, dayStart - kDayMs, dayStart));
    answer.historyIncome = F(_store->CashIncome(call.playerId, 0, INT64_MAX));
    // A bonus building is the top level reached; this server does not pay it out.
    answer.bonusBuildingNum = call.state.level >= _options.balance.MaxLevel() ? 1 : 0;
    // At most one building can be held, so this is 1 below the top level and 0 on it.
    answer.todayCanAddBonusBuildingNum = 1 - answer.bonusBuildingNum;
    for (const auto& row : _store->TopLevels(_options.balance.bonusReceivers)) {
        answer.bonusPlayerInfos.push_back(
            {row.nickName, PhotoOf(row.playerId), TimeText(call.now)});
    }
    return answer;
}

wire::RecordResp GameServer::Handle(api::Record, Call& call) {
    wire::RecordResp answer;
    for (const auto& row : _store->CashRecords(call.playerId, kRecordLimit)) {
        answer.records.push_back({TimeText(row.atMs), F(row.rmb), row.kind});
    }
    return answer;
}

wire::WithDrawView::WithDrawResp GameServer::Handle(
    api::Withdraw, Call& call, const wire::WithDrawView::WithDrawReq& request) {
    PlayerState& state = call.state;
    const auto* option = _options.balance.WithdrawOption(request.id);
    if (!option) {
        Refuse("提现选项不存在");
    }
    // Each option can be used once per player; the list of used ids is part of the state and is
    // sent back, so the client can mark them.
    if (std::find(state.withDrawList.begin(), state.withDrawList.end(), option->id) !=
        state.withDrawList.end()) {
        Refuse("该提现选项已使用");
    }
    // The tolerance absorbs rounding from adding up many small amounts: a balance of 0.2999999
    // still covers an option of 0.3. The subtraction then gives about -0.0000001, which the max
    // below turns into 0, so the balance never ends up negative.
    if (state.rmb + 1e-6 < option->amount) {
        Refuse("余额不足");
    }
    state.rmb = std::max(0.0, state.rmb - option->amount);
    state.withDrawList.push_back(option->id);
    // Written as a negative amount to the same cash records that the rewards go to, so Record
    // lists both together.
    _store->AddCash(call.playerId, call.now, -static_cast<double>(option->amount),
                    wire::kRecordWithdrawal);
    return wire::WithDrawView::WithDrawResp{F(state.rmb), state.withDrawList};
}

wire::RefreshResp GameServer::Handle(api::Refresh, Call& call) {
    return wire::RefreshResp{F(call.state.rmb)};
}

wire::SignInResp GameServer::Handle(api::SignIn, Call& call) {
    PlayerState& state = call.state;
    if (state.lastSignInDay == call.today) {
        Refuse("今日已签到");
    }
    // Only a sign-in on the day directly before continues the run: last on day 100, day 101 adds
    // one, while day 103 starts again at 1. This has to be worked out before lastSignInDay is
    // overwritten.
    state.signInDays = state.lastSignInDay == call.today - 1 ? CountUp(state.signInDays) : 1;
    state.lastSignInDay = call.today;
    const auto& rewards = _options.balance.signInRewards;
    // Days past the end of the table earn its last entry: with 7 rewards, day 1 reads index 0, day
    // 7 index 6 and day 10 index 6 again. The table must not be empty, or size() - 1 would wrap
    // around; signInDays is at least 1 here.
    const std::int64_t gold = rewards[std::min<std::size_t>(
        static_cast<std::size_t>(state.signInDays) - 1, rewards.size() - 1)];
    state.money = Credited(state.money, static_cast<double>(gold));
    return wire::SignInResp{{true, state.signInDays, gold}, F(state.money)};
}

wire::GetOnlineTaskRewardResp GameServer::Handle(api::GetOnlineTaskReward, Call& call) {
    PlayerState& state = call.state;
    const Balance& balance = _options.balance;
    if (state.onlineTaskTaken || state.onlineRewards < balance.daily.onlineTaskNeed) {
        Refuse("任务未完成");
    }
    const float cash = DrawCash(balance.redPockets.task, Draw());
    state.rmb = Credited(state.rmb, cash);
    // Makes the reward a single one: the check above refuses as long as the flag is set, however
    // many online rewards follow.
    state.onlineTaskTaken = true;
    _store->AddCash(call.playerId, call.now, cash, kCashTask);
    return wire::GetOnlineTaskRewardResp{
        {true, balance.daily.onlineTaskNeed, state.onlineRewards}, cash, F(state.rmb)};
}

wire::SubmitRealNameResp GameServer::Handle(api::SubmitRealName, Call& call,
                                            const wire::SubmitRealNameReq& request) {
    PlayerState& state = call.state;
    // The name and number are checked and dropped: never logged, never stored.
    if (state.hasRealName) {
        Refuse("已完成实名认证");
    }
    if (!IsValidIdCard(request.IDCard) || !IsChineseName(request.name)) {
        Refuse("姓名或身份证号有误");
    }
    // The one trace kept of the submission; it also makes sure the reward is paid only once.
    state.hasRealName = true;
    state.money = Credited(state.money, _options.balance.realNameReward);
    return wire::SubmitRealNameResp{true, _options.balance.realNameReward, F(state.money)};
}

wire::BonusBuildingScheduleResp GameServer::Handle(api::GetBonusBuildingSchedule, Call& call) {
    // Starting with 100.0 keeps the division out of integers, which would give 0 below the top
    // level: level 15 of 40 gives 37.5.
    const double percent = 100.0 * call.state.level / _options.balance.MaxLevel();
    return wire::BonusBuildingScheduleResp{F(percent)};
}

// Builds the shared list once and reuses it until the store's ranking version or the public URL
// changes. The myRank in it belongs to no one yet; Rank fills it in for each caller.
const GameServer::RankCache& GameServer::Ranking() {
    const std::uint64_t version = _store->RankingVersion();
    std::string url = PublicUrl();
    if (_rankCache && _rankCache->version == version && _rankCache->publicUrl == url) {
        return *_rankCache;
    }
    const RankingTable& table = _options.balance.ranking;
    // Taking table.size players is enough even when bots join in: a player below that many others
    // cannot make the list.
    std::vector<RankRow> rows = _store->TopLevels(table.size);
    if (table.computerPlayers) {
        rows.insert(rows.end(), _bots.begin(), _bots.end());
    }
    // Stable, so that on equal levels players stay ahead of the bots appended after them, and
    // players keep the order the store gave. Places are then numbered without sharing: levels 9,
    // 7, 7 become 1, 2, 3.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const RankRow& a, const RankRow& b) { return a.level > b.level; });
    rows.resize(std::min<std::size_t>(rows.size(), static_cast<std::size_t>(table.size)));
    RankCache made{version, std::move(url), {}, {}};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        made.answer.rankItems.push_back({static_cast<std::int32_t>(i + 1), rows[i].nickName,
                                         PhotoOf(rows[i].playerId), rows[i].level});
        // Kept in step with rankItems, so an index here is also a place in the list.
        made.playerIds.push_back(rows[i].playerId);
    }
    _rankCache = std::move(made);
    return *_rankCache;
}

// Returns a reference into the cache, whose myRank the next Rank call overwrites, so the answer
// has to be written out before another call gets the store.
const wire::RankResp& GameServer::Handle(api::Rank, Call& call) {
    const RankCache& ranking = Ranking();
    const auto botsAbove =
        _options.balance.ranking.computerPlayers
            ? std::count_if(_bots.begin(), _bots.end(),
                            [&](const RankRow& bot) { return bot.level > call.state.level; })
            : 0;
    // For a player outside the list, one more than everybody strictly above: 120 players and 4
    // bots higher give 125.
    std::int32_t myRank =
        static_cast<std::int32_t>(1 + _store->CountAbove(call.state.level) + botsAbove);
    const auto listed =
        std::find(ranking.playerIds.begin(), ranking.playerIds.end(), call.playerId);
    // A listed player takes the place shown, since the count ignores ties: the third of levels 9,
    // 7, 7 would be counted as 2 but stands at 3.
    if (listed != ranking.playerIds.end()) {
        myRank = static_cast<std::int32_t>(listed - ranking.playerIds.begin() + 1);
    }
    // The kept answer is only ever used by the one call on the store.
    _rankCache->answer.myRank = myRank;
    return _rankCache->answer;
}

}  // namespace server
