// The rule tables of the server, read from a JSON file (assets/server/balance.json): the
// building levels with their level-up chance, the withdrawal options, the daily limits, the
// reward amounts, the red-pocket ranges, the ad allowance, the session times, and how many
// players the ranking and the list of red-pocket receivers name. Every amount and outcome the
// server decides comes from here. A file that cannot be read, or whose tables do not hold
// together (levels not numbered 1..n, a production interval of 0, a chance outside 0..1, a
// range whose minimum exceeds its maximum, a wait or cool-down below 0 or beyond a week, a list
// of players below 0 or above 10,000), is refused as a whole.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/json/json_fields.h"
#include "engine/json/json_result.h"
#include "wire/config_records.h"

namespace server {

struct BalanceLevel {
    std::int32_t level = 0;
    /// ms per production step.
    float interval = 0;
    float income = 0;
    float limit = 0;
    /// Gold price of the next level.
    float levelup = 0;
    float reward = 0;
    float noMoneyReward = 0;
    bool hasRodPocket = false;
    /// Chance that an attempt to leave this level succeeds, 0..1.
    double successChance = 1;

    static constexpr auto Fields =
        engine::JsonFields(engine::JsonField("level", &BalanceLevel::level),
                           engine::JsonField("interval", &BalanceLevel::interval),
                           engine::JsonField("income", &BalanceLevel::income),
                           engine::JsonField("limit", &BalanceLevel::limit),
                           engine::JsonField("levelup", &BalanceLevel::levelup),
                           engine::JsonField("reward", &BalanceLevel::reward),
                           engine::JsonField("noMoneyReward", &BalanceLevel::noMoneyReward),
                           engine::JsonField("hasRodPocket", &BalanceLevel::hasRodPocket),
                           engine::JsonField("successChance", &BalanceLevel::successChance));
};

/// A cash amount drawn evenly from min..max, rounded to whole fen.
struct CashRange {
    float min = 0;
    float max = 0;

    static constexpr auto Fields = engine::JsonFields(engine::JsonField("min", &CashRange::min),
                                                      engine::JsonField("max", &CashRange::max));
};

struct DailyLimits {
    std::int32_t getGold = 0;
    /// Gold clicks in a row before the gold button's cool-down.
    std::int32_t getGoldPerCD = 0;
    std::int32_t shake = 0;
    std::int32_t onlineReward = 0;
    std::int32_t redPocketRain = 0;
    std::int32_t flyMoneyBox = 0;
    std::int32_t flyRedPocket = 0;
    /// Online awards needed for the online task.
    std::int32_t onlineTaskNeed = 0;

    static constexpr auto Fields =
        engine::JsonFields(engine::JsonField("getGold", &DailyLimits::getGold),
                           engine::JsonField("getGoldPerCD", &DailyLimits::getGoldPerCD),
                           engine::JsonField("shake", &DailyLimits::shake),
                           engine::JsonField("onlineReward", &DailyLimits::onlineReward),
                           engine::JsonField("redPocketRain", &DailyLimits::redPocketRain),
                           engine::JsonField("flyMoneyBox", &DailyLimits::flyMoneyBox),
                           engine::JsonField("flyRedPocket", &DailyLimits::flyRedPocket),
                           engine::JsonField("onlineTaskNeed", &DailyLimits::onlineTaskNeed));
};

/// Waits between two bonuses of a kind, in ms.
struct Waits {
    std::int64_t onlineReward = 0;
    std::int64_t redPocketRain = 0;
    std::int64_t flyMoneyBox = 0;
    std::int64_t flyRedPocket = 0;

    static constexpr auto Fields =
        engine::JsonFields(engine::JsonField("onlineReward", &Waits::onlineReward),
                           engine::JsonField("redPocketRain", &Waits::redPocketRain),
                           engine::JsonField("flyMoneyBox", &Waits::flyMoneyBox),
                           engine::JsonField("flyRedPocket", &Waits::flyRedPocket));
};

/// Gold rewards, counted in production steps of the player's current level.
struct GoldSteps {
    float getGold = 0;
    float onlineReward = 0;
    float flyMoneyBox = 0;
    float shake = 0;

    static constexpr auto Fields =
        engine::JsonFields(engine::JsonField("getGold", &GoldSteps::getGold),
                           engine::JsonField("onlineReward", &GoldSteps::onlineReward),
                           engine::JsonField("flyMoneyBox", &GoldSteps::flyMoneyBox),
                           engine::JsonField("shake", &GoldSteps::shake));
};

struct RedPocketRanges {
    CashRange levelUp;
    CashRange rain;
    CashRange shake;
    CashRange fly;
    CashRange task;

