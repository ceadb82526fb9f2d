/*
 * Keeps the list of server calls in flight and the session they are sent under. MakeRequest fixes
 * a call's address, token and cipher at the moment it is made and puts it in _requests; Update
 * advances that list each frame, queues and counts failures, then drops what has ended. Awake must
 * come before Connect, since it sets the addresses and the bootstrap key. The handshake travels
 * through the same list, so OnConnect runs from inside Update. The ad notice is a separate
 * sequence, outside both the list and the error queue.
 */
#include "client/net/network.h"

#include <algorithm>
#include <utility>

#include "engine/core/reflect.h"
#include "engine/http/http_client.h"
#include "engine/json/json_reader.h"
#include "engine/json/json_writer.h"
#include "engine/platform/device_id.h"
#include "engine/platform/guid.h"
#include "engine/text/format.h"
#include "engine/text/percent_encoding.h"
#include "wire/request_id.h"

std::string_view Network::DefaultBootstrapKey() {
    return IDLETOWER_BOOTSTRAP_KEY;
}

namespace {

constexpr char kAdCallBackSequence[] = "AdCallBack";

/// A call of the game that changes value; "wlogin" belongs to the start page's login.
bool IsGameValueCall(std::string_view id) {
    return wire::api::ChangesValue(id) && id != wire::api::WLogin::id;
}

std::string_view OutcomeName(Request::Outcome outcome) {
    switch (outcome) {
        case Request::Outcome::Answered:
            return "answered";
        case Request::Outcome::Failed:
            return "failed";
        case Request::Outcome::Cancelled:
            return "cancelled";
        // Falls to the return below the switch, which also covers a value outside the enum.
        case Request::Outcome::Pending:
            break;
    }
    return "pending";
}

}  // namespace

void Network::Reflect(engine::FieldVisitor& fields) {
    fields.Field("Url", Url);
    fields.Field("Timeout", Timeout);
    fields.Field("CallBackUrl", CallBackUrl);
}

void Network::Awake() {
    SingletonBehaviour::Awake();
    // A run may point the game at another server than the one in the scene data.
    if (const auto url = GetWorld().Settings().Option("login-url")) {
        Url = *url;
    }
    if (const auto url = GetWorld().Settings().Option("ad-callback-url")) {
        CallBackUrl = *url;
    }
    // Copied after the settings are applied; calls use this copy, so changing Url later does not
    // move them.
    _loginUrl = Url;
    _gameUrl.clear();
    _requests.clear();
    _remove.clear();
    _errors.clear();
    _connected = false;
    _token.clear();
    // MakeRequest dereferences the cipher for every call with a body, so one must be in place
    // before the first Connect.
    _cryption = std::make_shared<NoCryption>();
    const auto key = GetWorld().Settings().Option("bootstrap-key");
    _bootstrapKey = key ? *key : std::string(DefaultBootstrapKey());
    // May be null: a Request without a bootstrap cipher reports an answer it cannot open as a
    // client failure.
    _bootstrapCipher = Cryption::Create(_bootstrapKey);
}

void Network::OnDestroy() {
    SingletonBehaviour::OnDestroy();
    StopSequence(kAdCallBackSequence);
    // Calls in flight are abandoned with the service (counted, as every ended call is).
    for (const auto& call : _requests) {
        GetWorld().GetCounters().Add("abandoned:" + call.request->Id());
    }
    _requests.clear();
    _remove.clear();
}

std::shared_ptr<IRequest> Network::Send(std::string_view id, std::string_view json,
                                        Request::CallbackHandler callbackHandler,
                                        Request::ErrorHandler errorHandler) {
    return MakeRequest(id, json, std::move(callbackHandler), std::move(errorHandler),
                       RequestId::New());
}

