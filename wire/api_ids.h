// The API id of every game-server call, as sent in the "url" request header, with the records
// each one sends and reads. "connect" and "wlogin" go to the login server, all others to the
// game server. A call "with no body" is sent with the empty JSON text; its answer is still a
// full envelope.
#pragma once

#include <string_view>

namespace wire::api {

/// Network::ConnectReq, answered by Network::ConnectResp.
inline constexpr std::string_view kConnect = "connect";
/// StartPage::WReq, answered by StartPage::WResponse.
inline constexpr std::string_view kWLogin = "wlogin";
/// StartPage::LoginReq, answered by StartPage::LoginResp.
inline constexpr std::string_view kLogin = "login";
/// No body, answered by Config::ConfigResp.
inline constexpr std::string_view kConfig = "config";
/// Model::CollectReq, answered by Model::CollectResp.
inline constexpr std::string_view kCollect = "collect";
/// No body, answered by Model::LevelUpResp.
inline constexpr std::string_view kLevelUp = "levelup";
/// No body, answered by MainPage::GoldResp.
inline constexpr std::string_view kGetGold = "getGold";
/// No body, answered by GetLvUpRedPocketResp.
inline constexpr std::string_view kGetLvUpRedPocket = "getLvUpRedPocket";
/// No body, answered by ShakeResp.
inline constexpr std::string_view kShake = "shake";
/// No body, answered by OnlieRewardResp.
inline constexpr std::string_view kGetOnlineReward = "getOnlineReward";
/// AdReq, answered by RedPocketRainResp.
inline constexpr std::string_view kRedPocketRain = "redpocketrain";
/// No body, answered by GetFlyMoneyBoxRewardResp.
inline constexpr std::string_view kGetFlyMoneyBoxReward = "getFlyMoneyBoxReward";
/// AdReq, answered by GetFlyRedPocketRewardResp.
inline constexpr std::string_view kGetFlyRedPocketReward = "getFlyRedPocketReward";
/// LevelUpRewardReq of LevelUpRewardView or of FailRewardView, answered by the
/// LevelUpRewardResp of the same view.
inline constexpr std::string_view kLevelUpReward = "levelupreward";
/// NoMoneyView::NoMoneyLvUpADRewardReq, answered by NoMoneyView::NoMoneyLvUpADRewardResp.
inline constexpr std::string_view kNoMoneyLvUpADReward = "noMoneyLvUpADReward";
/// AdReq, answered by ShakeRewardResp.
inline constexpr std::string_view kShakeReward = "shakeReward";
/// No body, answered by RedPocketDetailView::BonusData.
inline constexpr std::string_view kGetBonusDetails = "getBonusDetails";
/// No body, answered by RecordResp.
inline constexpr std::string_view kRecord = "record";
/// WithDrawView::WithDrawReq, answered by WithDrawView::WithDrawResp.
inline constexpr std::string_view kWithdraw = "withdraw";
/// No body, answered by RefreshResp.
inline constexpr std::string_view kRefresh = "refresh";
/// No body, answered by SignInResp.
inline constexpr std::string_view kSignIn = "signin";
/// No body, answered by GetOnlineTaskRewardResp.
inline constexpr std::string_view kGetOnlineTaskReward = "getOnlineTaskReward";
/// SubmitRealNameReq, answered by SubmitRealNameResp.
inline constexpr std::string_view kSubmitRealName = "submitRealName";
/// No body, answered by BonusBuildingScheduleResp.
inline constexpr std::string_view kGetBonusBuildingSchedule = "getBonusBuildingSchedule";
/// No body, answered by RankResp.
inline constexpr std::string_view kRank = "rank";

}  // namespace wire::api
