// The two JSON records that travel between the game and its host, never to the server: the ad
// data sent with a video-ad request, and the share text that names a player.
#pragma once

#include <cstdint>
#include <string>

#include "engine/json/json_fields.h"

struct AdData {
    std::string playerId;
    /// A fresh GUID for this request; the reward request carries it back to the server.
    std::string adId;
    std::int32_t adType = 0;

    static constexpr auto Fields = engine::JsonFields(
        engine::JsonField("playerId", &AdData::playerId), engine::JsonField("adId", &AdData::adId),
        engine::JsonField("adType", &AdData::adType));
};

struct ShareJson {
    std::string playerId;

    static constexpr auto Fields =
        engine::JsonFields(engine::JsonField("playerId", &ShareJson::playerId));
};