std::shared_ptr<Request> Network::MakeRequest(std::string_view id, std::string_view json,
                                              Request::CallbackHandler callbackHandler,
                                              Request::ErrorHandler errorHandler,
                                              RequestId requestId) {
    // Until SetGameURL is called, and again after Connect clears the game address, calls go to the
    // login server.
    const std::string& url = _gameUrl.empty() ? _loginUrl : _gameUrl;
    // An empty text skips the cipher and is posted as an empty body.
    auto transfer = json.empty()
                        ? CreatePostRequest(url, id, requestId)
                        : CreatePostRequest(url, id, _cryption->ConductEncryption(json), requestId);
    // The request keeps the cipher it was sent with, so its answer still opens after a handshake
    // has replaced _cryption.
    auto request =
        std::make_shared<Request>(std::string(id), transfer, _cryption, std::move(requestId));
    request->SetCallbackHandler(std::move(callbackHandler));
    request->SetErrorHandler(std::move(errorHandler));
    // Connect clears this flag before it sends, so the handshake itself, already under the
    // bootstrap key, gets no second cipher.
    if (_connected) {
        request->SetBootstrapCipher(_bootstrapCipher);
    }
    // The request counts this limit down in frame time, apart from the transfer's own limit: with
    // 10 seconds and frames of 0.5, an unfinished call fails on its 20th Update.
    request->Send(static_cast<float>(Timeout));
    _requests.push_back({request, transfer});
    GetWorld().GetCounters().Add("request:" + std::string(id));
    if (IsGameValueCall(id)) {
        ++_valueCallsMade;
    }
    return request;
}

std::shared_ptr<engine::HttpRequest> Network::CreatePostRequest(const std::string& url,
                                                                std::string_view id,
                                                                std::string text,
                                                                const RequestId& requestId) {
    return GetWorld().Http().Post(url, std::move(text),
                                  {{"Content-Type", "application/json;charset=utf-8"},
                                   {"url", std::string(id)},
                                   {"token", _token},
                                   {wire::kRequestIdHeader, requestId.text}},
                                  Timeout);
}

std::shared_ptr<engine::HttpRequest> Network::CreatePostRequest(const std::string& url,
                                                                std::string_view id,
                                                                const RequestId& requestId) {
    return CreatePostRequest(url, id, std::string(), requestId);
}

void Network::Update() {
    const float deltaTime = GetTime().DeltaTime();
    // Handlers may send calls; the count is read again before each step so they run this frame.
    for (std::size_t i = 0; i < _requests.size(); ++i) {
        // A copy, not a reference: a handler that sends a call appends to _requests, which may
        // move its elements.
        const InFlight call = _requests[i];
        call.request->Update(deltaTime);
        if (call.request->Remove()) {
            // The call's handlers have already run inside its Update, so a failure handler does
            // not yet find this failure in the count or the queue.
            NoteFailure(*call.request);
            AddErrorMessage(call.request->Error(), call.transfer && call.transfer->ReachedServer());
            _remove.push_back(call.request);
        }
    }
    // Ended calls are erased only after the loop, because erasing inside it would shift the
    // indexes it walks by.
    for (const auto& finished : _remove) {
        // Every call ends once, one way; counted so that runs can check it.
        GetWorld().GetCounters().Add(std::string(OutcomeName(finished->GetOutcome())) + ":" +
                                     finished->Id());
        std::erase_if(_requests, [&](const InFlight& call) { return call.request == finished; });
    }
    _remove.clear();
}

void Network::AddErrorMessage(const std::optional<NetError>& error, bool reachedServer) {
    if (!error) {
        return;
    }
    GetLog().Warning(engine::Format("id:{0}, msg:{1}", {error->errorCode, error->errorMsg}));
    GetWorld().GetCounters().Add("error:" + std::to_string(error->errorCode));
    _errors.push_back({*error, reachedServer});
}

// Answered and cancelled calls carry no error and so are not counted. A timed-out value call, with
// code 1000 and the show-message action, is.
void Network::NoteFailure(const Request& request) {
    const auto& error = request.Error();
    if (!error || error->action == wire::kActionBackToStart || !IsGameValueCall(request.Id())) {
        return;
    }
    ++_valueCallFailures;
}

