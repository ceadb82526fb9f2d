/*
 * Runs an HTTP server on the loopback address between a client and the game server, passing calls
 * on and spoiling the chosen ones. Each accepted connection gets a thread that reads its requests
 * in turn, asks Take for the fault due on a POST, and then answers, waits, breaks off or forges a
 * reply. What lies behind is reached through the functions of _backend, filled with direct calls
 * into a game object or with HTTP calls to an upstream address. Plans, counters and recorded
 * answers are shared by these threads and the owner's, under _mutex. The recorded connect answers
 * also supply the session keys for rewriting and forging later ones.
 */
#include "app/explore/fault_server.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>

#include "engine/json/json_reader.h"
#include "engine/json/json_writer.h"
#include "server/avatar_png.h"
#include "server/game_server.h"
#include "wire/api_calls.h"
#include "wire/cryption.h"
#include "wire/envelope.h"
#include "wire/request_id.h"
#include "wire/session_records.h"

namespace app {

namespace {

// One parsed request. A header sent twice keeps its last value, as the map is filled by
// assignment.
struct HttpRequest {
    std::string method;
    std::string target;                          // with the query
    std::string path;                            // without the query
    std::map<std::string, std::string> headers;  // names in lower case
    std::string body;
};

// One send may take only part of the data, so the loop drops what went out and offers the rest.
// MSG_NOSIGNAL turns a connection closed by the client into a false here; without it the signal
// could end the whole process.
bool SendAll(int socket, std::string_view data) {
    while (!data.empty()) {
        const ssize_t sent = ::send(socket, data.data(), data.size(), MSG_NOSIGNAL);
        if (sent <= 0) {
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
}

// Reads one request from the connection; false when it closed or the server stops.
bool ReadRequest(int socket, std::string& buffer, HttpRequest& request,
                 const std::atomic<bool>& stopping) {
    // Adds at least one byte to the buffer, or gives false. The 50 ms poll is what lets a thread
    // on a silent, kept-open connection notice the stop; a bare recv would block, and the
    // destructor's join with it.
    const auto fill = [&]() {
        while (!stopping) {
            pollfd ready{socket, POLLIN, 0};
            const int polled = ::poll(&ready, 1, 50);
            if (polled < 0) {
                return false;
            }
            if (polled == 0) {
                continue;
            }
            char chunk[8192];
            const ssize_t got = ::recv(socket, chunk, sizeof(chunk), 0);
            if (got <= 0) {
                return false;
            }
            buffer.append(chunk, static_cast<std::size_t>(got));
            return true;
        }
        return false;
    };
    // The buffer outlives the call: bytes of the next request that arrived with the last one are
    // found here before the socket is read again.
    std::size_t end = std::string::npos;
    while ((end = buffer.find("\r\n\r\n")) == std::string::npos) {
        if (!fill()) {
            return false;
        }
    }
    const std::string head = buffer.substr(0, end);
    buffer.erase(0, end + 4);
    request = {};
    std::size_t line = head.find("\r\n");
    request.method = head.substr(0, head.find(' '));
    const std::size_t target = request.method.size() + 1;
    // For "GET /avatar/7?s=2 HTTP/1.1" the target starts at 4 and the path ends at the question
    // mark at 13, giving "/avatar/7" as path and "/avatar/7?s=2" as target.
    const std::size_t targetEnd = head.find_first_of(" ?", target);
    request.path = target < head.size() ? head.substr(target, targetEnd - target) : std::string();
    request.target =
        target < head.size() ? head.substr(target, head.find(' ', target) - target) : std::string();
    // Here line stands on the line break before a header, so the text starts two characters on.
    // The last header has no break after it, because the head was cut before the empty line.
    while (line != std::string::npos) {
        const std::size_t next = head.find("\r\n", line + 2);
        const std::string header =
            head.substr(line + 2, next == std::string::npos ? std::string::npos : next - line - 2);
        const std::size_t colon = header.find(':');
        if (colon != std::string::npos) {
            // HTTP header names ignore case, and the lookups further on use lower case.
            std::string name = header.substr(0, colon);
            std::transform(name.begin(), name.end(), name.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            std::string value = header.substr(colon + 1);
            value.erase(0, value.find_first_not_of(' '));
            request.headers[name] = value;
        }
        line = next;
    }
    const auto length = request.headers.find("content-length");
    const std::size_t bodyLength = length == request.headers.end() ? 0 : std::stoul(length->second);
    while (buffer.size() < bodyLength) {
        if (!fill()) {
            return false;
        }
    }
    // Just the announced bytes are taken; anything beyond them belongs to the next request and
    // stays in the buffer.
    request.body = buffer.substr(0, bodyLength);
    buffer.erase(0, bodyLength);
    return true;
}

// The announced length is separate from the body so that a reply can promise more than it carries:
// Truncated never sends the rest, SendAvatar sends it afterwards.
std::string Response(int status, std::string_view body, std::size_t announced) {
    return "HTTP/1.1 " + std::to_string(status) + (status == 200 ? " OK" : " Error") +
           "\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(announced) +
           "\r\n\r\n" + std::string(body);
}

/// The request id header as it came, passed on untouched; the server judges it.
std::string RequestIdOf(const HttpRequest& request) {
    // Lowered like the parsed names, or the lookup would miss the header.
    std::string name = wire::kRequestIdHeader;
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const auto found = request.headers.find(name);
    return found == request.headers.end() ? std::string() : found->second;
}

// Lingering for zero seconds makes close abort the connection with a reset, so the client sees a
// network error instead of an orderly end.
void ResetAndClose(int socket) {
    const linger hard{1, 0};
    ::setsockopt(socket, SOL_SOCKET, SO_LINGER, &hard, sizeof(hard));
    ::close(socket);
}

}  // namespace

// Serves a game object in the same process. It is held by reference and called from the connection
// threads, so it must outlive this server.
FaultServer::FaultServer(server::GameServer& game) {
    _backend.post = [&game](const std::string& id, const std::string& token,
                            const std::string& requestId,
                            const std::string& body) -> std::optional<std::string> {
        return game.HandlePost(id, token, requestId, body);
    };
    _backend.get = [](const std::string& target) -> std::pair<int, std::string> {
        // Avatars are served as the real server serves them; ad notices are not what these
        // tests are about.
        const std::string kAvatar = "/avatar/";
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test. Any other path leaves the picture empty and ends as a 404.
        const std::string png = target.rfind(kAvatar, 0) == 0
                                    ? server::AvatarPng(target.substr(kAvatar.size()))
                                    : std::string();
        return {png.empty() ? 404 : 200, png};
    };
    _backend.refusal = [&game](const std::string& token, const std::string& id,
                               const FaultPlan& plan) -> std::optional<std::string> {
        return game.RefusalFor(token, id, plan.code, plan.message, plan.action);
    };
    // Comes last, since a connection may use _backend as soon as the accepting thread runs.
    Start();
}

// Serves a server reached over HTTP. The address is asked for anew on each call, and both
// functions can be called from several connection threads at once.
FaultServer::FaultServer(std::function<std::string()> upstream,
                         std::function<std::optional<std::string>(
                             const std::string&, const std::string&, const FaultPlan&)>
                             refusal) {
    // A client per call: the server behind may have gone and come back on another connection.
    const auto client = [upstream] {
        auto made = std::make_unique<httplib::Client>(upstream());
        // The connection limit is short so that a call made while the server is away fails soon; a
        // slow answer is given far longer.
        made->set_connection_timeout(std::chrono::seconds(2));
        made->set_read_timeout(std::chrono::seconds(30));
        return made;
    };
    _backend.post = [client](const std::string& id, const std::string& token,
                             const std::string& requestId,
                             const std::string& body) -> std::optional<std::string> {
        httplib::Headers headers{{"url", id}, {"token", token}};
        // A call without a request id is passed on without the header, not with an empty one.
        if (!requestId.empty()) {
            headers.emplace(wire::kRequestIdHeader, requestId);
        }
        const auto answer = client()->Post("/", headers, body, "application/json;charset=utf-8");
        // No answer and any status but 200 look the same to the caller; on the ordinary path Serve
        // turns both into a reset, so an upstream error status is not passed on.
        if (!answer || answer->status != 200) {
            return std::nullopt;
        }
        return answer->body;
    };
    _backend.get = [client](const std::string& target) -> std::pair<int, std::string> {
        const auto answer = client()->Get(target);
        // Unlike a failed POST, a failed fetch gets a proper reply and the connection stays open.
        if (!answer) {
            return {502, ""};
        }
        return {answer->status, answer->body};
    };
    _backend.refusal = std::move(refusal);
    Start();
}

// Opens the listening socket and learns its port before the accepting thread starts, so Url is
// usable once the constructor returns.
void FaultServer::Start() {
    _listener = ::socket(AF_INET, SOCK_STREAM, 0);
    const int on = 1;
    ::setsockopt(_listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free one, so several of these servers can run side by side;
    // getsockname then tells which it was.
    address.sin_port = 0;
    ::bind(_listener, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    ::listen(_listener, 16);
    socklen_t size = sizeof(address);
    ::getsockname(_listener, reinterpret_cast<sockaddr*>(&address), &size);
    _port = ntohs(address.sin_port);
    _acceptor = std::thread([this] { Accept(); });
}

// There is no default case, so a compiler that warns of unhandled enumerators can point out a new
// fault without a name.
std::string_view FaultName(Fault fault) {
    switch (fault) {
        case Fault::None:
            return "none";
        case Fault::Hold:
            return "hold";
        case Fault::Reset:
            return "reset";
        case Fault::Http500:
            return "http500";
        case Fault::Truncated:
            return "truncated";
        case Fault::Garbage:
            return "garbage";
        case Fault::WrongKey:
            return "wrongkey";
        case Fault::Oversized:
            return "oversized";
        case Fault::Refusal:
            return "refusal";
        case Fault::Unreadable:
            return "unreadable";
        case Fault::Delay:
            return "delay";
        case Fault::Duplicate:
            return "duplicate";
        case Fault::Reorder:
            return "reorder";
    }
    return "unknown";
}

// Counts POST calls as they arrive, including those held or broken; fetches are not in it.
std::int64_t FaultServer::TotalCalls() const {
    const std::lock_guard lock(_mutex);
    return _totalCalls;
}

// With sent at 7 this returns once the eighth answer has been counted, at the stop, or after
// limitMs. The condition is tested before sleeping, so an answer that went out since the caller
// read the count ends the wait at once.
void FaultServer::WaitForNextAnswer(std::int64_t sent, int limitMs) {
    std::unique_lock lock(_mutex);
    _answered.wait_for(lock, std::chrono::milliseconds(limitMs),
                       [&] { return _answersSent > sent || _stopping.load(); });
}

// The stop flag goes up first, so that every wait woken next finds it set. The accepting thread is
// joined before the connections are walked, because it is the one that adds to them. A delayed
// call sleeps out its time, and the join waits for it.
FaultServer::~FaultServer() {
    _stopping = true;
    Release();
    _answered.notify_all();
    _acceptor.join();
    ::close(_listener);
    for (std::thread& connection : _connections) {
        connection.join();
    }
}

// The path is appended as it is, so it must bring its own leading slash.
std::string FaultServer::Url(std::string_view path) const {
    return "http://127.0.0.1:" + std::to_string(_port) + std::string(path);
}

// Replaces an earlier plan for the same id, along with what was left of its skip and times.
void FaultServer::Plan(std::string id, FaultPlan plan) {
    const std::lock_guard lock(_mutex);
    _plans[std::move(id)] = std::move(plan);
}

// Ends the rotation too, but keeps the counts of faults injected. A call already under way keeps
// its fault, since Take handed out a copy.
void FaultServer::ClearPlans() {
    const std::lock_guard lock(_mutex);
    _plans.clear();
    _period = 0;
    _rotation.clear();
}

// The flag is raised under the lock so that a held call between its test and its sleep cannot miss
// the wake-up. It stays up: a Hold that begins later ends at once.
void FaultServer::Release() {
    {
        const std::lock_guard lock(_mutex);
        _release = true;
    }
    _released.notify_all();
}

// Each token once, in the order of its first answered call.
std::vector<std::string> FaultServer::Tokens() const {
    const std::lock_guard lock(_mutex);
    return _tokens;
}

// The answers as the server behind gave them, before any rewriting. The copy lets the caller
// decrypt them without holding the lock.
std::vector<std::string> FaultServer::Answers(std::string_view id) const {
    const std::lock_guard lock(_mutex);
    const auto found = _answers.find(id);
    return found == _answers.end() ? std::vector<std::string>{} : found->second;
}

int FaultServer::Calls(std::string_view id) const {
    const std::lock_guard lock(_mutex);
    const auto found = _calls.find(id);
    return found == _calls.end() ? 0 : found->second;
}

// Decides the fault for one call and uses it up, all under one lock so that two connections cannot
// spend the same turn. A plan for the id goes before the rotation.
FaultPlan FaultServer::Take(const std::string& id) {
    const std::lock_guard lock(_mutex);
    ++_calls[id];
    ++_totalCalls;
    const auto found = _plans.find(id);
    if (found == _plans.end()) {
        // The count moves only while a rotation is set and the id has no plan. With period 3 and
        // two faults, the third call gets entry 1, the sixth entry 0 and the ninth entry 1.
        if (_period <= 0 || _rotation.empty() || ++_rotationCalls % _period != 0) {
            return {};
        }
        ++_injected[id];
        const FaultPlan& next =
            _rotation[static_cast<std::size_t>(_rotationCalls / _period) % _rotation.size()];
        ++_injectedKinds[next.fault];
        return next;
    }
    // A reference, so the countdown is kept between calls. With skip 2 and times 1, two calls
    // pass, the third gets the fault and later ones pass.
    FaultPlan& plan = found->second;
    if (plan.skip > 0) {
        --plan.skip;
        return {};
    }
    // A spent plan stays in the map and still shields its id from the rotation. A negative times
    // never runs out.
    if (plan.times == 0) {
        return {};
    }
    if (plan.times > 0) {
        --plan.times;
    }
    ++_injected[id];
    ++_injectedKinds[plan.fault];
    return plan;
}

// A period of 0 or less, or an empty list, turns the rotation off.
void FaultServer::PlanRotation(int period, std::vector<FaultPlan> faults) {
    const std::lock_guard lock(_mutex);
    _period = period;
    _rotation = std::move(faults);
    _rotationCalls = 0;
}

// One key for each connect answer that opens with the given key, in the order they were answered;
// the others are left out.
std::vector<std::string> FaultServer::SessionKeys(std::string_view bootstrapKey) const {
    std::vector<std::string> keys;
    const auto bootstrap = Cryption::Create(bootstrapKey);
    for (const std::string& answer : Answers(wire::api::Connect::id)) {
        const auto plain = bootstrap ? bootstrap->ConductDecrypt(answer) : std::nullopt;
        const auto envelope = engine::FromJson<wire::Request::Response>(plain.value_or(""));
        const auto session = engine::FromJson<wire::api::Connect::Answer>(envelope.value.msg);
        if (plain && envelope && session) {
            keys.push_back(session.value.signKey);
        }
    }
    return keys;
}

// Finds the session's key by decrypting the recorded connect answers until one carries the token.
// An empty or unknown token gets the bootstrap cipher. Answers takes _mutex itself, so this must
// not be called with it held.
std::shared_ptr<Cryption> FaultServer::CipherFor(std::string_view token) const {
    const auto bootstrap = Cryption::Create(
        _bootstrapKey.empty() ? std::string(server::kDefaultBootstrapKey) : _bootstrapKey);
    for (const std::string& answer : Answers(wire::api::Connect::id)) {
        const auto plain = bootstrap->ConductDecrypt(answer);
        const auto sealed = engine::FromJson<wire::Request::Response>(plain.value_or(""));
        const auto session = engine::FromJson<wire::api::Connect::Answer>(sealed.value.msg);
        if (plain && sealed && session && !token.empty() && session.value.token == token) {
            return Cryption::Create(session.value.signKey);
        }
    }
    return bootstrap;
}

std::string FaultServer::SealFor(std::string_view token, const std::string& envelope) const {
    return CipherFor(token)->ConductEncryption(envelope);
}

void FaultServer::RewriteAnswers(AnswerRewrite rewrite) {
    const std::lock_guard lock(_mutex);
    _rewrite = std::move(rewrite);
}

// A bodyBytes above the picture's size pads the reply with zeros: 2000 bytes of picture and 10000
// asked for make 8000 of padding. A smaller value is ignored, and an empty picture leaves avatars
// to the server behind.
void FaultServer::ServeAvatars(std::string picture, std::size_t bodyBytes) {
    const std::lock_guard lock(_mutex);
    _avatar = std::move(picture);
    _avatarBytes = bodyBytes;
}

std::map<std::string, int, std::less<>> FaultServer::Rewritten() const {
    const std::lock_guard lock(_mutex);
    return _rewritten;
}

int FaultServer::AvatarsReplaced() const {
    const std::lock_guard lock(_mutex);
    return _avatarsReplaced;
}

// Opens an answer, lets the rewrite change its message and seals it again with the same key.
// Nothing returned means the answer goes out as it came.
std::optional<std::string> FaultServer::Rewrite(const std::string& id, const std::string& token,
                                                const std::string& body) {
    // Copied so that the rewrite runs without the lock, which CipherFor needs as well.
    AnswerRewrite rewrite;
    {
        const std::lock_guard lock(_mutex);
        rewrite = _rewrite;
    }
    // The handshake's answer carries the session key the rewrite itself needs.
    if (!rewrite || id == wire::api::Connect::id) {
        return std::nullopt;
    }
    const auto cipher = CipherFor(token);
    const auto plain = cipher ? cipher->ConductDecrypt(body) : std::nullopt;
    auto envelope = engine::FromJson<wire::Request::Response>(plain.value_or(""));
    // Refusals and answers that cannot be opened are passed on unchanged.
    if (!plain || !envelope || envelope.value.status != wire::kSuccessStatus) {
        return std::nullopt;
    }
    auto changed = rewrite(id, envelope.value.msg);
    if (!changed) {
        return std::nullopt;
    }
    envelope.value.msg = std::move(*changed);
    {
        const std::lock_guard lock(_mutex);
        ++_rewritten[id];
    }
    return cipher->ConductEncryption(engine::ToJson(envelope.value));
}

// False means the client has gone and the connection should be closed. The replacement is counted
// before sending, so one broken off by the client counts too.
bool FaultServer::SendAvatar(int socket) {
    std::string picture;
    std::size_t bytes = 0;
    {
        const std::lock_guard lock(_mutex);
        picture = _avatar;
        bytes = std::max(_avatarBytes, _avatar.size());
        ++_avatarsReplaced;
    }
    if (!SendAll(socket, Response(200, picture, bytes))) {
        return false;
    }
    // The padding goes out as the client takes it: a client that stops reading past its cap
    // closes the connection, and the layer never holds the whole body.
    const std::string zeros(64 * 1024, '\0');
    // The picture went out with the head, so padding starts after it. For 150000 bytes with a
    // picture of 20000, the parts are 65536 and 64464.
    for (std::size_t sent = picture.size(); sent < bytes && !_stopping;) {
        const std::size_t part = std::min(zeros.size(), bytes - sent);
        if (!SendAll(socket, std::string_view(zeros).substr(0, part))) {
            return false;
        }
        sent += part;
    }
    return true;
}

std::map<std::string, int, std::less<>> FaultServer::Injected() const {
    const std::lock_guard lock(_mutex);
    return _injected;
}

std::map<Fault, int> FaultServer::InjectedKinds() const {
    const std::lock_guard lock(_mutex);
    return _injectedKinds;
}

// Polling in 50 ms steps keeps the stop from waiting on a blocked accept.
void FaultServer::Accept() {
    while (!_stopping) {
        pollfd ready{_listener, POLLIN, 0};
        if (::poll(&ready, 1, 50) <= 0) {
            continue;
        }
        const int socket = ::accept(_listener, nullptr, nullptr);
        if (socket < 0) {
            continue;
        }
        // Sends small replies at once instead of letting the system gather them, which would blur
        // the timing of the faults.
        const int on = 1;
        ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
        // Finished threads stay in the list until the destructor joins them. Only this thread adds
        // to it while running, so it needs no lock.
        _connections.emplace_back([this, socket] { Serve(socket); });
    }
}

// Handles one connection to its end. A continue keeps it open for the next request, a break leads
// to the plain close at the bottom, and the returns come after the socket has been closed or
// reset.
void FaultServer::Serve(int socket) {
    std::string buffer;
    HttpRequest request;
    // An answer that went out whole: recorded, and counted for calls that wait for the next.
    const auto answer = [this, socket](const std::string& id, const std::string& token,
                                       const std::string& body, const std::string& sent) {
        {
            // Recorded before sending: once the client has a connect answer it may call on another
            // connection, and CipherFor must find the key by then.
            const std::lock_guard lock(_mutex);
            if (!token.empty() &&
                std::find(_tokens.begin(), _tokens.end(), token) == _tokens.end()) {
                _tokens.push_back(token);
            }
            _answers[id].push_back(body);
        }
        const bool whole = SendAll(socket, Response(200, sent, sent.size()));
        {
            // Counted even when the send failed, so a reordered call waiting for it is let go.
            const std::lock_guard lock(_mutex);
            ++_answersSent;
        }
        _answered.notify_all();
        return whole;
    };
    while (ReadRequest(socket, buffer, request, _stopping)) {
        if (request.method != "POST") {
            bool replaced = false;
            {
                const std::lock_guard lock(_mutex);
                replaced = !_avatar.empty() && request.path.rfind("/avatar/", 0) == 0;
            }
            if (replaced) {
                if (!SendAvatar(socket)) {
                    break;
                }
                continue;
            }
            const auto [status, body] = _backend.get(request.target);
            if (!SendAll(socket, Response(status, body, body.size()))) {
                break;
            }
            continue;
        }
        const std::string id = request.headers["url"];
        // A missing header reads as an empty string here.
        const std::string token = request.headers["token"];
        const std::string requestId = RequestIdOf(request);
        // Asked once per POST, since asking uses up the plan.
        const FaultPlan plan = Take(id);
        switch (plan.fault) {
            case Fault::None:
            case Fault::Delay:
            case Fault::Duplicate:
            case Fault::Reorder: {
                // Read before the server is called, so that an answer sent while it works already
                // satisfies the reordered call.
                std::int64_t sentBefore = 0;
                {
                    const std::lock_guard lock(_mutex);
                    sentBefore = _answersSent;
                }
                // Both calls carry the same request id and body; the first answer is dropped and
                // the client gets the second.
                if (plan.fault == Fault::Duplicate) {
                    _backend.post(id, token, requestId, request.body);
                }
                const auto served = _backend.post(id, token, requestId, request.body);
                if (!served) {
                    // The server behind is away: as a dead server's connection would.
                    ResetAndClose(socket);
                    return;
                }
                // The wait comes after the server has done its work, so its state has already
                // changed while the client still sees the call as out.
                if (plan.fault == Fault::Delay) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(plan.holdMs));
                } else if (plan.fault == Fault::Reorder) {
                    WaitForNextAnswer(sentBefore, plan.holdMs);
                }
                const auto rewritten = Rewrite(id, token, *served);
                if (!answer(id, token, *served, rewritten.value_or(*served))) {
                    ::close(socket);
                    return;
                }
                continue;
            }
            // The server behind never sees a held call. With holdMs of 0 or less it waits for
            // Release or the stop, and in each case the client gets a reset, not an answer.
            case Fault::Hold: {
                std::unique_lock lock(_mutex);
                const auto released = [&] { return _release || _stopping.load(); };
                if (plan.holdMs > 0) {
                    _released.wait_for(lock, std::chrono::milliseconds(plan.holdMs), released);
                } else {
                    _released.wait(lock, released);
                }
                lock.unlock();
                ResetAndClose(socket);
                return;
            }
            case Fault::Reset:
                ResetAndClose(socket);
                return;
            case Fault::Http500:
                SendAll(socket, Response(500, "internal error", 14));
                continue;
            // The server does the work but the client gets half the answer: of 1000 bytes, 500 go
            // out under a length of 1000 before the close.
            case Fault::Truncated: {
                const std::string served =
                    _backend.post(id, token, requestId, request.body).value_or("");
                SendAll(socket, Response(200, served.substr(0, served.size() / 2), served.size()));
                ::close(socket);
                return;
            }
            case Fault::Garbage: {
                const std::string garbage = "\x01\x02 not base64 at all \xff\xfe";
                SendAll(socket, Response(200, garbage, garbage.size()));
                continue;
            }
            // A well-formed success envelope under a fixed key instead of the session's, so the
            // trouble shows up at decryption.
            case Fault::WrongKey: {
                const auto other = Cryption::Create("ffffffffffffffff");
                const std::string wrong = other->ConductEncryption(
                    engine::ToJson(wire::Request::Response{wire::kSuccessStatus, "{}"}));
                SendAll(socket, Response(200, wrong, wrong.size()));
                continue;
            }
            case Fault::Oversized: {
                const std::string huge(5 * 1024 * 1024, 'A');
                // A client that gives up partway through the 5 MiB makes the send fail, which ends
                // the connection.
                if (!SendAll(socket, Response(200, huge, huge.size()))) {
                    ::close(socket);
                    return;
                }
                continue;
            }
            case Fault::Refusal: {
                const auto refusal =
                    _backend.refusal ? _backend.refusal(token, id, plan) : std::nullopt;
                // Without a refusal to send, the call ends like a lost connection.
                if (!refusal) {
                    ResetAndClose(socket);
                    return;
                }
                SendAll(socket, Response(200, *refusal, refusal->size()));
                continue;
            }
            // Sealed for the caller's session and marked a success, so it gets past decryption and
            // the status; what is left to trip over is the planned message.
            case Fault::Unreadable: {
                const std::string answer = SealFor(token, engine::ToJson(wire::Request::Response{
                                                              wire::kSuccessStatus, plan.message}));
                SendAll(socket, Response(200, answer, answer.size()));
                continue;
            }
        }
    }
    ::close(socket);
}

}  // namespace app
