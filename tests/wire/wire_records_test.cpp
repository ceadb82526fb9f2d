/*
 * Pins the JSON form of the wire records by comparing literal texts with what the engine's reader
 * and writer make of them. Requests are written from a filled record; answers go from text to
 * record and back through Reread, whose plain string result lets one table mix many record types
 * behind a function pointer. A failed read also becomes a string, so the same comparison serves
 * good answers and type errors. The envelope tests nest these steps, because an answer travels as
 * a string inside another record. The tests share nothing but the constant login answer and can
 * run in any order.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "engine/json/json_reader.h"
#include "engine/json/json_writer.h"
#include "wire/account_records.h"
#include "wire/building_records.h"
#include "wire/config_records.h"
#include "wire/envelope.h"
#include "wire/login_records.h"
#include "wire/reward_records.h"
#include "wire/session_records.h"
#include "wire/status_records.h"

namespace {

// Reads an answer and writes it again: the result is the record's canonical text, so one
// comparison checks every key's spelling, order and type.
template <class Record>
std::string Reread(std::string_view text) {
    // The result converts to bool and carries either a value or an error text, so the value is
    // written again only after a successful read.
    const auto read = engine::FromJson<Record>(text);
    // The "error: " prefix can't be mistaken for a record's text, which starts with a brace. A
    // case that unexpectedly fails to read therefore shows its reason in the comparison output.
    return read ? engine::ToJson(read.value) : "error: " + read.error;
}

using Rereader = std::string (*)(std::string_view);

// The canonical text with keys it does not know added at the front and the back, as a newer
// server might send them.
std::string WithExtraKeys(std::string canonical) {
    // Position 1 is just behind the opening brace. The inserted text ends in a comma, so the
    // canonical text must hold at least one key: "{}" would end up with two commas in a row and
    // not be JSON. The nested object, array and null make the reader skip whole values, not just
    // plain ones.
    canonical.insert(1, R"("serverTime":1700000000123,"debug":{"trace":[1,"x",null,{}]},)");
    // Inserts before the closing brace. "Level" differs from the "level" key of several records by
    // case alone and holds a string, so a reader that ignored case would report a wrong type or
    // overwrite the number.
    canonical.insert(canonical.size() - 1, R"(,"Level":"not this one","zzz":null)");
    return canonical;
}

TEST(WireRequests, WriteTheirExactJsonText) {
    const struct {
        // Filled while the table is built, so the rows can use different request types and still
        // share one struct.
        std::string written;
        const char* expected;
    } cases[] = {
        {engine::ToJson(wire::Network::ConnectReq{"3f2a9c1e-7b4d-4e8a-9c61-0d2f5e8b7a14"}),
         R"({"deviceId":"3f2a9c1e-7b4d-4e8a-9c61-0d2f5e8b7a14"})"},
        {engine::ToJson(wire::StartPage::WReq{"081xYz", "p-1001"}),
         R"({"code":"081xYz","shareId":"p-1001"})"},
        {engine::ToJson(wire::StartPage::WReq{"081xYz", ""}), R"({"code":"081xYz","shareId":""})"},
        {engine::ToJson(wire::StartPage::LoginReq{"p-2002"}), R"({"playerId":"p-2002"})"},
        {engine::ToJson(wire::Model::CollectReq{12.5f}), R"({"income":12.5})"},
        {engine::ToJson(wire::Model::CollectReq{0.3f}), R"({"income":0.3})"},
        {engine::ToJson(wire::Model::CollectReq{123456.79f}), R"({"income":123456.79})"},
        {engine::ToJson(wire::AdReq{"ad-77"}), R"({"adId":"ad-77"})"},
        {engine::ToJson(wire::LevelUpRewardView::LevelUpRewardReq{"ad-78"}), R"({"adId":"ad-78"})"},
        {engine::ToJson(wire::FailRewardView::LevelUpRewardReq{}), "{}"},
        {engine::ToJson(wire::NoMoneyView::NoMoneyLvUpADRewardReq{"ad-79"}), R"({"adId":"ad-79"})"},
        {engine::ToJson(wire::WithDrawView::WithDrawReq{3}), R"({"id":3})"},
        {engine::ToJson(wire::SubmitRealNameReq{"张三", "11010519491231002X"}),
         R"({"name":"张三","IDCard":"11010519491231002X"})"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.written, c.expected);
    }
}

// Keys stand in the order the writer emits them, and the adjacent literals join without spaces or
// line breaks. Two tests compare against this text, so a field added to or moved within the login
// answer has to change here as well. It includes filled nested records, an integer list and a
// negative nextRewardCD.
constexpr char kLoginResp[] =
    R"({"level":12,"money":1234.5,"passTime":3600000,"nextReloadTime":86400000,)"
    R"("todayGetGoldIsOver":false,"oneBuildingYesterdayIncome":0.3,"rmb":1.23,)"
    R"("nickName":"小明","photo":"http://127.0.0.1/a.png",)"
    R"("redPocketRainData":{"levelCount":3,"clickRedPocketRainCD":45000},)"
    R"("lvUpRedPocketStatusInfo":{"nextPocketStatus":1,"levelLimit":15},"todayShakeIsOver":true,)"
    R"("onlineRewardStatusInfo":{"todayOnlineRewardIsOver":false,"nextRewardCD":120000},)"
    R"("signInData":{"todaySigned":true,"signInDays":4,"rewardMoney":5000},)"
    R"("onlineRewardDailyTaskInfo":{"hasGet":false,"dailyNeedCount":10,)"
    R"("todayOnlineRewardCount":2},"hasRealName":false,"todayADRemainCount":20,"ADCD":30,)"
    R"("withDrawList":[1,3],"flyRedPocketStatusInfo":{"nextRewardCD":-1},)"
    R"("flyMoneyBoxStatusInfo":{"nextRewardCD":0,"hasAD":true}})";

// Each row names the record type through its Reread instance and gives a text that must survive
// the round trip unchanged. A key the record doesn't know would vanish from the result, and a
// field the text lacks would appear in it with its default, so either mismatch between text and
// record fails the comparison.
TEST(WireAnswers, ReadEveryKeyAndIgnoreTheOnesTheyDoNotKnow) {
    const struct {
        // A plain function pointer is enough here because each Reread instance has the same
        // signature whatever its record type.
        Rereader reread;
        const char* canonical;
    } cases[] = {
        {Reread<wire::Network::ConnectResp>, R"({"token":"t0k3n","signKey":"0123456789abcdef"})"},
        {Reread<wire::StartPage::WResponse>,
         R"({"playerId":"p-1","isNewPlayer":true,"serverURL":"http://127.0.0.1:8080/game",)"
         R"("shareId":"p-0"})"},
        {Reread<wire::StartPage::LoginResp>, kLoginResp},
        {Reread<wire::Config::ConfigResp>,
         R"({"level":[{"level":1,"interval":2000,"income":10,"limit":100,"levelup":50,)"
         R"("reward":25,"noMoneyReward":12.5,"hasRodPocket":false},{"level":2,"interval":1500,)"
         R"("income":15.5,"limit":200,"levelup":120,"reward":60,"noMoneyReward":30,)"
         R"("hasRodPocket":true}],"misc":"{\"getGoldCD\":30}","withdraw":[{"id":1,"amount":0.3,)"
         R"("actualAmount":0.3},{"id":2,"amount":20,"actualAmount":19.5}]})"},
        {Reread<wire::Config::Misc>, R"({"getGoldCD":30})"},
        {Reread<wire::Model::CollectResp>, R"({"income":12.5})"},
        {Reread<wire::Model::LevelUpResp>,
         R"({"level":8,"money":99.5,"success":false,)"
         R"("statusInfo":{"nextPocketStatus":0,"levelLimit":10}})"},
        {Reread<wire::MainPage::GoldResp>, R"({"intoCD":true,"todayOver":false,"addMoney":250})"},
        {Reread<wire::GetLvUpRedPocketResp>,
         R"({"statusInfo":{"nextPocketStatus":2,"levelLimit":0},"currentPocketRMB":0.3,)"
         R"("totalRMB":5.25})"},
        {Reread<wire::ShakeResp>,
         R"({"shakeTodayIsOver":false,"shakeEventType":3,"eventValue":0.88})"},
        {Reread<wire::OnlieRewardResp>,
         R"({"statusInfo":{"todayOnlineRewardIsOver":true,"nextRewardCD":0},"money":300,)"
         R"("totalMoney":5300,"dailyTaskInfo":{"hasGet":false,"dailyNeedCount":10,)"
         R"("todayOnlineRewardCount":10}})"},
        {Reread<wire::RedPocketRainResp>,
         R"({"addRmb":0.5,"rmb":3.5,"redPocketRainData":{"levelCount":2,)"
         R"("clickRedPocketRainCD":59999}})"},
        {Reread<wire::GetFlyMoneyBoxRewardResp>,
         R"({"statusInfo":{"nextRewardCD":-1,"hasAD":false},"playerTotalMoney":800,)"
         R"("currentRewardMoney":100})"},
        {Reread<wire::GetFlyRedPocketRewardResp>,
         R"({"statusInfo":{"nextRewardCD":300000},"currentRewardRmb":0.1,"playerTotalRmb":2.1})"},
        {Reread<wire::LevelUpRewardView::LevelUpRewardResp>,
         R"({"money":1500,"rewardMoney":500,"todayADRemainCount":7})"},
        {Reread<wire::FailRewardView::LevelUpRewardResp>,
         R"({"money":1500,"todayADRemainCount":7})"},
        {Reread<wire::NoMoneyView::NoMoneyLvUpADRewardResp>,
         R"({"addMoney":40,"totalMoney":90,"todayADRemainCount":6})"},
        {Reread<wire::ShakeRewardResp>,
         R"({"playerTotalMoney":1200,"playerTotalRMB":4.56,"todayADRemainCount":5})"},
        {Reread<wire::RedPocketDetailView::BonusData>,
         R"({"yesterdayIncome":1.5,"historyIncome":12.75,"oneBuildingYesterdayIncome":0.5,)"
         R"("bonusBuildingNum":3,"todayNewAddBonusBuildingNum":1,"todayCanAddBonusBuildingNum":2,)"
         R"("bonusPlayerInfos":[{"nickName":"阿强","photo":"http://127.0.0.1/b.png",)"
         R"("timeStr":"10:05"},{"nickName":"","photo":"","timeStr":"昨天"}]})"},
        {Reread<wire::RecordResp>,
         R"({"records":[{"time":"2024-05-01 10:00","rmb":0.3,"redPocketType":1},)"
         R"({"time":"2024-05-02 11:30","rmb":-20,"redPocketType":5}]})"},
        {Reread<wire::RecordResp>, R"({"records":[]})"},
        {Reread<wire::WithDrawView::WithDrawResp>, R"({"rmb":0.25,"withDrawList":[1,2,4]})"},
        {Reread<wire::RefreshResp>, R"({"rmb":8.8})"},
        {Reread<wire::SignInResp>,
         R"({"signInData":{"todaySigned":true,"signInDays":7,"rewardMoney":10000},"money":10500})"},
        {Reread<wire::GetOnlineTaskRewardResp>,
         R"({"taskInfo":{"hasGet":true,"dailyNeedCount":10,"todayOnlineRewardCount":10},)"
         R"("currentPocketRMB":0.6,"totalRMB":6.6})"},
        {Reread<wire::SubmitRealNameResp>,
         R"({"hasRealName":true,"rewardMoney":2000,"playerTotalMoney":2100})"},
        {Reread<wire::BonusBuildingScheduleResp>, R"({"schedule":37.5})"},
        {Reread<wire::RankResp>,
         R"({"myRank":51,"rankItems":[{"rank":1,"nickName":"塔王","photo":"http://127.0.0.1/c.png",)"
         R"("level":88},{"rank":2,"nickName":"b","photo":"","level":87}]})"},
    };
    // The first check covers the exact text. The second feeds the widened text but still expects
    // the narrow one, so the added keys must be skipped without an error and without touching a
    // known field.
    for (const auto& c : cases) {
        EXPECT_EQ(c.reread(c.canonical), c.canonical);
        EXPECT_EQ(c.reread(WithExtraKeys(c.canonical)), c.canonical);
    }
}

// Complements the table above, where extra keys are added at the top level and known keys arrive
// in canonical order. Here the login keys are shuffled at both levels, and "extra" and "week" sit
// inside nested records.
TEST(WireAnswers, AcceptKeysInAnyOrderAndUnknownKeysInsideNestedRecords) {
    const auto read = engine::FromJson<wire::StartPage::LoginResp>(
        R"({"flyMoneyBoxStatusInfo":{"hasAD":true,"nextRewardCD":0,"extra":1},"ADCD":30,)"
        R"("withDrawList":[1,3],"signInData":{"rewardMoney":5000,"week":[1,2],"signInDays":4,)"
        R"("todaySigned":true},"level":12,"money":1234.5,"passTime":3600000,)"
        R"("nextReloadTime":86400000,"todayGetGoldIsOver":false,"oneBuildingYesterdayIncome":0.3,)"
        R"("rmb":1.23,"nickName":"小明","photo":"http://127.0.0.1/a.png",)"
        R"("redPocketRainData":{"clickRedPocketRainCD":45000,"levelCount":3},)"
        R"("lvUpRedPocketStatusInfo":{"levelLimit":15,"nextPocketStatus":1},)"
        R"("todayShakeIsOver":true,"onlineRewardStatusInfo":{"nextRewardCD":120000,)"
        R"("todayOnlineRewardIsOver":false},"onlineRewardDailyTaskInfo":{"todayOnlineRewardCount":2,)"
        R"("dailyNeedCount":10,"hasGet":false},"hasRealName":false,"todayADRemainCount":20,)"
        R"("flyRedPocketStatusInfo":{"nextRewardCD":-1}})");
    // Stops the test with the reader's message if the text is refused, since the checks below use
    // the value.
    ASSERT_TRUE(read) << read.error;
    // The writer uses the record's own order, so the shuffled input must come out as the same text
    // as the ordered one, without the unknown keys.
    EXPECT_EQ(engine::ToJson(read.value), kLoginResp);
    // The answer holds -1 here, which ties the named constant to the number the server sends.
    EXPECT_EQ(read.value.flyRedPocketStatusInfo.nextRewardCD, wire::kNoneLeftToday);
}

// Covers sparse answers: absent keys, an explicit null and an empty object must all leave zero,
// false, an empty string or an empty list, never an error. A null for withDrawList is written back
// as [], and a null statusInfo as a full record of defaults. Array elements are kept even when
// empty, so the {} in rankItems still yields a second item with rank 0.
TEST(WireAnswers, LeaveMissingNestedRecordsAtTheirDefaults) {
    const struct {
        Rereader reread;
        // The sparse text as received; the canonical text beside it spells out each field,
        // including the defaulted ones.
        const char* answer;
        const char* canonical;
    } cases[] = {
        {Reread<wire::StartPage::LoginResp>, R"({"level":3,"nickName":"x","withDrawList":null})",
         R"({"level":3,"money":0,"passTime":0,"nextReloadTime":0,"todayGetGoldIsOver":false,)"
         R"("oneBuildingYesterdayIncome":0,"rmb":0,"nickName":"x","photo":"",)"
         R"("redPocketRainData":{"levelCount":0,"clickRedPocketRainCD":0},)"
         R"("lvUpRedPocketStatusInfo":{"nextPocketStatus":0,"levelLimit":0},)"
         R"("todayShakeIsOver":false,)"
         R"("onlineRewardStatusInfo":{"todayOnlineRewardIsOver":false,"nextRewardCD":0},)"
         R"("signInData":{"todaySigned":false,"signInDays":0,"rewardMoney":0},)"
         R"("onlineRewardDailyTaskInfo":{"hasGet":false,"dailyNeedCount":0,)"
         R"("todayOnlineRewardCount":0},"hasRealName":false,"todayADRemainCount":0,"ADCD":0,)"
         R"("withDrawList":[],"flyRedPocketStatusInfo":{"nextRewardCD":0},)"
         R"("flyMoneyBoxStatusInfo":{"nextRewardCD":0,"hasAD":false}})"},
        {Reread<wire::Model::LevelUpResp>, R"({"level":8,"money":99.5,"success":true})",
         R"({"level":8,"money":99.5,"success":true,)"
         R"("statusInfo":{"nextPocketStatus":0,"levelLimit":0}})"},
        {Reread<wire::GetLvUpRedPocketResp>, R"({"totalRMB":5.25})",
         R"({"statusInfo":{"nextPocketStatus":0,"levelLimit":0},"currentPocketRMB":0,)"
         R"("totalRMB":5.25})"},
        {Reread<wire::OnlieRewardResp>, R"({"money":300,"statusInfo":null})",
         R"({"statusInfo":{"todayOnlineRewardIsOver":false,"nextRewardCD":0},"money":300,)"
         R"("totalMoney":0,"dailyTaskInfo":{"hasGet":false,"dailyNeedCount":0,)"
         R"("todayOnlineRewardCount":0}})"},
        {Reread<wire::RedPocketRainResp>, R"({"rmb":3.5})",
         R"({"addRmb":0,"rmb":3.5,"redPocketRainData":{"levelCount":0,"clickRedPocketRainCD":0}})"},
        {Reread<wire::GetFlyMoneyBoxRewardResp>, R"({"playerTotalMoney":800})",
         R"({"statusInfo":{"nextRewardCD":0,"hasAD":false},"playerTotalMoney":800,)"
         R"("currentRewardMoney":0})"},
        {Reread<wire::GetFlyRedPocketRewardResp>, R"({"statusInfo":{}})",
         R"({"statusInfo":{"nextRewardCD":0},"currentRewardRmb":0,"playerTotalRmb":0})"},
        {Reread<wire::SignInResp>, R"({"money":10500})",
         R"({"signInData":{"todaySigned":false,"signInDays":0,"rewardMoney":0},"money":10500})"},
        {Reread<wire::GetOnlineTaskRewardResp>, R"({})",
         R"({"taskInfo":{"hasGet":false,"dailyNeedCount":0,"todayOnlineRewardCount":0},)"
         R"("currentPocketRMB":0,"totalRMB":0})"},
        {Reread<wire::Config::ConfigResp>, R"({"misc":""})",
         R"({"level":[],"misc":"","withdraw":[]})"},
        {Reread<wire::RankResp>, R"({"rankItems":[{"rank":1},{}]})",
         R"({"myRank":0,"rankItems":[{"rank":1,"nickName":"","photo":"","level":0},)"
         R"({"rank":0,"nickName":"","photo":"","level":0}]})"},
    };
    // The comparison prints just the two rewritten texts, so the answer is added to show which
    // input a failure belongs to.
    for (const auto& c : cases) {
        EXPECT_EQ(c.reread(c.answer), c.canonical) << c.answer;
    }
}

// Missing values are tolerated, but values of the wrong type are not converted: "12" is no
// integer, 0.5 is not rounded for an integer field, and 1 is no boolean. The message gives the
// path from the record's full name down to the field, with array positions counted from zero, so
// level[1] is the second level entry.
TEST(WireAnswers, ReportWrongTypesWithTheWirePath) {
    const struct {
        Rereader reread;
        const char* answer;
        // The whole message is compared, so a change in the reader's wording has to be carried
        // over to these rows.
        const char* result;
    } cases[] = {
        {Reread<wire::StartPage::LoginResp>, R"({"level":"12"})",
         "error: wire.StartPage.LoginResp.level: expected a 32-bit integer, found a string"},
        {Reread<wire::StartPage::LoginResp>, R"({"signInData":{"rewardMoney":0.5}})",
         "error: wire.StartPage.LoginResp.signInData.rewardMoney: expected a 64-bit integer, "
         "found a fraction"},
        {Reread<wire::Config::ConfigResp>, R"({"misc":{"getGoldCD":30}})",
         "error: wire.Config.ConfigResp.misc: expected a string, found an object"},
        {Reread<wire::Config::ConfigResp>, R"({"level":[{"level":1},{"hasRodPocket":1}]})",
         "error: wire.Config.ConfigResp.level[1].hasRodPocket: expected a boolean, found a "
         "number"},
        {Reread<wire::RankResp>, R"({"rankItems":{}})",
         "error: wire.RankResp.rankItems: expected an array, found an object"},
    };
    // Reread returns the error text in place of a record, which is why these rows can use the same
    // kind of loop as the successful ones.
    for (const auto& c : cases) {
        EXPECT_EQ(c.reread(c.answer), c.result) << c.answer;
    }
}

// The config's misc field is a string that itself contains JSON, so reading the config doesn't
// read its contents. The caller has to pass the string through the reader again with the Misc
// type.
TEST(WireAnswers, ConfigMiscIsReadASecondTime) {
    const auto config = engine::FromJson<wire::Config::ConfigResp>(
        R"({"level":[],"misc":"{\"getGoldCD\":12.5,\"future\":[]}","withdraw":[]})");
    ASSERT_TRUE(config) << config.error;
    // The first read removes the escapes and leaves the inner text otherwise untouched. The
    // unknown "future" key is therefore still present here and is skipped only by the second read.
    EXPECT_EQ(config.value.misc, R"({"getGoldCD":12.5,"future":[]})");
    const auto misc = engine::FromJson<wire::Config::Misc>(config.value.misc);
    ASSERT_TRUE(misc) << misc.error;
    // 12.5 has an exact binary form, so plain equality is enough. The fraction also shows that
    // getGoldCD is not an integer field.
    EXPECT_EQ(misc.value.getGoldCD, 12.5f);

    // The server's own form of an empty misc is still a string, but not a JSON text.
    EXPECT_FALSE(engine::FromJson<wire::Config::Misc>(""));
}

// One text is read into two record types. The fail view has no rewardMoney field and must treat
// that key as unknown, while the level-up view picks it up.
TEST(WireAnswers, BothRewardViewsReadTheirOwnSubsetOfOneAnswer) {
    const char answer[] = R"({"money":1500,"rewardMoney":500,"todayADRemainCount":7})";
    const auto levelUp = engine::FromJson<wire::LevelUpRewardView::LevelUpRewardResp>(answer);
    const auto fail = engine::FromJson<wire::FailRewardView::LevelUpRewardResp>(answer);
    // Both reads must succeed before either value is used.
    ASSERT_TRUE(levelUp && fail);
    EXPECT_EQ(levelUp.value.rewardMoney, 500.0f);
    EXPECT_EQ(fail.value.money, 1500.0f);
    EXPECT_EQ(fail.value.todayADRemainCount, 7);
}

// Walks the full path of a successful answer: record to text, text into the envelope's msg,
// envelope to text, and the same steps backwards.
TEST(WireEnvelope, CarriesTheAnswerAsAJsonString) {
    // The answer has to be serialised first, because msg holds text and not a nested record.
    const wire::Request::Response envelope{wire::kSuccessStatus,
                                           engine::ToJson(wire::Model::CollectResp{12.5f})};
    // Writing the envelope escapes the quotes of the inner text, so {"income":12.5} appears as a
    // quoted string with \" around the key.
    const std::string text = engine::ToJson(envelope);
    EXPECT_EQ(text, R"({"status":"success","msg":"{\"income\":12.5}"})");

    // The first read gives back the unescaped inner text; the second turns it into the answer
    // record.
    const auto read = engine::FromJson<wire::Request::Response>(text);
    ASSERT_TRUE(read) << read.error;
    // The status is checked before msg is interpreted, since it decides which record type msg
    // holds.
    EXPECT_EQ(read.value.status, wire::kSuccessStatus);
    const auto answer = engine::FromJson<wire::Model::CollectResp>(read.value.msg);
    ASSERT_TRUE(answer) << answer.error;
    EXPECT_EQ(answer.value.income, 12.5f);
}

// A refusal uses the same envelope, but msg then holds a NetError. The extra "time" key shows that
// the envelope skips unknown keys as well.
TEST(WireEnvelope, CarriesARefusalAsANetError) {
    const auto read = engine::FromJson<wire::Request::Response>(
        R"({"status":"Success","msg":"{\"errorCode\":2001,\"errorMsg\":\"金币不足\",\"action\":1}",)"
        R"("time":1})");
    ASSERT_TRUE(read) << read.error;
    EXPECT_NE(read.value.status, wire::kSuccessStatus);  // the comparison is case-sensitive
    // The same two-step read as for an answer, with a different inner type. The Chinese message
    // must come through both steps intact.
    const auto error = engine::FromJson<wire::NetError>(read.value.msg);
    ASSERT_TRUE(error) << error.error;
    EXPECT_EQ(error.value.errorCode, 2001);
    EXPECT_EQ(error.value.errorMsg, "金币不足");
    // The text carries action 1, so this fixes the constant's value on the wire.
    EXPECT_EQ(error.value.action, wire::kActionShowMessage);

    // The client can also build such an error itself. The expected text fixes its code at 1000 and
    // puts it in the same form as one received from the server.
    const wire::NetError own{wire::kClientErrorCode, "网络错误", wire::kActionShowMessage};
    EXPECT_EQ(engine::ToJson(own), R"({"errorCode":1000,"errorMsg":"网络错误","action":1})");
    // An error with just an action is still readable: the code becomes 0 and the message empty.
    EXPECT_EQ(Reread<wire::NetError>(R"({"action":2})"),
              R"({"errorCode":0,"errorMsg":"","action":2})");
    // An envelope without msg reads as an empty string. That passes this first step, but an empty
    // string is not a JSON text for a second read.
    EXPECT_EQ(Reread<wire::Request::Response>(R"({"status":"success"})"),
              R"({"status":"success","msg":""})");
}

}  // namespace
