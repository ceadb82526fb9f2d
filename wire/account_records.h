// The account pages: bonus-building details, cash records, withdrawal, balance refresh,
// sign-in, the online task, real-name verification, bonus-building progress and the ranking.
// SubmitRealNameReq holds the player's real name and ID-card number: never log or store it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/json/json_fields.h"
#include "wire/field_check.h"
#include "wire/status_records.h"

namespace wire {

namespace RedPocketDetailView {

// An entry of BonusData::bonusPlayerInfos, not an answer of its own, so ApiCalls does not name it
// and its rules come into play through that list.
struct BonusPlayerInfo {
    std::string nickName;
    std::string photo;
    /// Display time, ready to show.
    std::string timeStr;

    // The strings are the keys on the wire; the member pointers say where each value lives. A
    // member can be renamed freely, its string only together with the server. The initializer
    // names the members, so it has to stand below them in the struct.
    static constexpr auto Fields =
        engine::JsonFields(engine::JsonField("nickName", &BonusPlayerInfo::nickName),
                           engine::JsonField("photo", &BonusPlayerInfo::photo),
                           engine::JsonField("timeStr", &BonusPlayerInfo::timeStr));
};

// Stands in the record's own namespace so that a template calling CheckFields on the record finds
// it by argument-dependent lookup.
inline void CheckFields(FieldCheck& check, const BonusPlayerInfo& info) {
    check.Text("nickName", info.nickName, kMaxNickNameLength);
    check.Address("photo", info.photo, true);
    check.Text("timeStr", info.timeStr, kMaxLabelLength);
}

/// The answer of "getBonusDetails".
struct BonusData {
    float yesterdayIncome = 0;
    float historyIncome = 0;
    float oneBuildingYesterdayIncome = 0;
    std::int32_t bonusBuildingNum = 0;
    std::int32_t todayNewAddBonusBuildingNum = 0;
    std::int32_t todayCanAddBonusBuildingNum = 0;
    /// Recent receivers.
    std::vector<BonusPlayerInfo> bonusPlayerInfos;

    static constexpr auto Fields = engine::JsonFields(
        engine::JsonField("yesterdayIncome", &BonusData::yesterdayIncome),
        engine::JsonField("historyIncome", &BonusData::historyIncome),
        engine::JsonField("oneBuildingYesterdayIncome", &BonusData::oneBuildingYesterdayIncome),
        engine::JsonField("bonusBuildingNum", &BonusData::bonusBuildingNum),
        engine::JsonField("todayNewAddBonusBuildingNum", &BonusData::todayNewAddBonusBuildingNum),
        engine::JsonField("todayCanAddBonusBuildingNum", &BonusData::todayCanAddBonusBuildingNum),
        engine::JsonField("bonusPlayerInfos", &BonusData::bonusPlayerInfos));
};

inline void CheckFields(FieldCheck& check, const BonusData& data) {
    // These incomes are cash, while the income of CollectReq and CollectResp is gold, so the same
    // word takes a different rule here.
    check.Cash("yesterdayIncome", data.yesterdayIncome);
    check.Cash("historyIncome", data.historyIncome);
    check.Cash("oneBuildingYesterdayIncome", data.oneBuildingYesterdayIncome);
    // The counts are checked one by one and not against each other: 5 added today beside 2 that
    // can be added is no contradiction to this function.
    check.Count("bonusBuildingNum", data.bonusBuildingNum);
    check.Count("todayNewAddBonusBuildingNum", data.todayNewAddBonusBuildingNum);
    check.Count("todayCanAddBonusBuildingNum", data.todayCanAddBonusBuildingNum);
    // The entries count as part of the answer, so one that breaks its rules can get the whole
    // answer refused.
    check.Each("bonusPlayerInfos", data.bonusPlayerInfos);
}

}  // namespace RedPocketDetailView

/// The RecordItem::redPocketType of a withdrawal.
inline constexpr std::int32_t kRecordWithdrawal = 5;

struct RecordItem {
    /// Display time, ready to show.
    std::string time;
    /// Signed: negative for money paid out.
    float rmb = 0;
    // The default 0 differs from kRecordWithdrawal, so an entry without a type does not pass for a
    // withdrawal.
    std::int32_t redPocketType = 0;

    static constexpr auto Fields = engine::JsonFields(
        engine::JsonField("time", &RecordItem::time), engine::JsonField("rmb", &RecordItem::rmb),
        engine::JsonField("redPocketType", &RecordItem::redPocketType));
};

/// The type picks a string-table key; an unknown one shows the key, so any type is read.
inline void CheckFields(FieldCheck& check, const RecordItem& item) {
    check.Text("time", item.time, kMaxLabelLength);
    // The signed rule, because a payout such as -20 is a valid entry. Nothing ties the sign to the
    // type: a positive rmb with type 5 is not singled out here.
    check.SignedCash("rmb", item.rmb);
}

// The "record" call has no body and this answer has no total or page number, so a reader can take
// the list only as it comes.
struct RecordResp {
    /// In display order.
    std::vector<RecordItem> records;

    static constexpr auto Fields =
        engine::JsonFields(engine::JsonField("records", &RecordResp::records));
};

inline void CheckFields(FieldCheck& check, const RecordResp& answer) {
    check.Each("records", answer.records);
}

namespace WithDrawView {

// Sends the id alone; the amounts belong to the WithDrawItem with that id in the config answer. It
// has no CheckFields because kAnswersChecked asks for rules on answers, not on requests.
struct WithDrawReq {
    /// The chosen option's WithDrawItem id.
    std::int32_t id = 0;

