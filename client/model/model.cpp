#include "client/model/model.h"

#include <chrono>
#include <limits>
#include <utility>

#include "client/model/config.h"
#include "client/model/login_fill.h"
#include "client/net/network.h"
#include "client/services/time_utils.h"
#include "wire/api_calls.h"

Building Model::MakeBuilding(std::int32_t level) const {
    const auto& config = Config::Instance();
    const Config::BuildingInfo* info = config ? config->GetBuildingInfo(level) : nullptr;
    if (!info) {
        GetLog().Error("no building level " + std::to_string(level) +
                       " in the configuration; it produces nothing");
        return Building::Missing(level);
    }
    if (!(info->interval > 0)) {
        GetLog().Error("building level " + std::to_string(level) +
                       " has no positive interval; it produces nothing");
    }
    return Building(*info);
}

bool Model::InTable(std::int32_t level) const {
    if (level < 1) {
        return false;
    }
    const auto& config = Config::Instance();
    // Without a table nothing tells a level apart; the building of any level then produces
    // nothing.
    if (!config || config->BuildingCount() == 0) {
        return true;
    }
    return level <= config->BuildingCount() || config->GetBuildingInfo(level) != nullptr;
}

bool Model::Init(std::int32_t level, float money, float passTime, float reloadTime) {
    if (!InTable(level)) {
        GetLog().Error("login refused: its level is outside the level table");
        return false;
    }
    _player.emplace(money, level);
    _reloadTime = reloadTime;
    _building = MakeBuilding(level);
    _building->Update(passTime);
    // Cycles and a break of the previous login belong to a building that is gone.
    _count = 0;
    _break = false;
    _stepDownOwed = false;
    _lastTime = GetTime().DeviceNow();
    // A resync of the previous login answers for a player that is gone.
    _resync.Cancel();
    _resyncWanted = false;
    _levelResynced = false;
    const auto& network = Network::Instance();
    _handshake = network ? network->HandshakeCount() : -1;
    return true;
}

void Model::UpdateResync() {
    const auto& network = Network::Instance();
    if (!network) {
        return;
    }
    const bool inGame = _player && network->HasGameURL() && network->HandshakeCount() == _handshake;
    // Failures outside the game (the start page's login) are the start page's to handle.
    if (network->ConsumeValueCallFailures() > 0 && inGame) {
        _resyncWanted = true;
    }
    // Asked once no value call is out: an answer of one that lands after the state would be
    // counted twice (a collect's income is added to the gold).
    if (!_resyncWanted || _resync.InFlight() || (inGame && network->ValueCallsOut() > 0)) {
        return;
    }
    _resyncWanted = false;
    if (!inGame) {
        return;
    }
    _valueCallsAtResync = network->ValueCallsMade();
    // A read, so each one goes under a new id: a repeat must see the state of now.
    _resync = CallServer(*this, wire::api::Login{}, wire::StartPage::LoginReq{_player->PlayerId()},
                         &Model::OnResync);
}

bool Model::OnResync(const LoginResp& answer) {
    if (!_player) {
        return false;
    }
    // A value call went out meanwhile: the server may have run it before or after this state,
    // so the state may hold it or not. Asked again once it is in.
    const auto& network = Network::Instance();
    if (network && network->ValueCallsMade() != _valueCallsAtResync) {
        GetLog().Info("resync answer dropped: a value call went out meanwhile");
        _resyncWanted = true;
        return false;
    }
    if (!InTable(answer.level)) {
        GetLog().Error("resync refused: its level is outside the level table");
        return false;
    }
    if (answer.level != _player->Level()) {
        _levelResynced = true;
    }
    _player->LevelUp(answer.level, answer.money);
    _stepDownOwed = false;
    // The store as the server counts it, made as at login; production goes on from here.
    _building = MakeBuilding(answer.level);
    _building->Update(TimeUtils::Translate(answer.passTime));
    FillPlayerFromLogin(*_player, answer, _player->PlayerId());
    return true;
}

bool Model::ConsumeLevelResynced() {
    return std::exchange(_levelResynced, false);
}

