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

void Request::HandleResponse() {
    const auto readAnswer = [this]() -> std::optional<NetError> {
        if (_request->State() != engine::HttpState::Done) {
            return ClientNetError();
        }
        const auto plain = _cryption->ConductDecrypt(_request->Text());
        if (!plain) {
            return ClientNetError();
        }
        const auto envelope = engine::FromJson<Response>(*plain);
        if (!envelope) {
            return ClientNetError();
        }
        if (envelope.value.status == wire::kSuccessStatus) {
            _outcome = Outcome::Answered;
            // Taken out first: a handler may cancel its own call.
            if (auto handler = std::exchange(_callbackHandler, nullptr)) {
                handler(envelope.value.msg);
            }
            return std::nullopt;
        }
        const auto refusal = engine::FromJson<NetError>(envelope.value.msg);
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
