// Conversion of the millisecond durations the game server sends into the seconds the client
// counts with.
#pragma once

struct TimeUtils {
    TimeUtils() = delete;

    /// `milliseconds` / 1000 in double precision, then the nearest float.
    static float Translate(double milliseconds);
};
