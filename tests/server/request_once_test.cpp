// A call that changes value runs once per request id: every repeat, on any session of the same
// player and across a restart, gets the first answer and changes nothing; another player, a
// call without an id and one with an id that is not valid run as they come. The server's books
// count what ran and what was answered again.
#include <gtest/gtest.h>
#include <httplib.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/json/json_reader.h"
#include "engine/json/json_writer.h"
#include "server/balance.h"
#include "server/game_server.h"
#include "server/http_routes.h"
#include "server/server_clock.h"
#include "support/http_test_server.h"
#include "support/scratch_folder.h"
#include "wire/account_records.h"
#include "wire/api_calls.h"
#include "wire/building_records.h"
#include "wire/cryption.h"
#include "wire/envelope.h"
#include "wire/login_records.h"
#include "wire/request_id.h"
#include "wire/reward_records.h"
#include "wire/session_records.h"

namespace {

namespace api = wire::api;

// The tests' clock starts at 2025-12-22 04:00 UTC, which is noon in UTC+8.
constexpr std::int64_t kStartMs = 1'766'376'000'000;
// One step of the manual clock; Player advances by it so that a building has gold to collect.
constexpr std::int64_t kOneHourMs = 3'600'000;

/// Log lines as the server wrote them, from its threads.
class LogLines final : public engine::LogSink {
  public:
    // Keeps the text of the entry alone. The lock is needed because the server logs from its own
    // threads while a test may be searching the lines.
    void Write(const engine::LogEntry& entry) override {
        std::lock_guard lock(_mutex);
        _lines.push_back(entry.text);
    }
    // Hands out copies, so the caller can go through the result after the lock is released, even
    // if the server logs more lines meanwhile.
    std::vector<std::string> Containing(const std::string& text) {
        std::lock_guard lock(_mutex);
        std::vector<std::string> found;
        std::copy_if(_lines.begin(), _lines.end(), std::back_inserter(found),
                     [&](const std::string& line) { return line.find(text) != std::string::npos; });
        return found;
    }

  private:
    std::mutex _mutex;
    std::vector<std::string> _lines;
};

/// One session's client side, calling the server as its HTTP route does.
class Client {
  public:
    Client(server::GameServer& game, std::string device)
        : _game(&game), _device(std::move(device)) {}

    /// Moves the session to a server made again on the same database.
    void Use(server::GameServer& game) { _game = &game; }

    // Handshake: request and answer both go under the bootstrap key, since no session key exists
    // yet. The answer's token and signKey then replace those of any earlier session, which is how
    // LogIn moves a client to a new session.
    bool Connect() {
        const auto bootstrap = Cryption::Create(server::kDefaultBootstrapKey);
        const std::string body =
            bootstrap->ConductEncryption(engine::ToJson(wire::Network::ConnectReq{_device}));
        // The token and the request id are empty because there is no session yet and a handshake
        // is not a call to be kept.
        const auto opened = bootstrap->ConductDecrypt(_game->HandlePost("connect", "", "", body));
        // An answer that does not decrypt goes on as an empty text, so the failure shows in the
        // check at the end rather than by reading an empty optional.
        const auto envelope = engine::FromJson<wire::Request::Response>(opened.value_or(""));
        const auto answer = engine::FromJson<wire::Network::ConnectResp>(envelope.value.msg);
        _token = answer.value.token;
        _key = answer.value.signKey;
        // An answer that parses but brings no token is a failed handshake too.
        return static_cast<bool>(answer) && !_token.empty();
    }

    /// Handshake, "wlogin" with `code` and "login"; the player's id.
    std::string LogIn(const std::string& code) {
        // Without a session the two calls below would have neither token nor key, so a failed
        // handshake ends the login here.
        if (!Connect()) {
            return "";
        }
        // No request id is sent with "wlogin" or "login" here, so both run every time and leave no
        // kept answer; the tests that count kept answers rely on that.
        const auto who = engine::FromJson<wire::StartPage::WResponse>(
            Post(api::WLogin::id, engine::ToJson(wire::StartPage::WReq{code, ""})).msg);
        // The status of "login" decides the result for both calls: the id from "wlogin" goes in
        // unchecked.
        const auto login =
            Post(api::Login::id, engine::ToJson(wire::StartPage::LoginReq{who.value.playerId}));
        return login.status == wire::kSuccessStatus ? who.value.playerId : "";
    }

