#include "engine/http/http_client.h"

#include <curl/curl.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <utility>

#include "engine/log/log.h"
#include "engine/platform/certificate_bundle.h"

namespace engine {

namespace {

// libcurl is restricted to these even though the address was checked, so that nothing it does
// on its own (a redirect, a scheme it guesses) can reach another protocol.
constexpr const char* kAllowedProtocols = "http,https";

struct EasyDeleter {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct UrlDeleter {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
struct HeaderListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
struct CurlTextDeleter {
    void operator()(char* text) const { curl_free(text); }
};
using CurlText = std::unique_ptr<char, CurlTextDeleter>;

bool InitialiseCurl() {
    // Once per process; libcurl's global state then lives as long as the process.
    static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return initialised;
}

char LowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return LowerAscii(x) == LowerAscii(y);
           });
}

// A header name is an HTTP token; anything else could end the header early.
bool IsValidHeaderName(std::string_view name) {
    constexpr std::string_view kSymbols = "!#$%&'*+-.^_`|~";
    return !name.empty() && std::all_of(name.begin(), name.end(), [&](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               kSymbols.find(c) != std::string_view::npos;
    });
}

// Control characters (line breaks above all) would let a value forge further header lines.
bool IsValidHeaderValue(std::string_view value) {
    return std::none_of(value.begin(), value.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return (byte < 0x20 && c != '\t') || byte == 0x7f;
    });
}

// Headers whose values decide the framing of the request; the transport sets them itself.
bool IsTransportHeader(std::string_view name) {
    return EqualsIgnoringCase(name, "Content-Length") ||
           EqualsIgnoringCase(name, "Transfer-Encoding") || EqualsIgnoringCase(name, "Expect");
}

bool IsBlank(std::string_view value) {
    return value.find_first_not_of(" \t") == std::string_view::npos;
}

long TimeoutMilliseconds(double seconds) {
    // A limit that is not a positive number fails the call almost at once instead of letting
    // it run for ever; 0 would mean "no limit" to libcurl.
    constexpr double kLongest = std::numeric_limits<int>::max();
    if (!(seconds > 0.0)) {
        return 1;
    }
    return static_cast<long>(std::clamp(std::ceil(seconds * 1000.0), 1.0, kLongest));
}

// The answer body as it arrives, under the cap.
struct AnswerSink {
    std::size_t maxBytes = 0;
    bool overCap = false;
    std::string body;
};

size_t CollectAnswer(char* data, size_t size, size_t count, void* user) {
    auto& sink = *static_cast<AnswerSink*>(user);
    const size_t bytes = size * count;
    // A count short of `bytes` makes libcurl fail the transfer; this catches answers that
    // announce no length (chunked) or a false one.
    if (bytes > sink.maxBytes - sink.body.size()) {
        sink.overCap = true;
        return 0;
    }
    try {
        sink.body.append(data, bytes);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    return bytes;
}

// The results of a transfer that ended before any connection was made. A time limit counts only
// while no connection had been made (see HttpClient::Complete).
bool EndedBeforeConnecting(CURLcode result) {
    return result == CURLE_COULDNT_RESOLVE_HOST || result == CURLE_COULDNT_RESOLVE_PROXY ||
           result == CURLE_COULDNT_CONNECT || result == CURLE_OPERATION_TIMEDOUT;
}

std::string UrlPart(CURLU* url, CURLUPart part) {
    char* text = nullptr;
    if (curl_url_get(url, part, &text, 0) != CURLUE_OK || text == nullptr) {
        return {};
    }
    const CurlText owner(text);
    return text;
}

}  // namespace

struct HttpClient::Multi {
    CURLM* handle = nullptr;

    Multi() : handle(InitialiseCurl() ? curl_multi_init() : nullptr) {}
    ~Multi() {
        if (handle != nullptr) {
            curl_multi_cleanup(handle);
        }
    }
    Multi(const Multi&) = delete;
    Multi& operator=(const Multi&) = delete;
};

