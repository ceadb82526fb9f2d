// A game server behind a socket that misbehaves on request: for a chosen API id it holds the
// call past the client's time limit, resets the connection, answers HTTP 500, cuts the body
// short, sends garbage, a body enciphered under another key, a body larger than the client
// accepts, a refusal with a chosen code and action, a success whose answer text is not the
// call's record, the answer late (within the limit), the call twice to the server, or the
// answer only after the next call went out. Every other call is served as the real server
// would, unless answers are rewritten (RewriteAnswers: deciphered, changed, sealed again under
// the session's key) or avatars replaced (ServeAvatars: a picture bomb, a body far too large).
// Behind it is either a GameServer object (tests), or a server at an upstream URL on 127.0.0.1 (the
// game's exploration runs: that server may stop and start again; while it is away, calls are
// reset). Written on raw sockets (HTTP/1.1, keep-alive, Content-Length bodies) because a reset or a
// short body cannot be made with an HTTP library; it listens on 127.0.0.1 at a free port in a
// thread of its own from construction to destruction.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace server {
class GameServer;
}

class Cryption;

namespace app {

enum class Fault {
    None,
    Hold,        // no answer until Release (or the server stops)
    Reset,       // the connection is reset
    Http500,     // an HTTP error status
    Truncated,   // half the body, then the connection closes
    Garbage,     // 200 with bytes that are not Base64
    WrongKey,    // a valid envelope enciphered under a key the client does not hold
    Oversized,   // 200 with a body past the client's size limit
    Refusal,     // the server's own refusal with the chosen code and action
    Delay,       // served, then the answer waits holdMs real milliseconds
    Duplicate,   // the server gets the call twice; the client the second answer
    Reorder,     // served, the answer waits until the next call's answer went out (or holdMs)
    Unreadable,  // "success" around `message` as the answer text, under the session's key
};

/// The kind's name for reports ("hold", "reset", ...).
std::string_view FaultName(Fault fault);

struct FaultPlan {
    Fault fault = Fault::None;
    std::int32_t code = 4001;
    std::int32_t action = 1;
    /// Refusal: the server's message; Unreadable: the answer text.
    std::string message = "测试失败";
    /// Calls of this id to let through untouched before the fault starts.
    int skip = 0;
    /// How many calls get the fault (after the skipped ones); -1: every one.
    int times = -1;
    /// Hold: reset after this many real milliseconds instead of waiting for Release. Delay and
    /// Reorder: the wait (Reorder: at most).
    int holdMs = 0;
};

/// What serves the calls the layer lets through.
struct FaultBackend {
    /// The answer body of one POST (the request id as its header came, maybe empty); empty
    /// when the server cannot be reached.
    std::function<std::optional<std::string>(const std::string& id, const std::string& token,
                                             const std::string& requestId, const std::string& body)>
        post;
    /// The answer of a GET (path with its query): status and body.
    std::function<std::pair<int, std::string>(const std::string& target)> get;
    /// A refusal as the server would send it (FaultPlan's code, message and action); empty
    /// when it cannot be made (the call is reset instead).
    std::function<std::optional<std::string>(const std::string& token, const std::string& id,
                                             const FaultPlan& plan)>
        refusal;
};

class FaultServer {
  public:
    explicit FaultServer(server::GameServer& game);
    /// Forwards to "http://127.0.0.1:<port>" given by `upstream`, asked again for every call
    /// (the server behind may move); refusals are made by `refusal` (may be empty).
    FaultServer(std::function<std::string()> upstream,
                std::function<std::optional<std::string>(
                    const std::string& token, const std::string& id, const FaultPlan& plan)>
                    refusal);
    ~FaultServer();
    FaultServer(const FaultServer&) = delete;
    FaultServer& operator=(const FaultServer&) = delete;

