// The game server behind the one POST endpoint: it opens each body with the session's cipher
// (the bootstrap key for "connect"), runs the call of the "url" header, and answers the
// enciphered envelope {"status","msg"}: "success" with the answer record's JSON text, or
// "fail" with a NetError. Nothing a client sends can make it throw or answer anything else.
//
// Sessions: "connect" makes a random token and a random 16-character key bound to the device,
// "wlogin" turns a WeChat code into a player, "login" binds the session to the player, and
// every game call after that runs on the player's row in the database. A call's changes are
// committed, together with those of the calls running beside it, before its answer is made.
// The sessions are kept in memory (SessionTable) and in the database, so that a restarted
// server goes on with its clients: a handshake is answered once its session is durable, a
// login once its binding is, and the last use goes with a call's commit about once a minute
// (see SessionTable). A missing or unknown token is answered under the bootstrap key, the only
// key the client surely shares; an expired session under its own key. Both carry action 2
// (back to the start screen).
//
// Request ids (wire/request_id.h): a call that changes value and names a valid id keeps its
// answer (a success or a refusal of its rules, never a fault where nothing ran) in the
// database, in the transaction of its changes, under the id and whose call it was (the player;
// for "wlogin" the session's device). A repeat on any session of the same player is answered
// with that envelope under the current session's key, and runs nothing; the same id on
// another call is refused. The lookup and the run are one turn on the store, so two attempts
// at once run once. Answers are kept for kKeepAnswersMs and forgotten at a handshake.
//
// Thread-safe: ciphers and JSON of different calls run in parallel; the rules and the database
// work of the calls take turns on the store (see CommitGroup).
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "engine/log/log.h"
#include "server/balance.h"
#include "server/commit_group.h"
#include "server/player_state.h"
#include "server/player_store.h"
#include "server/server_clock.h"
#include "server/session_table.h"
#include "server/shared_cipher.h"
#include "wire/account_records.h"
#include "wire/api_calls.h"
#include "wire/cryption.h"
#include "wire/envelope.h"

namespace server {

namespace api = wire::api;

/// The codes of the server's NetErrors.
enum ErrorCode : std::int32_t {
    kBadRequest = 1,
    kUnknownApi = 2,
    kInvalidSession = 3,
    kNotLoggedIn = 4,
    kRefused = 5,
    kAdRefused = 6,
    kServerFault = 7,
    kUnknownPlayer = 8,
    /// The reward of this ad id was given before.
    kAlreadyClaimed = wire::kAlreadyClaimed,
};

/// How long a call's answer stays kept under its request id. A client repeats an action within
/// seconds or minutes; a day also covers a phone that went dark in the middle of one.
inline constexpr std::int64_t kKeepAnswersMs = 24 * 3'600'000;

/// How often the server ran one API's calls, and how many repeats it answered from a kept
/// answer instead.
struct CallCounts {
    std::uint64_t runs = 0;
    std::uint64_t replays = 0;
};

/// Thrown by a call's rules to refuse it; the transaction is rolled back and the client gets
/// the NetError.
struct Refusal {
    std::int32_t code = kRefused;
    std::string message;
    std::int32_t action = 1;
};

/// Computer players, who fill up the ranking of a young server (the balance's ranking table
/// says how long the ranking is, and whether they take part).
inline constexpr int kRankSize = 50;

inline constexpr char kDefaultBootstrapKey[] = "5c3d9fa2e6b17d48";

struct ServerOptions {
    Balance balance;
    /// ":memory:" keeps nothing after the object.
    std::filesystem::path database = ":memory:";
    std::string bootstrapKey = kDefaultBootstrapKey;
    /// Makes level-up rolls, cash draws and the shake repeatable.
    std::optional<std::uint64_t> seed;
    /// With strict ad verification a reward ad id must have been reported complete first.
    bool strictAdVerify = false;
    /// Null for the system clock.
    std::shared_ptr<ServerClock> clock;
    bool logToStderr = false;
    /// Also told every log line (a moved-aside database, a repaired player row, a store
    /// failure); may be null. Written to from the server's threads, several at once.
    std::shared_ptr<engine::LogSink> logSink;
    /// Told of every game call of a valid session with its API id and deciphered body, before
    /// its rules run; for tests that check what a client sent. Runs on the server's threads,
    /// several at once when calls arrive together; what it throws reaches the HTTP layer.
    std::function<void(std::string_view id, std::string_view plain)> onCall;
};

class GameServer {
  public:
    /// Throws StoreFailure when no database can be opened (a damaged one is moved aside and a
    /// fresh one started, see PlayerStore), std::invalid_argument for a bootstrap key AES
    /// cannot use or a balance without levels.
    explicit GameServer(ServerOptions options);