    /// The deciphered envelope of one call; an empty one when it does not open.
    wire::Request::Response Post(std::string_view id, const std::string& json = "",
                                 std::string_view requestId = "") {
        // A cipher per call, so that threads may share the session.
        const auto cipher = Cryption::Create(_key);
        // An empty body is sent as it is and not as an encrypted empty text.
        const std::string answer = _game->HandlePost(
            id, _token, requestId, json.empty() ? "" : cipher->ConductEncryption(json));
        // The answer is opened with this session's own key. A kept answer sent out under another
        // session's key would not open here and would come back as an empty envelope, so comparing
        // envelopes also tests the key.
        const auto envelope =
            engine::FromJson<wire::Request::Response>(cipher->ConductDecrypt(answer).value_or(""));
        return envelope.value;
    }

    const std::string& Token() const { return _token; }
    const std::string& Key() const { return _key; }

  private:
    // Not owned. After the fixture's Restart it points to a destroyed server until Use is called.
    server::GameServer* _game;
    std::string _device;
    // Written by Connect alone and only read by Post, so threads may call Post together as long as
    // no one logs in meanwhile.
    std::string _token;
    std::string _key;
};

/// An envelope as one text, to compare and show.
std::string Shown(const wire::Request::Response& envelope) {
    // Status and msg alone take part, so two envelopes count as equal when these two agree.
    return envelope.status + " " + envelope.msg;
}

// Members are destroyed in reverse order, so the server, declared last, is gone before the folder
// that holds its database. Clock, log and balance belong to the fixture and carry over from one
// server to the next.
struct RequestOnceTest : ::testing::Test {
    test::ScratchFolder scratch;
    // Stands still until a test advances it, and a restart does not set it back.
    std::shared_ptr<server::ManualServerClock> clock =
        std::make_shared<server::ManualServerClock>(kStartMs);
    // Never cleared: a search covers the lines of every server started in the same test.
    std::shared_ptr<LogLines> log = std::make_shared<LogLines>();
    server::Balance balance =
        server::LoadBalance(std::string(IDLETOWER_ASSETS_DIR) + "/server/balance.json").value;
    std::unique_ptr<server::GameServer> game;

    // The balance has to be changed before Start, which copies it into the server's options. With
    // both ends of the range at 0.5 the drawn amount does not depend on chance.
    void SetUp() override {
        // Enough cash from one rain for the first withdrawal option.
        balance.redPockets.rain = {0.5f, 0.5f};
        Start();
    }

    // Also serves Restart: the same path and seed each time, so a second server opens the file the
    // first one left behind.
    void Start() {
        server::ServerOptions options;
        options.balance = balance;
        options.clock = clock;
        options.seed = 11;
        options.database = scratch / "server.db";
        options.logSink = log;
        // Only the local options are moved from; the fixture keeps its own balance, clock and log
        // for the next Start.
        game = std::make_unique<server::GameServer>(std::move(options));
    }

    void Restart() {
        // The old server must go first. The assignment in Start builds the new one before it drops
        // the old, and both would then have the database open.
        game.reset();
        Start();
    }