// Everything libcurl reads or writes while a call is in flight. The easy handle is declared
// last so that it goes first, before the address, headers and body it points at.
struct HttpClient::Transfer {
    HttpRequest* request = nullptr;
    std::string method;
    std::string logAddress;  // scheme, host, port and path: never the query or credentials
    std::string requestBody;
    AnswerSink answer;
    // Set by libcurl's callback once a connection is made or reused, before the request goes.
    bool connected = false;
    std::unique_ptr<CURLU, UrlDeleter> address;
    std::unique_ptr<curl_slist, HeaderListDeleter> headers;
    std::unique_ptr<CURL, EasyDeleter> easy;
};

HttpClient::HttpClient(Log& log, HttpSettings settings)
    : _log(log), _settings(std::move(settings)), _multi(std::make_unique<Multi>()) {
    if (_settings.caBundle.empty()) {
        _settings.caBundle = DefaultCertificateBundle().string();
    }
    if (_multi->handle == nullptr) {
        _log.Error("HTTP: libcurl could not be started; every call will fail");
    }
}

HttpClient::~HttpClient() {
    for (auto& transfer : _transfers) {
        curl_multi_remove_handle(_multi->handle, transfer->easy.get());
        transfer->request->Finish(HttpState::Aborted, 0, {}, "aborted");
    }
    _transfers.clear();
}

std::shared_ptr<HttpRequest> HttpClient::Post(std::string_view url, std::string body,
                                              std::vector<HttpHeader> headers,
                                              double timeoutSeconds,
                                              std::optional<std::size_t> maxBodyBytes) {
    return Start("POST", url, std::move(body), headers, timeoutSeconds,
                 std::min(maxBodyBytes.value_or(_settings.maxBodyBytes), _settings.maxBodyBytes));
}

std::shared_ptr<HttpRequest> HttpClient::Get(std::string_view url, std::vector<HttpHeader> headers,
                                             double timeoutSeconds,
                                             std::optional<std::size_t> maxBodyBytes) {
    return Start("GET", url, {}, headers, timeoutSeconds,
                 std::min(maxBodyBytes.value_or(_settings.maxBodyBytes), _settings.maxBodyBytes));
}

