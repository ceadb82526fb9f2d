// The economy of the run: the player record and the building of the player's level. Each frame
// the building produces and the player's waits count down by the real time elapsed on the
// device's local clock since the previous frame, not by game time: a paused game is credited
// in one step, and a clock set back produces nothing and lengthens the waits. Collect and
// LevelUp ask the server; only their answers change the gold and the level. Nothing is raised:
// the main page polls Consume (completed cycles), NeedBreak (a failed level-up), the player's
// level and ReloadTime.
//
// Where the server stands: after a call that changes value failed or was refused (counted by
// Network), the model sends "login" for the player id in force and applies the answer to the
// running game without a reload: level (a new building when it changed, never a break), gold,
// the store from the answer's passTime as Init makes it, cash and the rest of the login fill,
// but not the reload time. One such call is out at a time; failures while it is out ask for one
// more after it. It runs only in the game of the login Init was called for (a player, the game
// server's address set, the same handshake), never during the start page's own login.
//
// A level the configuration lacks, or one whose interval is not positive, is logged once when
// its building is made and produces nothing; a level-up towards a level without an entry is
// not offered. A level outside the table (below 1, or above BuildingCount without an entry) is
// refused with one log line: by Init and by a level-up answer, whose failure path then runs. Gold
// the client adds itself (a collect answer, AddMoney) is refused the same way when the sum would
// pass wire::kMaxGold. Before the first Init there is neither player nor building, and every
// operation does nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "client/app/singleton_behaviour.h"
#include "client/model/building.h"
#include "client/model/player.h"
#include "client/net/server_call.h"
#include "engine/core/clock.h"
#include "wire/building_records.h"
#include "wire/login_records.h"

class Model : public SingletonBehaviour<Model> {
  public:
    using CollectReq = wire::Model::CollectReq;
    using CollectResp = wire::Model::CollectResp;
    using LevelUpResp = wire::Model::LevelUpResp;
    using LoginResp = wire::StartPage::LoginResp;

    /// Tells the host of a level-up answer (the level of the answer, also after a failure).
    /// The platform bridge fills it; empty, the report is skipped.
    std::function<void(std::int32_t level)> onLevelUpReport;

    /// Starts a login's economy: seconds of passTime are produced at once, without coins. False,
    /// with nothing changed, when the level is outside the level table.
    bool Init(std::int32_t level, float money, float passTime, float reloadTime);

    /// Null before the first Init.
    Player* GetPlayer() { return _player ? &*_player : nullptr; }
    const Player* GetPlayer() const { return _player ? &*_player : nullptr; }
    const Building* GetBuilding() const { return _building ? &*_building : nullptr; }
    float ReloadTime() const { return _reloadTime; }

    /// Sends "collect" with the gold in the store; the amount asked for, 0 when nothing was sent.
    float Collect();
    /// False when the balance would pass the gold bound; nothing changes then.
    bool OnCollect(const CollectResp& answer);
    /// Below the last level, with a price the gold reaches and a next level in the table.
    bool LevelUpCheck() const;
    /// Sends "levelup" when the gold reaches the price; the server decides the outcome. False
    /// when nothing was sent. `onFailure` runs when the call fails or its answer cannot be read,
    /// so that the caller can undo what it started (it does not run when nothing was sent).
    bool LevelUp(std::function<void()> onFailure = {});
    /// True when the answer was applied; false for a level outside the table.
    bool OnLevelUp(const LevelUpResp& answer);
    /// Takes the break flag of a failed level-up.
    bool NeedBreak();
    /// A failed level-up's level is shown one above the server's until LevelDown.
    bool StepDownOwed() const { return _stepDownOwed; }
    /// After a break: back to the level the server reported. Once only, and not after a resync
    /// has shown the server's level already.
    void LevelDown();
    /// Takes the count of cycles completed since the last call.
    std::int32_t Consume();
    /// False when the balance would leave 0 to wire::kMaxGold; nothing changes then.
    bool AddMoney(float money);
    void SetMoney(float money);

    /// The server's state of the player, applied to the running game (see above). False, with
    /// nothing changed, for a level outside the table or before the first Init.
    bool OnResync(const LoginResp& answer);
    /// Takes the flag that the player's level was last changed by a resync, not by a level-up:
    /// the main page then shows the new building without a reward dialog.
    bool ConsumeLevelResynced();
    /// A resync is out.
    bool Resyncing() const { return _resync.InFlight(); }

  protected:
    void Update() override;

  private:
    Building MakeBuilding(std::int32_t level) const;
    /// 1 to Config's BuildingCount, or a level the table has; without a table any level from 1.
    bool InTable(std::int32_t level) const;
    /// Takes the value-call failures and sends the resync when one is due.
    void UpdateResync();

    std::optional<Player> _player;
    std::optional<Building> _building;
    engine::DeviceTime _lastTime{};
    std::int32_t _count = 0;
    bool _break = false;
    /// A failed level-up shows the level one above the server's until LevelDown.
    bool _stepDownOwed = false;
    float _reloadTime = 0;
    CallSlot _resync;
    bool _resyncWanted = false;
    /// Network::ValueCallsMade when the resync out was sent.
    std::int64_t _valueCallsAtResync = 0;
    bool _levelResynced = false;
    /// The handshake Init's login was made under (Network::HandshakeCount).
    std::int32_t _handshake = -1;
};