    /// "http://127.0.0.1:<port>" followed by `path`.
    std::string Url(std::string_view path) const;
    /// What calls of `id` get from now on.
    void Plan(std::string id, FaultPlan plan);
    /// Every `period`-th call of any id without a plan of its own gets the next fault of
    /// `faults` in turn, from now on.
    void PlanRotation(int period, std::vector<FaultPlan> faults);
    void ClearPlans();
    /// The answer text of a successful call of `id`, changed; empty: as the server sent it.
    using AnswerRewrite =
        std::function<std::optional<std::string>(std::string_view id, const std::string& answer)>;
    /// From now on every successful answer but the handshake's goes through `rewrite` (empty:
    /// none does).
    void RewriteAnswers(AnswerRewrite rewrite);
    /// From now on every GET of "/avatar/..." is answered 200 with `picture` followed by zero
    /// bytes up to `bodyBytes` in all, sent as the client reads them; an empty picture: as the
    /// server behind answers.
    void ServeAvatars(std::string picture, std::size_t bodyBytes = 0);
    /// Answers changed by the rewrite, by API id; avatars replaced.
    std::map<std::string, int, std::less<>> Rewritten() const;
    int AvatarsReplaced() const;
    /// The faults given so far, by API id and by kind.
    std::map<std::string, int, std::less<>> Injected() const;
    std::map<Fault, int> InjectedKinds() const;
    /// Lets every held call go (answered with a reset).
    void Release();
    /// Calls that reached the layer, of every id.
    std::int64_t TotalCalls() const;
    /// Calls of `id` seen so far, faulty or not.
    int Calls(std::string_view id) const;
    /// Every "token" header seen, and the bodies of the answers to `id` that went out whole (as
    /// the server sent them, before any rewrite).
    std::vector<std::string> Tokens() const;
    std::vector<std::string> Answers(std::string_view id) const;
    /// The session keys of the handshakes that went out whole, read with `bootstrapKey`; an
    /// answer that does not read so is left out.
    std::vector<std::string> SessionKeys(std::string_view bootstrapKey) const;

  private:
    void Accept();
    void Serve(int socket);
    /// The fault for this call of `id`, counting it.
    FaultPlan Take(const std::string& id);
    void Start();
    /// Waits until an answer after `sent` went out, or `limit`.
    void WaitForNextAnswer(std::int64_t sent, int limitMs);
    /// `envelope` enciphered under the key of `token`'s session, or under the bootstrap key for
    /// a token no handshake gave out.
    std::string SealFor(std::string_view token, const std::string& envelope) const;
    /// The cipher of `token`'s session, or the bootstrap key's for a token no handshake gave.
    std::shared_ptr<Cryption> CipherFor(std::string_view token) const;
    /// `body` (an answer of `id` to `token`) through the rewrite; empty: unchanged.
    std::optional<std::string> Rewrite(const std::string& id, const std::string& token,
                                       const std::string& body);
    /// Answers a GET of an avatar with the replacement; false when the connection is gone.
    bool SendAvatar(int socket);

    FaultBackend _backend;
    /// The game server's (empty: its default); the faults that answer as a session find the
    /// session's key with it.
    std::string _bootstrapKey;
    int _listener = -1;
    int _port = 0;
    std::atomic<bool> _stopping{false};
    std::thread _acceptor;
    mutable std::mutex _mutex;
    std::condition_variable _released;
    bool _release = false;
    std::map<std::string, FaultPlan, std::less<>> _plans;
    int _period = 0;
    std::vector<FaultPlan> _rotation;
    std::int64_t _rotationCalls = 0;
    std::map<std::string, int, std::less<>> _injected;
    std::map<Fault, int> _injectedKinds;
    std::map<std::string, int, std::less<>> _calls;
    std::vector<std::string> _tokens;
    std::map<std::string, std::vector<std::string>, std::less<>> _answers;
    std::int64_t _totalCalls = 0;
    std::int64_t _answersSent = 0;
    std::condition_variable _answered;
    std::vector<std::thread> _connections;
    std::vector<int> _sockets;
    AnswerRewrite _rewrite;
    std::map<std::string, int, std::less<>> _rewritten;
    std::string _avatar;
    std::size_t _avatarBytes = 0;
    int _avatarsReplaced = 0;
};

}  // namespace app