std::shared_ptr<HttpRequest> HttpClient::Start(std::string_view method, std::string_view url,
                                               std::string body,
                                               const std::vector<HttpHeader>& headers,
                                               double timeoutSeconds, std::size_t maxBodyBytes) {
    auto request = std::make_shared<HttpRequest>(HttpRequest::Key{});
    auto refuse = [&](std::string reason) {
        _log.Warning("HTTP " + std::string(method) + " refused: " + reason);
        request->Finish(HttpState::ConnectionError, 0, {}, std::move(reason));
        return request;
    };
    if (_multi->handle == nullptr) {
        return refuse("transport unavailable");
    }

    auto transfer = std::make_unique<Transfer>();
    transfer->request = request.get();
    transfer->method = method;
    transfer->answer.maxBytes = maxBodyBytes;
    transfer->requestBody = std::move(body);

    // The same parsed address is handed to libcurl, so what was checked is what is used.
    transfer->address.reset(curl_url());
    if (transfer->address == nullptr) {
        return refuse("transport unavailable");
    }
    const std::string urlText(url);
    if (urlText.find('\0') != std::string::npos) {
        return refuse("malformed address");
    }
    const CURLUcode parsed =
        curl_url_set(transfer->address.get(), CURLUPART_URL, urlText.c_str(), 0);
    if (parsed != CURLUE_OK) {
        return refuse("malformed address (" + std::string(curl_url_strerror(parsed)) + ")");
    }
    const std::string scheme = UrlPart(transfer->address.get(), CURLUPART_SCHEME);
    if (!EqualsIgnoringCase(scheme, "http") && !EqualsIgnoringCase(scheme, "https")) {
        return refuse("address is not http or https");
    }
    const std::string port = UrlPart(transfer->address.get(), CURLUPART_PORT);
    // An address can come from outside (a server names the game server): a long one is cut.
    constexpr std::size_t kLoggedAddressBytes = 256;
    transfer->logAddress = Clipped(
        scheme + "://" + UrlPart(transfer->address.get(), CURLUPART_HOST) +
            (port.empty() ? "" : ":" + port) + UrlPart(transfer->address.get(), CURLUPART_PATH),
        kLoggedAddressBytes);

    bool hasContentType = false;
    auto addHeader = [&](const std::string& line) {
        curl_slist* list = curl_slist_append(transfer->headers.get(), line.c_str());
        if (list == nullptr) {
            return false;
        }
        (void)transfer->headers.release();
        transfer->headers.reset(list);
        return true;
    };
    for (const HttpHeader& header : headers) {
        if (!IsValidHeaderName(header.name) || !IsValidHeaderValue(header.value)) {
            return refuse("malformed header");
        }
        if (IsTransportHeader(header.name)) {
            return refuse("header " + header.name + " is set by the transport");
        }
        hasContentType = hasContentType || EqualsIgnoringCase(header.name, "Content-Type");
        // libcurl drops a header written "Name:" with nothing after it; "Name;" sends it empty.
        const std::string line =
            IsBlank(header.value) ? header.name + ";" : header.name + ": " + header.value;
        if (!addHeader(line)) {
            return refuse("transport unavailable");
        }
    }
    // Never wait for a 100-continue; and a POST without a given type is not labelled as a form.
    const bool isPost = method == "POST";
    if (!addHeader("Expect:") || (isPost && !hasContentType && !addHeader("Content-Type:"))) {
        return refuse("transport unavailable");
    }

    transfer->easy.reset(curl_easy_init());
    CURL* easy = transfer->easy.get();
    if (easy == nullptr) {
        return refuse("transport unavailable");
    }
    CURLcode setup = CURLE_OK;
    auto check = [&setup](CURLcode code) {
        if (setup == CURLE_OK) {
            setup = code;
        }
    };
    check(curl_easy_setopt(easy, CURLOPT_CURLU, transfer->address.get()));
    check(curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, kAllowedProtocols));
    check(curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, kAllowedProtocols));
    check(curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L));
    check(curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L));
    // A proxy from the environment must never stand between the game and a server on this host.
    check(curl_easy_setopt(easy, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1"));
    check(curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, TimeoutMilliseconds(timeoutSeconds)));
    check(curl_easy_setopt(easy, CURLOPT_MAXAGE_CONN, _settings.maxIdleConnectionSeconds));
    check(curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer->headers.get()));
    check(curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &CollectAnswer));
    check(curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer->answer));
    check(curl_easy_setopt(easy, CURLOPT_PRIVATE, transfer.get()));
    const curl_prereq_callback onConnected = [](void* user, char*, char*, int, int) -> int {
        static_cast<Transfer*>(user)->connected = true;
        return CURL_PREREQFUNC_OK;
    };
    check(curl_easy_setopt(easy, CURLOPT_PREREQFUNCTION, onConnected));
    check(curl_easy_setopt(easy, CURLOPT_PREREQDATA, transfer.get()));
    // 0 would mean "no limit" to libcurl; the write callback alone holds a cap of 0.
    if (maxBodyBytes > 0) {
        check(curl_easy_setopt(
            easy, CURLOPT_MAXFILESIZE_LARGE,
            static_cast<curl_off_t>(std::min(
                maxBodyBytes, static_cast<std::size_t>(std::numeric_limits<curl_off_t>::max())))));
    }
    if (!_settings.caBundle.empty()) {
        check(curl_easy_setopt(easy, CURLOPT_CAINFO, _settings.caBundle.c_str()));
    }
    if (isPost) {
        check(curl_easy_setopt(easy, CURLOPT_POST, 1L));
        check(curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE,
                               static_cast<curl_off_t>(transfer->requestBody.size())));
        check(curl_easy_setopt(easy, CURLOPT_POSTFIELDS, transfer->requestBody.data()));
    } else {
        check(curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L));
    }
    if (setup != CURLE_OK) {
        return refuse("transport setup failed (" + std::string(curl_easy_strerror(setup)) + ")");
    }
    if (curl_multi_add_handle(_multi->handle, easy) != CURLM_OK) {
        return refuse("transport unavailable");
    }
    request->_client = this;
    _transfers.push_back(std::move(transfer));
    return request;
}

