// The host of windowed desktop runs: the automatic host, made visible. Every ad, the WeChat
// authorisation and the share confirmation show as World objects under one root ("HostOverlay",
// kept alive across scene loads) whose Canvas sorts above everything the game draws, so a
// dialog covers the game and catches its taps; the player answers them with the mouse:
//   - video ad: a countdown of the game seconds left; completing answers "Success" (and is
//     reported to the ad-completion address like the automatic host does), "give up" answers
//     "Fail";
//   - full-screen ad: completing answers "false", "skip" answers "true";
//   - feed ad: a strip at the bottom (blocking only itself) from showFeedAd to closeFeedAd;
//   - interstitial: a panel whose close button answers PlayInteractionCallBack;
//   - WeChat login: "allow" answers WLoginCallBack with the login code, "refuse" the empty text;
//   - share: a confirmation with an OK button (the share is logged as an event);
//   - Vibrate: the game's canvases and the overlay shake for a fraction of a second.
// Everything else (installed apps, install data, the event log, completion reports) is the
// automatic host beneath, whose own ad delay and failure share are not used.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "host/automatic_host.h"

namespace engine {
class GameObject;
class Text;
}  // namespace engine

namespace host {

struct DesktopHostSettings {
    /// Login code, event log, completion address, install data and receiver names.
    AutomaticHostSettings automatic;
    /// Game seconds a video ad plays before it completes.
    double videoSeconds = 15;
    /// Game seconds a full-screen ad plays before it completes.
    double fullScreenSeconds = 5;
    /// The overlay's Canvas sort order: above every canvas of the game.
    std::int32_t sortOrder = 30000;
    /// Longest shake, in seconds, whatever the vibration asked for.
    double longestShake = 0.4;
    /// How far the picture moves while shaking, in logical units.
    float shakeDistance = 14;
};

class DesktopHost final : public engine::HostBridge {
  public:
    static constexpr const char* kOverlayName = "HostOverlay";

    DesktopHost(engine::World& world, DesktopHostSettings settings);
    ~DesktopHost() override;

    void Call(std::string_view method, const engine::HostArguments& arguments) override;
    bool CallBool(std::string_view method, const engine::HostArguments& arguments) override;
    std::string CallString(std::string_view method,
                           const engine::HostArguments& arguments) override;
    void Vibrate(std::int32_t milliseconds) override;
    void Advance(double gameTime) override;

    /// Overlays shown now (the feed strip included).
    int OverlayCount() const { return static_cast<int>(_overlays.size()); }
    /// Whether a shake is moving the picture now.
    bool Shaking() const { return !_shaken.empty(); }

  private:
    enum class Kind { Video, FullScreen, Feed, Interstitial, Login, Share };

    struct Overlay {
        int id;
        Kind kind;
        engine::Ref<engine::GameObject> object;
        double due;                           // when it completes by itself; infinity: never
        engine::Ref<engine::Text> countdown;  // video and full-screen ads
        engine::HostArguments arguments;      // the request, replayed to the automatic host
    };

    struct Shaken {
        engine::Ref<engine::GameObject> object;
        engine::Vector3 position;
    };

    engine::GameObject& OverlayRoot();
    Overlay& Open(Kind kind, const char* name, double seconds, engine::HostArguments arguments);
    /// A button that, while this host lives, closes the overlay and posts `method` with `text`.
    void AddAnswer(Overlay& overlay, engine::GameObject& button, std::string object,
                   std::string method, std::optional<std::string> text);
    void Close(int id);
    void Complete(const Overlay& overlay);
    void UpdateCountdown(Overlay& overlay, double gameTime);
    void UpdateShake(double gameTime);

    engine::World& _world;
    DesktopHostSettings _settings;
    AutomaticHost _automatic;
    engine::Ref<engine::GameObject> _root;
    std::vector<Overlay> _overlays;
    int _nextId = 1;
    std::vector<Shaken> _shaken;
    double _shakeStart = 0;
    double _shakeEnd = 0;
    // Buttons hold this weakly, so a click after the host is replaced does nothing.
    std::shared_ptr<DesktopHost*> _self;
};

}  // namespace host
