/*
 * Runs the client's Network component against real HTTP servers in the same process that speak the
 * enciphered envelope format. A test scripts an answer per API id, sends a call, steps the world
 * until the outcome shows, then checks the handlers, the error queue, the counters and what the
 * server saw. Scripts run on server threads while the client advances in world steps, so state
 * they share is locked or atomic. Most tests begin with Handshake(), because the fake server
 * expects the session key for every id but "connect".
 */
#include "client/net/network.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "engine/crypto/base64.h"
#include "engine/json/json_reader.h"
#include "engine/json/json_writer.h"
#include "support/http_test_server.h"
#include "support/net_strings.h"
#include "support/step_until.h"
#include "support/world_fixture.h"
#include "wire/session_records.h"

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

constexpr char kSessionKey[] = "0123456789abcdef";
constexpr char kToken[] = "token-7f3a";

// The record travels as text inside the envelope's msg field, so an answer is JSON within JSON and
// the client parses it in two stages.
std::string Envelope(const std::string& status, const std::string& msg) {
    return engine::ToJson(wire::Request::Response{status, msg});
}

// A login or game server that speaks the real wire format. Each API id gets a script that
// turns the deciphered request into the plain answer text (an envelope), which the server then
// enciphers; a script may also answer raw bytes or an HTTP status of its own.
class FakeServer {
  public:
    struct Answer {
        std::string plain;  // enciphered before sending, unless raw
        bool raw = false;   // send `plain` as it is
        int status = 200;
        bool hold = false;  // never answer (until the server stops)
    };
    using Script = std::function<Answer(const std::string& request)>;

    // One entry for each POST, recorded before its script runs, so calls that are held or answered
    // badly show up here too.
    struct Seen {
        std::string id;
        std::string token;
        std::string contentType;
        std::string body;   // as sent
        std::string plain;  // deciphered
    };

    // The routes are in place before Start(), so the first request already finds its handler.
    FakeServer() {
        _server.Routes().Post("/",
                              [this](const httplib::Request& request, httplib::Response& response) {
                                  Handle(request, response);
                              });
        // The ad-completion notice: a GET whose parameters are written down.
        _server.Routes().Get("/ad", [this](const httplib::Request& request, httplib::Response&) {
            // Blocks before taking the mutex. Waiting with it held would stop the other handlers
            // and the test thread's calls to Notices().
            if (request.get_param_value("extra") == "hold") {
                _server.BlockUntilReleased();
            }
            std::lock_guard lock(_mutex);
            // Written as "trans_id|extra|number of parameters". The count shows whether an "&"
            // inside extra has split it into further parameters.
            _notices.push_back(request.get_param_value("trans_id") + "|" +
                               request.get_param_value("extra") + "|" +
                               std::to_string(request.params.size()));
        });
        _server.Start();
    }

    std::string Url() const { return _server.Url("/"); }
    std::string NoticeUrl() const { return _server.Url("/ad"); }
    std::vector<std::string> Notices() {
        std::lock_guard lock(_mutex);
        return _notices;
    }
    void ReleaseHeldCalls() { _server.Release(); }

    // Replaces an earlier script for the id. A request already past the lookup in Handle() keeps
    // the copy it took.
    void On(const std::string& id, Script script) {
        std::lock_guard lock(_mutex);
        _scripts[id] = std::move(script);
    }
    /// Answers every call of this id with success and the given answer record text.
    void Succeed(const std::string& id, const std::string& msg) {
        On(id, [msg](const std::string&) { return Answer{Envelope("success", msg)}; });
    }
    // The call still appears in SeenCalls(). Its handler thread waits until the server is
    // released, so the client can end the call by its time limit or by cancelling.
    void Hold(const std::string& id) {
        On(id, [](const std::string&) { return Answer{{}, false, 200, true}; });
    }

    // Returns a copy taken under the lock, because server threads may append while the test reads.
    std::vector<Seen> SeenCalls() {
        std::lock_guard lock(_mutex);
        return _seen;
    }