    /// What the player owns and has claimed, as the file holds it: every player row, and the
    /// cash records, rewarded ads and used codes.
    std::string Holdings() {
        // A second, read-only connection beside the running server, so it sees only what the
        // server has committed. A change still held in memory would not show up here.
        sqlite3* file = nullptr;
        EXPECT_EQ(
            sqlite3_open_v2((scratch / "server.db").c_str(), &file, SQLITE_OPEN_READONLY, nullptr),
            SQLITE_OK);
        std::string text;
        // Gives one row with one text, such as "<id><state>|<id><state> cash 1 ads 0 codes 2". The
        // callback captures nothing, as a C function pointer requires, and gets the text through
        // the void pointer. With no players group_concat is NULL and makes the whole text NULL,
        // hence the check in the callback.
        sqlite3_exec(
            file,
            "SELECT (SELECT group_concat(id || state, '|') FROM players) || ' cash ' || (SELECT "
            "count(*) FROM cash) || ' ads ' || (SELECT count(*) FROM ads_used) || ' codes ' || "
            "(SELECT count(*) FROM codes)",
            [](void* out, int, char** values, char**) {
                *static_cast<std::string*>(out) = values[0] ? values[0] : "";
                // Any other value would make sqlite3_exec stop with an abort.
                return 0;
            },
            &text, nullptr);
        sqlite3_close(file);
        return text;
    }

    // Counts the kept answers of all players together. count(*) gives one row that is not NULL, so
    // the callback needs no check.
    std::int64_t KeptAnswers() {
        sqlite3* file = nullptr;
        EXPECT_EQ(
            sqlite3_open_v2((scratch / "server.db").c_str(), &file, SQLITE_OPEN_READONLY, nullptr),
            SQLITE_OK);
        std::string count;
        sqlite3_exec(
            file, "SELECT count(*) FROM answers",
            [](void* out, int, char** values, char**) {
                *static_cast<std::string*>(out) = values[0];
                return 0;
            },
            &count, nullptr);
        sqlite3_close(file);
        // Throws on an empty text, so a query that failed ends the test instead of passing for a
        // count of zero.
        return std::stoll(count);
    }

