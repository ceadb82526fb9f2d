/*
 * Turns each request into a named host call and keeps the handler that the host's later callback
 * will run. Handlers are stored before the host is called, so an answer arriving during that call
 * already finds them. A successful answer takes its handler out before running it, which leaves
 * room for the handler to ask for another ad. Apart from the ads, the model's level-up callback is
 * pointed at LevelUp, and Update renews that link when the model instance changes.
 */
#include "client/platform/sdk_manager.h"

#include <utility>

#include "client/model/model.h"
#include "engine/core/reflect.h"
#include "engine/json/json_writer.h"
#include "engine/platform/guid.h"

std::string_view EnumName(AdType type) {
    switch (type) {
        case AdType::Shake:
            return "Shake";
        case AdType::RedRain:
            return "RedRain";
        case AdType::Gold:
            return "Gold";
        case AdType::LevelUp:
            return "LevelUp";
        case AdType::Fly:
            return "Fly";
    }
    // Reached by a number cast to AdType that matches no enumerator, such as 9.
    return "?";
}

namespace {

Player* ModelPlayer() {
    const auto& model = Model::Instance();
    return model ? model->GetPlayer() : nullptr;
}

// Empty without a model or player; the ad data and SDKLogin then still go out, carrying an empty
// id.
std::string ModelPlayerId() {
    const Player* player = ModelPlayer();
    return player ? player->PlayerId() : std::string();
}

}  // namespace

// The host finds these methods by their text, so the strings must stay in step with what it sends.
void SDKManager::Reflect(engine::FieldVisitor& fields) {
    fields.Method("PlayVideoCallBack", [this](const std::string& msg) { PlayVideoCallBack(msg); });
    fields.Method("PlayFullScreenCallBack",
                  [this](const std::string& msg) { PlayFullScreenCallBack(msg); });
    fields.Method("PlayInteractionCallBack", [this] { PlayInteractionCallBack(); });
}

void SDKManager::Start() {
    WireLevelUpReport();
}

// The model reports its level-up answers through us; a model made later (a new login scene)
// is wired in the frame it appears.
void SDKManager::Update() {
    if (Model::Instance() != _reportingModel.Get()) {
        WireLevelUpReport();
    }
}

void SDKManager::WireLevelUpReport() {
    // Stored even when null, so Update stays quiet while there is no model and notices the first
    // one that appears.
    _reportingModel = Model::Instance();
    if (_reportingModel) {
        // The model may still report after this object is gone, so the callback tests a Ref
        // instead of holding a bare pointer.
        _reportingModel->onLevelUpReport = [self =
                                                engine::Ref<SDKManager>(this)](std::int32_t level) {
            if (self) {
                self->LevelUp(level);
            }
        };
    }
}

void SDKManager::Call(std::string_view method, engine::HostArguments arguments) {
    GetWorld().Host().Call(method, arguments);
}

void SDKManager::PlayVideoAd(AdType adType, VideoHandler adCallBack, std::function<void()> onFail) {
    // Without a handler the waiting pair stays as it is and `onFail` is not stored.
    if (adCallBack) {
        // The request it replaces will never hear of its video: a screen it holds (a mask)
        // would wait for ever.
        auto replaced = std::exchange(_adFailed, std::move(onFail));
        // The flag belongs to the old request: it is read for the test below and cleared for the
        // new one in one step.
        const bool told = std::exchange(_adFailTold, false);
        const bool waiting = static_cast<bool>(_adCallBack);
        _adCallBack = std::move(adCallBack);
        // Example: request A waits, "Fail" arrives and A's `onFail` runs; when B replaces A,
        // `told` is true and A is not called twice. After a completed video `waiting` is false, so
        // nobody is called either.
        if (waiting && replaced && !told) {
            replaced();
        }
    }
    // Kept as well as sent, because the host's answer carries no id and PlayVideoCallBack hands
    // this one to the handler.
    _adId = engine::NewGuid();
    const AdData data{ModelPlayerId(), _adId, static_cast<std::int32_t>(adType)};
    Call("playVideoAd", {engine::ToJson(data)});
}

