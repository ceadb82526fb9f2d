// The one place the game talks to its host: video, full-screen, feed and interstitial ads, the
// WeChat login, sharing, install attribution and event reports, each one bridge call by method
// name; and the host's answers, which arrive as callbacks on this object ("PlayVideoCallBack",
// "PlayFullScreenCallBack", "PlayInteractionCallBack"). One ad of each kind can wait for its
// answer; a new request replaces the waiting handler (a video's failure handler hears of that,
// so that what its requester holds is let go). A "Fail" answer changes nothing: the handler keeps
// waiting for the next successful answer.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "client/app/singleton_behaviour.h"
#include "client/platform/host_records.h"

class Model;

enum class AdType : std::int32_t { Shake = 1, RedRain = 2, Gold = 3, LevelUp = 4, Fly = 5 };

std::string_view EnumName(AdType type);

class SDKManager : public SingletonBehaviour<SDKManager> {
  public:
    using VideoHandler = std::function<void(const std::string& adId)>;
    using FullScreenHandler = std::function<void(bool skip)>;

    /// Plays a video ad; `adCallBack` gets the ad id once it completed. `onFail`, when given,
    /// hears of every "Fail" answer while the request waits (the request itself keeps waiting),
    /// and of a newer request taking its place before it heard of any, as its handler will then
    /// never be called.
    void PlayVideoAd(AdType adType, VideoHandler adCallBack, std::function<void()> onFail = {});
    void PlayFullScreenAd(FullScreenHandler adCallBack);
    void PlayFeedAd();
    void CloseFeedAd();
    void PlayInteractionAd(std::function<void()> interactionCallBack);

    void PlayVideoCallBack(const std::string& msg);
    void PlayFullScreenCallBack(const std::string& msg);
    void PlayInteractionCallBack();

    void WLogin();
    bool isWAppInstalled();
    void SDKLogin();
    void SDKRegister(const std::string& playerId);
    void ShareSuccess(const std::string& successMsg);
    std::string GetInstallData();
    void LevelUp(std::int32_t level);
    void WithDraw(float amount);
    void ShakeShake(std::int32_t shakeType);
    void RedRain();
    void OnlineReward(float amount);
    void FlyReward(const std::string& type);
    void SignDay();
    void Share(std::int32_t type, const std::string& shareJson);
    void UpShare(const std::string& type);

    /// The id of the latest video request.
    const std::string& AdId() const { return _adId; }

    void Reflect(engine::FieldVisitor& fields) override;

  protected:
    void Start() override;
    void Update() override;

  private:
    void Call(std::string_view method, engine::HostArguments arguments = {});
    void WireLevelUpReport();

    VideoHandler _adCallBack;
    std::function<void()> _adFailed;
    /// The waiting request's `onFail` has heard of a "Fail".
    bool _adFailTold = false;
    std::string _adId;
    FullScreenHandler _fullScreenBack;
    std::function<void()> _interactionCallBack;
    engine::Ref<Model> _reportingModel;
};
