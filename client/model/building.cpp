#include "client/model/building.h"

#include <algorithm>
#include <cmath>
#include <limits>

Building::Building(const BuildingInfo& config)
    : _level(config.level),
      _interval(config.interval),
      _income(config.income),
      _limit(config.limit),
      _levelup(config.levelup),
      _hasConfig(true) {}

Building Building::Missing(std::int32_t level) {
    Building building;
    building._level = level;
    return building;
}

std::int32_t Building::Update(float deltaTime) {
    if (!(deltaTime > 0) || !Produces()) {
        return 0;
    }
    _time = _time + deltaTime;
    const float cycles = std::floor(_time / _interval);
    // 2^31: from here on the count no longer fits; below it the float holds the count exactly,
    // so the arithmetic is that of the integer count.
    constexpr float kCountLimit = 2147483648.0f;
    if (cycles < kCountLimit) {
        const auto n = static_cast<std::int32_t>(cycles);
        _gold = std::min(_gold + _income * static_cast<float>(n), _limit);
        _time = _time - _interval * static_cast<float>(n);
        return n;
    }
    // A tiny interval or a huge step: the store takes what it can, the count saturates, and the
    // running cycle starts over, since a remainder at this magnitude means nothing.
    const float produced = _gold + _income * cycles;
    if (!std::isnan(produced)) {
        _gold = std::min(produced, _limit);
    }
    _time = 0;
    return std::numeric_limits<std::int32_t>::max();
}