  private:
    // Works in two locked sections with the script run between them. The first deciphers and
    // records the request and copies the script; the second enciphers the answer. Scripts run
    // unlocked because one may sleep or be held, and other requests must still get through
    // meanwhile.
    void Handle(const httplib::Request& request, httplib::Response& response) {
        const std::string id = request.get_header_value("url");
        const std::string token = request.get_header_value("token");
        Script script;
        std::string plain;
        {
            std::lock_guard lock(_mutex);
            // "connect" comes under the bootstrap key, everything after under the session key.
            auto& cipher = id == "connect" ? _bootstrap : _session;
            // An empty body is recorded as empty text without deciphering. A body the key cannot
            // open is recorded as a marker, so a test comparing `plain` fails visibly.
            plain = request.body.empty()
                        ? ""
                        : cipher->ConductDecrypt(request.body).value_or("<undecipherable>");
            _seen.push_back(
                {id, token, request.get_header_value("Content-Type"), request.body, plain});
            const auto found = _scripts.find(id);
            script = found == _scripts.end() ? nullptr : found->second;
        }
        // An id without a script is refused with a well-formed error rather than left hanging, so
        // a forgotten script shows up as errorCode 9.
        Answer answer =
            script ? script(plain)
                   : Answer{Envelope("fail", R"({"errorCode":9,"errorMsg":"unknown","action":0})")};
        // Once released the handler returns without setting a body, which is too late to matter to
        // a call that has already ended.
        if (answer.hold) {
            _server.BlockUntilReleased();
            return;
        }
        std::lock_guard lock(_mutex);
        auto& cipher = id == "connect" ? _bootstrap : _session;
        response.status = answer.status;
        // A raw answer skips the cipher. That is how tests deliver broken text or text enciphered
        // under another key.
        response.set_content(answer.raw ? answer.plain : cipher->ConductEncryption(answer.plain),
                             "text/plain");
    }

    std::mutex _mutex;
    std::map<std::string, Script> _scripts;
    std::vector<Seen> _seen;
    std::vector<std::string> _notices;
    std::shared_ptr<Cryption> _bootstrap = Cryption::Create(Network::DefaultBootstrapKey());
    std::shared_ptr<Cryption> _session = Cryption::Create(kSessionKey);
    // Last, so that it goes first: its handler threads use everything above until it stops.
    test::HttpTestServer _server;
};

// Builds a world holding a Network that points at the login server. The game server stays unused
// until a test calls SetGameURL.
struct NetworkTest : ::testing::Test {
    // The server goes after the World, so that the client has closed its connections by then.
    FakeServer login;
    FakeServer game;
    test::WorldFixture world;
    Network* network = nullptr;

    NetworkTest() {
        engine::World::CreationBatch batch(*world);
        auto& services = world->CreateObject("services");
        test::AddNetErrorText(services);
        network = &services.AddComponent<Network>();
        network->Url = login.Url();
        // Ten seconds of frame time is far beyond what the short steps add up to. Tests about the
        // limit lower it to 1.
        network->Timeout = 10;
    }

    /// Steps short frames until the condition holds (or a generous real-time limit passes).
    void StepUntil(const std::function<bool()>& condition, double frame = 0.001) {
        ASSERT_TRUE(test::StepUntilPaced(
            world->Http(), [this](double seconds) { world.Step(seconds); }, condition, frame))
            << "gave up waiting";
    }

    // Leaves one "connect" entry in the login server's record and one in the counters, which is
    // why the tests using it count from 1.
    void Handshake() {
        login.Succeed("connect", engine::ToJson(wire::Network::ConnectResp{kToken, kSessionKey}));
        network->Connect();
        StepUntil([&] { return network->Connected(); });
    }

    // Empties the queue, so a second call reports nothing but errors that arrived in between.
    std::vector<NetError> Errors() {
        std::vector<NetError> errors;
        while (auto error = network->ConsumeError()) {
            errors.push_back(*error);
        }
        return errors;
    }
};

// The error the client makes up itself when it has no usable answer: time limit, refused
// connection, bad status or unreadable text. Refusals from the server carry their own code
// instead.
MATCHER(IsClientFailure, "") {
    return arg.errorCode == 1000 && arg.action == 1 && arg.errorMsg == "网络连接失败";
}

}  // namespace

