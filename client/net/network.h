// The one gateway to the game server. Screens and services call it with CallServer (below): a
// descriptor of wire/api_calls.h, its request record (none for a NoBody call), a success handler
// that takes the answer record, and an optional failure handler; the call belongs to its owner
// component and is cancelled when the owner goes (see server_call.h). Underneath, every call is
// Send: an API id, the JSON text of a request record (empty: no body), a handler of the answer
// record's JSON text and an optional failure handler. Calls are posted with the headers
// "Content-Type", "url" (the API id), "token" and the request id (wire/request_id.h; see
// server_call.h), their bodies enciphered with the cipher in force; each frame the calls in flight
// are advanced, timed out, and their answers opened. Failures are logged and queued for the screen
// in front, which takes them one per frame with ConsumeError.
//
// A call that changes value (wire::api::kChangesValue) and fails leaves the client unsure where
// the server stands: when it timed out, lost its answer or was refused (all but action 2, which
// goes back to the start screen and logs in anyway), it is counted, and the model takes the count
// with ConsumeValueCallFailures and asks for the player's state. "wlogin" is the start page's own
// and is not counted.
//
// The session: Connect sends the device id under the bootstrap key and installs the token and
// session key of the answer (a newer Connect drops a handshake still in flight); SetGameURL moves
// later calls from the login server to the game server. The token and the keys are never logged. A
// call made under the session key also reads a refusal with action 2 sent under the bootstrap key,
// and nothing else from it: that is how a server that does not know the session tells the client to
// log in again (see request.h).
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/app/singleton_behaviour.h"
#include "client/net/net_error.h"
#include "client/net/request.h"
#include "client/net/server_call.h"
#include "engine/json/json_writer.h"
#include "wire/api_calls.h"
#include "wire/cryption.h"
#include "wire/session_records.h"

class Network : public SingletonBehaviour<Network> {
  public:
    using ConnectReq = wire::Network::ConnectReq;
    using ConnectResp = wire::Network::ConnectResp;

    /// Address of the login server; a run's "login-url" setting replaces it.
    std::string Url;
    /// Time limit of one call, in whole seconds.
    std::int32_t Timeout = 10;
    /// Address of the ad-completion notice; a run's "ad-callback-url" setting replaces it.
    std::string CallBackUrl;

    /// The pipeline's own primitive, under Call; screens use CallServer. Sent under a new
    /// request id.
    std::shared_ptr<IRequest> Send(std::string_view id, std::string_view json,
                                   Request::CallbackHandler callbackHandler,
                                   Request::ErrorHandler errorHandler = nullptr);

    /// A call of `call` with `request` (a record of one of the call's forms) for `owner`, under a
    /// new request id.
    template <class Caller, class ApiCall, class RequestRecord, class OnAnswer,
              class OnFailure = std::nullptr_t>
    requires(!ApiCall::kNoBody) CallHandle
        Call(Caller& owner, ApiCall call, const RequestRecord& request, OnAnswer onAnswer,
             OnFailure onFailure = nullptr) {
        return CallAs(RequestId::New(), owner, call, request, std::move(onAnswer),
                      std::move(onFailure));
    }
    /// A call sent with no body.
    template <class Caller, class ApiCall, class OnAnswer, class OnFailure = std::nullptr_t>
    requires(ApiCall::kNoBody) CallHandle
        Call(Caller& owner, ApiCall call, OnAnswer onAnswer, OnFailure onFailure = nullptr) {
        return CallAs(RequestId::New(), owner, call, std::move(onAnswer), std::move(onFailure));
    }
    /// Call under the given request id (CallSlot::Send).
    template <class Caller, class ApiCall, class RequestRecord, class OnAnswer,
              class OnFailure = std::nullptr_t>
    requires(!ApiCall::kNoBody) CallHandle
        CallAs(RequestId requestId, Caller& owner, ApiCall call, const RequestRecord& request,
               OnAnswer onAnswer, OnFailure onFailure = nullptr) {
        static_assert(ApiCall::template kHasForm<RequestRecord, net_detail::AnswerOf<OnAnswer>>,
                      "the request and the record the handler takes must be a form of this call");
        return StartCall(std::move(requestId), owner, call, engine::ToJson(request),
                         std::move(onAnswer), std::move(onFailure));
    }
    template <class Caller, class ApiCall, class OnAnswer, class OnFailure = std::nullptr_t>
    requires(ApiCall::kNoBody) CallHandle CallAs(RequestId requestId, Caller& owner, ApiCall call,
                                                 OnAnswer onAnswer, OnFailure onFailure = nullptr) {
        static_assert(ApiCall::template kHasForm<wire::NoBody, net_detail::AnswerOf<OnAnswer>>,
                      "the handler must take the answer record of this call");
        return StartCall(std::move(requestId), owner, call, std::string(), std::move(onAnswer),
                         std::move(onFailure));
    }
    /// The oldest queued failure, removed from the queue; nothing when none waits.
    std::optional<NetError> ConsumeError();
    /// Whether the failure ConsumeError last handed out met a server: an answer that failed or
    /// did not read, a refusal, a reset or a time limit after connecting. False for a call that
    /// never connected (offline, the name not resolved, the port closed) or was never sent, and
    /// before any failure was taken. A retry after such a failure costs the server nothing.
    bool LastConsumedReachedServer() const { return _lastConsumedReachedServer; }
    /// Calls that change value and failed since the last take (see above); the count is cleared.
    std::int32_t ConsumeValueCallFailures();
    /// Calls that change value made so far ("wlogin" aside), and those of them still out: an
    /// answer of the player's state is only whole if none went out or was in flight meanwhile.
    std::int64_t ValueCallsMade() const { return _valueCallsMade; }
    int ValueCallsOut() const;

