#include "client/app/start_page.h"

#include <cmath>
#include <cstddef>
#include <string_view>
#include <utility>

#include "client/app/game_address.h"
#include "client/app/scene_loader.h"
#include "client/model/config.h"
#include "client/model/login_fill.h"
#include "client/model/model.h"
#include "client/net/network.h"
#include "client/platform/host_records.h"
#include "client/platform/sdk_manager.h"
#include "client/services/audio_manager.h"
#include "client/services/time_utils.h"
#include "client/ui/view_text.h"
#include "engine/core/reflect.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/json/json_reader.h"
#include "engine/store/key_value_store.h"
#include "engine/text/format.h"
#include "wire/field_check.h"
#include "wire/login_records.h"

namespace {

constexpr float kWaitSeconds = RetrySchedule::kFirstWaitSeconds;
// A reload logs in from the handshake again (three calls and the progress bar), so no answer may
// ask for one so soon that the client logs in over and over. A reload time of 0 or less names no
// time at all and is held at a minute; a positive one is honoured down to the start page's own
// wait between tries. The reference server asks for one an hour.
constexpr float kReloadWithoutTimeSeconds = 60;
constexpr float kReloadFloorSeconds = kWaitSeconds;
// The host's install data is a small JSON object naming the inviter; it is sent back to the host
// whole, so a longer one is dropped.
constexpr std::size_t kMaxInstallData = 1024;
constexpr float kTipsHoldSeconds = 0.5f;
// The server's refusal of a "login" for a player it does not know, or not on this device: no
// retry can change that, so the page goes back to the WeChat login.
constexpr std::int32_t kAccountGoneCode = 8;
// What the retry countdown shows while a try is going on.
constexpr std::int32_t kShowsTrying = 0;
constexpr std::int32_t kShowsNothing = -1;
constexpr char kProgressSequence[] = "Progress";
constexpr char kTipsSequence[] = "Tips";

using wire::StartPage::LoginReq;
using wire::StartPage::LoginResp;
using wire::StartPage::WReq;
using wire::StartPage::WResponse;

engine::ScopedListener Listen(const engine::Ref<engine::Button>& button,
                              std::function<void()> handler) {
    return button ? button->onClick.Connect(std::move(handler)) : engine::ScopedListener{};
}

}  // namespace

void StartPage::Reflect(engine::FieldVisitor& fields) {
    fields.Field("Login", Login);
    fields.Field("AgreeToggle", AgreeToggle);
    fields.Field("TipsLabel", TipsLabel);
    fields.Field("TipsBg", TipsBg);
    fields.Field("ProgressLabel", ProgressLabel);
    fields.Field("ProgressSlider", ProgressSlider);
    fields.Field("AllLogin", AllLogin);
    fields.Field("UserAgreement", UserAgreement);
    fields.Field("CloseUserAgreement", CloseUserAgreement);
    fields.Field("AgreementInfo", AgreementInfo);
    fields.Field("RetryPanel", RetryPanel);
    fields.Field("RetryLabel", RetryLabel);
    fields.Field("RetryNow", RetryNow);
    fields.Method("WLoginCallBack", [this](const std::string& code) { WLoginCallBack(code); });
}

void StartPage::Awake() {
    _onLogin = Listen(Login, [this] { OnLogin(); });
    _onUserAgreement = Listen(UserAgreement, [this] { SetShown(AgreementInfo, true); });
    _onCloseUserAgreement = Listen(CloseUserAgreement, [this] { SetShown(AgreementInfo, false); });
    _onRetryNow = Listen(RetryNow, [this] { OnRetryNow(); });
    _waitTime = 0;
    _next = State::Init;
    _state = State::Init;
    _loginResp = {};
}

// A stored value that could not have come from a good "wlogin" answer is treated as absent, so
// that the device logs in as a new one.
std::string StartPage::StoredText(std::string_view key,
                                  std::string_view (*fault)(std::string_view)) const {
    std::string value = GetWorld().Store().GetString(key);
    if (value.empty()) {
        return value;
    }
    if (const std::string_view why = fault(value); !why.empty()) {
        GetLog().Warning("stored " + std::string(key) + " ignored: " + std::string(why));
        return {};
    }
    return value;
}

