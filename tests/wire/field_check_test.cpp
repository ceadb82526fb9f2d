// The field rules of the answer records: each case is an answer text as a server could send it,
// read as its record, and either accepted or refused with the key path of the field at fault.
#include "wire/field_check.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>

#include "engine/json/json_reader.h"
#include "wire/api_calls.h"

namespace {

/// The fault of `text` read as `Record`: the reader's error, or the field rules', or empty.
template <class Record>
std::string FaultOf(const std::string& text) {
    // There are two ways to be refused: the text does not fit the record at all, or it reads but a
    // value breaks a field rule. Both come back as text, and an empty result means accepted.
    const auto read = engine::FromJson<Record>(text);
    return read ? wire::AnswerFault(read.value) : "unreadable: " + read.error;
}

// The fault is a function so that cases for different record types fit in one array, and so that
// the parsing happens while the test runs, not when the array is set up.
struct AnswerCase {
    const char* name;
    std::function<std::string()> fault;
    /// Empty: accepted.
    const char* refusedField;
};

template <class Record>
std::function<std::string()> Read(std::string text) {
    // The text is captured by copy because the closure is called long after the argument is gone.
    return [text] { return FaultOf<Record>(text); };
}

std::string LongText(std::size_t bytes) {
    return std::string(bytes, 'x');
}

// Many cases stand in pairs around a rule: an income of 1e12 is accepted and 1.1e12 refused. The
// same value can also differ by record: a nextRewardCD of -1 is accepted for the flying box but
// refused for the online reward. It can even depend on another field: an eventValue of 2e8 is
// refused with shakeEventType 3, where it is cash, and accepted with 2, where it is gold. In lists
// the path carries a zero-based index, as in records[1].rmb for the second record.
const AnswerCase kAnswers[] = {
    {"a login as the server sends it",
     Read<wire::StartPage::LoginResp>(
         R"({"level":3,"money":1234.5,"passTime":3600000,"nextReloadTime":3600000,"rmb":0.3,)"
         R"("nickName":"bob","photo":"http://127.0.0.1:1/a.png",)"
         R"("flyMoneyBoxStatusInfo":{"nextRewardCD":-1},"flyRedPocketStatusInfo":{"nextRewardCD":0}})"),
     ""},
    {"a login without a photo", Read<wire::StartPage::LoginResp>(R"({"level":1})"), ""},
    {"a login level of -2^31", Read<wire::StartPage::LoginResp>(R"({"level":-2147483648})"),
     "wire.StartPage.LoginResp.level"},
    {"a level-up to level 0", Read<wire::Model::LevelUpResp>(R"({"level":0,"success":true})"),
     "wire.Model.LevelUpResp.level"},
    {"gold at the top of the float range",
     Read<wire::StartPage::LoginResp>(R"({"level":1,"money":3.4028230e38})"),
     "wire.StartPage.LoginResp.money"},
    {"gold just over the bound", Read<wire::Model::CollectResp>(R"({"income":1.1e12})"),
     "wire.Model.CollectResp.income"},
    {"gold at the bound", Read<wire::Model::CollectResp>(R"({"income":1e12})"), ""},
    {"a negative gift", Read<wire::MainPage::GoldResp>(R"({"addMoney":-5})"),
     "wire.MainPage.GoldResp.addMoney"},
    {"a negative cash balance", Read<wire::RefreshResp>(R"({"rmb":-1})"), "wire.RefreshResp.rmb"},
    {"cash beyond the float range", Read<wire::RefreshResp>(R"({"rmb":-1e39})"),
     "wire.RefreshResp.rmb"},
    {"a paid-out record is negative", Read<wire::RecordResp>(R"({"records":[{"rmb":-50}]})"), ""},
    {"a record over the cash bound",
     Read<wire::RecordResp>(R"({"records":[{"rmb":1},{"rmb":-2e8}]})"),
     "wire.RecordResp.records[1].rmb"},
    {"a reload time of a year and more",
     Read<wire::StartPage::LoginResp>(R"({"level":1,"nextReloadTime":1e300})"),
     "wire.StartPage.LoginResp.nextReloadTime"},
    {"a reload time below zero is the start page's to floor",
     Read<wire::StartPage::LoginResp>(R"({"level":1,"nextReloadTime":-5000})"), ""},
    {"an online wait below zero",
     Read<wire::OnlieRewardResp>(R"({"statusInfo":{"nextRewardCD":-1}})"),
     "wire.OnlieRewardResp.statusInfo.nextRewardCD"},
    {"a flying box none left today",
     Read<wire::GetFlyMoneyBoxRewardResp>(R"({"statusInfo":{"nextRewardCD":-1}})"), ""},
    {"a flying box wait of -2",
     Read<wire::GetFlyMoneyBoxRewardResp>(R"({"statusInfo":{"nextRewardCD":-2}})"),
     "wire.GetFlyMoneyBoxRewardResp.statusInfo.nextRewardCD"},
    {"ads left below zero",
     Read<wire::FailRewardView::LevelUpRewardResp>(R"({"todayADRemainCount":-1})"),
     "wire.FailRewardView.LevelUpRewardResp.todayADRemainCount"},
    {"an unknown red-pocket status",
     Read<wire::GetLvUpRedPocketResp>(R"({"statusInfo":{"nextPocketStatus":7}})"),
     "wire.GetLvUpRedPocketResp.statusInfo.nextPocketStatus"},
    {"an unknown shake event", Read<wire::ShakeResp>(R"({"shakeEventType":9})"),
     "wire.ShakeResp.shakeEventType"},
    {"a shaken red pocket over the cash bound",
     Read<wire::ShakeResp>(R"({"shakeEventType":3,"eventValue":2e8})"),
     "wire.ShakeResp.eventValue"},
    {"shaken gold of the same amount",
     Read<wire::ShakeResp>(R"({"shakeEventType":2,"eventValue":2e8})"), ""},
    {"a percentage over 100", Read<wire::BonusBuildingScheduleResp>(R"({"schedule":100.5})"),
     "wire.BonusBuildingScheduleResp.schedule"},
    {"a configured level with a negative interval",
     Read<wire::Config::ConfigResp>(R"({"level":[{"level":1,"interval":-5}]})"),
     "wire.Config.ConfigResp.level[0].interval"},
    {"a wlogin as the server sends it",
     Read<wire::StartPage::WResponse>(
         R"({"playerId":"p-1","isNewPlayer":true,"serverURL":"https://game.example/api"})"),
     ""},
    {"a wlogin with a 3 MB address",
     Read<wire::StartPage::WResponse>(R"({"playerId":"p-1","serverURL":"http://)" +
                                      LongText(3 << 20) + R"("})"),
     "wire.StartPage.WResponse.serverURL"},
    {"a wlogin with an ftp address",
     Read<wire::StartPage::WResponse>(R"({"playerId":"p-1","serverURL":"ftp://game.example/"})"),
     "wire.StartPage.WResponse.serverURL"},
    {"a wlogin with no address", Read<wire::StartPage::WResponse>(R"({"playerId":"p-1"})"),
     "wire.StartPage.WResponse.serverURL"},
    {"a wlogin with a long player id",
     Read<wire::StartPage::WResponse>(R"({"playerId":")" + LongText(200) +
                                      R"(","serverURL":"http://a/"})"),
     "wire.StartPage.WResponse.playerId"},
    {"a long nickname",
     Read<wire::StartPage::LoginResp>(R"({"level":1,"nickName":")" + LongText(300) + R"("})"),
     "wire.StartPage.LoginResp.nickName"},
    {"a photo that is no address",
     Read<wire::StartPage::LoginResp>(R"({"level":1,"photo":"file:///etc/passwd"})"),
     "wire.StartPage.LoginResp.photo"},
    {"a ranked player's long photo address",
     Read<wire::RankResp>(R"({"rankItems":[{"level":1,"photo":"http://a/)" + LongText(3000) +
                          R"("}]})"),
     "wire.RankResp.rankItems[0].photo"},
    {"a ranked player at level -2^31",
     Read<wire::RankResp>(R"({"rankItems":[{"level":2},{"level":-2147483648}]})"),
     "wire.RankResp.rankItems[1].level"},
    {"a huge token", Read<wire::Network::ConnectResp>(R"({"token":")" + LongText(70000) + R"("})"),
     "wire.Network.ConnectResp.token"},
};