    /// "http://host:port" of this server: the game-server address that "wlogin" answers is
    /// this followed by "/", avatars are under "/avatar/".
    void SetPublicUrl(std::string url);
    /// The game-server address "wlogin" answers.
    std::string GameUrl() const;

    /// The answer body of one POST. `requestId` is the header's value; one that is not a valid
    /// id (wire::IsRequestId) counts as none, and the call runs as often as it comes.
    std::string HandlePost(std::string_view id, std::string_view token, std::string_view requestId,
                           std::string_view body);
    /// POST calls being answered right now, on any thread: a run that keeps its own time holds
    /// it still while the server works, so that a slow machine costs the game no time.
    int PostsInProgress() const { return _postsInProgress.load(); }
    /// A refusal of call `id` as this server would send it to the session of `token` (under its
    /// key; under the bootstrap key for an unknown token). For fault-injection tests.
    std::string RefusalFor(std::string_view token, std::string_view id, std::int32_t code,
                           std::string_view message, std::int32_t action);
    /// Records a finished video reported by the ad network; false when `transId` is empty.
    bool HandleAdCompletion(std::string_view transId, std::string_view extra);

    const Balance& GetBalance() const { return _options.balance; }

    /// The books of API `id` since this object was made; zero for an unknown id.
    CallCounts Books(std::string_view id) const;

    ~GameServer();

  private:
    /// One game call in flight: the logged-in player's row, loaded inside the transaction.
    struct Call {
        const std::string& playerId;
        const std::string& plain;
        PlayerState& state;
        std::int64_t now = 0;
        std::int64_t today = 0;
    };
    using Handler = std::string (GameServer::*)(Call&);

    /// A session use still to be written to the database.
    struct PendingUse {
        bool due = false;
        std::string_view token;
        std::int64_t atMs = 0;
    };

    std::string Connect(std::string_view body, std::int64_t now);
    /// Adds the stored session of `token`, if the database has one; false when it could not
    /// be read.
    bool LoadSession(std::string_view token);
    /// Runs `work` on the store with the session's last use, when it is due.
    void RunWithUse(PendingUse& use, const std::function<void(PlayerStore&)>& work);
    /// Where a call's answer is kept: whose call it was and its request id.
    struct AnswerKey {
        std::string owner;
        std::string_view requestId;
    };

    /// The call of a known session: refused when expired, deciphered, answered.
    std::string OpenCall(std::string_view id, std::string_view token, const SessionView& session,
                         std::string_view requestId, std::string_view body, std::int64_t now,
                         PendingUse& use);
    /// The deciphered call of a valid session: its answer text under `cipher`.
    std::string Answer(std::string_view id, std::string_view token, const SessionView& session,
                       std::string_view requestId, const std::string& plain, std::int64_t now,
                       PendingUse& use);
    /// The key of call `id` for `owner`, when the call changes value and names a valid id.
    static std::optional<AnswerKey> KeyOf(std::string_view id, std::string owner,
                                          std::string_view requestId);
    /// The envelope, in the clear, of call `id` whose `rules` answer its record's JSON: the
    /// answer kept under `key` if there is one, else what the rules answer or refuse, kept
    /// with their changes. Without a key a refusal is thrown as the rules threw it.
    std::string RunOnce(std::string_view id, const std::optional<AnswerKey>& key, std::int64_t now,
                        PendingUse& use, const std::function<std::string(PlayerStore&)>& rules);
    void CountRun(std::string_view id);
    // The calls' work on the store, run by the commit group; each answers the record's JSON.
    std::string WLogin(const SessionView& session, const std::string& plain, std::int64_t now);
    /// Sets `playerId` to the player the session logs in as.
    std::string Login(const SessionView& session, const std::string& plain, std::int64_t now,
                      std::string& playerId);
    std::string RunGameCall(Handler handler, std::string_view token, const SessionView& session,
                            const std::string& plain, std::int64_t now);

    /// The game call `ApiCall`: its request record read from the body (none for a NoBody
    /// call), its rules run, its answer record written. The constructor registers one for
    /// every game call of wire::api::ApiCalls.
    template <class ApiCall>
    std::string RunRules(Call& call);

    /// An answer already written, for one that is the same for every call.
    template <class Record>
    struct Written {
        const std::string& json;
    };