void StartPage::Start() {
    _playerId = StoredText(kPlayerIdKey, wire::IdFault);
    _serverURL = StoredText(kServerUrlKey, wire::AddressFault);
    if (_playerId.empty() || _serverURL.empty()) {
        return;
    }
    // Only the address in memory moves: the stored one stays what the server handed out.
    const std::string current =
        GameAddressToUse(_serverURL, GetWorld().Settings().Option(kLocalGameUrlOption));
    if (current != _serverURL) {
        GetLog().Info(
            "the stored game address is that of an earlier server on this machine; "
            "logging in at " +
            current);
        _serverURL = current;
    }
    ShowLogin(false);
    Network::Instance()->Connect();
    _currentPro = 0;
    _progress = 0;
    _state = State::Connect;
    StartProgress();
}

void StartPage::OnLogin() {
    if (!AgreeToggle || !AgreeToggle->IsOn()) {
        ShowTips(LocalizedText("user_agreement_sure"));
        return;
    }
    ShowLogin(false);
    _currentPro = 0;
    _progress = 0;
    StartProgress();
    if (const auto& audio = AudioManager::Instance()) {
        audio->PlayAudio("click");
    }
    SDKManager& sdk = *SDKManager::Instance();
    if (!sdk.isWAppInstalled()) {
        ShowTips(LocalizedText("wechat_notInstall"));
        ShowLogin(true);
        return;
    }
    sdk.WLogin();
    _state = State::SDKLogin;
}

// The host may answer late or more than once. A code restarts the login under a new session;
// the page's own step in flight goes with the old one, so that its answer cannot interleave with
// the new steps. Two states are kept from it. In Init no WeChat login was asked for: a code there
// would skip the user agreement, and on a fresh page no progress sequence runs that could ever
// load the main scene. In Loading the player is set up and the main scene is about to load: a
// new handshake would clear the game address and replace the session under the main page's
// first calls, and the login controls would let a tap reset the bar short of the load.
void StartPage::WLoginCallBack(const std::string& code) {
    if (_state == State::Init || _state == State::Loading) {
        GetLog().Warning("WeChat login answer ignored: no WeChat login is going on");
        return;
    }
    if (code.empty()) {
        ShowLogin(true);
        return;
    }
    if (code.size() > wire::kMaxIdLength) {
        GetLog().Warning("WeChat login answer ignored: the code is longer than its cap");
        ShowLogin(true);
        return;
    }
    _step.Cancel();
    // A new code starts a new login, not a retry of the last one.
    HideRetry();
    Network::Instance()->Connect();
    _code = code;
    _state = State::Connect;
}

// Only the wait is cut short: the failures counted so far still set the waits after this try.
void StartPage::OnRetryNow() {
    if (_state != State::Wait || _next != State::Connect) {
        return;
    }
    if (const auto& audio = AudioManager::Instance()) {
        audio->PlayAudio("click");
    }
    Retry();
}

void StartPage::Update() {
    switch (_state) {
        case State::Init:
        case State::SDKLogin:
        case State::Loading:
            break;
        case State::Connect: {
            _progress = 0.3f;
            if (CheckError()) {
                RetryLater(Network::Instance()->LastConsumedReachedServer());
                break;
            }
            Network& network = *Network::Instance();
            if (!network.Connected()) {
                break;
            }
            if (_playerId.empty() || _serverURL.empty()) {
                SendWLogin();
            } else {
                network.SetGameURL(_serverURL);
                SendLogin(_playerId);
            }
            break;
        }
        case State::WLogin:
        case State::Login:
            if (const auto error = CheckError()) {
                OnLoginStepError(*error, Network::Instance()->LastConsumedReachedServer());
            }
            break;
        case State::Config: {
            // A failed or unreadable "config" leaves the login half done: start over from the
            // button.
            const Config& config = *Config::Instance();
            if (config.IsReady()) {
                ApplyLogin();
            } else if (config.AnswerUnreadable()) {
                ShowTips(LocalizedText("net_error"));
                WaitThen(State::Init);
            } else if (CheckError()) {
                WaitThen(State::Init);
            }
            break;
        }
        case State::Wait:
            _waitTime -= GetTime().DeltaTime();
            if (_waitTime <= 0) {
                if (_next == State::Init) {
                    ShowLogin(true);
                    _playerId.clear();
                    _serverURL.clear();
                    _state = State::Init;
                } else {
                    Retry();
                }
            } else if (_next == State::Connect) {
                ShowRetry();
            }
            break;
    }
}

