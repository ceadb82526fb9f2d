// The names under which the game opens its views. A view's name is the name of its scene object,
// so this table is the contract with the scene data: the main scene holds exactly one view under
// each name (CheckViewTable verifies a loaded scene).
#pragma once

#include <array>
#include <string_view>

namespace ViewName {

inline constexpr std::string_view kBuildingInfo = "ui_building_info";
inline constexpr std::string_view kCDView = "ui_cdview";
inline constexpr std::string_view kFailReward = "ui_fail_reward";
inline constexpr std::string_view kGameQuit = "ui_gamequit";
inline constexpr std::string_view kGetGold = "ui_getgold";
inline constexpr std::string_view kLevelUpReward = "ui_levelup_reward";
inline constexpr std::string_view kMoneyRecord = "ui_moneyrecord";
inline constexpr std::string_view kNoMoney = "ui_no_money";
inline constexpr std::string_view kRankView = "ui_rankView";
inline constexpr std::string_view kRedPocketDetail = "ui_redpocketdetail";
inline constexpr std::string_view kRule = "ui_rule";
inline constexpr std::string_view kSetting = "ui_setting";
inline constexpr std::string_view kShakeRedPocket = "ui_shakeredpocket";
inline constexpr std::string_view kShare = "ui_share";
inline constexpr std::string_view kShowRedPocket = "ui_showredpocket";
inline constexpr std::string_view kTableAd = "ui_tablead";
inline constexpr std::string_view kUserCenter = "ui_usercenter";
inline constexpr std::string_view kWithDraw = "ui_withdraw";

/// Every name above, in this order.
inline constexpr std::array<std::string_view, 18> kAll = {
    kBuildingInfo,   kCDView,  kFailReward,    kGameQuit,        kGetGold,    kLevelUpReward,
    kMoneyRecord,    kNoMoney, kRankView,      kRedPocketDetail, kRule,       kSetting,
    kShakeRedPocket, kShare,   kShowRedPocket, kTableAd,         kUserCenter, kWithDraw};

}  // namespace ViewName
