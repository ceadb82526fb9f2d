// The game's balance as the server sent it at this login: the table of building levels (times
// in seconds), the withdrawal options and the gold button's cool-down, beside the client's own
// table of level names and building templates (Build, bound in the scene data). Init asks the
// server again at every login; until the answer the old tables stay readable but IsReady is
// false, and the answer replaces all three. Lookups answer null for what does not exist; the
// records they point at stay valid until the next answer.
//
// A misc text that is not a JSON object of the expected form leaves the cool-down at 0 and is
// logged; the configuration still counts as ready. An answer that cannot be read at all is
// logged and changes nothing but AnswerUnreadable, so that the start page can end the login
// step instead of waiting for ever; a failed call queues its error as any call does.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "client/app/singleton_behaviour.h"
#include "client/model/building_config.h"
#include "client/net/server_call.h"
#include "wire/config_records.h"

class Config : public SingletonBehaviour<Config> {
  public:
    using ConfigResp = wire::Config::ConfigResp;
    using BuildingInfo = wire::Config::BuildingInfo;
    using WithDrawItem = wire::Config::WithDrawItem;
    using Misc = wire::Config::Misc;

    /// The client's table of level names and building templates.
    BuildingConfigAsset Build;

    /// Sends "config"; IsReady and AnswerUnreadable are false until its answer.
    void Init();
    bool IsReady() const { return _ready; }
    /// The answer to the last Init came but could not be read; nothing else will come for it.
    bool AnswerUnreadable() const { return _unreadable; }
    /// Cool-down of the gold button, in seconds.
    float CDTime() const { return _cdtime; }
    /// The number of levels in the table, taken as the highest level.
    std::int32_t BuildingCount() const { return static_cast<std::int32_t>(_buildings.size()); }

    const BuildingInfo* GetBuildingInfo(std::int32_t level) const;
    const BuildingConfig::BuildingItem* GetBuildingConfig(std::int32_t level) const {
        return Build.GetItem(level);
    }
    const WithDrawItem* GetDrawItemById(std::int32_t id) const;
    /// The first option of exactly this amount, with no tolerance.
    const WithDrawItem* GetDrawItemByAmount(float amount) const;
    const std::vector<WithDrawItem>& GetDrawItems() const { return _withDrawItems; }

    /// Applies the answer of "config".
    void OnConfig(const ConfigResp& answer);

    void Reflect(engine::FieldVisitor& fields) override;

  protected:
    void Awake() override;

  private:
    void OnConfigUnreadable(CallEnd end);

    std::vector<BuildingInfo> _buildings;
    bool _ready = false;
    bool _unreadable = false;
    float _cdtime = 0;
    std::vector<WithDrawItem> _withDrawItems;
};
