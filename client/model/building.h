// The production state of one building level: gold produced and not yet collected, and the
// time of the running cycle. Every interval seconds a cycle completes and adds income to the
// store, which never holds more than limit; cycles go on completing (and being counted) while
// the store is full. All arithmetic is 32-bit float in a fixed order, so every device shows the
// same gold. A new Building is made whenever the level changes.
//
// A building made without a table entry, or from one whose interval is not positive, produces
// nothing; HasConfig tells the first case apart, since such a building has no price either.
#pragma once

#include <cstdint>

#include "wire/config_records.h"

class Building {
  public:
    using BuildingInfo = wire::Config::BuildingInfo;

    /// The building of a level, from its table entry (interval in seconds).
    explicit Building(const BuildingInfo& config);
    /// The building of a level the table lacks: nothing to produce, no price.
    static Building Missing(std::int32_t level);

    /// The production step: the number of cycles completed in deltaTime seconds. A step of 0 or
    /// less (or not a number) changes nothing.
    std::int32_t Update(float deltaTime);
    void Reset() { _gold = 0; }

    float Gold() const { return _gold; }
    float Limit() const { return _limit; }
    float LevelUp() const { return _levelup; }
    std::int32_t Level() const { return _level; }
    float Interval() const { return _interval; }
    /// The fraction of the running cycle; 0 for a building that does not produce.
    float Process() const { return Produces() ? _time / _interval : 0.0f; }
    bool HasConfig() const { return _hasConfig; }
    bool Produces() const { return _interval > 0; }

  private:
    friend class Model;  // the collect answer empties the store

    Building() = default;

    float _gold = 0;
    float _time = 0;
    std::int32_t _level = 0;
    float _interval = 0;
    float _income = 0;
    float _limit = 0;
    float _levelup = 0;
    bool _hasConfig = false;
};
