// Every game-server call, declared once: its API id (sent in the "url" request header), the
// request record it sends and the answer record its success handler reads. A call whose request
// is NoBody is sent with no body at all (not "{}"); its answer is still a full envelope.
// "connect" and "wlogin" go to the login server, all others to the game server.
//
// Every answer record has its field rules beside it (CheckFields, see field_check.h); an answer
// that breaks them is refused as one that cannot be read.
//
// ApiCalls is the one list of calls: the client's typed calls, the reference server's dispatch
// and the tests iterate it (ForEachApiCall), so adding a call is one descriptor here, its entry
// in the list, and its handlers.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <tuple>
#include <type_traits>

#include "wire/account_records.h"
#include "wire/building_records.h"
#include "wire/config_records.h"
#include "wire/field_check.h"
#include "wire/login_records.h"
#include "wire/reward_records.h"
#include "wire/session_records.h"

namespace wire {

/// The request of a call that is sent with no body.
struct NoBody {};

namespace api {

/// An API id as a template argument.
template <std::size_t N>
struct ApiId {
    char text[N]{};

    constexpr ApiId(const char (&id)[N]) { std::copy_n(id, N, text); }
    constexpr std::string_view View() const { return {text, N - 1}; }
};

/// A second pair of records one call is made with by a caller of its own (see LevelUpReward).
template <class RequestRecord, class AnswerRecord>
struct CallForm {
    using Request = RequestRecord;
    using Answer = AnswerRecord;
};

/// One call: the records the server reads and writes, and the other forms callers may use.
template <ApiId Id, class RequestRecord, class AnswerRecord, class... OtherForms>
struct ApiCall {
    static constexpr std::string_view id = Id.View();
    using Request = RequestRecord;
    using Answer = AnswerRecord;
    static constexpr bool kNoBody = std::is_same_v<Request, NoBody>;