    static std::string ConfigAnswer(const Balance& balance);
    // The rules of the game calls, one per descriptor: a descriptor without one does not build.
    Written<wire::Config::ConfigResp> Handle(api::Config, Call& call);
    wire::Model::CollectResp Handle(api::Collect, Call& call,
                                    const wire::Model::CollectReq& request);
    wire::Model::LevelUpResp Handle(api::LevelUp, Call& call);
    wire::MainPage::GoldResp Handle(api::GetGold, Call& call);
    wire::GetLvUpRedPocketResp Handle(api::GetLvUpRedPocket, Call& call);
    wire::ShakeResp Handle(api::Shake, Call& call);
    wire::OnlieRewardResp Handle(api::GetOnlineReward, Call& call);
    wire::RedPocketRainResp Handle(api::RedPocketRain, Call& call, const wire::AdReq& request);
    wire::GetFlyMoneyBoxRewardResp Handle(api::GetFlyMoneyBoxReward, Call& call);
    wire::GetFlyRedPocketRewardResp Handle(api::GetFlyRedPocketReward, Call& call,
                                           const wire::AdReq& request);
    wire::LevelUpRewardView::LevelUpRewardResp Handle(
        api::LevelUpReward, Call& call, const wire::LevelUpRewardView::LevelUpRewardReq& request);
    wire::NoMoneyView::NoMoneyLvUpADRewardResp Handle(
        api::NoMoneyLvUpADReward, Call& call,
        const wire::NoMoneyView::NoMoneyLvUpADRewardReq& request);
    wire::ShakeRewardResp Handle(api::ShakeReward, Call& call, const wire::AdReq& request);
    wire::RedPocketDetailView::BonusData Handle(api::GetBonusDetails, Call& call);
    wire::RecordResp Handle(api::Record, Call& call);
    wire::WithDrawView::WithDrawResp Handle(api::Withdraw, Call& call,
                                            const wire::WithDrawView::WithDrawReq& request);
    wire::RefreshResp Handle(api::Refresh, Call& call);
    wire::SignInResp Handle(api::SignIn, Call& call);
    wire::GetOnlineTaskRewardResp Handle(api::GetOnlineTaskReward, Call& call);
    wire::SubmitRealNameResp Handle(api::SubmitRealName, Call& call,
                                    const wire::SubmitRealNameReq& request);
    wire::BonusBuildingScheduleResp Handle(api::GetBonusBuildingSchedule, Call& call);
    const wire::RankResp& Handle(api::Rank, Call& call);

    /// Takes one reward ad: refuses an empty, replayed or (when strict) unreported id, and a
    /// player without ads left today.
    void UseAd(Call& call, const std::string& adId);
    /// Brings the building's store forward to now.
    void Produce(Call& call);
    /// Gold of `steps` production steps at the player's level.
    double Steps(const PlayerState& state, float steps) const;
    std::int32_t AdsLeft(const PlayerState& state) const;
    /// A draw in [0, 1) from the game's generator.
    double Draw();

    std::string PhotoOf(std::string_view playerId) const;
    std::string PublicUrl() const;
    std::string TimeText(std::int64_t ms) const;
    std::string Fail(SharedCipher& cipher, std::string_view id, std::int32_t code,
                     std::string_view message, std::int32_t action);
    /// The refusal's envelope in the clear, with its log line.
    std::string FailEnvelope(std::string_view id, std::int32_t code, std::string_view message,
                             std::int32_t action);

    ServerOptions _options;
    std::shared_ptr<ServerClock> _clock;
    std::shared_ptr<SharedCipher> _bootstrap;
    std::map<std::string, Handler, std::less<>> _handlers;
    struct Counters {
        std::atomic<std::uint64_t> runs = 0;
        std::atomic<std::uint64_t> replays = 0;
    };
    /// One entry per API id, made by the constructor; only the counts change after.
    std::map<std::string, Counters, std::less<>> _books;
    SessionTable _sessions;
    std::unique_ptr<PlayerStore> _store;
    // Everything below is used by the calls' work, one call at a time (see CommitGroup), with
    // _publicUrl under its own lock because it is also set from outside.
    std::mt19937_64 _random;
    std::vector<RankRow> _bots;
    /// The answer of "config", the same for every call.
    std::string _configAnswer;
    /// The ranking's answer as last made, with the ids of its rows; made again when the
    /// store's ranking or the public address changed.
    struct RankCache {
        std::uint64_t version = 0;
        std::string publicUrl;
        wire::RankResp answer;
        std::vector<std::string> playerIds;
    };
    std::optional<RankCache> _rankCache;
    const RankCache& Ranking();
    mutable std::mutex _urlMutex;
    std::string _publicUrl;
    std::atomic<int> _postsInProgress = 0;
    engine::Log _log;
    /// Last: it stops before the store it commits to goes away.
    std::unique_ptr<CommitGroup> _commits;
};

}  // namespace server