    /// A logged-in player whose building filled its store for an hour.
    std::unique_ptr<Client> Player(const std::string& name) {
        // The failure is reported with EXPECT because ASSERT returns without a value and cannot be
        // used in a method that returns one.
        auto client = std::make_unique<Client>(*game, "device-" + name);
        EXPECT_FALSE(client->LogIn(name + ":1").empty());
        // Moves the clock shared by all: after Player("alice") and Player("bob"), alice has had
        // two hours and bob one.
        clock->Advance(kOneHourMs);
        return client;
    }
};

// Asks for far more than a store holds; the server credits no more than what is there, so one call
// empties the store.
const std::string kCollect = engine::ToJson(wire::Model::CollectReq{1e9f});

struct RepeatCase {
    const char* name;
    std::string_view id;
    // Sent unchanged in both attempts; empty for calls that take no body.
    std::string body;
    /// Brings the player where the call succeeds.
    std::function<void(Client&)> prepare;
};

// Every case gets a new player but the same request id, so a mix-up between players would show as
// a wrong answer in a later case.
TEST_F(RequestOnceTest, ARepeatGetsTheFirstAnswerAndChangesNothing) {
    const std::vector<RepeatCase> cases = {
        {"collect", api::Collect::id, kCollect, {}},
        {"levelup", api::LevelUp::id, "", [](Client& c) { c.Post(api::Collect::id, kCollect); }},
        {"a claim with an ad id",
         api::NoMoneyLvUpADReward::id,
         engine::ToJson(wire::NoMoneyView::NoMoneyLvUpADRewardReq{"ad-1"}),
         {}},
        {"withdraw", api::Withdraw::id, engine::ToJson(wire::WithDrawView::WithDrawReq{1}),
         [](Client& c) { c.Post(api::RedPocketRain::id, engine::ToJson(wire::AdReq{"ad-rain"})); }},
        {"signin", api::SignIn::id, "", {}},
        {"wlogin", api::WLogin::id, engine::ToJson(wire::StartPage::WReq{"newcomer:1", ""}), {}},
    };
    int player = 0;
    for (const RepeatCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto client = Player("p" + std::to_string(++player));
        // Cases without preparation hold an empty function, and calling that would throw.
        if (c.prepare) {
            c.prepare(*client);
        }
        // Taken after the preparation and compared by difference, since the books cover all
        // players: "wlogin", for one, has already run in each Player call.
        const server::CallCounts before = game->Books(c.id);
        const auto first = client->Post(c.id, c.body, "7f1c0a52-9d3e-4b8a-a6f1-0c2d3e4f5a6b");
        EXPECT_EQ(first.status, wire::kSuccessStatus) << first.msg;
        // Taken after the first attempt, which is meant to change the file; only the repeat must
        // leave it as it is.
        const std::string holdings = Holdings();
        const auto again = client->Post(c.id, c.body, "7f1c0a52-9d3e-4b8a-a6f1-0c2d3e4f5a6b");
        EXPECT_EQ(Shown(again), Shown(first));
        EXPECT_EQ(Holdings(), holdings);
        const server::CallCounts after = game->Books(c.id);
        EXPECT_EQ(after.runs, before.runs + 1);
        EXPECT_EQ(after.replays, before.replays + 1);
        const auto lines = log->Containing(std::string(c.id) + " with its kept answer");
        // The log is shared by all cases, but each case uses a different call, so one line per
        // call id is exact.
        EXPECT_EQ(lines.size(), 1u);
        for (const std::string& line : lines) {
            // Looks for the first part of the id only, so a shortened id in the log would fail as
            // well.
            EXPECT_EQ(line.find("7f1c0a52"), std::string::npos) << "the id value stays out";
        }
    }
}

TEST_F(RequestOnceTest, ARefusalIsKeptAndANewIdRunsAgain) {
    // Made without Player, because the hour that Player adds would fill the store and this player
    // must not be able to pay.
    auto client = std::make_unique<Client>(*game, "device-poor");
    ASSERT_FALSE(client->LogIn("poor:1").empty());
    const auto refused = client->Post(api::LevelUp::id, "", "up-1");
    ASSERT_NE(refused.status, wire::kSuccessStatus);
    clock->Advance(kOneHourMs);
    // Earns the gold that the level-up lacked, so from here on a refusal can only come from the
    // kept answer.
    ASSERT_EQ(client->Post(api::Collect::id, kCollect, "earn-1").status, wire::kSuccessStatus);

    EXPECT_EQ(Shown(client->Post(api::LevelUp::id, "", "up-1")), Shown(refused))
        << "the gold came later";
    const auto ran = client->Post(api::LevelUp::id, "", "up-2");
    EXPECT_EQ(ran.status, wire::kSuccessStatus) << ran.msg;
    // "up-1" ran once and was refused, "up-2" ran once: two runs. The second "up-1" is the one
    // replay, so a refusal counts as a run.
    EXPECT_EQ(game->Books(api::LevelUp::id).runs, 2u);
    EXPECT_EQ(game->Books(api::LevelUp::id).replays, 1u);
}

TEST_F(RequestOnceTest, TheAnswerOutlivesARestartAndANewHandshakeButBelongsToItsPlayer) {
    auto alice = Player("alice");
    auto bob = Player("bob");
    const auto first = alice->Post(api::Collect::id, kCollect, "c-1");
    ASSERT_EQ(first.status, wire::kSuccessStatus);

    Restart();
    // Both clients still point at the server that Restart destroyed and must be moved before their
    // next call.
    alice->Use(*game);
    bob->Use(*game);
    EXPECT_EQ(Shown(alice->Post(api::Collect::id, kCollect, "c-1")), Shown(first))
        << "the same session";

    // The same device with another code, "alice:2", which has to lead to the same player for the
    // kept answer to be found.
    Client again(*game, "device-alice");
    ASSERT_FALSE(again.LogIn("alice:2").empty());
    const auto anew = again.Post(api::Collect::id, kCollect, "c-1");
    EXPECT_EQ(Shown(anew), Shown(first)) << "a new handshake";
    EXPECT_NE(again.Key(), alice->Key()) << "the kept answer went out under the new key";

    const std::string holdings = Holdings();
    // Bob sends the id alice used, on the same call. It must run for him, as an id counts only
    // within one player.
    EXPECT_EQ(bob->Post(api::Collect::id, kCollect, "c-1").status, wire::kSuccessStatus);
    EXPECT_NE(Holdings(), holdings) << "bob collected his own gold";
    EXPECT_EQ(game->Books(api::Collect::id).runs, 1u) << "bob's, since the restart";
    // Alice's old session and her new one. Her first attempt ran on the earlier server, whose
    // books did not carry over.
    EXPECT_EQ(game->Books(api::Collect::id).replays, 2u);
}

TEST_F(RequestOnceTest, TheSameIdOnAnotherCallIsRefusedAndRunsNothing) {
    auto client = Player("alice");
    ASSERT_EQ(client->Post(api::Collect::id, kCollect, "shared").status, wire::kSuccessStatus);
    client->Post(api::Collect::id, kCollect);  // more gold for a level-up
    // Taken after both collects, so any later difference comes from the refused level-up alone.
    const std::string holdings = Holdings();

    const auto other = client->Post(api::LevelUp::id, "", "shared");
    ASSERT_NE(other.status, wire::kSuccessStatus);
    const auto error = engine::FromJson<wire::NetError>(other.msg);
    EXPECT_EQ(error.value.errorCode, server::kBadRequest);
    EXPECT_EQ(error.value.errorMsg, "请求无法识别");
    EXPECT_EQ(error.value.action, 1);
    EXPECT_EQ(Holdings(), holdings);
    // The refusal is in neither column of the books: nothing ran and no kept answer was given.
    EXPECT_EQ(game->Books(api::LevelUp::id).runs, 0u);
    EXPECT_EQ(game->Books(api::LevelUp::id).replays, 0u);
}

TEST_F(RequestOnceTest, WithoutAValidIdEveryAttemptRuns) {
    auto client = Player("alice");
    // One character over the limit and made of a plain letter, so its length is the only ground
    // for turning it down.
    const std::string tooLong(wire::kMaxRequestIdLength + 1, 'a');
    std::uint64_t runs = 0;
    // In order: no id, spaces, a slash, too long, and bytes outside ASCII.
    for (const std::string& id : {std::string(), std::string("not an id"), std::string("a/b"),
                                  tooLong, std::string("\xe7\xba\xa2")}) {
        SCOPED_TRACE(id);
        // The answers are not looked at: the clock stands still and the store is soon empty, but
        // each attempt still counts as a run, giving 2, 4, 6, 8 and 10.
        client->Post(api::Collect::id, kCollect, id);
        client->Post(api::Collect::id, kCollect, id);
        runs += 2;
        EXPECT_EQ(game->Books(api::Collect::id).runs, runs);
    }
    EXPECT_EQ(game->Books(api::Collect::id).replays, 0u);
    EXPECT_EQ(KeptAnswers(), 0);
    // Calls that only read keep nothing either, with an id or without.
    client->Post(api::Refresh::id, "", "read-1");
    // "read-1" is a valid id, so the second run shows that the kind of call decides here and not
    // the id.
    client->Post(api::Refresh::id, "", "read-1");
    EXPECT_EQ(game->Books(api::Refresh::id).runs, 2u);
    EXPECT_EQ(KeptAnswers(), 0);
}

TEST_F(RequestOnceTest, TwoAttemptsAtOnceRunOnce) {
    auto client = Player("alice");
    // A single round may happen to run one attempt after the other; twenty make a real overlap
    // likely.
    constexpr int kRounds = 20;
    int differing = 0;
    for (int round = 0; round < kRounds; ++round) {
        const std::string id = "once-" + std::to_string(round);
        std::atomic<int> ready = 0;
        wire::Request::Response answers[2];
        std::vector<std::thread> threads;
        for (int t = 0; t < 2; ++t) {
            // The index is captured by value because the loop changes it while the thread starts.
            // The rest is captured by reference and lives until the joins below.
            threads.emplace_back([&, t] {
                ++ready;
                // Spins until both threads have arrived, so that the two calls start as close
                // together as possible.
                while (ready.load() < 2) {
                }
                answers[t] = client->Post(api::Collect::id, kCollect, id);
            });
        }
        // Each thread writes its own element of answers; these may be read only after the joins.
        for (auto& thread : threads) {
            thread.join();
        }
        differing += Shown(answers[0]) == Shown(answers[1]) ? 0 : 1;
        EXPECT_EQ(answers[0].status, wire::kSuccessStatus) << answers[0].msg;
    }
    EXPECT_EQ(differing, 0);
    // One run and one replay per round, 20 of each, whichever thread came first.
    EXPECT_EQ(game->Books(api::Collect::id).runs, static_cast<std::uint64_t>(kRounds));
    EXPECT_EQ(game->Books(api::Collect::id).replays, static_cast<std::uint64_t>(kRounds));
}

TEST_F(RequestOnceTest, AnswersOlderThanTheKeepTimeAreGoneAfterTheNextHandshake) {
    auto client = Player("alice");
    ASSERT_EQ(client->Post(api::SignIn::id, "", "old").status, wire::kSuccessStatus);
    // With K as the keep time, "old" is now K minus two hours of age, so the handshake in the next
    // login must still keep it.
    clock->Advance(server::kKeepAnswersMs - 2 * kOneHourMs);
    ASSERT_FALSE(client->LogIn("alice:2").empty());  // the session was long idle
    const auto young = client->Post(api::Collect::id, kCollect, "young");
    ASSERT_EQ(young.status, wire::kSuccessStatus);
    EXPECT_EQ(KeptAnswers(), 2);

    // "old" reaches K plus one hour and "young" three hours, so the next handshake drops exactly
    // one of the two.
    clock->Advance(3 * kOneHourMs);
    ASSERT_FALSE(client->LogIn("alice:3").empty());
    EXPECT_EQ(KeptAnswers(), 1);
    EXPECT_EQ(Shown(client->Post(api::Collect::id, kCollect, "young")), Shown(young));
    // The forgotten id is treated as a new one and runs, and the books, not reset by any restart
    // here, go from one to two.
    const auto signIn = client->Post(api::SignIn::id, "", "old");
    EXPECT_EQ(game->Books(api::SignIn::id).runs, 2u) << "the old answer was forgotten";
    EXPECT_EQ(signIn.status, wire::kSuccessStatus) << "a new day: " << signIn.msg;
}

TEST_F(RequestOnceTest, TheHttpRouteReadsTheRequestIdHeader) {
    auto client = Player("alice");
    test::HttpTestServer http;
    server::InstallRoutes(http.Routes(), *game);
    http.Start();
    httplib::Client bare("127.0.0.1", http.Port());
    // The bare HTTP client has no session of its own; it borrows alice's token and key.
    const auto cipher = Cryption::Create(client->Key());
    // The path is "/" for the call; the "url" header says which one it is, and the request id
    // travels in a header of its own.
    const httplib::Headers headers{{"url", std::string(api::Collect::id)},
                                   {"token", client->Token()},
                                   {wire::kRequestIdHeader, "over-http"}};
    std::string bodies[2];
    for (std::string& body : bodies) {
        const auto answer =
            bare.Post("/", headers, cipher->ConductEncryption(kCollect), "application/json");
        // httplib's result is empty when the connection fails, and the body below could not be
        // read then.
        ASSERT_TRUE(answer);
        body = cipher->ConductDecrypt(answer->body).value_or("");
    }
    // Compared after decryption, so the two encrypted bodies need not be alike.
    EXPECT_EQ(bodies[0], bodies[1]);
    EXPECT_EQ(game->Books(api::Collect::id).runs, 1u);
    EXPECT_EQ(game->Books(api::Collect::id).replays, 1u);
}

}  // namespace
