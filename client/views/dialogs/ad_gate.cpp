/*
 * Tests the conditions for a reward video one after another and returns at the first that fails. A
 * refusal drops onAd without running it; only the last step hands it on to the host.
 */
#include "client/views/dialogs/ad_gate.h"

#include <cmath>
#include <utility>

#include "client/model/model.h"
#include "client/ui/view_text.h"
#include "engine/core/component.h"
#include "engine/log/log.h"

double CoolDownSeconds(float seconds) {
    return std::ceil(static_cast<double>(seconds));
}

bool RequestRewardAd(const engine::Component& requester, AdType type,
                     std::function<void(const std::string& adId)> onAd) {
    const auto& model = Model::Instance();
    const Player* player = model ? model->GetPlayer() : nullptr;
    if (!player) {
        requester.GetLog().Error("reward ad asked for without a player");
        return false;
    }
    if (player->ADTimes() <= 0) {
        Toast(LocalizedText("adtimesOver"));
        return false;
    }
    if (player->ADCDTimes() > 0) {
        // Reached only for a cool-down above 0, so the rounded number is at least 1; a whole 2.0
        // stays 2.
        Toast(LocalizedFormat("adcdtiming", {CoolDownSeconds(player->ADCDTimes())}));
        return false;
    }
    const auto& sdk = SDKManager::Instance();
    if (!sdk) {
        requester.GetLog().Error("reward ad asked for without a host bridge");
        return false;
    }
    sdk->PlayVideoAd(type, std::move(onAd));
    return true;
}