void Model::Update() {
    UpdateResync();
    if (!_building) {
        return;
    }
    const engine::DeviceTime now = GetTime().DeviceNow();
    const auto dt = static_cast<float>(std::chrono::duration<double>(now - _lastTime).count());
    const std::int32_t cycles = _building->Update(dt);
    // The count saturates rather than wrap when the main page does not take it.
    _count = cycles > std::numeric_limits<std::int32_t>::max() - _count
                 ? std::numeric_limits<std::int32_t>::max()
                 : _count + cycles;
    _player->Update(dt);
    _reloadTime = _reloadTime - dt;
    _lastTime = now;
}

float Model::Collect() {
    if (!_building) {
        return 0;
    }
    const float gold = _building->_gold;
    if (gold == 0) {
        return 0;
    }
    const CallHandle call =
        CallServer(*this, wire::api::Collect{}, CollectReq{gold}, &Model::OnCollect);
    return call.InFlight() ? gold : 0;
}

bool Model::OnCollect(const CollectResp& answer) {
    if (!_player) {
        return false;
    }
    if (!_player->AddMoney(answer.income)) {
        GetLog().Error("collect answer refused: the balance would pass the gold bound");
        return false;
    }
    _building->_gold = 0;
    return true;
}

bool Model::LevelUpCheck() const {
    const auto& config = Config::Instance();
    if (!_player || !config || !_building->HasConfig()) {
        return false;
    }
    return _player->Level() < config->BuildingCount() && _building->_levelup <= _player->Money() &&
           config->GetBuildingInfo(_player->Level() + 1) != nullptr;
}

bool Model::LevelUp(std::function<void()> onFailure) {
    if (!_player || !_building->HasConfig() || !(_building->_levelup <= _player->Money())) {
        return false;
    }
    // A failed call and an unreadable answer both run onFailure.
    const CallHandle call = CallServer(
        *this, wire::api::LevelUp{},
        [this, onFailure](const LevelUpResp& answer) {
            if (!OnLevelUp(answer) && onFailure) {
                onFailure();
            }
        },
        onFailure);
    return call.InFlight();
}

bool Model::OnLevelUp(const LevelUpResp& resp) {
    if (!_player) {
        return false;
    }
    // A failed attempt is shown one level up, so that the new building can break; that level
    // must be in the table too, which also keeps level + 1 from overflowing.
    const bool shownAbove = !resp.success;
    if (!InTable(resp.level) ||
        (shownAbove &&
         (resp.level == std::numeric_limits<std::int32_t>::max() || !InTable(resp.level + 1)))) {
        GetLog().Error("levelup answer refused: its level is outside the level table");
        return false;
    }
    _player->LevelUp(resp.success ? resp.level : resp.level + 1, resp.money);
    _break = !resp.success;
    _stepDownOwed = !resp.success;
    _building = MakeBuilding(_player->Level());
    _player->SetLvUpRedPocketStatus(resp.statusInfo);
    if (onLevelUpReport) {
        onLevelUpReport(resp.level);
    }
    return true;
}

bool Model::NeedBreak() {
    const bool broke = _break;
    _break = false;
    return broke;
}

void Model::LevelDown() {
    if (!_player) {
        return;
    }
    if (_player->Level() <= 1) {
        GetLog().Error("level down from level " + std::to_string(_player->Level()) + " ignored");
        return;
    }
    // A resync meanwhile already showed the server's level: nothing is left to step down.
    if (!std::exchange(_stepDownOwed, false)) {
        GetLog().Info("level down ignored: the level is already the server's");
        return;
    }
    const std::int32_t level = _player->Level() - 1;
    _player->LevelUp(level, _player->Money());
    _building = MakeBuilding(level);
}

std::int32_t Model::Consume() {
    const std::int32_t count = _count;
    _count = 0;
    return count;
}

bool Model::AddMoney(float money) {
    return _player && _player->AddMoney(money);
}

void Model::SetMoney(float money) {
    if (_player) {
        _player->SetMoney(money);
    }
}