std::optional<NetError> StartPage::CheckError() {
    auto error = Network::Instance()->ConsumeError();
    if (error && error->action == wire::kActionShowMessage) {
        ShowTips(error->errorMsg);
    }
    return error;
}

void StartPage::WaitThen(State next) {
    _state = State::Wait;
    _waitTime = kWaitSeconds;
    _next = next;
    if (next == State::Init) {
        HideRetry();
    }
}

void StartPage::RetryLater(bool reachedServer) {
    _state = State::Wait;
    _waitTime = _retries.NextWait(reachedServer, _random);
    _next = State::Connect;
    ShowRetry();
}

void StartPage::Retry() {
    Network::Instance()->Connect();
    _state = State::Connect;
    ShowRetry();
}

void StartPage::OnLoginStepError(const NetError& error, bool reachedServer) {
    const bool accountGone = _state == State::Login && error.errorCode == kAccountGoneCode;
    if (HoldsStoredAccount() && !accountGone) {
        RetryLater(reachedServer);
    } else {
        WaitThen(State::Init);
    }
}

void StartPage::ShowRetry() {
    SetShown(RetryPanel, true);
    const std::int32_t seconds =
        _state == State::Wait ? static_cast<std::int32_t>(std::ceil(_waitTime)) : kShowsTrying;
    if (seconds == _shownSeconds) {
        return;
    }
    _shownSeconds = seconds;
    SetLabel(RetryLabel, seconds == kShowsTrying
                             ? LocalizedText("net_retrying")
                             : LocalizedFormat("net_retry_countdown", {seconds}));
}

void StartPage::HideRetry() {
    SetShown(RetryPanel, false);
    _shownSeconds = kShowsNothing;
}

void StartPage::SendWLogin() {
    WReq request;
    request.code = _code;
    std::string install = SDKManager::Instance()->GetInstallData();
    if (install.size() > kMaxInstallData) {
        GetLog().Warning("install data ignored: longer than its cap");
        install.clear();
    }
    if (!install.empty()) {
        const auto share = engine::FromJson<ShareJson>(install);
        if (!share) {
            GetLog().Warning("install data unreadable, no inviter sent: " + share.error);
        } else if (const std::string_view fault = wire::IdFault(share.value.playerId);
                   !fault.empty() && !share.value.playerId.empty()) {
            GetLog().Warning("install data's inviter ignored: " + std::string(fault));
        } else {
            request.shareId = share.value.playerId;
        }
    }
    _step = CallServer(
        *this, wire::api::WLogin{}, request,
        [this, install](const WResponse& who) { OnWLogin(who, install); },
        &StartPage::OnLoginStepFailed);
    _state = State::WLogin;
}

void StartPage::OnLoginStepFailed(CallEnd end) {
    if (end == CallEnd::AnswerUnreadable) {
        ShowTips(LocalizedText("net_error"));
        OnLoginStepError(ClientNetError(), true);
    }
}

void StartPage::OnWLogin(const WResponse& who, const std::string& install) {
    _playerId = who.playerId;
    Network::Instance()->SetGameURL(who.serverURL);
    if (who.isNewPlayer) {
        SDKManager& sdk = *SDKManager::Instance();
        sdk.SDKRegister(_playerId);
        if (!who.shareId.empty()) {
            sdk.ShareSuccess("shareId=" + install + ",playerId=" + _playerId);
        }
    }
    engine::KeyValueStore& store = GetWorld().Store();
    store.SetString(kPlayerIdKey, who.playerId);
    store.SetString(kServerUrlKey, who.serverURL);
    store.Save();
    SendLogin(who.playerId);
    _progress = 0.6f;
}