    static constexpr auto Fields = engine::JsonFields(engine::JsonField("id", &WithDrawReq::id));
};

struct WithDrawResp {
    float rmb = 0;
    /// Ids of the withdrawal options now used.
    std::vector<std::int32_t> withDrawList;

    static constexpr auto Fields =
        engine::JsonFields(engine::JsonField("rmb", &WithDrawResp::rmb),
                           engine::JsonField("withDrawList", &WithDrawResp::withDrawList));
};

// Covers the cash only. The ids in withDrawList pass as they come, duplicates and ids unknown to
// the config included, so a reader has to match them with WithDrawItem::id itself.
inline void CheckFields(FieldCheck& check, const WithDrawResp& answer) {
    check.Cash("rmb", answer.rmb);
}

}  // namespace WithDrawView

// "refresh" is not among the kChangesValue calls: it only reads, so repeating it claims nothing.
struct RefreshResp {
    float rmb = 0;

    static constexpr auto Fields = engine::JsonFields(engine::JsonField("rmb", &RefreshResp::rmb));
};

inline void CheckFields(FieldCheck& check, const RefreshResp& answer) {
    check.Cash("rmb", answer.rmb);
}

struct SignInResp {
    SignInData signInData;
    float money = 0;

    static constexpr auto Fields =
        engine::JsonFields(engine::JsonField("signInData", &SignInResp::signInData),
                           engine::JsonField("money", &SignInResp::money));
};

inline void CheckFields(FieldCheck& check, const SignInResp& answer) {
    check.Nested("signInData", answer.signInData);
    // Here money is gold, as in LevelUpResp, while the fields named rmb or RMB are cash. Mixing up
    // the two rules would judge the amount in the wrong currency.
    check.Gold("money", answer.money);
}

struct GetOnlineTaskRewardResp {
    OnlineRewardDailyTaskInfo taskInfo;
    float currentPocketRMB = 0;
    float totalRMB = 0;

    static constexpr auto Fields = engine::JsonFields(
        engine::JsonField("taskInfo", &GetOnlineTaskRewardResp::taskInfo),
        engine::JsonField("currentPocketRMB", &GetOnlineTaskRewardResp::currentPocketRMB),
        engine::JsonField("totalRMB", &GetOnlineTaskRewardResp::totalRMB));
};

// Each amount is checked alone; that totalRMB is at least currentPocketRMB is not established
// here.
inline void CheckFields(FieldCheck& check, const GetOnlineTaskRewardResp& answer) {
    check.Nested("taskInfo", answer.taskInfo);
    check.Cash("currentPocketRMB", answer.currentPocketRMB);
    check.Cash("totalRMB", answer.totalRMB);
}

struct SubmitRealNameReq {
    std::string name;
    std::string IDCard;

    // Any code that writes a record out through its Fields emits both values in full, so even a
    // debugging dump of this record breaks the rule at the top of the file.
    static constexpr auto Fields =
        engine::JsonFields(engine::JsonField("name", &SubmitRealNameReq::name),
                           engine::JsonField("IDCard", &SubmitRealNameReq::IDCard));
};

struct SubmitRealNameResp {
    bool hasRealName = false;
    float rewardMoney = 0;
    float playerTotalMoney = 0;

    static constexpr auto Fields = engine::JsonFields(
        engine::JsonField("hasRealName", &SubmitRealNameResp::hasRealName),
        engine::JsonField("rewardMoney", &SubmitRealNameResp::rewardMoney),
        engine::JsonField("playerTotalMoney", &SubmitRealNameResp::playerTotalMoney));
};

// Both amounts are gold and are checked even when hasRealName is false, so a refused verification
// still needs valid numbers; the defaults of 0 stand for no gold.
inline void CheckFields(FieldCheck& check, const SubmitRealNameResp& answer) {
    check.Gold("rewardMoney", answer.rewardMoney);
    check.Gold("playerTotalMoney", answer.playerTotalMoney);
}

struct BonusBuildingScheduleResp {
    /// Progress towards the next bonus building, in percent.
    float schedule = 0;

    static constexpr auto Fields =
        engine::JsonFields(engine::JsonField("schedule", &BonusBuildingScheduleResp::schedule));
};

inline void CheckFields(FieldCheck& check, const BonusBuildingScheduleResp& answer) {
    // The scale is percent, not a fraction: 37.5 means 37.5 percent, and a bar that runs from 0 to
    // 1 needs it divided by 100.
    check.Percent("schedule", answer.schedule);
}

struct RankItem {
    std::int32_t rank = 0;
    std::string nickName;
    std::string photo;
    std::int32_t level = 0;

    static constexpr auto Fields = engine::JsonFields(
        engine::JsonField("rank", &RankItem::rank),
        engine::JsonField("nickName", &RankItem::nickName),
        engine::JsonField("photo", &RankItem::photo), engine::JsonField("level", &RankItem::level));
};

/// A rank is only shown, as a number, whatever its value.
inline void CheckFields(FieldCheck& check, const RankItem& item) {
    check.Text("nickName", item.nickName, kMaxNickNameLength);
    check.Address("photo", item.photo, true);
    check.Level("level", item.level);
}

struct RankResp {
    std::int32_t myRank = 0;
    /// Best first.
    std::vector<RankItem> rankItems;

    static constexpr auto Fields =
        engine::JsonFields(engine::JsonField("myRank", &RankResp::myRank),
                           engine::JsonField("rankItems", &RankResp::rankItems));
};

// myRank has no rule, so 0 or a negative number reaches the reader. Nor is it tied to the list: a
// myRank of 250 can come with far fewer entries, so it must not serve as an index into rankItems.
inline void CheckFields(FieldCheck& check, const RankResp& answer) {
    check.Each("rankItems", answer.rankItems);
}

}  // namespace wire
