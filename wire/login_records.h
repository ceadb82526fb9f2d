// The two logins of the start page: "wlogin" turns a WeChat authorisation code into a player
// id and a game-server address (login server), "login" loads that player's state from the
// game server. LoginResp carries the whole player record the client starts from.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/json/json_fields.h"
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

}  // namespace wire::StartPage