void HttpClient::Advance() {
    if (_transfers.empty()) {
        return;
    }
    int running = 0;
    const CURLMcode performed = curl_multi_perform(_multi->handle, &running);
    if (performed != CURLM_OK && !_performFailureLogged) {
        _performFailureLogged = true;
        _log.Error("HTTP: " + std::string(curl_multi_strerror(performed)));
    }
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(_multi->handle, &queued)) {
        if (message->msg != CURLMSG_DONE) {
            continue;
        }
        // The message dies when its handle leaves the multi handle, so read it first.
        CURL* easy = message->easy_handle;
        const CURLcode result = message->data.result;
        char* owner = nullptr;
        if (curl_easy_getinfo(easy, CURLINFO_PRIVATE, &owner) == CURLE_OK && owner != nullptr) {
            Complete(*reinterpret_cast<Transfer*>(owner), result);
        }
    }
}

bool HttpClient::WaitForActivity(double seconds) {
    if (_transfers.empty() || !(seconds > 0.0)) {
        return false;
    }
    // A transfer libcurl has not looked at yet (started since the last Advance) has no socket
    // to wait on; one call of perform gives it one. A transfer it finishes stays queued for
    // Advance.
    int running = 0;
    curl_multi_perform(_multi->handle, &running);
    if (running < static_cast<int>(_transfers.size())) {
        return true;
    }
    constexpr double kLongestMs = std::numeric_limits<int>::max();
    const int timeoutMs =
        static_cast<int>(std::clamp(std::ceil(seconds * 1000.0), 1.0, kLongestMs));
    int ready = 0;
    if (curl_multi_poll(_multi->handle, nullptr, 0, timeoutMs, &ready) != CURLM_OK) {
        return false;
    }
    return ready > 0;
}

void HttpClient::Complete(Transfer& transfer, int result) {
    long status = 0;
    curl_easy_getinfo(transfer.easy.get(), CURLINFO_RESPONSE_CODE, &status);
    HttpRequest& request = *transfer.request;
    HttpState state = HttpState::ConnectionError;
    std::string body;
    std::string error;
    if (result == CURLE_OK && status > 0) {
        state = status >= 400 ? HttpState::HttpError : HttpState::Done;
        body = std::move(transfer.answer.body);
        if (state == HttpState::HttpError) {
            error = "HTTP status " + std::to_string(status);
            _log.Warning("HTTP " + transfer.method + " " + transfer.logAddress + " answered " +
                         std::to_string(status));
        }
    } else {
        status = 0;
        if (transfer.answer.overCap || result == CURLE_FILESIZE_EXCEEDED) {
            error = "answer body over " + std::to_string(transfer.answer.maxBytes) + " bytes";
        } else if (result == CURLE_OK) {
            error = "no answer";
        } else {
            error = curl_easy_strerror(static_cast<CURLcode>(result));
        }
        _log.Warning("HTTP " + transfer.method + " " + transfer.logAddress + " failed: " + error);
    }
    // The callback misses a connection that failed in its TLS handshake; the result says so.
    const bool reachedServer =
        transfer.connected || !EndedBeforeConnecting(static_cast<CURLcode>(result));
    Release(transfer);
    request.Finish(state, static_cast<int>(status), std::move(body), std::move(error));
    request._reachedServer = reachedServer;
}

void HttpClient::Abandon(HttpRequest& request) {
    const auto found =
        std::find_if(_transfers.begin(), _transfers.end(),
                     [&](const std::unique_ptr<Transfer>& t) { return t->request == &request; });
    bool reachedServer = false;
    if (found != _transfers.end()) {
        reachedServer = (*found)->connected;
        Release(**found);
    }
    request.Finish(HttpState::Aborted, 0, {}, "aborted");
    request._reachedServer = reachedServer;
}

void HttpClient::Release(Transfer& transfer) {
    curl_multi_remove_handle(_multi->handle, transfer.easy.get());
    const auto found =
        std::find_if(_transfers.begin(), _transfers.end(),
                     [&](const std::unique_ptr<Transfer>& t) { return t.get() == &transfer; });
    if (found != _transfers.end()) {
        _transfers.erase(found);
    }
}

}  // namespace engine
