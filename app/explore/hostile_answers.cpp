/*
 * Breaks server answers by table: one half builds the cases with their mutations, the other
 * applies a set of mutations to the JSON text of one answer. MutateAnswer parses the text, hands
 * the record to ApplyAt for each mutation of the answer's id, and writes the record out again if
 * something changed. ApplyAt follows the field path recursively and changes the record in place,
 * and Value makes what goes into the field at the end of the path. A missing field or an
 * unparsable value counts as not applied. No state is kept between calls.
 */
#include "app/explore/hostile_answers.h"

#include <nlohmann/json.hpp>

namespace app {

namespace {

using Json = nlohmann::ordered_json;

constexpr std::size_t kThreeMegabytes = 3 * 1024 * 1024;
// "名" is three bytes of UTF-8: this many make 100 KB.
constexpr std::size_t kHundredKilobyteName = 100 * 1024 / 3;

// The numbers are kept as JSON text because Put::Json parses its value. These two are the ends of
// the signed 32-bit range.
constexpr std::string_view kIntMax = "2147483647";
constexpr std::string_view kIntMin = "-2147483648";
// Just below the largest finite float (about 3.4028235e38), so it stays finite when narrowed to a
// float.
constexpr std::string_view kFloatMax = "3.4028230e38";
// Finite as a double, so the JSON parser accepts it, but past the range of a float.
constexpr std::string_view kBeyondFloat = "1e39";
constexpr std::string_view kBelowFloat = "-1e39";

// The same long name goes into three answers; in the two lists it reaches each row. The mutations
// keep only a view of `unit`, so its characters must outlive them; the callers pass literals.
std::vector<Mutation> Nicknames(std::string_view unit, std::size_t count) {
    return {
        {"login", "nickName", Put::Text, unit, count},
        {"rank", "rankItems[].nickName", Put::Text, unit, count},
        {"getBonusDetails", "bonusPlayerInfos[].nickName", Put::Text, unit, count},
    };
}

// Spreads two values over the count fields, so that one case tries both ends: todayADRemainCount
// gets `high` in the login answer and `low` in levelupreward. Passing the same value twice, as the
// -1 case does, sets them all alike.
std::vector<Mutation> Counts(std::string_view low, std::string_view high) {
    return {
        {"login", "todayADRemainCount", Put::Json, high},
        {"login", "redPocketRainData.levelCount", Put::Json, low},
        {"login", "signInData.signInDays", Put::Json, high},
        {"login", "onlineRewardDailyTaskInfo.dailyNeedCount", Put::Json, low},
        {"login", "onlineRewardDailyTaskInfo.todayOnlineRewardCount", Put::Json, high},
        {"login", "lvUpRedPocketStatusInfo.levelLimit", Put::Json, high},
        {"login", "lvUpRedPocketStatusInfo.nextPocketStatus", Put::Json, low},
        {"rank", "myRank", Put::Json, low},
        {"rank", "rankItems[].rank", Put::Json, high},
        {"rank", "rankItems[].level", Put::Json, low},
        {"getBonusDetails", "bonusBuildingNum", Put::Json, low},
        {"getBonusDetails", "todayCanAddBonusBuildingNum", Put::Json, high},
        {"levelupreward", "todayADRemainCount", Put::Json, low},
        {"noMoneyLvUpADReward", "todayADRemainCount", Put::Json, high},
        {"shakeReward", "todayADRemainCount", Put::Json, low},
        {"redpocketrain", "redPocketRainData.levelCount", Put::Json, low},
        {"signin", "signInData.signInDays", Put::Json, low},
    };
}

// The amounts of the answers that carry the player's gold and cash.
std::vector<Mutation> Amounts(std::string_view high, std::string_view low) {
    // `high` comes first here, while Counts takes `low` first. Both are string views, so the
    // compiler does not notice swapped arguments.
    return {
        {"login", "money", Put::Json, high},
        {"login", "rmb", Put::Json, low},
        {"login", "oneBuildingYesterdayIncome", Put::Json, high},
        {"collect", "income", Put::Json, high},
        {"levelup", "money", Put::Json, low},
        {"getGold", "addMoney", Put::Json, high},
        {"getOnlineReward", "totalMoney", Put::Json, high},
        {"getFlyMoneyBoxReward", "playerTotalMoney", Put::Json, high},
        {"levelupreward", "money", Put::Json, high},
        {"redpocketrain", "rmb", Put::Json, low},
        {"refresh", "rmb", Put::Json, low},
        {"record", "records[].rmb", Put::Json, high},
        {"getBonusDetails", "historyIncome", Put::Json, high},
        {"config", "level[].income", Put::Json, high},
        {"config", "level[].limit", Put::Json, high},
        {"config", "level[].levelup", Put::Json, low},
    };
}

// The length is bytes of `unit` times `count`: a four-byte emoji taken 32 times gives 128 bytes. A
// count of 0 gives an empty text.
std::string Repeated(std::string_view unit, std::size_t count) {
    std::string text;
    text.reserve(unit.size() * count);
    for (std::size_t i = 0; i < count; ++i) {
        text += unit;
    }
    return text;
}

// Makes the new value without touching the field; `old` matters only to Append and Repeat. Empty
// means that the mutation's text is not JSON, and ApplyAt then leaves the field as it is.
std::optional<Json> Value(const Mutation& mutation, const Json& old) {
    switch (mutation.put) {
        case Put::Json: {
            // The last argument turns exceptions off: bad text comes back as a discarded value,
            // which is tested below.
            Json parsed = Json::parse(mutation.value, nullptr, false);
            if (parsed.is_discarded()) {
                return std::nullopt;
            }
            return parsed;
        }
        case Put::Text:
            return Json(Repeated(mutation.value, mutation.count));
        case Put::Append:
            // A field that is not a text counts as an empty one, so the result is a text either
            // way. With value "a" and count 3, "xy" becomes "xyaaa" and the number 7 becomes
            // "aaa".
            return Json((old.is_string() ? old.get<std::string>() : std::string()) +
                        Repeated(mutation.value, mutation.count));
        case Put::Repeat: {
            // A real first element is preferred, so that the copies have the shape the server
            // gives its rows. The mutation's own value is parsed only when the field is an empty
            // list or no list at all.
            Json element = old.is_array() && !old.empty()
                               ? old.front()
                               : Json::parse(mutation.value, nullptr, false);
            if (element.is_discarded()) {
                return std::nullopt;
            }
            Json list = Json::array();
            for (std::size_t i = 0; i < mutation.count; ++i) {
                list.push_back(element);
            }
            return list;
        }
    }
    return std::nullopt;
}

// Puts the mutation's value at `path` under `node`; true when a field was there to change.
bool ApplyAt(Json& node, std::string_view path, const Mutation& mutation) {
    // Takes one key off the path per call: "redPocketRainData.levelCount" gives the key
    // "redPocketRainData" and the rest "levelCount". Without a dot the rest must be set to empty
    // explicitly, because npos + 1 wraps to 0 and substr would return the whole path again.
    const std::size_t dot = path.find('.');
    std::string_view key = path.substr(0, dot);
    const std::string_view rest = dot == std::string_view::npos ? "" : path.substr(dot + 1);
    const bool everyElement = key.size() > 2 && key.substr(key.size() - 2) == "[]";
    if (everyElement) {
        key.remove_suffix(2);
    }
    // The path expects an object here; a null, a number or a list in its place means the field is
    // not there.
    if (!node.is_object()) {
        return false;
    }
    // Looked up with find because operator[] would insert a missing key, and the answer would gain
    // a field the server did not send.
    const auto found = node.find(std::string(key));
    if (found == node.end()) {
        return false;
    }
    // A reference into the record, so the assignment at the end changes the caller's tree and not
    // a copy.
    Json& field = *found;
    if (everyElement) {
        if (!field.is_array()) {
            return false;
        }
        bool applied = false;
        for (Json& element : field) {
            // The call stands left of the || so that it runs for each element; the other way
            // round, the first success would skip the remaining rows. A path that ends in "[]"
            // names no field inside the elements and changes nothing.
            applied = (rest.empty() ? false : ApplyAt(element, rest, mutation)) || applied;
        }
        return applied;
    }
    if (!rest.empty()) {
        return ApplyAt(field, rest, mutation);
    }
    // The end of the path. The new value is complete before the field is overwritten, since Append
    // and Repeat read the old content.
    auto value = Value(mutation, field);
    if (!value) {
        return false;
    }
    field = std::move(*value);
    return true;
}

}  // namespace

std::vector<HostileCase> HostileCases() {
    // A Put::Json value is JSON text, so a text needs quotes of its own inside the literal:
    // R"("yes")" puts a text, "12345" a number. The misc field of config gets a text that itself
    // holds JSON, hence the escaped quotes. The views point at literals and constants of static
    // lifetime, so the cases stay valid after the return.
    std::vector<HostileCase> cases = {
        {"TypesOfLoginWrong",
         "login: texts for numbers, a number for a text, an object for a list",
         {{"login", "level", Put::Json, R"("十级")"},
          {"login", "money", Put::Json, R"("很多")"},
          {"login", "nickName", Put::Json, "12345"},
          {"login", "withDrawList", Put::Json, R"({"a": 1})"},
          {"login", "signInData", Put::Json, "[]"}}},
        {"TypesOfGameAnswersWrong",
         "collect, level-up, gold, ranking and receivers: values of the wrong kind",
         {{"collect", "income", Put::Json, R"("金币")"},
          {"levelup", "success", Put::Json, R"("yes")"},
          {"levelup", "level", Put::Json, "2.5"},
          {"getGold", "addMoney", Put::Json, "true"},
          {"rank", "rankItems", Put::Json, "7"},
          {"getBonusDetails", "bonusPlayerInfos", Put::Json, "null"}}},
        {"LevelUpLevelMax",
         "levelup: level 2147483647 with success false",
         {{"levelup", "level", Put::Json, kIntMax}, {"levelup", "success", Put::Json, "false"}}},
        {"LoginLevelMin", "login: level -2147483648", {{"login", "level", Put::Json, kIntMin}}},
        {"CountsMinusOne", "every count of the answers -1", Counts("-1", "-1")},
        {"CountsAtTheLimits", "counts of 2147483647 and -2147483648", Counts(kIntMin, kIntMax)},
        {"AmountsFloatMax", "gold and cash of 3.4028230e38", Amounts(kFloatMax, kFloatMax)},
        {"AmountsBeyondFloat", "gold and cash of 1e39 and -1e39",
         Amounts(kBeyondFloat, kBelowFloat)},
        {"TimesHugeAndNegative",
         "offline time and waits far beyond a day, and below zero",
         {{"login", "passTime", Put::Json, kBeyondFloat},
          {"login", "onlineRewardStatusInfo.nextRewardCD", Put::Json, "9223372036854775807"},
          {"login", "flyMoneyBoxStatusInfo.nextRewardCD", Put::Json, "-9223372036854775808"},
          {"login", "flyRedPocketStatusInfo.nextRewardCD", Put::Json, "-2"},
          {"getOnlineReward", "statusInfo.nextRewardCD", Put::Json, "9223372036854775807"},
          {"getFlyMoneyBoxReward", "statusInfo.nextRewardCD", Put::Json, "-9223372036854775808"},
          {"redpocketrain", "redPocketRainData.clickRedPocketRainCD", Put::Json, kIntMax}}},
        {"ServerUrlThreeMegabytes",
         "wlogin: a 3 MB game-server address",
         {{"wlogin", "serverURL", Put::Append, "a", kThreeMegabytes}}},
        {"NicknamesOfEmoji", "nicknames of 32 emoji", Nicknames("\U0001F600", 32)},
        {"NicknamesOfHundredKilobytes", "nicknames of 100 KB",
         Nicknames("\u540d", kHundredKilobyteName)},
        {"RankingOfThousands",
         "rank: 5,000 ranking rows",
         {{"rank", "rankItems", Put::Repeat,
           R"({"rank": 1, "nickName": "路人", "photo": "", "level": 1})", 5000}}},
        {"ReceiversOfThousands",
         "getBonusDetails and record: 2,000 red-pocket receivers, 1,000 records",
         {{"getBonusDetails", "bonusPlayerInfos", Put::Repeat,
           R"({"nickName": "路人", "photo": "", "timeStr": "12:00"})", 2000},
          {"record", "records", Put::Repeat,
           R"({"time": "2026-01-01 12:00", "rmb": 0.3, "redPocketType": 1})", 1000}}},
        {"WithdrawalOptionsOfThousands",
         "config: 3,000 withdrawal options; login: 5,000 used ones",
         {{"config", "withdraw", Put::Repeat, R"({"id": 1, "amount": 1, "actualAmount": 1})", 3000},
          {"login", "withDrawList", Put::Repeat, "1", 5000}}},
        {"ReloadTimeZero",
         "login: nextReloadTime 0",
         {{"login", "nextReloadTime", Put::Json, "0"}}},
        {"ReloadTimeNegative",
         "login: nextReloadTime -60000",
         {{"login", "nextReloadTime", Put::Json, "-60000"}}},
        {"CoolDownsBelowZero",
         "ad cool-down, online-award wait, rain wait and gold cool-down below zero",
         {{"login", "ADCD", Put::Json, "-1"},
          {"login", "onlineRewardStatusInfo.nextRewardCD", Put::Json, "-1000"},
          {"login", "redPocketRainData.clickRedPocketRainCD", Put::Json, "-1000"},
          {"config", "misc", Put::Json, R"("{\"getGoldCD\": -5}")"}}},
        {"AvatarBombs", "every avatar a PNG of 20,000 x 20,000 pixels", {}, AvatarFault::Bomb},
        {"AvatarHugeBodies", "every avatar a body of 64 MB", {}, AvatarFault::HugeBody},
    };
    return cases;
}

// The mutations run in table order on one record, so a later one sees what an earlier one left.
// The avatar cases have no mutations, and with them this returns empty.
std::optional<std::string> MutateAnswer(std::span<const Mutation> mutations, std::string_view id,
                                        const std::string& answer) {
    Json record;
    bool parsed = false;
    bool applied = false;
    for (const Mutation& mutation : mutations) {
        if (mutation.id != id) {
            continue;
        }
        // Parsed at the first mutation that matches, so an answer whose id is not in the table
        // costs no parsing.
        if (!parsed) {
            record = Json::parse(answer, nullptr, false);
            if (record.is_discarded()) {
                return std::nullopt;
            }
            parsed = true;
        }
        // ApplyAt is on the left here too, so that an earlier success does not keep later
        // mutations from running.
        applied = ApplyAt(record, mutation.path, mutation) || applied;
    }
    // Empty lets the caller keep the original text, which dump would write with its own spacing
    // and number format.
    if (!applied) {
        return std::nullopt;
    }
    // dump throws on a text that is not valid UTF-8. The parser has checked the answer's own
    // texts, but those of Text and Append come straight from the table and must be valid there.
    return record.dump();
}

}  // namespace app
