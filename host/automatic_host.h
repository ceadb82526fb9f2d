// The host of headless runs: it plays every part of the phone by itself. WeChat is installed and
// its login answers a set code; every video and full-screen ad completes after a set delay of
// game time (or fails, for a set share of them, drawn from a seeded generator); interstitials
// close after the same delay; every event report goes to a JSON-lines log; and each completed
// video is reported to the game server's ad-completion address, as an ad network's own server
// would, with trans_id = the video's ad id and extra = the player id.
// Supports: the host methods the game calls. Does not: show anything, share, or vibrate.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/platform/host_bridge.h"

namespace engine {
class HttpClient;
class HttpRequest;
class World;
}  // namespace engine

namespace host {

struct AutomaticHostSettings {
    std::string loginCode = "auto-player";
    /// Game seconds from an ad request to its callback.
    double adSeconds = 2.0;
    /// Share of video and full-screen ads answered "Fail", from 0 to 1.
    double failShare = 0;
    std::uint32_t seed = 1;
    /// Where event reports are appended, one JSON object a line, into an owner-only file;
    /// empty: nowhere.
    std::filesystem::path eventLog;
    /// The game server's ad-completion address; empty: completed videos are not reported.
    std::string adCompletionUrl;
    /// What the install data call answers: empty, or the inviting player's JSON.
    std::string installData;
    /// The objects the callbacks go to.
    std::string sdkObject = "SDKManager";
    std::string loginObject = "StartPage";
};

class AutomaticHost final : public engine::HostBridge {
  public:
    AutomaticHost(engine::World& world, AutomaticHostSettings settings);
    ~AutomaticHost() override;

    void Call(std::string_view method, const engine::HostArguments& arguments) override;
    bool CallBool(std::string_view method, const engine::HostArguments& arguments) override;
    std::string CallString(std::string_view method,
                           const engine::HostArguments& arguments) override;
    void Vibrate(std::int32_t) override {}
    void Advance(double gameTime) override;

    /// Ad-completion reports still on their way.
    int ReportsInFlight() const { return static_cast<int>(_reports.size()); }

  private:
    struct Pending {
        double due;
        engine::HostMessage message;
        std::string completionQuery;  // for a completed video: the report to send when due
    };

    void Schedule(double delay, std::string object, std::string method,
                  std::optional<std::string> text, std::string completionQuery = {});
    bool DrawFailure();
    void LogEvent(std::string_view method, const engine::HostArguments& arguments);

    engine::World& _world;
    AutomaticHostSettings _settings;
    std::mt19937 _random;
    std::vector<Pending> _pending;
    std::unique_ptr<engine::HttpClient> _http;
    std::vector<std::shared_ptr<engine::HttpRequest>> _reports;
    bool _eventLogWarned = false;  // a log that cannot be written is said once, not per event
};

}  // namespace host
