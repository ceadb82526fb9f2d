// How long the start page waits before it tries the server again. A failure that met no server
// (offline, the name not resolved, the port closed) costs the server nothing, so it is retried
// about every 3 s for as long as it lasts, and a phone logs in within one wait of the server's
// return. A failure the server took part in (an error status, an answer that does not read, a
// refusal, a time limit after connecting) is retried at 3 s for the first few times, then after
// waits that double up to a cap. Every wait past those first ones is spread at random, so that
// the phones an outage stopped together do not come back in step.
#pragma once

#include <random>

class RetrySchedule {
  public:
    static constexpr float kFirstWaitSeconds = 3;
    /// Failures that met a server retried at the first wait before the waits grow.
    static constexpr int kPlainRetries = 3;
    static constexpr float kLongestWaitSeconds = 30;
    /// The spread of a wait after a failure that met no server.
    static constexpr float kOfflineSpreadSeconds = 0.5f;

    /// The wait after one more failure; `reachedServer` tells which kind it was.
    float NextWait(bool reachedServer, std::mt19937& random);
    /// After a login went through: the next failure starts again at the first wait.
    void Reset() { _serverFailures = 0; }

  private:
    /// Failures that met a server since the last Reset.
    int _serverFailures = 0;
};