TEST_F(NetworkTest, TheHandshakeSwitchesToTheSessionKeyAndToken) {
    Handshake();
    std::string answer;
    login.Succeed("refresh", R"({"rmb":1.5})");
    // The message handed over is the inner text of the envelope, so it can be compared with the
    // scripted record as it stands.
    network->Send("refresh", R"({"x":1})", [&](const std::string& msg) { answer = msg; });
    StepUntil([&] { return !answer.empty(); });
    EXPECT_EQ(answer, R"({"rmb":1.5})");

    const auto calls = login.SeenCalls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].id, "connect");
    // No token exists before the first handshake, so the header is sent empty.
    EXPECT_EQ(calls[0].token, "");
    const auto request = engine::FromJson<wire::Network::ConnectReq>(calls[0].plain);
    ASSERT_TRUE(request);
    EXPECT_EQ(request.value.deviceId.size(), 32u);
    EXPECT_EQ(calls[1].token, kToken);
    EXPECT_EQ(calls[1].plain, R"({"x":1})") << "enciphered with the session key";
    EXPECT_EQ(calls[1].contentType, "application/json;charset=utf-8");

    // Checks that neither the token, nor either key, nor the enciphered body turns up in any log
    // entry, the handshake's entries included.
    const std::string secrets[] = {kToken, kSessionKey, std::string(Network::DefaultBootstrapKey()),
                                   calls[1].body};
    for (const auto& entry : world.log->Entries()) {
        for (const std::string& secret : secrets) {
            EXPECT_THAT(entry.text, Not(HasSubstr(secret)));
        }
    }
}

TEST_F(NetworkTest, CallsGoToTheGameServerOnceSetAndBackAfterANewConnect) {
    Handshake();
    game.Succeed("login", "{}");
    int answers = 0;
    network->SetGameURL(game.Url());
    EXPECT_EQ(world.log->Count(engine::LogLevel::Info, "game server url:" + game.Url()), 1);
    network->Send("login", "", [&](const std::string&) { ++answers; });
    StepUntil([&] { return answers == 1; });
    EXPECT_EQ(game.SeenCalls().size(), 1u);

    network->Connect();
    // This wait means something because Connect() clears Connected() at once. If the flag stayed
    // up, the wait could end before the new handshake was answered.
    StepUntil([&] { return network->Connected(); });
    EXPECT_EQ(login.SeenCalls().size(), 2u) << "a new handshake goes to the login server";
    EXPECT_EQ(login.SeenCalls()[1].token, kToken) << "with the old token until the new one";
    login.Succeed("login", "{}");
    network->Send("login", "", [&](const std::string&) { ++answers; });
    StepUntil([&] { return answers == 2; });
    // The third call after the two handshakes: the new session has gone back to the login server
    // although SetGameURL was called earlier.
    EXPECT_EQ(login.SeenCalls().size(), 3u);
}

TEST_F(NetworkTest, AnEmptyJsonSendsNoBodyAndItsAnswerIsStillDeciphered) {
    Handshake();
    std::string answer;
    login.Succeed("config", R"({"level":[]})");
    network->Send("config", "", [&](const std::string& msg) { answer = msg; });
    StepUntil([&] { return !answer.empty(); });
    // The body is left out altogether. It is not the enciphered form of an empty text, which would
    // not be empty.
    EXPECT_EQ(login.SeenCalls().back().body, "");
    EXPECT_EQ(answer, R"({"level":[]})");
}

// The server never answers in time, so the steps alone decide. Three frames of 0.25 make 0.75 and
// the call lives on; the fourth makes exactly 1, and reaching the limit is enough to fail it. How
// much real time passes does not count.
TEST_F(NetworkTest, TheTimeLimitCountsFrameTimes) {
    login.Hold("connect");
    network->Timeout = 1;
    bool called = false;
    bool failed = false;
    network->Send(
        "connect", "", [&](const std::string&) { called = true; }, [&] { failed = true; });
    for (int frame = 0; frame < 3; ++frame) {
        world.Step(0.25);
    }
    EXPECT_FALSE(failed);
    world.Step(0.25);
    EXPECT_TRUE(failed);
    EXPECT_THAT(Errors(), ElementsAre(IsClientFailure()));
    EXPECT_EQ(world.log->Count(engine::LogLevel::Warning, "id:1000, msg:网络连接失败"), 1);
    // One more frame shows that nothing reaches the answer handler once the call has failed.
    world.Step(0.25);
    EXPECT_FALSE(called);
}