    /// Tells the ad-completion address that an ad finished: a GET of CallBackUrl with a fresh
    /// transaction id and `extra` (percent-encoded, so it stays one parameter); `callBack` runs
    /// once the answer, or the failure, is in. Abandoned if the service goes first.
    void CreateAdCallBack(std::string_view extra, std::function<void()> callBack);

    bool Connected() const { return _connected; }
    void Connect();
    void SetGameURL(std::string_view url);
    /// The start page has set the game server's address, and no new handshake has cleared it.
    bool HasGameURL() const { return !_gameUrl.empty(); }
    /// Handshakes started so far: a login belongs to the one it was made under.
    std::int32_t HandshakeCount() const { return _handshakes; }

    /// The bootstrap key of this build; a run's "bootstrap-key" setting replaces it.
    static std::string_view DefaultBootstrapKey();

    void Reflect(engine::FieldVisitor& fields) override;

  protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

  private:
    template <class Caller, class ApiCall, class OnAnswer, class OnFailure>
    CallHandle StartCall(RequestId requestId, Caller& owner, ApiCall call, const std::string& json,
                         OnAnswer onAnswer, OnFailure onFailure);
    std::shared_ptr<Request> MakeRequest(std::string_view id, std::string_view json,
                                         Request::CallbackHandler callbackHandler,
                                         Request::ErrorHandler errorHandler, RequestId requestId);
    /// Counts a failed value call (see above).
    void NoteFailure(const Request& request);
    void OnConnect(const ConnectResp& answer);
    void OnConnectFailed(CallEnd end);
    engine::Sequence SendAdCallBack(std::string url, std::function<void()> callBack);
    void AddErrorMessage(const std::optional<NetError>& error, bool reachedServer);
    std::shared_ptr<engine::HttpRequest> CreatePostRequest(const std::string& url,
                                                           std::string_view id, std::string text,
                                                           const RequestId& requestId);
    std::shared_ptr<engine::HttpRequest> CreatePostRequest(const std::string& url,
                                                           std::string_view id,
                                                           const RequestId& requestId);

    std::string _loginUrl;
    std::string _gameUrl;
    /// A call in flight with its transfer, held here too so that how it ended can still be read
    /// once the call has let it go.
    struct InFlight {
        std::shared_ptr<Request> request;
        std::shared_ptr<engine::HttpRequest> transfer;
    };
    struct QueuedError {
        NetError error;
        bool reachedServer = false;
    };
    std::vector<InFlight> _requests;
    std::vector<std::shared_ptr<Request>> _remove;
    std::string _token;
    bool _connected = false;
    std::deque<QueuedError> _errors;
    bool _lastConsumedReachedServer = false;
    std::int32_t _valueCallFailures = 0;
    std::int64_t _valueCallsMade = 0;
    std::int32_t _handshakes = 0;
    std::shared_ptr<ICryption> _cryption;
    std::string _bootstrapKey;
    /// Null when the bootstrap key is one AES cannot use.
    std::shared_ptr<ICryption> _bootstrapCipher;
    /// The handshake in flight: a newer one replaces it, so that a late answer of an older one
    /// never installs its session over the newer one's.
    CallSlot _handshake;
    std::string _deviceId;
};

template <class Caller, class ApiCall, class OnAnswer, class OnFailure>
CallHandle Network::StartCall(RequestId requestId, Caller& owner, ApiCall call,
                              const std::string& json, OnAnswer onAnswer, OnFailure onFailure) {
    static_assert(std::is_base_of_v<engine::Component, Caller>, "a call belongs to a component");
    const engine::Ref<Caller> self(owner);
    // The call cancels itself once its owner is gone, before it could run a handler; the
    // checks below only turn the Ref into the owner's own type.
    Request::CallbackHandler onText = [self, onAnswer, onFailure](const std::string& answer) {
        if (Caller* target = self.Get()) {
            HandleAnswer(ApiCall{}, *target, onAnswer, answer, onFailure);
        }
    };
    Request::ErrorHandler onFailed;
    if constexpr (!std::is_null_pointer_v<OnFailure>) {
        onFailed = [self, onFailure] {
            if (Caller* target = self.Get()) {
                net_detail::RunFailure(*target, onFailure, CallEnd::Failed);
            }
        };
    }
    auto request =
        MakeRequest(call.id, json, std::move(onText), std::move(onFailed), std::move(requestId));
    request->SetOwner(self);
    return CallHandle(request);
}

/// The one way a screen or service calls the server: Network::Call through the running
/// service. Without one it logs an error naming the call and sends nothing; the handle then
/// reads as not in flight.
template <class Caller, class ApiCall, class... Rest>
CallHandle CallServer(Caller& owner, ApiCall call, Rest&&... rest) {
    const auto& network = Network::Instance();
    if (!network) {
        owner.GetLog().Error(std::string(call.id) + ": no network to send the call with");
        return {};
    }
    return network->Call(owner, call, std::forward<Rest>(rest)...);
}

template <class Caller, class ApiCall, class... Rest>
CallHandle CallSlot::Send(Caller& owner, ApiCall call, Rest&&... rest) {
    const auto& network = Network::Instance();
    if (!network) {
        owner.GetLog().Error(std::string(call.id) + ": no network to send the call with");
        return {};
    }
    // Taken before the new call replaces the old one, whose trace decides it.
    RequestId requestId = NextRequestId();
    *this = network->CallAs(std::move(requestId), owner, call, std::forward<Rest>(rest)...);
    return _call;
}
