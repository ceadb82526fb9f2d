// The two logins of the start page: "wlogin" turns a WeChat authorisation code into a player
// id and a game-server address (login server), "login" loads that player's state from the
// game server. LoginResp carries the whole player record the client starts from.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/json/json_fields.h"
#include "wire/field_check.h"
#include "wire/status_records.h"

namespace wire::StartPage {

/// The start page names the shared counters record as its own; it is the same record.
using RedPocketRainData = wire::RedPocketRainData;

struct WReq {
    /// Authorisation code of the WeChat login.
    std::string code;
    /// Player id of the inviting player; empty when there is none.
    std::string shareId;

    static constexpr auto Fields = engine::JsonFields(engine::JsonField("code", &WReq::code),
                                                      engine::JsonField("shareId", &WReq::shareId));
};

struct WResponse {
    std::string playerId;
    bool isNewPlayer = false;
    std::string serverURL;
    /// Only tested for emptiness.
    std::string shareId;

    static constexpr auto Fields =
        engine::JsonFields(engine::JsonField("playerId", &WResponse::playerId),
                           engine::JsonField("isNewPlayer", &WResponse::isNewPlayer),
                           engine::JsonField("serverURL", &WResponse::serverURL),
                           engine::JsonField("shareId", &WResponse::shareId));
};

/// The address and the id are stored on the device and sent or logged with later calls.
inline void CheckFields(FieldCheck& check, const WResponse& answer) {
    check.Id("playerId", answer.playerId, false);
    check.Address("serverURL", answer.serverURL, false);
    check.Text("shareId", answer.shareId, kMaxIdLength);
}

struct LoginReq {
    std::string playerId;

    static constexpr auto Fields =
        engine::JsonFields(engine::JsonField("playerId", &LoginReq::playerId));
};

struct LoginResp {
    std::int32_t level = 0;
    float money = 0;
    /// ms of production to credit since the last visit.
    double passTime = 0;
    /// ms until the client must go back to the start screen.
    double nextReloadTime = 0;
    bool todayGetGoldIsOver = false;
    float oneBuildingYesterdayIncome = 0;
    float rmb = 0;
    std::string nickName;
    std::string photo;
    RedPocketRainData redPocketRainData;
    LvUpRedPocketStatusInfo lvUpRedPocketStatusInfo;
    bool todayShakeIsOver = false;
    OnlineRewardStatusInfo onlineRewardStatusInfo;
    SignInData signInData;
    OnlineRewardDailyTaskInfo onlineRewardDailyTaskInfo;
    bool hasRealName = false;
    std::int32_t todayADRemainCount = 0;
    /// Cool-down setting between reward ads.
    std::int32_t ADCD = 0;
    /// Ids of the withdrawal options already used.
    std::vector<std::int32_t> withDrawList;
    FlyRedPocketStatusInfo flyRedPocketStatusInfo;
    FlyMoneyBoxStatusInfo flyMoneyBoxStatusInfo;

    static constexpr auto Fields = engine::JsonFields(
        engine::JsonField("level", &LoginResp::level),
        engine::JsonField("money", &LoginResp::money),
        engine::JsonField("passTime", &LoginResp::passTime),
        engine::JsonField("nextReloadTime", &LoginResp::nextReloadTime),
        engine::JsonField("todayGetGoldIsOver", &LoginResp::todayGetGoldIsOver),
        engine::JsonField("oneBuildingYesterdayIncome", &LoginResp::oneBuildingYesterdayIncome),
        engine::JsonField("rmb", &LoginResp::rmb),
        engine::JsonField("nickName", &LoginResp::nickName),
        engine::JsonField("photo", &LoginResp::photo),
        engine::JsonField("redPocketRainData", &LoginResp::redPocketRainData),
        engine::JsonField("lvUpRedPocketStatusInfo", &LoginResp::lvUpRedPocketStatusInfo),
        engine::JsonField("todayShakeIsOver", &LoginResp::todayShakeIsOver),
        engine::JsonField("onlineRewardStatusInfo", &LoginResp::onlineRewardStatusInfo),
        engine::JsonField("signInData", &LoginResp::signInData),
        engine::JsonField("onlineRewardDailyTaskInfo", &LoginResp::onlineRewardDailyTaskInfo),
        engine::JsonField("hasRealName", &LoginResp::hasRealName),
        engine::JsonField("todayADRemainCount", &LoginResp::todayADRemainCount),
        engine::JsonField("ADCD", &LoginResp::ADCD),
        engine::JsonField("withDrawList", &LoginResp::withDrawList),
        engine::JsonField("flyRedPocketStatusInfo", &LoginResp::flyRedPocketStatusInfo),
        engine::JsonField("flyMoneyBoxStatusInfo", &LoginResp::flyMoneyBoxStatusInfo));
};

/// A time away of 0 or less produces nothing (a server clock set back gives one); a reload time
/// of 0 or less is held to a floor by the start page.
inline void CheckFields(FieldCheck& check, const LoginResp& answer) {
    check.Level("level", answer.level);
    check.Gold("money", answer.money);
    check.WaitUpTo("passTime", answer.passTime, kMaxTimeAwayMs);
    check.WaitUpTo("nextReloadTime", answer.nextReloadTime);
    check.Cash("oneBuildingYesterdayIncome", answer.oneBuildingYesterdayIncome);
    check.Cash("rmb", answer.rmb);
    check.Text("nickName", answer.nickName, kMaxNickNameLength);
    check.Address("photo", answer.photo, true);
    check.Nested("redPocketRainData", answer.redPocketRainData);
    check.Nested("lvUpRedPocketStatusInfo", answer.lvUpRedPocketStatusInfo);
    check.Nested("onlineRewardStatusInfo", answer.onlineRewardStatusInfo);
    check.Nested("signInData", answer.signInData);
    check.Nested("onlineRewardDailyTaskInfo", answer.onlineRewardDailyTaskInfo);
    check.Count("todayADRemainCount", answer.todayADRemainCount);
    check.Count("ADCD", answer.ADCD);
    check.Nested("flyRedPocketStatusInfo", answer.flyRedPocketStatusInfo);
    check.Nested("flyMoneyBoxStatusInfo", answer.flyMoneyBoxStatusInfo);
}

}  // namespace wire::StartPage
