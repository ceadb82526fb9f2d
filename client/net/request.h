// One server call in flight: its HTTP transfer, the cipher it was sent with, its two handlers
// and, for a typed call, the component it belongs to. Network advances it once per frame; it
// ends exactly once, by an answer (success handler, or the failure stored and the failure
// handler called), by its time limit, or by Cancel (also when its owner is gone), after which
// it calls nothing. An ended call holds no transfer.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "client/net/net_error.h"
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

    /// `id` is the call's API id, kept for counting how it ended.
    Request(std::string id, std::shared_ptr<engine::HttpRequest> request,
            std::shared_ptr<ICryption> cryption)
        : _id(std::move(id)), _request(std::move(request)), _cryption(std::move(cryption)) {}

    void SetCallbackHandler(CallbackHandler handler) { _callbackHandler = std::move(handler); }
    void SetErrorHandler(ErrorHandler handler) { _errorHandler = std::move(handler); }
    /// The component the call belongs to; the first Update after it is destroyed cancels the
    /// call.
    void SetOwner(engine::Ref<engine::Component> owner) {
        _owner = std::move(owner);
        _owned = true;
    }

    /// How a call ended, each call exactly one way (or abandoned with the service).
    enum class Outcome { Pending, Answered, Failed, Cancelled };

    bool Remove() const { return _remove; }
    const std::optional<NetError>& Error() const { return _error; }
    Outcome GetOutcome() const { return _outcome; }
    const std::string& Id() const { return _id; }

    void Send(float timeout);
    void Update(float deltaTime);
    void Cancel() override;

  private:
    void HandleResponse();
    void HandleTimeout(float deltaTime);
    void HandlerNetError(std::int32_t code, std::string msg, std::int32_t action);
    void Release();

    std::string _id;
    std::shared_ptr<engine::HttpRequest> _request;
    std::shared_ptr<ICryption> _cryption;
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
