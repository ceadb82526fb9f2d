// The engine's HTTP transport, on libcurl's multi interface. It has no thread of its own and
// never waits: Post and Get only prepare a transfer, and Advance, called once per frame from the
// main thread, moves every transfer on as far as it can without blocking and finishes those that
// are done. Calls are handed out as std::shared_ptr<HttpRequest> (see http_request.h).
//
// Supports: http and https only (the address is checked before any transfer, and libcurl is
// restricted to both as well); TLS with certificate and host name verification always on,
// against the system's CA store or a given bundle; connections kept and reused between calls to
// the same server while idle no longer than a set age; one time limit per call covering the whole
// transfer; answer bodies collected whole in memory under a size cap; request headers sent in the
// given order, bodies sent byte for byte. Does not: follow redirects (a 3xx is a Done answer),
// decompress, stream, keep cookies, authenticate. Proxies come from libcurl's usual environment
// variables.
//
// Failed calls write one warning line each, naming the method, the address without its query
// and the reason, never a body or a header value. Aborted calls write nothing.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/http/http_request.h"

namespace engine {

class Log;

struct HttpSettings {
    /// Largest answer body accepted; a larger one fails the call instead of growing memory. A call
    /// may ask for a smaller cap.
    std::size_t maxBodyBytes = 4 * 1024 * 1024;
    /// PEM file of the certificates to trust; empty means the platform's default
    /// (DefaultCertificateBundle in engine/platform/certificate_bundle.h).
    std::string caBundle;
    /// A kept connection idle longer than this is closed rather than reused. Below a server's own
    /// keep-alive limit (5 s for ours), so that a call rarely goes out on a connection the server
    /// is closing, which libcurl would quietly send again.
    long maxIdleConnectionSeconds = 4;
};

class HttpClient {
  public:
    explicit HttpClient(Log& log, HttpSettings settings = {});
    /// Aborts every call still in flight.
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    /// Starts a POST of `body` exactly as given (an empty body is sent with Content-Length 0).
    /// The transfer gives up after `timeoutSeconds` (at least one millisecond). A refused
    /// address (not http or https, malformed) or header (bad name, control characters in the
    /// value, or Content-Length, Transfer-Encoding or Expect, which the transport owns) returns
    /// a call that has already failed as ConnectionError, without any transfer. `maxBodyBytes`
    /// caps this call's answer below the client's cap (never above it); the transfer stops as
    /// soon as the answer announces or passes it.
    std::shared_ptr<HttpRequest> Post(std::string_view url, std::string body,
                                      std::vector<HttpHeader> headers, double timeoutSeconds,
                                      std::optional<std::size_t> maxBodyBytes = std::nullopt);
    /// Starts a GET; otherwise as Post.
    std::shared_ptr<HttpRequest> Get(std::string_view url, std::vector<HttpHeader> headers,
                                     double timeoutSeconds,
                                     std::optional<std::size_t> maxBodyBytes = std::nullopt);

    /// Moves every transfer on without blocking and finishes those that are done.
    void Advance();
    /// Blocks until a transfer in flight has something to do (an answer arriving, a connection
    /// opening), or `seconds` have passed (rounded up to the millisecond), whichever is first;
    /// true when woken by a transfer. Returns false at once when nothing is in flight. For a
    /// loop that would otherwise sleep while a call is out; the next Advance does the work.
    bool WaitForActivity(double seconds);
    int InFlightCount() const { return static_cast<int>(_transfers.size()); }

  private:
    friend class HttpRequest;
    struct Multi;
    struct Transfer;

    std::shared_ptr<HttpRequest> Start(std::string_view method, std::string_view url,
                                       std::string body, const std::vector<HttpHeader>& headers,
                                       double timeoutSeconds, std::size_t maxBodyBytes);
    void Complete(Transfer& transfer, int result);
    void Abandon(HttpRequest& request);
    /// Takes the transfer out of the multi handle and frees it; its request is left as it is.
    void Release(Transfer& transfer);

    Log& _log;
    HttpSettings _settings;
    std::unique_ptr<Multi> _multi;
    // Calls in flight, in the order they were made.
    std::vector<std::unique_ptr<Transfer>> _transfers;
    bool _performFailureLogged = false;
};

}  // namespace engine