TEST_F(NetworkTest, AnyStatusButExactSuccessIsARefusal) {
    Handshake();
    login.On("signin", [](const std::string&) {
        // The status differs from "success" by its capital letter alone. The call must fail, and
        // the server's own code, message and action must come through unchanged.
        return FakeServer::Answer{
            Envelope("Success", R"({"errorCode":7,"errorMsg":"已签到","action":1})")};
    });
    bool called = false;
    bool failed = false;
    network->Send(
        "signin", "", [&](const std::string&) { called = true; }, [&] { failed = true; });
    StepUntil([&] { return failed; });
    EXPECT_FALSE(called);
    const auto errors = Errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].errorCode, 7);
    EXPECT_EQ(errors[0].errorMsg, "已签到");
    EXPECT_EQ(errors[0].action, 1);
}

TEST_F(NetworkTest, ACancelledCallCallsNothingAndQueuesNothing) {
    Handshake();
    login.Succeed("rank", "{}");
    bool called = false;
    auto call = network->Send(
        "rank", "", [&](const std::string&) { called = true; }, [&] { called = true; });
    // Cancelled before any frame has run. The 20 steps add up to 0.2 s, well under the limit of
    // 10, so a handler call or an error here could not be blamed on the time limit.
    call->Cancel();
    world.Steps(20, 0.01);
    EXPECT_FALSE(called);
    EXPECT_TRUE(Errors().empty());
}

TEST_F(NetworkTest, FailuresOfOneFrameAreQueuedInOrder) {
    login.Hold("first");
    login.Hold("second");
    network->Timeout = 1;
    network->Send("first", "", nullptr);
    network->Send("second", "", nullptr);
    // A single frame of 1 s takes both calls to their limit together. Both errors must wait in the
    // queue, which a single "last error" field could not do, and the third read finds it empty.
    world.Step(1);
    EXPECT_EQ(network->ConsumeError()->errorCode, 1000);
    EXPECT_EQ(network->ConsumeError()->errorCode, 1000);
    EXPECT_FALSE(network->ConsumeError());
}

TEST_F(NetworkTest, ACallSentByAHandlerIsAdvancedInTheSameWalk) {
    Handshake();
    login.Succeed("collect", R"({"income":5})");
    login.Hold("levelup");
    network->Timeout = 1;
    bool sent = false;
    bool failed = false;
    // Sends a new call from inside a handler, while Network is still walking through its calls.
    // The walk therefore has to cope with its list growing under it.
    network->Send("collect", R"({"income":5})", [&](const std::string&) {
        sent = true;
        network->Send("levelup", "", nullptr, [&] { failed = true; });
    });
    // Wait in frames too short to matter, then let the handler run in a frame of 0.6 s.
    StepUntil([&] { return sent; }, 0.0);
    // One frame of 0.6 stays under the limit of 1, and the second brings the sum to 1.2 and passes
    // it.
    world.Step(0.6);
    EXPECT_FALSE(failed);
    world.Step(0.6);
    EXPECT_TRUE(failed) << "its limit began counting in the frame it was sent";
}