void SDKManager::PlayVideoCallBack(const std::string& msg) {
    if (msg == "Fail") {
        GetWorld().GetCounters().Add("ad:fail");
        if (_adFailed) {
            // Set before the call, since the failure handler may itself request a new video:
            // PlayVideoAd then sees it as told and does not call it again. It runs from a copy
            // because that request replaces `_adFailed` meanwhile, and the stored one must remain
            // for a further "Fail".
            _adFailTold = true;
            auto failed = _adFailed;
            failed();
        }
        return;
    }
    GetLog().Info("视频回调");
    if (Player* player = ModelPlayer()) {
        player->ResetADCDTimes();
    }
    // All three fields are reset before the handler runs, so a video requested inside it keeps its
    // own handlers. A second success answer finds no handler to run.
    auto handler = std::exchange(_adCallBack, nullptr);
    _adFailed = nullptr;
    _adFailTold = false;
    if (handler) {
        handler(_adId);
    }
}

void SDKManager::PlayFullScreenAd(FullScreenHandler adCallBack) {
    if (adCallBack) {
        _fullScreenBack = std::move(adCallBack);
    }
    Call("playFullScreen");
}

void SDKManager::PlayFullScreenCallBack(const std::string& msg) {
    if (msg == "Fail") {
        GetWorld().GetCounters().Add("ad:fail");
        return;
    }
    GetLog().Info("全屏视频回调");
    if (auto handler = std::exchange(_fullScreenBack, nullptr)) {
        // `skip` is true for the exact text "true"; an empty or different text gives false.
        handler(msg == "true");
    }
}

void SDKManager::PlayInteractionAd(std::function<void()> interactionCallBack) {
    if (interactionCallBack) {
        _interactionCallBack = std::move(interactionCallBack);
    }
    Call("showInteractionAd");
}

void SDKManager::PlayInteractionCallBack() {
    if (auto handler = std::exchange(_interactionCallBack, nullptr)) {
        handler();
    }
}

void SDKManager::PlayFeedAd() {
    GetLog().Info("PlayFeedAd");
    Call("showFeedAd");
}

void SDKManager::CloseFeedAd() {
    Call("closeFeedAd");
}

void SDKManager::WLogin() {
    Call("wLogin");
}

// Needs the host's return value at once, so it goes through CallBool instead of Call and its later
// callbacks.
bool SDKManager::isWAppInstalled() {
    return GetWorld().Host().CallBool("isWAppInstalled", {});
}

void SDKManager::SDKLogin() {
    Call("SDKLogin", {ModelPlayerId()});
}

void SDKManager::SDKRegister(const std::string& playerId) {
    Call("SDKRegister", {playerId});
}

void SDKManager::ShareSuccess(const std::string& successMsg) {
    Call("shareSuccess", {successMsg});
}

std::string SDKManager::GetInstallData() {
    return GetWorld().Host().CallString("getInstallData", {});
}

void SDKManager::LevelUp(std::int32_t level) {
    Call("levelUp", {level});
}

void SDKManager::WithDraw(float amount) {
    Call("withDraw", {amount});
}

void SDKManager::ShakeShake(std::int32_t shakeType) {
    Call("shake", {shakeType});
}

void SDKManager::RedRain() {
    Call("redRain");
}

void SDKManager::OnlineReward(float amount) {
    Call("onlineReward", {amount});
}

void SDKManager::FlyReward(const std::string& type) {
    Call("flyReward", {type});
}

void SDKManager::SignDay() {
    Call("signDay");
}

void SDKManager::Share(std::int32_t type, const std::string& shareJson) {
    Call("share", {type, shareJson});
}

void SDKManager::UpShare(const std::string& type) {
    Call("upShare", {type});
}