    static constexpr auto Fields =
        engine::JsonFields(engine::JsonField("levelUp", &RedPocketRanges::levelUp),
                           engine::JsonField("rain", &RedPocketRanges::rain),
                           engine::JsonField("shake", &RedPocketRanges::shake),
                           engine::JsonField("fly", &RedPocketRanges::fly),
                           engine::JsonField("task", &RedPocketRanges::task));
};

/// The shares of the shake outcomes; they need not add up to 1.
struct ShakeWeights {
    double interstitialAd = 0;
    double gold = 0;
    double redPocket = 0;

    static constexpr auto Fields =
        engine::JsonFields(engine::JsonField("interstitialAd", &ShakeWeights::interstitialAd),
                           engine::JsonField("gold", &ShakeWeights::gold),
                           engine::JsonField("redPocket", &ShakeWeights::redPocket));
};

/// The ranking's length, and whether computer players fill it up on a young server.
struct RankingTable {
    std::int32_t size = 50;
    bool computerPlayers = true;

    static constexpr auto Fields =
        engine::JsonFields(engine::JsonField("size", &RankingTable::size),
                           engine::JsonField("computerPlayers", &RankingTable::computerPlayers));
};

/// Longest ranking and receiver list a table may ask for.
inline constexpr std::int32_t kMaxListedPlayers = 10'000;

struct Balance {
    std::vector<BalanceLevel> levels;
    wire::Config::Misc misc;
    std::vector<wire::Config::WithDrawItem> withdraw;
    DailyLimits daily;
    Waits waits;
    GoldSteps goldSteps;
    RedPocketRanges redPockets;
    ShakeWeights shake;
    /// Gold of the sign-in by day of the streak; the last entry repeats.
    std::vector<std::int64_t> signInRewards;
    float realNameReward = 0;
    /// What one building earned its owners yesterday (RMB), shown on the main page.
    float yesterdayIncome = 0;
    /// Seconds between two reward ads, as the client takes it.
    std::int32_t ADCD = 0;
    std::int32_t adPerDay = 0;
    /// ms until a client must log in again.
    double reloadTime = 0;
    /// ms a session lives without being used.
    std::int64_t sessionIdle = 0;
    /// Local time of the day boundary, in minutes east of UTC.
    std::int32_t timeZoneMinutes = 480;
    RankingTable ranking;
    /// Players listed as recent red-pocket receivers ("getBonusDetails").
    std::int32_t bonusReceivers = 5;

    static constexpr auto Fields = engine::JsonFields(
        engine::JsonField("levels", &Balance::levels), engine::JsonField("misc", &Balance::misc),
        engine::JsonField("withdraw", &Balance::withdraw),
        engine::JsonField("daily", &Balance::daily), engine::JsonField("waits", &Balance::waits),
        engine::JsonField("goldSteps", &Balance::goldSteps),
        engine::JsonField("redPockets", &Balance::redPockets),
        engine::JsonField("shake", &Balance::shake),
        engine::JsonField("signInRewards", &Balance::signInRewards),
        engine::JsonField("realNameReward", &Balance::realNameReward),
        engine::JsonField("yesterdayIncome", &Balance::yesterdayIncome),
        engine::JsonField("ADCD", &Balance::ADCD),
        engine::JsonField("adPerDay", &Balance::adPerDay),
        engine::JsonField("reloadTime", &Balance::reloadTime),
        engine::JsonField("sessionIdle", &Balance::sessionIdle),
        engine::JsonField("timeZoneMinutes", &Balance::timeZoneMinutes),
        engine::JsonField("ranking", &Balance::ranking),
        engine::JsonField("bonusReceivers", &Balance::bonusReceivers));

    /// The table entry of a level, or null outside 1..MaxLevel().
    const BalanceLevel* Level(std::int32_t level) const;
    std::int32_t MaxLevel() const { return static_cast<std::int32_t>(levels.size()); }
    const wire::Config::WithDrawItem* WithdrawOption(std::int32_t id) const;
};

/// Reads and checks balance text; the error names the first fault.
engine::JsonResult<Balance> ParseBalance(std::string_view text);
engine::JsonResult<Balance> LoadBalance(const std::filesystem::path& path);

}  // namespace server
