// One server call in flight: its HTTP transfer, the cipher it was sent with, its two handlers
// and, for a typed call, the component it belongs to. Network advances it once per frame; it
// ends exactly once, by an answer (success handler, or the failure stored and the failure
// handler called), by its time limit, or by Cancel (also when its owner is gone), after which
// it calls nothing. An ended call holds no transfer.
//
// A call sent under a session key may be told under the bootstrap key that the server does not
// know its session (a server that lost it cannot answer under any other key). Anyone holds the
// bootstrap key, so only that is believed of such an answer: a refusal with action 2 (back to
// the start screen) is taken as one, without its message; anything else is a client failure.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "client/net/net_error.h"
#include "client/net/request_id.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/http/http_request.h"
#include "wire/cryption.h"
#include "wire/envelope.h"

class IRequest {
  public:
    virtual ~IRequest() = default;
    /// Ends the call without calling either handler.
    virtual void Cancel() = 0;
};

class Request final : public IRequest {
  public:
    using Response = wire::Request::Response;
    using CallbackHandler = std::function<void(const std::string&)>;
    using ErrorHandler = std::function<void()>;

    /// `id` is the call's API id, kept for counting how it ended; `requestId` the id it is sent
    /// under.
    Request(std::string id, std::shared_ptr<engine::HttpRequest> request,
            std::shared_ptr<ICryption> cryption, RequestId requestId = {})
        : _id(std::move(id)),
          _request(std::move(request)),
          _cryption(std::move(cryption)),
          _trace(std::make_shared<CallTrace>(CallTrace{std::move(requestId)})) {}

    void SetCallbackHandler(CallbackHandler handler) { _callbackHandler = std::move(handler); }
    void SetErrorHandler(ErrorHandler handler) { _errorHandler = std::move(handler); }
    /// The component the call belongs to; the first Update after it is destroyed cancels the
    /// call.
    void SetOwner(engine::Ref<engine::Component> owner) {
        _owner = std::move(owner);
        _owned = true;
    }
    /// The bootstrap cipher, for a call sent under a session key (see above).
    void SetBootstrapCipher(std::shared_ptr<ICryption> bootstrap) {
        _bootstrap = std::move(bootstrap);
    }

    /// How a call ended, each call exactly one way (or abandoned with the service).
    enum class Outcome { Pending, Answered, Failed, Cancelled };

    bool Remove() const { return _remove; }
    const std::optional<NetError>& Error() const { return _error; }
    Outcome GetOutcome() const { return _outcome; }
    const std::string& Id() const { return _id; }
    std::shared_ptr<const CallTrace> Trace() const { return _trace; }

    void Send(float timeout);
    void Update(float deltaTime);
    void Cancel() override;

  private:
    void HandleResponse();
    /// What a call believes of an answer that opened only under the bootstrap key.
    NetError BootstrapRefusal(const std::string& body) const;
    void HandleTimeout(float deltaTime);
    void HandlerNetError(std::int32_t code, std::string msg, std::int32_t action);
    void Release();

    std::string _id;
    std::shared_ptr<engine::HttpRequest> _request;
    std::shared_ptr<ICryption> _cryption;
    std::shared_ptr<ICryption> _bootstrap;
    std::shared_ptr<CallTrace> _trace;
    CallbackHandler _callbackHandler;
    ErrorHandler _errorHandler;
    engine::Ref<engine::Component> _owner;
    bool _owned = false;
    bool _remove = false;
    Outcome _outcome = Outcome::Pending;
    std::optional<NetError> _error;
    bool _send = false;
    float _timeout = 0;
};