void StartPage::SendLogin(const std::string& playerId) {
    _step = CallServer(*this, wire::api::Login{}, LoginReq{playerId}, &StartPage::OnLoginAnswer,
                       &StartPage::OnLoginStepFailed);
    _state = State::Login;
}

void StartPage::OnLoginAnswer(const LoginResp& answer) {
    _loginResp = answer;
    _retries.Reset();
    HideRetry();
    Config::Instance()->Init();
    _progress = 0.8f;
    _state = State::Config;
}

void StartPage::ApplyLogin() {
    _progress = 1;
    const LoginResp& login = _loginResp;
    Model& model = *Model::Instance();
    float reloadTime = TimeUtils::Translate(login.nextReloadTime);
    if (!(reloadTime >= kReloadFloorSeconds)) {
        const float held = reloadTime > 0 ? kReloadFloorSeconds : kReloadWithoutTimeSeconds;
        GetLog().Warning("login's nextReloadTime is below the floor; held at " +
                         std::to_string(static_cast<int>(held)) + " s");
        reloadTime = held;
    }
    // The model refuses a level its table lacks: the login ends as an unreadable answer does.
    if (!model.Init(login.level, login.money, TimeUtils::Translate(login.passTime), reloadTime)) {
        ShowTips(LocalizedText("net_error"));
        WaitThen(State::Init);
        return;
    }
    _state = State::Loading;

    FillPlayerFromLogin(*model.GetPlayer(), login, _playerId);
}

void StartPage::StartProgress() {
    StartSequence(kProgressSequence, Progress());
}

engine::Sequence StartPage::Progress() {
    while (true) {
        if (_currentPro >= 1) {
            // Every running sequence ends here; only the first loads and tells the host.
            if (!_mainSceneRequested) {
                _mainSceneRequested = true;
                SceneLoader::Instance()->Load();
                SDKManager::Instance()->SDKLogin();
            }
            co_return;
        }
        if (_currentPro < _progress) {
            _currentPro += 0.01f;
            const float percent = _currentPro * 100.0f;
            if (ProgressLabel) {
                ProgressLabel->SetValue(
                    engine::Format("进度:{0}%", {static_cast<std::int32_t>(percent)}));
            }
            if (ProgressSlider) {
                ProgressSlider->SetValue(_currentPro);
            }
        }
        co_await engine::EndOfFrame{};
    }
}

void StartPage::ShowTips(std::string message) {
    if (_showing) {
        return;
    }
    SetTipsVisible(true);
    _showing = true;
    StartSequence(kTipsSequence, Tips(std::move(message)));
}

engine::Sequence StartPage::Tips(std::string message) {
    _deltaTime = 0;
    if (TipsLabel) {
        TipsLabel->SetValue(std::move(message));
    }
    SetTipsAlpha(1);
    co_await engine::Seconds{kTipsHoldSeconds};
    while (_deltaTime < _time) {
        SetTipsAlpha(1 - _deltaTime / _time);
        _deltaTime += GetTime().DeltaTime();
        co_await engine::NextFrame{};
    }
    _showing = false;
    SetTipsVisible(false);
}

void StartPage::SetTipsAlpha(float alpha) {
    for (engine::Graphic* graphic : {static_cast<engine::Graphic*>(TipsLabel.Get()),
                                     static_cast<engine::Graphic*>(TipsBg.Get())}) {
        if (graphic) {
            engine::Color color = graphic->GetColor();
            color.a = alpha;
            graphic->SetColor(color);
        }
    }
}

void StartPage::SetTipsVisible(bool visible) {
    SetShown(TipsLabel, visible);
    SetShown(TipsBg, visible);
}

void StartPage::ShowLogin(bool visible) {
    SetShown(AllLogin, visible);
}