// The first handshake's answer is held until the second has been answered; once let go it
// must not bring back the first session.
TEST_F(NetworkTest, ANewHandshakeDropsTheOneInFlight) {
    // Atomic because the script runs on server threads while the test thread reads and sets them.
    std::atomic<int> handshakes = 0;
    std::atomic<bool> letFirstGo = false;
    std::atomic<bool> firstAnswered = false;
    login.On("connect", [&](const std::string&) {
        // Counts its calls to tell the handshakes apart: the second is answered at once with the
        // token that must win, the first waits and then offers "token-old". Handle() runs scripts
        // outside its lock, so the waiting one does not block the other.
        if (++handshakes > 1) {
            return FakeServer::Answer{Envelope(
                "success", engine::ToJson(wire::Network::ConnectResp{kToken, kSessionKey}))};
        }
        // The deadline lets the server thread finish even if the test stops before setting
        // letFirstGo.
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!letFirstGo && std::chrono::steady_clock::now() < limit) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        firstAnswered = true;
        return FakeServer::Answer{Envelope(
            "success", engine::ToJson(wire::Network::ConnectResp{"token-old", kSessionKey}))};
    });
    const auto& counters = world->GetCounters();
    network->Connect();
    // The first request must have reached the server before the second Connect(). Otherwise the
    // script could take the second handshake for the first.
    StepUntil([&] { return handshakes == 1; });
    network->Connect();
    StepUntil([&] { return network->Connected(); });
    letFirstGo = true;
    StepUntil([&] { return firstAnswered.load(); });
    // firstAnswered is set just before the script returns, so the answer still has to travel.
    // These frames give it time to arrive and do harm if it were still listened to.
    world.Steps(20, 0.01);
    EXPECT_EQ(counters.Get("answered:connect"), 1);
    EXPECT_EQ(counters.Get("cancelled:connect"), 1);
    EXPECT_TRUE(Errors().empty());

    login.Succeed("refresh", "{}");
    bool answered = false;
    network->Send("refresh", "", [&](const std::string&) { answered = true; });
    StepUntil([&] { return answered; });
    // The token on a later call shows which session is in force, which Connected() alone cannot
    // tell.
    EXPECT_EQ(login.SeenCalls().back().token, kToken);
}

TEST_F(NetworkTest, EveryCallIsCountedOnceByHowItEnded) {
    Handshake();
    login.Succeed("collect", R"({"income":5})");
    login.On("signin", [](const std::string&) {
        return FakeServer::Answer{Envelope("fail", R"({"errorCode":7,"errorMsg":"x","action":0})")};
    });
    login.Hold("rank");
    std::shared_ptr<IRequest> own;
    // A handler that cancels its own call after its answer: still answered, once.
    own = network->Send("collect", "", [&](const std::string&) { own->Cancel(); });
    network->Send("signin", "", nullptr);
    // The first "rank" ends by cancelling and the second by the limit of 1 s, so one id collects
    // two different outcomes.
    network->Send("rank", "", nullptr)->Cancel();
    network->Timeout = 1;
    network->Send("rank", "", nullptr);
    const auto& counters = world->GetCounters();
    // Waits for three calls that each end once, so the sum stops at exactly 3. The extra frames
    // afterwards would bring out a call counted twice.
    StepUntil([&] {
        return counters.Get("answered:collect") + counters.Get("failed:signin") +
                   counters.Get("failed:rank") ==
               3;
    });
    world.Steps(5, 0.01);
    EXPECT_EQ(counters.Get("answered:connect"), 1);
    EXPECT_EQ(counters.Get("answered:collect"), 1);
    EXPECT_EQ(counters.Get("cancelled:collect"), 0);
    EXPECT_EQ(counters.Get("failed:signin"), 1);
    EXPECT_EQ(counters.Get("cancelled:rank"), 1);
    EXPECT_EQ(counters.Get("failed:rank"), 1) << "the held one ran out of time";
    // Both "rank" calls were counted when sent, the cancelled one as well, so requests equal the
    // sum of outcomes: 1 cancelled + 1 failed.
    EXPECT_EQ(counters.Get("request:rank"), 2);
}

// A broken answer and its name. The answer is a function, so ciphers and encoded text are made
// when the request comes in, not while the tests are being registered.
struct Malformed {
    const char* name;
    std::function<FakeServer::Answer()> answer;

    friend void PrintTo(const Malformed& m, std::ostream* out) { *out << m.name; }
};

// WithParamInterface adds the parameter to the existing fixture, so these tests share its servers,
// world and helpers.
class NetworkMalformedAnswers : public NetworkTest,
                                public ::testing::WithParamInterface<Malformed> {};

TEST_P(NetworkMalformedAnswers, EndTheCallWithTheClientFailureAndTheWalkGoesOn) {
    Handshake();
    login.On("bad", [](const std::string&) { return GetParam().answer(); });
    login.Succeed("good", "{}");
    bool good = false;
    bool called = false;
    bool failed = false;
    network->Send(
        "bad", "", [&](const std::string&) { called = true; }, [&] { failed = true; });
    // Sent behind the bad call while that is still in flight. Its success shows that one
    // unreadable answer does not stop the others from being served.
    network->Send("good", "", [&](const std::string&) { good = true; });
    StepUntil([&] { return good && failed; });
    EXPECT_FALSE(called);
    EXPECT_THAT(Errors(), ElementsAre(IsClientFailure()));
}

