// The client's copy of what the server has said about the logged-in player: balances, level,
// the switches and waits of every bonus, the ad allowance and the withdrawal options still
// open. Every value is set from a server answer; the client itself only counts the five waits
// down (Update) and adds the gold of answers. Waits are seconds and run below zero without a
// floor until an answer sets them again; a wait is over at 0 or less.
//
// The red-pocket rain wait is always a whole number of seconds: writing it truncates towards
// zero. The online-award wait keeps its fraction.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "wire/config_records.h"
#include "wire/status_records.h"

class Player {
  public:
    using WithDrawItem = wire::Config::WithDrawItem;
    using LvUpRedPocketStatusInfo = wire::LvUpRedPocketStatusInfo;
    using SignInData = wire::SignInData;
    using OnlineRewardDailyTaskInfo = wire::OnlineRewardDailyTaskInfo;

    Player(float money, std::int32_t level) : _money(money), _level(level) {}

    float Money() const { return _money; }
    float Rmb() const { return _rmb; }
    std::int32_t Level() const { return _level; }
    /// Wait before the next video ad may be asked for.
    float ADCDTimes() const { return _adcdtimes; }
    /// Length of the ad wait, in seconds.
    void SetADCDConfig(float seconds) { _adcdtimeConfig = seconds; }

    const std::string& Photo() const { return _photo; }
    void SetPhoto(std::string photo) { _photo = std::move(photo); }
    const std::string& NickName() const { return _nickName; }
    void SetNickName(std::string nickName) { _nickName = std::move(nickName); }
    const std::string& PlayerId() const { return _playerId; }
    void SetPlayerId(std::string playerId) { _playerId = std::move(playerId); }
    std::int32_t RedRainCount() const { return _rainCount; }
    void SetRedRainCount(std::int32_t count) { _rainCount = count; }
    float RedRainCd() const { return _clickRedPocketRainCD; }
    /// Stores the wait truncated towards zero to whole seconds.
    void SetRedRainCd(float seconds);
    float OnLineAwardCd() const { return _onLineAwardCD; }
    void SetOnLineAwardCd(float seconds) { _onLineAwardCD = seconds; }
    bool OnLineAwardOver() const { return _onLineAwardOver; }
    void SetOnLineAwardOver(bool over) { _onLineAwardOver = over; }
    bool TodayGetGoldisOver() const { return _todayGetGoldisOver; }
    void SetTodayGetGoldisOver(bool over) { _todayGetGoldisOver = over; }
    float OneBuildingYesterdayIncome() const { return _oneBuildingYesterdayIncome; }
    void SetOneBuildingYesterdayIncome(float income) { _oneBuildingYesterdayIncome = income; }
    const LvUpRedPocketStatusInfo& LvUpRedPocketStatus() const { return _lvUpRedPocketStatusInfo; }
    void SetLvUpRedPocketStatus(const LvUpRedPocketStatusInfo& status) {
        _lvUpRedPocketStatusInfo = status;
    }
    bool TodayShakeIsOver() const { return _todayShakeIsOver; }
    void SetTodayShakeIsOver(bool over) { _todayShakeIsOver = over; }
    const SignInData& GetSignInData() const { return _signInData; }
    void SetSignInData(const SignInData& data) { _signInData = data; }
    const OnlineRewardDailyTaskInfo& OnlineDailyInfo() const { return _onlineDailyInfo; }
    void SetOnlineDailyInfo(const OnlineRewardDailyTaskInfo& info) { _onlineDailyInfo = info; }
    bool HasRealName() const { return _hasRealName; }
    void SetHasRealName(bool has) { _hasRealName = has; }
    /// Video ads left today, as the server counts them.
    std::int32_t ADTimes() const { return _adTimes; }
    void SetADTimes(std::int32_t times) { _adTimes = times; }
    float FlyMoneyTime() const { return _flyMoneyTime; }
    void SetFlyMoneyTime(float seconds) { _flyMoneyTime = seconds; }
    float FlyRmbTime() const { return _flyRmbTime; }
    void SetFlyRmbTime(float seconds) { _flyRmbTime = seconds; }
    bool FlyMoneyOver() const { return _flyMoneyOver; }
    void SetFlyMoneyOver(bool over) { _flyMoneyOver = over; }
    bool FlyRmbOver() const { return _flyRmbOver; }
    void SetFlyRmbOver(bool over) { _flyRmbOver = over; }
    bool FlyMoneyHasAD() const { return _flyMoneyHasAD; }
    void SetFlyMoneyHasAD(bool hasAD) { _flyMoneyHasAD = hasAD; }

    /// Counts the rain, online-award, ad, flying-money-box and flying-red-pocket waits down.
    void Update(float deltaTime);
    void SetMoney(float money) { _money = money; }
    /// Adds gold the server awarded; false, with the balance unchanged, when the sum would leave
    /// 0 to wire::kMaxGold, so that no sum of answers can run over the float range.
    bool AddMoney(float money);
    void SetRmb(float rmb) { _rmb = rmb; }
    /// The level-up answer: the new balance, then the new level.
    void LevelUp(std::int32_t level, float money) {
        _money = money;
        _level = level;
    }
    /// The gold reaches the price (equal counts).
    bool Check(float nextLevel) const { return _money >= nextLevel; }
    /// Restarts the ad wait after a completed video.
    void ResetADCDTimes() { _adcdtimes = _adcdtimeConfig; }

    /// The configured withdrawal options whose ids are not in usedList, in the configuration's
    /// order. Without a Config the list is empty.
    void UpdateWithDrawList(const std::vector<std::int32_t>& usedList);
    void UpdateWithDrawList(const std::vector<std::int32_t>& usedList,
                            const std::vector<WithDrawItem>& options);
    const std::vector<WithDrawItem>& GetWithDrawList() const { return _withDrawList; }
    /// Some open option costs no more than the cash balance.
    bool CanWithDraw() const;

  private:
    float _rmb = 0;
    float _money = 0;
    std::int32_t _level = 0;
    bool _todayGetGoldisOver = false;
    float _oneBuildingYesterdayIncome = 0;
    std::string _nickName;
    std::string _photo;
    std::int32_t _rainCount = 0;
    float _clickRedPocketRainCD = 0;
    float _onLineAwardCD = 0;
    bool _onLineAwardOver = false;
    LvUpRedPocketStatusInfo _lvUpRedPocketStatusInfo;
    bool _todayShakeIsOver = false;
    std::string _playerId;
    SignInData _signInData;
    OnlineRewardDailyTaskInfo _onlineDailyInfo;
    bool _hasRealName = false;
    std::int32_t _adTimes = 0;
    float _adcdtimes = 0;
    float _adcdtimeConfig = 0;
    std::vector<WithDrawItem> _withDrawList;
    float _flyMoneyTime = 0;
    float _flyRmbTime = 0;
    bool _flyMoneyOver = false;
    bool _flyRmbOver = false;
    bool _flyMoneyHasAD = false;
};
