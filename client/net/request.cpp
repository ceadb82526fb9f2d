#include "client/net/request.h"

#include <utility>

#include "engine/json/json_reader.h"

void Request::Send(float timeout) {
    if (_send) {
        return;
    }
    _timeout = timeout;
    _send = true;
}

void Request::Update(float deltaTime) {
    if (_remove) {
        return;
    }
    // A call whose owner is gone ends as cancelled: it calls nothing and queues nothing.
    if (_owned && !_owner) {
        Cancel();
        return;
    }
    if (_request && _request->IsFinished()) {
        HandleResponse();
    } else {
        HandleTimeout(deltaTime);
    }
}

void Request::HandleTimeout(float deltaTime) {
    if (_send) {
        _timeout -= deltaTime;
    }
    if (_timeout <= 0) {
        _remove = true;
        const NetError error = ClientNetError();
        HandlerNetError(error.errorCode, error.errorMsg, error.action);
        // Whatever the transfer brings later is never looked at, so stop it now.
        Release();
    }
}

namespace {

std::optional<Request::Response> OpenEnvelope(ICryption& cipher, const std::string& body) {
    const auto plain = cipher.ConductDecrypt(body);
    if (!plain) {
        return std::nullopt;
    }
    auto envelope = engine::FromJson<Request::Response>(*plain);
    if (!envelope) {
        return std::nullopt;
    }
    return std::move(envelope.value);
}

}  // namespace

NetError Request::BootstrapRefusal(const std::string& body) const {
    const auto envelope = OpenEnvelope(*_bootstrap, body);
    if (!envelope || envelope->status == wire::kSuccessStatus) {
        return ClientNetError();
    }
    const auto refusal = engine::FromJson<NetError>(envelope->msg);
    if (!refusal || refusal.value.action != wire::kActionBackToStart) {
        return ClientNetError();
    }
    // The code tells the log what happened; the message is not shown, so it is not kept.
    return NetError{refusal.value.errorCode, "", wire::kActionBackToStart};
}

void Request::HandleResponse() {
    const auto readAnswer = [this]() -> std::optional<NetError> {
        if (_request->State() != engine::HttpState::Done) {
            return ClientNetError();
        }
        const std::string& body = _request->Text();
        const auto envelope = OpenEnvelope(*_cryption, body);
        if (!envelope) {
            return _bootstrap ? BootstrapRefusal(body) : ClientNetError();
        }
        if (envelope->status == wire::kSuccessStatus) {
            _outcome = Outcome::Answered;
            _trace->answered = true;
            // Taken out first: a handler may cancel its own call.
            if (auto handler = std::exchange(_callbackHandler, nullptr)) {
                handler(envelope->msg);
            }
            return std::nullopt;
        }
        const auto refusal = engine::FromJson<NetError>(envelope->msg);
        return refusal ? refusal.value : ClientNetError();
    };
    if (auto failure = readAnswer()) {
        HandlerNetError(failure->errorCode, std::move(failure->errorMsg), failure->action);
    }
    _remove = true;
    Release();
}

void Request::HandlerNetError(std::int32_t code, std::string msg, std::int32_t action) {
    _outcome = Outcome::Failed;
    // The client's own failures are those where the answer, if any, never reached it.
    _trace->outcomeUnknown = code == wire::kClientErrorCode;
    _trace->errorCode = code;
    _error = NetError{code, std::move(msg), action};
    if (auto handler = std::exchange(_errorHandler, nullptr)) {
        handler();
    }
}

void Request::Cancel() {
    if (_outcome == Outcome::Pending) {
        _outcome = Outcome::Cancelled;
    }
    _remove = true;
    Release();
}

void Request::Release() {
    if (_request) {
        _request->Abort();
        _request.reset();
    }
    _callbackHandler = nullptr;
    _errorHandler = nullptr;
}