INSTANTIATE_TEST_SUITE_P(
    Answers, NetworkMalformedAnswers,
    ::testing::Values(
        Malformed{"not base64",
                  [] {
                      return FakeServer::Answer{"!!not base64!!", true};
                  }},
        Malformed{"not whole blocks",
                  [] {
                      // Valid Base64, but it decodes to 5 bytes, and AES blocks are 16 bytes long.
                      return FakeServer::Answer{engine::Base64Encode("short"), true};
                  }},
        Malformed{"another key",
                  [] {
                      // A usable key of the right length, but not the one of this session: the
                      // text decodes and has whole blocks, yet does not open to a valid envelope.
                      auto cipher = Cryption::Create("fedcba9876543210");
                      return FakeServer::Answer{cipher->ConductEncryption("{}"), true};
                  }},
        Malformed{"not an envelope", [] { return FakeServer::Answer{"[1,2,3]"}; }},
        Malformed{"not json", [] { return FakeServer::Answer{"status=success"}; }},
        Malformed{"refusal without a NetError",
                  [] { return FakeServer::Answer{Envelope("fail", "oops")}; }},
        Malformed{"http 500", [] {
                      // The envelope is a correct success under the right key, so the HTTP status
                      // alone has to make the call fail.
                      return FakeServer::Answer{Envelope("success", "{}"), false, 500};
                  }}));

TEST_F(NetworkTest, ANoAnswerServerFailsTheCall) {
    // Stands for a port where connections are refused, so the call fails without any answer to
    // read. No handshake is needed, since nothing gets as far as a cipher.
    test::RefusingPort nobody;
    network->SetGameURL(nobody.Url("/"));
    bool failed = false;
    network->Send("login", "", nullptr, [&] { failed = true; });
    StepUntil([&] { return failed; });
    EXPECT_THAT(Errors(), ElementsAre(IsClientFailure()));
}

TEST_F(NetworkTest, ASessionKeyAesCannotUseFailsTheHandshake) {
    // The text is 9 bytes long, and AES takes keys of 16, 24 or 32. The envelope itself is a
    // correct success, so the failure has to come from setting up the session.
    login.Succeed("connect", engine::ToJson(wire::Network::ConnectResp{kToken, "short key"}));
    network->Connect();
    std::vector<NetError> errors;
    StepUntil([&] {
        // Collects inside the condition because ConsumeError() removes what it returns. Errors()
        // after the extra frames then shows that no second error followed.
        if (auto error = network->ConsumeError()) {
            errors.push_back(*error);
        }
        return !errors.empty();
    });
    world.Steps(5, 0.01);
    EXPECT_FALSE(network->Connected());
    EXPECT_THAT(errors, ElementsAre(IsClientFailure()));
    EXPECT_TRUE(Errors().empty());
}

TEST_F(NetworkTest, TheAdCompletionNoticeCarriesAFreshIdAndTheEncodedExtra) {
    network->CallBackUrl = login.NoticeUrl();
    int done = 0;
    network->CreateAdCallBack("p1&trans_id=forged", [&] { ++done; });
    network->CreateAdCallBack("p2", [&] { ++done; });
    StepUntil([&] { return done == 2; });
    auto seen = login.Notices();
    ASSERT_EQ(seen.size(), 2u);
    // The two notices travel side by side; put them in the order they were made.
    std::sort(seen.begin(), seen.end(), [](const std::string& a, const std::string& b) {
        // The id takes 36 characters and the first "|" one more, so position 37 is where extra
        // starts. Sorting by it gives a fixed order, which the random ids would not.
        return a.substr(37) < b.substr(37);
    });
    // The closing 2 is the parameter count: trans_id and extra. Had the "&" gone out unencoded,
    // the text after it would have become a third parameter.
    EXPECT_EQ(seen[0].size(), 36u + std::string("|p1&trans_id=forged|2").size());
    EXPECT_THAT(seen[0], ::testing::EndsWith("|p1&trans_id=forged|2"))
        << "extra stays one parameter";
    EXPECT_THAT(seen[1], ::testing::EndsWith("|p2|2"));
    EXPECT_NE(seen[0].substr(0, 36), seen[1].substr(0, 36)) << "a fresh id each time";
}