    /// True when a caller may send `R` and read the answer as `A`.
    template <class R, class A>
    static constexpr bool kHasForm = (std::is_same_v<R, Request> && std::is_same_v<A, Answer>) ||
                                     ((std::is_same_v<R, typename OtherForms::Request> &&
                                       std::is_same_v<A, typename OtherForms::Answer>) ||
                                      ...);
    /// Every answer record this call can be read as has its field rules (field_check.h).
    static constexpr bool kAnswersChecked =
        CheckedRecord<Answer> && (CheckedRecord<typename OtherForms::Answer> && ...);
};

using Connect = ApiCall<"connect", Network::ConnectReq, Network::ConnectResp>;
using WLogin = ApiCall<"wlogin", StartPage::WReq, StartPage::WResponse>;
using Login = ApiCall<"login", StartPage::LoginReq, StartPage::LoginResp>;
using Config = ApiCall<"config", NoBody, wire::Config::ConfigResp>;
using Collect = ApiCall<"collect", Model::CollectReq, Model::CollectResp>;
using LevelUp = ApiCall<"levelup", NoBody, Model::LevelUpResp>;
using GetGold = ApiCall<"getGold", NoBody, MainPage::GoldResp>;
using GetLvUpRedPocket = ApiCall<"getLvUpRedPocket", NoBody, GetLvUpRedPocketResp>;
using Shake = ApiCall<"shake", NoBody, ShakeResp>;
using GetOnlineReward = ApiCall<"getOnlineReward", NoBody, OnlieRewardResp>;
using RedPocketRain = ApiCall<"redpocketrain", AdReq, RedPocketRainResp>;
using GetFlyMoneyBoxReward = ApiCall<"getFlyMoneyBoxReward", NoBody, GetFlyMoneyBoxRewardResp>;
using GetFlyRedPocketReward = ApiCall<"getFlyRedPocketReward", AdReq, GetFlyRedPocketRewardResp>;
/// The level-up reward dialog names the ad it showed; the fail reward dialog sends "{}" and
/// reads its own subset of the same answer.
using LevelUpReward =
    ApiCall<"levelupreward", LevelUpRewardView::LevelUpRewardReq,
            LevelUpRewardView::LevelUpRewardResp,
            CallForm<FailRewardView::LevelUpRewardReq, FailRewardView::LevelUpRewardResp>>;
using NoMoneyLvUpADReward = ApiCall<"noMoneyLvUpADReward", NoMoneyView::NoMoneyLvUpADRewardReq,
                                    NoMoneyView::NoMoneyLvUpADRewardResp>;
using ShakeReward = ApiCall<"shakeReward", AdReq, ShakeRewardResp>;
using GetBonusDetails = ApiCall<"getBonusDetails", NoBody, RedPocketDetailView::BonusData>;
using Record = ApiCall<"record", NoBody, RecordResp>;
using Withdraw = ApiCall<"withdraw", WithDrawView::WithDrawReq, WithDrawView::WithDrawResp>;
using Refresh = ApiCall<"refresh", NoBody, RefreshResp>;
using SignIn = ApiCall<"signin", NoBody, SignInResp>;
using GetOnlineTaskReward = ApiCall<"getOnlineTaskReward", NoBody, GetOnlineTaskRewardResp>;
using SubmitRealName = ApiCall<"submitRealName", SubmitRealNameReq, SubmitRealNameResp>;
using GetBonusBuildingSchedule =
    ApiCall<"getBonusBuildingSchedule", NoBody, BonusBuildingScheduleResp>;
using Rank = ApiCall<"rank", NoBody, RankResp>;

/// Every call, in the order of the catalogue.
using ApiCalls =
    std::tuple<Connect, WLogin, Login, Config, Collect, LevelUp, GetGold, GetLvUpRedPocket, Shake,
               GetOnlineReward, RedPocketRain, GetFlyMoneyBoxReward, GetFlyRedPocketReward,
               LevelUpReward, NoMoneyLvUpADReward, ShakeReward, GetBonusDetails, Record, Withdraw,
               Refresh, SignIn, GetOnlineTaskReward, SubmitRealName, GetBonusBuildingSchedule,
               Rank>;

/// The calls that change what the player owns or may still claim (gold, level, cash, a bonus, an
/// ad, the day's tasks, the account): the reference server runs each request id of these once
/// and keeps its answer (request_id.h); after one fails or is refused the client asks where the
/// server stands. The others only read, or open the session.
template <class ApiCall>
inline constexpr bool kChangesValue = false;
template <>
inline constexpr bool kChangesValue<WLogin> = true;
template <>
inline constexpr bool kChangesValue<Collect> = true;
template <>
inline constexpr bool kChangesValue<LevelUp> = true;
template <>
inline constexpr bool kChangesValue<GetGold> = true;
template <>
inline constexpr bool kChangesValue<GetLvUpRedPocket> = true;
template <>
inline constexpr bool kChangesValue<Shake> = true;
template <>
inline constexpr bool kChangesValue<GetOnlineReward> = true;
template <>
inline constexpr bool kChangesValue<RedPocketRain> = true;
template <>
inline constexpr bool kChangesValue<GetFlyMoneyBoxReward> = true;
template <>
inline constexpr bool kChangesValue<GetFlyRedPocketReward> = true;
template <>
inline constexpr bool kChangesValue<LevelUpReward> = true;
template <>
inline constexpr bool kChangesValue<NoMoneyLvUpADReward> = true;
template <>
inline constexpr bool kChangesValue<ShakeReward> = true;
template <>
inline constexpr bool kChangesValue<Withdraw> = true;
template <>
inline constexpr bool kChangesValue<SignIn> = true;
template <>
inline constexpr bool kChangesValue<GetOnlineTaskReward> = true;
template <>
inline constexpr bool kChangesValue<SubmitRealName> = true;

/// Calls `visit(call)` with a value of every descriptor of ApiCalls, in order.
template <class Visitor>
constexpr void ForEachApiCall(Visitor&& visit) {
    std::apply([&](auto... call) { (visit(call), ...); }, ApiCalls{});
}

/// True when `id` is the API id of a call of ApiCalls.
constexpr bool IsApiId(std::string_view id) {
    bool found = false;
    ForEachApiCall([&](auto call) { found = found || call.id == id; });
    return found;
}

/// True when `id` is the API id of a call that changes value (kChangesValue).
constexpr bool ChangesValue(std::string_view id) {
    bool changes = false;
    ForEachApiCall([&]<class ApiCall>(ApiCall call) {
        changes = changes || (kChangesValue<ApiCall> && call.id == id);
    });
    return changes;
}

namespace detail {

constexpr bool IdsAreUnique() {
    int clashes = 0;
    ForEachApiCall([&](auto call) {
        int same = 0;
        ForEachApiCall([&](auto other) { same += other.id == call.id ? 1 : 0; });
        clashes += same - 1;
    });
    return clashes == 0;
}

constexpr bool AnswersAreChecked() {
    bool checked = true;
    ForEachApiCall([&](auto call) { checked = checked && call.kAnswersChecked; });
    return checked;
}

}  // namespace detail

static_assert(detail::IdsAreUnique(), "two calls of ApiCalls share an API id");
static_assert(ChangesValue("levelup") && !ChangesValue("rank") && !ChangesValue("login"));
static_assert(detail::AnswersAreChecked(),
              "declare CheckFields beside every answer record of ApiCalls (field_check.h)");

}  // namespace api

}  // namespace wire
