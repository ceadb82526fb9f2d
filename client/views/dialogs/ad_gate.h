// The gate in front of every reward video of the dialogs. The player's ad count is checked
// first: none left today toasts "adtimesOver". Then the shared cool-down: while it runs the
// toast "adcdtiming" gets its seconds rounded up (0.4 s shows 1, 4.2 s shows 5). Only then is
// the host asked for the video; `onAd` runs with the ad id once the host reports it complete,
// and never when it answers "Fail" (the request keeps waiting; a newer one replaces it). The
// count is never lowered here: only a reward answer says how many are left.
#pragma once

#include <functional>
#include <string>

#include "client/platform/sdk_manager.h"

namespace engine {
class Component;
}

/// The whole seconds the cool-down toast shows for a cool-down of `seconds`.
double CoolDownSeconds(float seconds);

/// True when the video was asked for; false when a toast told the player why not, or when
/// there is no player or no host bridge (one line in the requester's log).
bool RequestRewardAd(const engine::Component& requester, AdType type,
                     std::function<void(const std::string& adId)> onAd);
