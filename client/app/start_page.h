// The controller of the start scene: it logs the player in. A device that holds a stored player
// id and game address goes straight to the handshake and "login"; any other device waits for the
// login button, the accepted user agreement and a WeChat authorisation code from the host, and
// turns that code into a player id and a game address with "wlogin" (then stored on the device).
// After "login" it waits for "config", starts the economy model and fills the player from the
// login answer, and switches to the main scene once the progress bar has filled.
//
// A WeChat code from the host restarts the login from the handshake in any state but the first
// and the last (see WLoginCallBack); an empty code shows the login controls again.
//
// Failures show their message in a small fading tips area (one message at a time; another that
// arrives meanwhile is dropped). A failed handshake, and a failed or unreadable "login" of a
// stored account, is retried without limit after the wait RetrySchedule gives (about 3 s while
// no server can be reached, growing when the server failed); meanwhile the retry panel counts the
// wait down and its button tries at once. A failed or unreadable "wlogin", a "login" refused for
// an account the server does not know, and a failed "config" wait 3 s and return to the login
// button with the in-memory id and address cleared (the stored ones stay). A stored id or address
// that is not one (too long, not http(s)) is logged and treated as absent; a stored address of an
// earlier server on this machine logs in at the run's own (see game_address.h); a login answer
// whose level the level table lacks fails the login as an unreadable one does, and its reload time
// is held to a floor. Each login start adds a progress sequence that steps once per frame, after
// the frame has been drawn, and none is ever stopped: two running sequences move the bar two steps
// a frame. The main scene loads, and the host hears of the login, once.
#pragma once

#include <cstdint>
#include <optional>
#include <random>
#include <string>

#include "client/app/retry_schedule.h"
#include "client/net/net_error.h"
#include "client/net/server_call.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "wire/login_records.h"

class StartPage : public engine::Component {
  public:
    enum class State : std::int32_t {
        Init = 0,
        SDKLogin = 1,
        Connect = 2,
        WLogin = 3,
        Login = 4,
        Config = 5,
        Loading = 6,
        Wait = 7,
    };

    /// Store keys of the player id and the game-server address.
    static constexpr std::string_view kPlayerIdKey = "playerId";
    static constexpr std::string_view kServerUrlKey = "serverURL";
    /// The run's setting of the address its server on this machine hands out (game_address.h).
    static constexpr std::string_view kLocalGameUrlOption = "local-game-url";

    engine::Ref<engine::Button> Login;
    engine::Ref<engine::Toggle> AgreeToggle;
    engine::Ref<engine::Text> TipsLabel;
    engine::Ref<engine::Image> TipsBg;
    engine::Ref<engine::Text> ProgressLabel;
    engine::Ref<engine::Slider> ProgressSlider;
    /// The group of login controls.
    engine::Ref<engine::GameObject> AllLogin;
    engine::Ref<engine::Button> UserAgreement;
    engine::Ref<engine::Button> CloseUserAgreement;
    /// The user-agreement panel.
    engine::Ref<engine::GameObject> AgreementInfo;
    /// Shown from a failure that is retried until the login goes through or gives up.
    engine::Ref<engine::GameObject> RetryPanel;
    /// The countdown to the next try, or that a try is going on.
    engine::Ref<engine::Text> RetryLabel;
    /// Tries at once; the schedule of later waits stays as it was.
    engine::Ref<engine::Button> RetryNow;

    /// The login button.
    void OnLogin();
    /// The host's answer to the WeChat login: the authorisation code, empty when cancelled.
    /// Ignored, with a log line, at the login button and once the main scene is about to load.
    void WLoginCallBack(const std::string& code);

    /// The retry button.
    void OnRetryNow();

    State CurrentState() const { return _state; }
    /// Seconds left before the next try; 0 outside a wait.
    float WaitLeft() const { return _state == State::Wait ? _waitTime : 0; }
    /// Makes the spread of the waits repeatable (tests); otherwise it is seeded at random.
    void SeedRetries(std::uint32_t seed) { _random.seed(seed); }

    void Reflect(engine::FieldVisitor& fields) override;

  protected:
    void Awake() override;
    void Start() override;
    void Update() override;

  private:
    /// The stored text under `key`, or empty when `fault` finds it bad (logged once).
    std::string StoredText(std::string_view key, std::string_view (*fault)(std::string_view)) const;
    /// Takes one queued failure, showing its message when it asks for that.
    std::optional<NetError> CheckError();
    void WaitThen(State next);
    /// The wait before the handshake is tried again, by the kind of failure.
    void RetryLater(bool reachedServer);
    /// Starts the handshake again (state Connect).
    void Retry();
    /// After a failed step of the login: a stored account tries again, anything else goes back
    /// to the login button.
    void OnLoginStepError(const NetError& error, bool reachedServer);
    bool HoldsStoredAccount() const { return !_playerId.empty() && !_serverURL.empty(); }
    /// Shows the retry panel with the countdown, or, outside a wait, that a try is going on.
    void ShowRetry();
    void HideRetry();
    void SendWLogin();
    void OnWLogin(const wire::StartPage::WResponse& who, const std::string& install);
    void SendLogin(const std::string& playerId);
    void OnLoginAnswer(const wire::StartPage::LoginResp& answer);
    /// An unreadable "wlogin" or "login" answer ends the step as a failure would; a failed
    /// call has queued its error, which Update takes.
    void OnLoginStepFailed(CallEnd end);
    void ApplyLogin();
    void StartProgress();
    engine::Sequence Progress();
    void ShowTips(std::string message);
    engine::Sequence Tips(std::string message);
    void SetTipsAlpha(float alpha);
    void SetTipsVisible(bool visible);
    void ShowLogin(bool visible);

    float _currentPro = 0;
    float _progress = 0;
    State _state = State::Init;
    wire::StartPage::LoginResp _loginResp;
    std::string _playerId;
    std::string _serverURL;
    std::string _code;
    bool _showing = false;
    float _time = 1;
    float _deltaTime = 0;
    float _waitTime = 0;
    State _next = State::Init;

    /// The page's "wlogin" or "login" in flight; a new code drops it.
    CallSlot _step;
    bool _mainSceneRequested = false;

    RetrySchedule _retries;
    std::mt19937 _random{std::random_device{}()};
    /// The whole seconds the countdown shows; 0 while a try is going on, -1 when hidden.
    std::int32_t _shownSeconds = -1;

    engine::ScopedListener _onLogin;
    engine::ScopedListener _onUserAgreement;
    engine::ScopedListener _onCloseUserAgreement;
    engine::ScopedListener _onRetryNow;
};
