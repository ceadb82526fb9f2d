/*
 * Answers client posts and ad reports. A post passes HandlePost, OpenCall and Answer, which pick
 * the session, decipher the body and choose the route; the rules then run as work handed to the
 * commit group, and the reply is enciphered after that work has returned. RunOnce adds kept
 * answers for repeated request ids, and RunWithUse adds a due session use to the same work.
 * Refusals travel as thrown Refusal values until they become fail envelopes. The order for a
 * client is connect, wlogin, login, then game calls, because each step leaves state that the next
 * one checks.
 */
#include "server/game_server.h"

#include <openssl/rand.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "engine/json/json_reader.h"
#include "engine/json/json_writer.h"
#include "server/random_text.h"
#include "server/rules.h"
#include "server/session_seal.h"
#include "wire/api_calls.h"
#include "wire/envelope.h"
#include "wire/login_records.h"
#include "wire/request_id.h"
#include "wire/session_records.h"

namespace server {

namespace {

constexpr std::size_t kTokenLength = 32;
// This many characters of hex text serve directly as the cipher key, so the value has to stay one
// of the key lengths SharedCipher::Create accepts.
constexpr std::size_t kSessionKeyLength = 16;
constexpr std::size_t kMaxCodeLength = 256;
// Longer tokens than any this server makes are not looked up.
constexpr std::size_t kMaxTokenLength = 256;

// RAND_bytes reports success with 1; on any other result the seed comes from std::random_device
// instead, so construction goes on without OpenSSL's generator.
std::uint64_t UnpredictableSeed() {
    std::uint64_t seed = 0;
    if (RAND_bytes(reinterpret_cast<unsigned char*>(&seed), sizeof seed) != 1) {
        seed = std::random_device{}();
    }
    return seed;
}

/// The calls HandlePost and Answer run themselves: the handshake and the two logins.
template <class ApiCall>
constexpr bool IsSessionCall =
    std::is_same_v<ApiCall, api::Connect> || std::is_same_v<ApiCall, api::WLogin> ||
    std::is_same_v<ApiCall, api::Login>;

// The record's JSON goes in as a string, so it is escaped inside the envelope and a reader parses
// twice: first the envelope, then its msg.
std::string Success(std::string msg) {
    return engine::ToJson(wire::Request::Response{wire::kSuccessStatus, std::move(msg)});
}

/// The computer players that fill the ranking of a young server, the same for every run of
/// one seed.
std::vector<RankRow> MakeBots(std::uint64_t seed, std::int32_t maxLevel) {
    static constexpr const char* kFamily[] = {"王", "李", "张", "刘", "陈", "杨", "赵", "黄",
                                              "周", "吴", "徐", "孙", "马", "朱", "胡", "林"};
    static constexpr const char* kGiven[] = {"小明", "大伟", "秀英", "建国", "丽娟", "志强",
                                             "晓燕", "海涛", "春梅", "俊杰", "欣怡", "子豪"};
    std::mt19937_64 random(seed ^ 0x9e3779b97f4a7c15ULL);
    std::vector<RankRow> bots;
    for (int i = 0; i < kRankSize; ++i) {
        RankRow bot;
        bot.playerId = "bot" + std::to_string(i + 1);
        bot.nickName = std::string(kFamily[random() % std::size(kFamily)]) +
                       kGiven[random() % std::size(kGiven)];
        // The remainder lies in 0 to maxLevel - 1, and adding 1 gives a valid level: with maxLevel
        // 30, a draw of 64 leaves 4 and makes level 5. maxLevel must be above zero; the
        // constructor turns away a balance without levels before it calls this.
        bot.level = 1 + static_cast<std::int32_t>(random() % static_cast<std::uint64_t>(maxLevel));
        bots.push_back(std::move(bot));
    }
    return bots;
}

/// Passes lines on to a sink the caller keeps.
class SharedLogSink final : public engine::LogSink {
  public:
    // The log builds its sinks itself from a type and arguments, so a sink shared with the caller
    // needs this wrapper, which keeps it alive through the shared pointer.
    explicit SharedLogSink(std::shared_ptr<engine::LogSink> target) : _target(std::move(target)) {}
    void Write(const engine::LogEntry& entry) override { _target->Write(entry); }

