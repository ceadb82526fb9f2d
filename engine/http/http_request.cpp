/*
 * Keeps the caller's end of a call, where a non-null _client marks a transfer still running. Abort
 * and the destructor pass such a call to that client, while Finish clears the pointer, so aborting
 * afterwards does nothing.
 */
#include "engine/http/http_request.h"

#include <utility>

#include "engine/http/http_client.h"

namespace engine {

std::string_view HttpStateName(HttpState state) {
    switch (state) {
        case HttpState::InFlight:
            return "in flight";
        case HttpState::Done:
            return "done";
        case HttpState::HttpError:
            return "HTTP error";
        case HttpState::ConnectionError:
            return "connection error";
        case HttpState::Aborted:
            return "aborted";
    }
    return "?";
}

HttpRequest::~HttpRequest() {
    Abort();
}

std::span<const std::uint8_t> HttpRequest::Bytes() const {
    // The span points into _body without copying, so it must not outlive the request.
    return {reinterpret_cast<const std::uint8_t*>(_body.data()), _body.size()};
}

void HttpRequest::Abort() {
    if (_client != nullptr) {
        _client->Abandon(*this);
    }
}

void HttpRequest::Finish(HttpState state, int statusCode, std::string body, std::string errorText) {
    _client = nullptr;
    _state = state;
    _statusCode = statusCode;
    _body = std::move(body);
    _errorText = std::move(errorText);
}

}  // namespace engine
