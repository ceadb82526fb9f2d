// One HTTP call as its caller sees it: its state and, once it has finished, the answer. Calls are
// made by HttpClient and held by the caller as std::shared_ptr<HttpRequest>; the client only
// watches them. So dropping the last shared_ptr of an unfinished call aborts the transfer and
// frees its transport resources, and a finished call holds no transport resources at all, only
// its answer. A call may outlive its client: if it was still in flight then, it reads Aborted.
// A call the client refuses (bad address or header) is handed out already failed; otherwise the
// state changes only inside HttpClient::Advance, HttpClient's destructor and Abort. For the main
// thread only.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace engine {

class HttpClient;

struct HttpHeader {
    std::string name;
    std::string value;
};

enum class HttpState {
    InFlight,         ///< Not finished yet; nothing to read.
    Done,             ///< Answered with a status below 400.
    HttpError,        ///< Answered with a status of 400 or above; the body is kept.
    ConnectionError,  ///< No usable answer; ErrorText says why.
    Aborted,          ///< Stopped by Abort, by dropping the handle or by the client's end.
};

std::string_view HttpStateName(HttpState state);

class HttpRequest {
  public:
    /// Only HttpClient makes calls.
    class Key {
        friend class HttpClient;
        Key() = default;
    };

    explicit HttpRequest(Key) {}
    ~HttpRequest();
    HttpRequest(const HttpRequest&) = delete;
    HttpRequest& operator=(const HttpRequest&) = delete;

    HttpState State() const { return _state; }
    /// True in every state but InFlight.
    bool IsFinished() const { return _state != HttpState::InFlight; }
    /// The answer's status for Done and HttpError, 0 otherwise.
    int StatusCode() const { return _statusCode; }
    /// The answer body for Done and HttpError, empty otherwise.
    const std::string& Text() const { return _body; }
    std::span<const std::uint8_t> Bytes() const;
    /// Why the call failed, short and fit for logs: it never holds a body or a header value.
    const std::string& ErrorText() const { return _errorText; }
    /// False while no server has been met: for a call refused before it started, and for one
    /// that failed or was aborted before a connection was made (the name not resolved, the
    /// connection refused, none made within the time limit). True once a connection was made
    /// or an open one reused, so for every answer and for failures after that (a reset, a time
    /// limit, a broken TLS handshake). Lets a caller tell "offline" from "the server failed".
    bool ReachedServer() const { return _reachedServer; }
    /// Stops an unfinished call at once and frees its transport resources (state Aborted). A
    /// finished call keeps what it has.
    void Abort();

  private:
    friend class HttpClient;

    void Finish(HttpState state, int statusCode, std::string body, std::string errorText);

    // The client running the transfer, while it runs; cleared when the call finishes.
    HttpClient* _client = nullptr;
    HttpState _state = HttpState::InFlight;
    int _statusCode = 0;
    std::string _body;
    std::string _errorText;
    bool _reachedServer = false;
};

}  // namespace engine