  private:
    std::shared_ptr<engine::LogSink> _target;
};

}  // namespace

// Members are initialised in the order the class declares them, and _options comes first. The
// clock, cipher, session table and generator therefore read the moved-in options, and _options has
// to stay ahead of them in the class.
GameServer::GameServer(ServerOptions options)
    : _options(std::move(options)),
      _clock(_options.clock ? _options.clock : std::make_shared<SystemServerClock>()),
      _bootstrap(SharedCipher::Create(_options.bootstrapKey)),
      _sessions(_options.balance.sessionIdle),
      _random(_options.seed ? *_options.seed : UnpredictableSeed()),
      _publicUrl("http://127.0.0.1") {
    if (!_bootstrap) {
        throw std::invalid_argument("the bootstrap key must be 16, 24 or 32 bytes long");
    }
    if (_options.balance.levels.empty()) {
        throw std::invalid_argument("the balance needs at least one level");
    }
    // The sinks are added before the store is made, because the store receives a pointer to the
    // log and may have something to report while it opens.
    if (_options.logToStderr) {
        _log.AddSink<engine::StderrLogSink>();
    }
    if (_options.logSink) {
        _log.AddSink<SharedLogSink>(_options.logSink);
    }
    // The store is handed pointers to the balance and the log inside this object, so both must
    // stay at their addresses for as long as the store may use them.
    _store =
        std::make_unique<PlayerStore>(_options.database, StoreChecks{&_options.balance, &_log});
    // Without a configured seed the bots are made from 0, not from the unpredictable seed of
    // _random, so the ranking shows the same computer players after a restart.
    _bots = MakeBots(_options.seed ? *_options.seed : 0, _options.balance.MaxLevel());
    _configAnswer = ConfigAnswer(_options.balance);
    // Every call of the table is a game call but the session's own three, which HandlePost
    // and Answer run themselves.
    api::ForEachApiCall([this]<class ApiCall>(ApiCall) {
        // try_emplace builds the counters in place, since atomics can be neither copied nor moved.
        // The session calls get an entry too, although they get no handler.
        _books.try_emplace(std::string(ApiCall::id));
        if constexpr (!IsSessionCall<ApiCall>) {
            _handlers.emplace(ApiCall::id, &GameServer::RunRules<ApiCall>);
        }
    });
    // Made after the store, which it refers to.
    _commits = std::make_unique<CommitGroup>(*_store);
}

GameServer::~GameServer() = default;

// The address may change while calls are being answered, so writing it and copying it in PublicUrl
// share one mutex.
void GameServer::SetPublicUrl(std::string url) {
    std::lock_guard lock(_urlMutex);
    _publicUrl = std::move(url);
}

std::string GameServer::Fail(SharedCipher& cipher, std::string_view id, std::int32_t code,
                             std::string_view message, std::int32_t action) {
    return cipher.Encrypt(FailEnvelope(id, code, message, action));
}

// Returns clear text, so RunOnce can keep a refusal in the database and have it enciphered later
// under whichever session asks again. Fail is the same with the cipher applied.
std::string GameServer::FailEnvelope(std::string_view id, std::int32_t code,
                                     std::string_view message, std::int32_t action) {
    // The API id comes from outside: it goes to the log only when it is one of ours.
    const bool known = api::IsApiId(id);
    _log.Info("refused " + (known ? std::string(id) : std::string("an unknown call")) + ": code " +
              std::to_string(code));
    // The error record becomes JSON text first and is then the msg string of the envelope, the
    // same nesting Success uses.
    const std::string error = engine::ToJson(wire::NetError{code, std::string(message), action});
    return engine::ToJson(wire::Request::Response{"fail", error});
}

// The two counts are loaded one after the other, so a call finishing in between can show in one
// and not in the other. The map itself needs no lock because no entry is added after construction.
CallCounts GameServer::Books(std::string_view id) const {
    const auto books = _books.find(id);
    if (books == _books.end()) {
        return {};
    }
    return {books->second.runs.load(), books->second.replays.load()};
}

void GameServer::CountRun(std::string_view id) {
    if (const auto books = _books.find(id); books != _books.end()) {
        ++books->second.runs;
    }
}

std::string GameServer::RefusalFor(std::string_view token, std::string_view id, std::int32_t code,
                                   std::string_view message, std::int32_t action) {
    const auto cipher = _sessions.CipherOf(token);
    return Fail(cipher ? *cipher : *_bootstrap, id, code, message, action);
}

// Finds the session, in memory first and then in the database, and leaves the rest to OpenCall.
// The clock is read once here, so the session check, the rules and the stored times of one call
// agree on the same moment.
std::string GameServer::HandlePost(std::string_view id, std::string_view token,
                                   std::string_view requestId, std::string_view body) {
    ++_postsInProgress;
    // The destructor lowers the count on every way out, exceptions included, so PostsInProgress
    // cannot stay raised after a call has ended.
    const struct Done {
        std::atomic<int>& count;
        ~Done() { --count; }
    } done{_postsInProgress};
    const std::int64_t now = _clock->NowMs();
    // A malformed id is blanked, not refused. KeyOf then gives no key, and the call runs without a
    // kept answer.
    if (!wire::IsRequestId(requestId)) {
        requestId = {};
    }
    // Comes before the session lookup because a handshake has no session yet; its token and
    // request id are ignored.
    if (id == api::Connect::id) {
        return Connect(body, now);
    }
    auto session = _sessions.Use(token, now);
    if (!session && !token.empty() && token.size() <= kMaxTokenLength) {
        // Known to the database but not to this table: opened before a restart.
        if (!LoadSession(token)) {
            return Fail(*_bootstrap, id, kServerFault, "服务器忙，请稍后再试",
                        wire::kActionShowMessage);
        }
        // Asks the table again now that the row may have been adopted. If the database had no such
        // session this still finds nothing, and the call is refused below.
        session = _sessions.Use(token, now);
    }
    if (!session) {
        return Fail(*_bootstrap, id, kInvalidSession, "会话无效，请重新登录",
                    wire::kActionBackToStart);
    }
    // Starts as due when the session table asks for the use to be stored. Whichever store work
    // runs first takes it along and clears the flag.
    PendingUse use{session->storeUse, token, now};
    std::string answer = OpenCall(id, token, *session, requestId, body, now, use);
    // Still due when the call ended before any store work, for example on an unreadable body or an
    // unknown id, or when that work threw.
    if (use.due) {
        // The call wrote nothing of its own that the use could go with.
        try {
            // Empty work, so the transaction holds just the session's use. A failure is logged and
            // no more, because the answer is already made and does not depend on it.
            RunWithUse(use, [](PlayerStore&) {});
        } catch (const std::exception& failure) {
            _log.Error(std::string("store failure: ") + failure.what());
        }
    }
    return answer;
}

// False means the database could not be read, which the caller reports as a server fault. True
// covers a loaded session as well as an absent or unopenable one; the caller tells these apart by
// asking the session table again.
bool GameServer::LoadSession(std::string_view token) {
    const std::string digest = TokenDigest(token);
    std::optional<StoredSession> stored;
    try {
        _commits->Run([&](PlayerStore& store) { stored = store.FindSession(digest); });
    } catch (const std::exception& failure) {
        _log.Error(std::string("store failure: ") + failure.what());
        return false;
    }
    if (!stored) {
        return true;
    }
    // The stored key is sealed with the token, so opening it takes the token the client sent; the
    // digest that finds the row is not enough.
    const auto key = UnsealSessionKey(token, stored->sealedKey);
    auto cipher = key ? SharedCipher::Create(*key) : nullptr;
    if (!cipher) {
        _log.Error("a stored session does not open; it is treated as unknown");
        return true;
    }
    // The stored time of last use goes along, not the current time, so loading a session after a
    // restart does not by itself count as a use.
    _sessions.Adopt(std::string(token), std::move(cipher), std::move(stored->deviceId),
                    std::move(stored->playerId), stored->lastUsedMs);
    return true;
}

// Puts the session's use and the call's own changes into one transaction, which saves a separate
// commit. If Run throws, the flag is not cleared and HandlePost writes the use by itself.
void GameServer::RunWithUse(PendingUse& use, const std::function<void(PlayerStore&)>& work) {
    // Hashed before the turn on the store begins, to keep that turn short. An empty digest doubles
    // as the sign that there is no use to write.
    std::string digest;
    if (use.due) {
        digest = TokenDigest(use.token);
    }
    _commits->Run([&](PlayerStore& store) {
        if (!digest.empty()) {
            store.TouchSession(digest, use.atMs);
        }
        work(store);
    });
    // A refused call rolled its savepoint back, the use with it; it is written on its own then.
    use.due = false;
}

std::string GameServer::OpenCall(std::string_view id, std::string_view token,
                                 const SessionView& session, std::string_view requestId,
                                 std::string_view body, std::int64_t now, PendingUse& use) {
    SharedCipher& cipher = *session.cipher;
    // Checked before deciphering, so an expired session gets the same refusal whatever its body
    // holds.
    if (session.expired) {
        return Fail(cipher, id, kInvalidSession, "会话已过期，请重新登录",
                    wire::kActionBackToStart);
    }
    std::string plain;
    // An empty body is not deciphered; the text stays empty and ReadRequest turns it into a
    // default record.
    if (!body.empty()) {
        auto opened = cipher.Decrypt(body);
        if (!opened) {
            return Fail(cipher, id, kBadRequest, "请求无法识别", wire::kActionShowMessage);
        }
        plain = std::move(*opened);
    }
    // Runs outside the try block of Answer, so an exception from the callback is not turned into a
    // server fault reply.
    if (_options.onCall) {
        _options.onCall(id, plain);
    }
    return Answer(id, token, session, requestId, plain, now, use);
}

// Chooses between wlogin, login and the handler table, and turns what the rules throw into
// replies. Keyed refusals come back from RunOnce as finished envelopes; those thrown by login or
// by a call without a key are caught here.
std::string GameServer::Answer(std::string_view id, std::string_view token,
                               const SessionView& session, std::string_view requestId,
                               const std::string& plain, std::int64_t now, PendingUse& use) {
    SharedCipher& cipher = *session.cipher;
    try {
        if (id == api::WLogin::id) {
            // No player yet: the device's answer, which only a session of that device reads.
            return cipher.Encrypt(
                RunOnce(id, KeyOf(id, "device:" + session.deviceId, requestId), now, use,
                        [&](PlayerStore&) { return WLogin(session, plain, now); }));
        }
        // Login does not use RunOnce, so a repeat runs again and no answer is kept for it.
        if (id == api::Login::id) {
            std::string msg;
            std::string playerId;
            const std::string digest = TokenDigest(token);
            RunWithUse(use, [&](PlayerStore& store) {
                CountRun(id);
                msg = Login(session, plain, now, playerId);
                store.BindSession(digest, playerId);
            });
            // Bound only once the login's changes, the binding among them, are durable.
            _sessions.SetPlayer(token, std::move(playerId));
            return cipher.Encrypt(Success(std::move(msg)));
        }
        const auto handler = _handlers.find(id);
        if (handler == _handlers.end()) {
            return Fail(cipher, id, kUnknownApi, "未知的请求", wire::kActionShowMessage);
        }
        // The player id is set by login, so an empty one means this session has not logged in yet,
        // and there is no row to run the call on.
        if (session.playerId.empty()) {
            return Fail(cipher, id, kNotLoggedIn, "请先登录", wire::kActionBackToStart);
        }
        // The prefixes keep owners apart: a device and a player that share the id "7" are kept as
        // "device:7" and "player:7", so neither gets the other's answer.
        return cipher.Encrypt(RunOnce(
            id, KeyOf(id, "player:" + session.playerId, requestId), now, use, [&](PlayerStore&) {
                return RunGameCall(handler->second, token, session, plain, now);
            }));
    } catch (const Refusal& refusal) {
        // Refusal is not derived from std::exception, so it needs its own handler; without it a
        // refused login would leave HandlePost as an exception.
        return Fail(cipher, id, refusal.code, refusal.message, refusal.action);
    } catch (const std::exception& failure) {
        _log.Error(std::string("store failure: ") + failure.what());
        return Fail(cipher, id, kServerFault, "服务器忙，请稍后再试", wire::kActionShowMessage);
    }
}

// No key means no kept answer: either the request named no valid id, or the call changes nothing
// and can simply run again. The key holds a view of the request id, so it must not outlive the
// header text it came from.
std::optional<GameServer::AnswerKey> GameServer::KeyOf(std::string_view id, std::string owner,
                                                       std::string_view requestId) {
    if (requestId.empty() || !api::ChangesValue(id)) {
        return std::nullopt;
    }
    return AnswerKey{std::move(owner), requestId};
}

// Runs the rules once per key and returns the envelope in the clear, for the caller to encipher.
// The lambda leaves its result in envelope and outcome, which are read after the commit group has
// returned.
std::string GameServer::RunOnce(std::string_view id, const std::optional<AnswerKey>& key,
                                std::int64_t now, PendingUse& use,
                                const std::function<std::string(PlayerStore&)>& rules) {
    std::string envelope;
    enum class Outcome { kRan, kReplayed, kOtherCall } outcome = Outcome::kRan;
    RunWithUse(use, [&](PlayerStore& store) {
        // Without a key a Refusal passes straight through the work, so the whole work is undone
        // and Answer makes the reply.
        if (!key) {
            CountRun(id);
            envelope = Success(rules(store));
            return;
        }
        // Looked up in the same turn on the store as the run, so a second attempt arriving
        // meanwhile finds this one's answer; it then waits for the commit that holds it.
        if (auto kept = store.FindAnswer(key->owner, key->requestId)) {
            // The key does not contain the API id, so the kept row has to be compared with it. An
            // id first used for one call and then sent with another must not return the first
            // call's record.
            outcome = kept->api == id ? Outcome::kReplayed : Outcome::kOtherCall;
            envelope = std::move(kept->envelope);
            return;
        }
        // Counted before the rules run, so a refused call counts as a run while a repeat does not.
        CountRun(id);
        // Opened after the session's use was written, so rolling back the rules leaves that use in
        // the transaction, together with the refusal kept below.
        store.SavepointRules();
        try {
            envelope = Success(rules(store));
            store.ReleaseRules();
        } catch (const Refusal& refusal) {
            // The refusal is kept too, without what the rules changed before it.
            store.RollbackRules();
            envelope = FailEnvelope(id, refusal.code, refusal.message, refusal.action);
        }
        // Reached after a success or a refusal. Any other exception skips it, so a fault leaves no
        // kept answer and a later repeat runs the rules again.
        store.KeepAnswer(key->owner, key->requestId, id, envelope, now);
    });
    if (outcome == Outcome::kOtherCall) {
        return FailEnvelope(id, kBadRequest, "请求无法识别", wire::kActionShowMessage);
    }
    if (outcome == Outcome::kReplayed) {
        // The lookup needs no check: the ids that reach RunOnce are wlogin and those with a
        // handler, and the constructor made an entry for each of them.
        ++_books.find(id)->second.replays;
        _log.Info("answered a repeat of " + std::string(id) + " with its kept answer");
    }
    return envelope;
}

// Opens a session in three steps: make the token and key, store them, then add the session to the
// table. A failure in the first two leaves the table untouched, so no token is accepted that the
// database does not hold.
std::string GameServer::Connect(std::string_view body, std::int64_t now) {
    const auto plain = _bootstrap->Decrypt(body);
    if (!plain) {
        return Fail(*_bootstrap, api::Connect::id, kBadRequest, "请求无法识别",
                    wire::kActionShowMessage);
    }
    const auto request = engine::FromJson<wire::Network::ConnectReq>(*plain);
    // The device id is required because wlogin binds players to it and login checks that binding.
    if (!request || request.value.deviceId.empty()) {
        return Fail(*_bootstrap, api::Connect::id, kBadRequest, "请求无法识别",
                    wire::kActionShowMessage);
    }
    CountRun(api::Connect::id);
    wire::Network::ConnectResp answer{RandomHex(kTokenLength), RandomHex(kSessionKeyLength)};
    auto cipher = SharedCipher::Create(answer.signKey);
    const StoredSession stored{SealSessionKey(answer.token, answer.signKey), request.value.deviceId,
                               "", now};
    const std::string digest = TokenDigest(answer.token);
    // An empty piece or a missing cipher would leave a session that cannot be found or opened
    // again, so the handshake ends here before anything is stored.
    if (answer.token.empty() || !cipher || stored.sealedKey.empty() || digest.empty()) {
        return Fail(*_bootstrap, api::Connect::id, kServerFault, "服务器忙，请稍后再试",
                    wire::kActionShowMessage);
    }
    try {
        // Answered only once the session is durable, and the long idle ones are gone.
        _commits->Run([&](PlayerStore& store) {
            // The limit is twice the idle time: with an idle time of 30 minutes, rows last used
            // over an hour ago go. A session that has just expired keeps its row for a while, so
            // after a restart it can still be answered under its own key.
            store.ForgetSessions(now - 2 * _sessions.IdleMs());
            store.ForgetAnswers(now - kKeepAnswersMs);
            store.OpenSession(digest, stored);
        });
    } catch (const std::exception& failure) {
        _log.Error(std::string("store failure: ") + failure.what());
        return Fail(*_bootstrap, api::Connect::id, kServerFault, "服务器忙，请稍后再试",
                    wire::kActionShowMessage);
    }
    _sessions.Open(answer.token, std::move(cipher), request.value.deviceId, now);
    // Enciphered with the bootstrap key, since the client learns its session key from this very
    // answer.
    return _bootstrap->Encrypt(Success(engine::ToJson(answer)));
}

namespace {

// An empty body gives a record of default values, while text that does not parse is refused. It is
// called from inside the store work, so the throw also undoes what that work has written so far.
template <class Record>
Record ReadRequest(const std::string& plain) {
    if (plain.empty()) {
        return Record{};
    }
    auto request = engine::FromJson<Record>(plain);
    if (!request) {
        throw Refusal{kBadRequest, "请求无法识别", wire::kActionShowMessage};
    }
    return std::move(request.value);
}

}  // namespace

// Each game call gets its own instance, and the handler table stores these as plain member
// pointers. The type of the descriptor picks the matching Handle overload at compile time.
template <class ApiCall>
std::string GameServer::RunRules(Call& call) {
    // decltype(auto) keeps a reference where Handle returns one, so the ranking answer is not
    // copied. A record returned by value is kept alive by the const reference it is bound to.
    const auto& answer = [&]() -> decltype(auto) {
        if constexpr (ApiCall::kNoBody) {
            // A call without a request record reads nothing of what was sent.
            return Handle(ApiCall{}, call);
        } else {
            return Handle(ApiCall{}, call, ReadRequest<typename ApiCall::Request>(call.plain));
        }
    }();
    using Answer = std::remove_cvref_t<decltype(answer)>;
    // Written carries finished JSON, which is passed on as it is; serialising it again would only
    // repeat work done in the constructor.
    if constexpr (std::is_same_v<Answer, Written<typename ApiCall::Answer>>) {
        return answer.json;
    } else {
        static_assert(std::is_same_v<Answer, typename ApiCall::Answer>,
                      "a call's rules answer its own answer record");
        return engine::ToJson(answer);
    }
}

// Turns a code into a player, making one on first sight, and binds the session's device to it. It
// does not bind the session itself; that is left to login.
std::string GameServer::WLogin(const SessionView& session, const std::string& plain,
                               std::int64_t now) {
    const auto request = ReadRequest<wire::StartPage::WReq>(plain);
    // A desktop or test code names the WeChat user before an optional ":" and a nonce.
    const std::string user = request.code.substr(0, request.code.find(':'));
    // The user is the part before the first colon: "amy:42" gives "amy", a code without a colon is
    // the user as a whole, and ":42" gives an empty user and is refused. The length limit applies
    // to the entire code.
    if (user.empty() || request.code.size() > kMaxCodeLength) {
        throw Refusal{kBadRequest, "微信授权无效", wire::kActionShowMessage};
    }
    // The entire code is used up, not just the user, so "amy:1" and "amy:2" can each log the same
    // user in once.
    if (!_store->UseCode(request.code)) {
        throw Refusal{kRefused, "微信授权已使用", wire::kActionShowMessage};
    }
    wire::StartPage::WResponse answer;
    if (const auto existing = _store->FindPlayerByWeChat(user)) {
        answer.playerId = *existing;
    } else {
        PlayerState state;
        state.nickName = user;
        // Production of a new player's building counts from this moment; a zero anchor would make
        // it look as if it had been producing since the epoch.
        state.storeAnchorMs = static_cast<double>(now);
        // An inviter is recorded only when that player exists; an unknown share id is dropped
        // without refusing the login.
        if (!request.shareId.empty() && _store->FindPlayer(request.shareId)) {
            state.inviter = request.shareId;
        }
        answer.playerId = _store->InsertPlayer(user, state);
        answer.isNewPlayer = true;
        answer.shareId = state.inviter;
    }
    // Only a device that went through the player's WeChat login may log in as that player.
    _store->BindDevice(session.deviceId, answer.playerId);
    answer.serverURL = GameUrl();
    return engine::ToJson(answer);
}

// Brings the player's row up to date, saves it, and then builds the whole start state for the
// client from it. Everything after SavePlayer only reads, so a change to the state added there
// would be reported but not stored.
std::string GameServer::Login(const SessionView& session, const std::string& plain,
                              std::int64_t now, std::string& playerId) {
    const auto request = ReadRequest<wire::StartPage::LoginReq>(plain);
    auto found = request.playerId.empty() ? std::nullopt : _store->FindPlayer(request.playerId);
    // A missing player and a player not bound to this device get the same refusal, so the reply
    // does not tell which of the two it was.
    if (!found || !_store->IsDeviceBound(session.deviceId, request.playerId)) {
        throw Refusal{kUnknownPlayer, "账号不存在", wire::kActionShowMessage};
    }
    PlayerState& state = *found;
    const Balance& balance = _options.balance;
    // A shorter table than the one the player grew up with keeps the player on its top level.
    state.level = std::clamp(state.level, 1, balance.MaxLevel());
    // Call holds references to the request, the body and the state, so these locals must outlive
    // it. The day number is computed in the balance's time zone, not in UTC.
    Call call{request.playerId, plain, state, now, DayOf(now, balance.timeZoneMinutes)};
    // The new day is begun before production and before the daily counters below are read, so that
    // the answer describes today and not the day of the last visit.
    state.BeginDay(call.today);
    Produce(call);
    state.lastLoginMs = now;
    _store->SavePlayer(request.playerId, state);
    playerId = request.playerId;

    // The pointer can be dereferenced because the level was clamped to the table above.
    const BalanceLevel& level = *balance.Level(state.level);
    wire::StartPage::LoginResp answer;
    answer.level = state.level;
    answer.money = static_cast<float>(state.money);
    // The client rebuilds the store from this much production, so its store starts where
    // ours is; whole steps are rounded up, and a collect never credits more than ours.
    const double steps = level.income > 0 ? std::ceil(state.storeGold / level.income) : 0;
    // With 25 gold in store, 10 gold per step and an interval of 1000, the steps round up to 3; if
    // 400 ms have passed since the anchor, the result is 3400. A level without income counts zero
    // steps, which avoids a division by zero.
    answer.passTime = steps * level.interval + (static_cast<double>(now) - state.storeAnchorMs);
    answer.nextReloadTime = balance.reloadTime;
    answer.todayGetGoldIsOver = state.goldClicks >= balance.daily.getGold;
    answer.rmb = static_cast<float>(state.rmb);
    answer.nickName = state.nickName;
    answer.oneBuildingYesterdayIncome = _options.balance.yesterdayIncome;
    answer.photo = PhotoOf(request.playerId);
    answer.redPocketRainData = {Remaining(balance.daily.redPocketRain, state.rains),
                                WaitLeft32(state.rainReadyAtMs, now)};
    answer.lvUpRedPocketStatusInfo =
        LevelUpPocketState(balance, state.level, state.pocketOpenedUpTo);
    answer.todayShakeIsOver = state.shakes >= balance.daily.shake;
    answer.onlineRewardStatusInfo = {state.onlineRewards >= balance.daily.onlineReward,
                                     WaitLeft(state.onlineReadyAtMs, now)};
    const bool signedToday = state.lastSignInDay == call.today;
    // The streak the next sign-in stands for: unchanged if today is already signed, one more if
    // the last was yesterday, and 1 again after a gap.
    const std::int32_t streak =
        signedToday ? state.signInDays
                    : (state.lastSignInDay == call.today - 1 ? CountUp(state.signInDays) : 1);
    // Streak day 1 is index 0, and days past the end of the table repeat its last reward: with 7
    // rewards, day 3 reads index 2 and day 9 reads index 6.
    const std::size_t rewardDay = std::min<std::size_t>(
        static_cast<std::size_t>(std::max(streak, 1)) - 1, balance.signInRewards.size() - 1);
    answer.signInData = {signedToday, state.signInDays, balance.signInRewards[rewardDay]};
    answer.onlineRewardDailyTaskInfo = {state.onlineTaskTaken, balance.daily.onlineTaskNeed,
                                        state.onlineRewards};
    answer.hasRealName = state.hasRealName;
    answer.todayADRemainCount = AdsLeft(state);
    answer.ADCD = balance.ADCD;
    answer.withDrawList = state.withDrawList;
    // Once the daily limit is reached the field carries a marker value in place of a waiting time,
    // so the client can tell "none left" from "wait".
    answer.flyRedPocketStatusInfo.nextRewardCD = state.flyPockets >= balance.daily.flyRedPocket
                                                     ? wire::kNoneLeftToday
                                                     : WaitLeft(state.flyPocketReadyAtMs, now);
    // The last field is true when an odd number of boxes has been taken: false at 0, true at 1,
    // false at 2.
    answer.flyMoneyBoxStatusInfo = {state.flyBoxes >= balance.daily.flyMoneyBox
                                        ? wire::kNoneLeftToday
                                        : WaitLeft(state.flyBoxReadyAtMs, now),
                                    state.flyBoxes % 2 == 1};
    return engine::ToJson(answer);
}

// Loads the player's row, runs the handler on it and saves it, all within one turn on the store. A
// handler that throws skips the save, and its other store changes are rolled back further up.
std::string GameServer::RunGameCall(Handler handler, std::string_view token,
                                    const SessionView& session, const std::string& plain,
                                    std::int64_t now) {
    auto found = _store->FindPlayer(session.playerId);
    if (!found) {
        // The row is gone, so the session's binding is cleared as well; its later game calls are
        // then refused as not logged in.
        _sessions.SetPlayer(token, "");
        throw Refusal{kUnknownPlayer, "账号不存在", wire::kActionBackToStart};
    }
    Call call{session.playerId, plain, *found, now, DayOf(now, _options.balance.timeZoneMinutes)};
    // Done for every game call, so the handlers can rely on counters of the current day and a
    // level that exists in the table.
    call.state.BeginDay(call.today);
    call.state.level = std::clamp(call.state.level, 1, _options.balance.MaxLevel());
    std::string msg = (this->*handler)(call);
    // Saved even if the call itself changed nothing, which also stores a new day or a clamped
    // level.
    _store->SavePlayer(session.playerId, call.state);
    return msg;
}

// True means the report is committed. False stands for an empty id or a store failure, so a caller
// cannot tell the two apart from the result.
bool GameServer::HandleAdCompletion(std::string_view transId, std::string_view extra) {
    if (transId.empty()) {
        return false;
    }
    try {
        const std::int64_t now = _clock->NowMs();
        _commits->Run([&](PlayerStore& store) { store.RecordAdCompletion(transId, extra, now); });
        return true;
    } catch (const std::exception& failure) {
        _log.Error(std::string("store failure: ") + failure.what());
        return false;
    }
}

std::string GameServer::PhotoOf(std::string_view playerId) const {
    return PublicUrl() + "/avatar/" + std::string(playerId);
}

std::string GameServer::GameUrl() const {
    return PublicUrl() + "/";
}

// Returns a copy taken under the lock; a reference could be read while SetPublicUrl replaces the
// text.
std::string GameServer::PublicUrl() const {
    std::lock_guard lock(_urlMutex);
    return _publicUrl;
}

std::string GameServer::TimeText(std::int64_t ms) const {
    // Calendar arithmetic on the 64-bit milliseconds themselves: a 32-bit time_t (32-bit ARM)
    // ends in 2038, and the server's clock may run fast.
    using namespace std::chrono;
    // Shifting by the zone offset lets the UTC calendar functions give local dates: with an offset
    // of 480 minutes, 20:00 UTC becomes 04:00 on the next day.
    const sys_time<milliseconds> local{
        milliseconds(ms + std::int64_t{_options.balance.timeZoneMinutes} * 60 * 1000)};
    // floor rounds towards the past, so for times before 1970 too the time of day below comes out
    // between 0 and 24 hours.
    const sys_days day = floor<days>(local);
    const year_month_day date{day};
    // Minutes since local midnight, with the seconds cut off: 815 is printed as 13:35.
    const auto minute = duration_cast<minutes>(local - day).count();
    char text[64];
    std::snprintf(text, sizeof text, "%d-%02u-%02u %02d:%02d", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<int>(minute / 60), static_cast<int>(minute % 60));
    return text;
}

// Dropping 11 of the 64 bits leaves 53, as many as a double holds exactly, and the scale is 2 to
// the power of -53. The largest result is thus just below 1 and cannot round up to it.
double GameServer::Draw() {
    return static_cast<double>(_random() >> 11) * 0x1.0p-53;
}

}  // namespace server