TEST_F(NetworkTest, AnAdCompletionNoticeDiesWithTheService) {
    network->CallBackUrl = login.NoticeUrl();
    bool called = false;
    network->CreateAdCallBack("hold", [&] { called = true; });
    // Lets the notice set out before its service is destroyed. The server holds it, so the answer
    // comes after the service is gone and must find no handler to call.
    world.Step();
    world->Destroy(network->Owner());
    world.Step();
    login.ReleaseHeldCalls();
    world.Steps(20, 0.01);
    EXPECT_FALSE(called);
}

namespace {

// An answer under the bootstrap key to a call made under the session key, and what the call
// takes from it: anyone holds that key, so only "back to the start screen" is believed.
struct BootstrapAnswer {
    const char* name;
    std::string envelope;
    bool backToStart;

    friend void PrintTo(const BootstrapAnswer& b, std::ostream* out) { *out << b.name; }
};

class NetworkBootstrapAnswers : public NetworkTest,
                                public ::testing::WithParamInterface<BootstrapAnswer> {};

}  // namespace

TEST_P(NetworkBootstrapAnswers, OnlyARefusalWithActionTwoIsTakenFromThem) {
    Handshake();
    login.On("refresh", [](const std::string&) {
        const auto bootstrap = Cryption::Create(Network::DefaultBootstrapKey());
        // Marked raw because it is already enciphered, with the bootstrap key. Without that flag
        // the server would encipher it again under the session key.
        return FakeServer::Answer{bootstrap->ConductEncryption(GetParam().envelope), true};
    });
    bool called = false;
    bool failed = false;
    network->Send(
        "refresh", "", [&](const std::string&) { called = true; }, [&] { failed = true; });
    StepUntil([&] { return failed; });
    // One more frame, so that a second error or a late answer would show in the checks below.
    world.Step(0.001);
    EXPECT_FALSE(called);
    const auto errors = Errors();
    ASSERT_EQ(errors.size(), 1u);
    // For the believed case the code and action are kept and the text is emptied. Anything else
    // becomes the ordinary client failure, with nothing of the answer in it.
    if (GetParam().backToStart) {
        EXPECT_EQ(errors[0].errorCode, 3);
        EXPECT_EQ(errors[0].action, wire::kActionBackToStart);
        EXPECT_EQ(errors[0].errorMsg, "") << "its message is not believed";
    } else {
        EXPECT_THAT(errors[0], IsClientFailure());
    }
}

// Four of the five must be turned down, a success with a balance among them. Their code, message
// and action differ from the first case one step at a time, so the action is what decides.
INSTANTIATE_TEST_SUITE_P(
    Answers, NetworkBootstrapAnswers,
    ::testing::Values(
        BootstrapAnswer{"back to the start screen",
                        Envelope("fail", R"({"errorCode":3,"errorMsg":"去登录","action":2})"),
                        true},
        BootstrapAnswer{"a message to show",
                        Envelope("fail", R"({"errorCode":3,"errorMsg":"请转账","action":1})"),
                        false},
        BootstrapAnswer{"a silent refusal",
                        Envelope("fail", R"({"errorCode":3,"errorMsg":"","action":0})"), false},
        BootstrapAnswer{"a success", Envelope("success", R"({"rmb":100})"), false},
        BootstrapAnswer{"a refusal without a NetError", Envelope("fail", "oops"), false}));

// The counterpart to the bootstrap cases: the same code 3 and action 2, but under the session key,
// so the message is kept.
TEST_F(NetworkTest, ARefusalUnderTheSessionKeyKeepsItsMessageAndAction) {
    Handshake();
    login.On("refresh", [](const std::string&) {
        return FakeServer::Answer{
            Envelope("fail", R"({"errorCode":3,"errorMsg":"会话已过期","action":2})")};
    });
    bool failed = false;
    network->Send("refresh", "", nullptr, [&] { failed = true; });
    StepUntil([&] { return failed; });
    world.Step(0.001);
    const auto errors = Errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].errorMsg, "会话已过期");
    EXPECT_EQ(errors[0].action, wire::kActionBackToStart);
}