TEST(FieldCheck, AnswersAreAcceptedOrRefusedByTheFieldAtFault) {
    for (const AnswerCase& c : kAnswers) {
        const std::string fault = c.fault();
        // The field is a C string, so it is wrapped to compare its text and not its pointer. For a
        // refusal the path is searched for anywhere in the fault, since a reader's error has
        // "unreadable: " in front, and the ": " after it makes sure the path ends at that field
        // and not at a deeper one.
        if (std::string(c.refusedField).empty()) {
            EXPECT_EQ(fault, "") << c.name;
        } else {
            // The field rules' fault, or the reader's for what it cannot hold at all.
            EXPECT_NE(fault.find(std::string(c.refusedField) + ": "), std::string::npos)
                << c.name << ": " << fault.substr(0, 200);
        }
        // The address case carries 3 << 20 = 3145728 bytes of filler, so a fault that quoted its
        // value would break this limit at once.
        EXPECT_LT(fault.size(), 200u) << c.name << ": a fault names the field, not the value";
    }
}

TEST(FieldCheck, EveryFloatOfAnyRecordMustBeFinite) {
    struct Case {
        const char* name;
        // Each fault comes from a lambda called on the spot. The records are filled in memory
        // because JSON has no way to write infinity or NaN.
        std::string fault;
    } cases[] = {
        {"gold",
         [] {
             wire::Model::CollectResp answer;
             answer.income = std::numeric_limits<float>::infinity();
             return wire::AnswerFault(answer);
         }()},
        {"a nested float",
         [] {
             wire::Config::ConfigResp answer;
             answer.level.resize(2);
             answer.level[1].level = 2;
             // NaN compares false with everything, so a plain test against an upper bound would
             // let it pass; it takes a check for finiteness to refuse it.
             answer.level[1].reward = std::numeric_limits<float>::quiet_NaN();
             return wire::AnswerFault(answer);
         }()},
        {"a double",
         [] {
             wire::StartPage::LoginResp answer;
             // A level the rules accept, as in the login texts above, so that the reload time is
             // the field at fault.
             answer.level = 1;
             // A finite negative reload time is accepted (the -5000 case above), so it is not the
             // sign that gets this one refused.
             answer.nextReloadTime = -std::numeric_limits<double>::infinity();
             return wire::AnswerFault(answer);
         }()},
    };
    // The whole text is compared here, so the wording of the fault is fixed along with the path.
    EXPECT_EQ(cases[0].fault, "wire.Model.CollectResp.income: not a finite number");
    EXPECT_EQ(cases[1].fault, "wire.Config.ConfigResp.level[1].reward: not a finite number");
    EXPECT_EQ(cases[2].fault, "wire.StartPage.LoginResp.nextReloadTime: not a finite number");
}

TEST(FieldCheck, AddressesAndIdsForTheDeviceStore) {
    const struct {
        std::string text;
        bool address;
        bool id;
    } cases[] = {
        {"http://127.0.0.1:8080/", true, true},
        {"HTTPS://game.example/x?y=1", true, true},
        {"p-123456", false, true},
        {"", false, false},
        {"http://", false, true},
        {"http:///path", false, true},
        {"javascript:alert(1)", false, true},
        {"http://a b/", false, false},
        {"http://a/\n", false, false},
        {"http://a/" + LongText(wire::kMaxAddressLength), false, false},
        {LongText(wire::kMaxIdLength), false, true},
        {LongText(wire::kMaxIdLength + 1), false, false},
    };
    for (const auto& c : cases) {
        // Cut to 40 bytes so that a failure on one of the long texts stays readable.
        const std::string shown = c.text.substr(0, 40);
        EXPECT_EQ(wire::AddressFault(c.text).empty(), c.address) << shown;
        EXPECT_EQ(wire::IdFault(c.text).empty(), c.id) << shown;
    }
}

}  // namespace