int Network::ValueCallsOut() const {
    int out = 0;
    for (const InFlight& call : _requests) {
        // An ended call stays listed until Update finishes, so a handler asking here would
        // otherwise count its own call as still out.
        if (call.request->GetOutcome() == Request::Outcome::Pending &&
            IsGameValueCall(call.request->Id())) {
            ++out;
        }
    }
    return out;
}

std::int32_t Network::ConsumeValueCallFailures() {
    return std::exchange(_valueCallFailures, 0);
}

std::optional<NetError> Network::ConsumeError() {
    if (_errors.empty()) {
        return std::nullopt;
    }
    QueuedError oldest = std::move(_errors.front());
    _errors.pop_front();
    _lastConsumedReachedServer = oldest.reachedServer;
    return std::move(oldest.error);
}

void Network::Connect() {
    ++_handshakes;
    // Failures of the session that ends here are the old game's.
    _valueCallFailures = 0;
    _connected = false;
    // Comes before the key check, so the old handshake is dropped even when no new one can be
    // sent.
    _handshake.Cancel();
    auto bootstrap = Cryption::Create(_bootstrapKey);
    if (!bootstrap) {
        // Nothing was sent.
        AddErrorMessage(ClientNetError(), false);
        return;
    }
    // Must be installed before Call below, which enciphers the body at once.
    _cryption = std::move(bootstrap);
    _gameUrl.clear();
    // Read once and kept for later handshakes.
    if (_deviceId.empty()) {
        _deviceId = engine::DeviceId(GetWorld().DataFolder(), GetLog());
    }
    _handshake = Call(*this, wire::api::Connect{}, ConnectReq{_deviceId}, &Network::OnConnect,
                      &Network::OnConnectFailed);
}

void Network::OnConnect(const ConnectResp& answer) {
    // A session key AES can't use ends the handshake as a failed call; the next Connect retries.
    auto session = Cryption::Create(answer.signKey);
    if (!session) {
        AddErrorMessage(ClientNetError(), true);
        return;
    }
    // Token and cipher change only once the key has proved usable, so a bad answer never leaves a
    // new token beside the old cipher.
    _token = answer.token;
    _cryption = std::move(session);
    _connected = true;
}

// An unreadable answer was opened by the Request, which therefore ended as answered and holds no
// error for Update to queue.
void Network::OnConnectFailed(CallEnd end) {
    // A failed call has queued its own error; an unreadable answer ends the handshake as one.
    if (end == CallEnd::AnswerUnreadable) {
        AddErrorMessage(ClientNetError(), true);
    }
}

void Network::SetGameURL(std::string_view url) {
    GetLog().Info("game server url:" + std::string(url));
    // Calls already in flight keep the address they were posted to; an empty url sends later calls
    // back to the login server.
    _gameUrl = std::string(url);
}

// The query is appended with its own "?", so CallBackUrl must not already contain one. An `extra`
// of "a&b" goes out as "a%26b".
void Network::CreateAdCallBack(std::string_view extra, std::function<void()> callBack) {
    std::string url =
        CallBackUrl + "?trans_id=" + engine::NewGuid() + "&extra=" + engine::PercentEncode(extra);
    StartSequence(kAdCallBackSequence, SendAdCallBack(std::move(url), std::move(callBack)));
}

// The parameters are taken by value because the sequence outlives the call that starts it, and
// references could dangle after the first wait.
engine::Sequence Network::SendAdCallBack(std::string url, std::function<void()> callBack) {
    const auto request = GetWorld().Http().Get(url, {}, Timeout);
    // Success and failure alike end the report; neither status nor body is read. The wait is a
    // named variable because its condition owns something (see engine/core/sequence.h).
    const engine::WaitUntil finished{[request] { return request->IsFinished(); }};
    co_await finished;
    if (callBack) {
        callBack();
    }
}
