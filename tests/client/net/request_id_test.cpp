// The request id over real HTTP on 127.0.0.1: where it goes on the wire, when a slot's retry keeps
// it, and which failed calls the pipeline counts for the model to ask where the server stands.
#include "wire/request_id.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "client/net/network.h"
#include "support/fake_game_server.h"
#include "support/net_strings.h"
#include "support/one_request_capture.h"
#include "support/world_fixture.h"
#include "wire/api_calls.h"

using ::testing::ElementsAre;
using ::testing::SizeIs;

namespace {

// Accepts a random (version 4) GUID in lower-case hex: the third group starts with 4 and the
// fourth with 8, 9, a or b. wire::IsRequestId must agree, so the pattern here and the program's
// own check cannot drift apart unnoticed. The regex is static and is compiled once.
bool IsGuid(const std::string& text) {
    static const std::regex guid(
        "[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
    return std::regex_match(text, guid) && wire::IsRequestId(text);
}

// Receives the outcomes as a component in the world. Both kinds of answer share one counter, so a
// test tells them apart by what it sent.
class Caller : public engine::Component {
  public:
    int answers = 0;
    int failures = 0;
    void OnShake(const wire::ShakeRewardResp&) { ++answers; }
    void OnRank(const wire::RankResp&) { ++answers; }
    void OnFailed() { ++failures; }
};

struct RequestIdTest : ::testing::Test {
    test::FakeGameServer server;
    test::WorldFixture world;
    Network* network = nullptr;
    Caller* caller = nullptr;

    RequestIdTest() {
        engine::World::CreationBatch batch(*world);
        auto& services = world->CreateObject("services");
        test::AddNetErrorText(services);
        network = &services.AddComponent<Network>();
        network->Url = server.Url();
        // Short, because held calls have to run into the limit for the retry and resync cases.
        network->Timeout = 1;
        caller = &world->CreateObject("caller").AddComponent<Caller>();
    }
    // Lets held handlers go before the members are destroyed, so the server does not shut down
    // around threads that are still waiting.
    ~RequestIdTest() override { server.Release(); }

    void StepUntil(const std::function<bool()>& condition) {
        test::FakeGameServer::StepUntil(world, condition);
    }
    // Sends a claim and returns once the server has its id. The old count is read before sending,
    // so even a request that arrives at once makes the number grow.
    void Claim(CallSlot& slot) {
        const std::size_t before = server.RequestIdsOf("shakeReward").size();
        slot.Send(*caller, wire::api::ShakeReward{}, wire::AdReq{"ad-1"}, &Caller::OnShake,
                  &Caller::OnFailed);
        // The server hears of it in real time: before the frames can end it, whatever the load.
        StepUntil([&] { return server.RequestIdsOf("shakeReward").size() > before; });
    }
    /// Lets the claim in `slot` end, one way or the other.
    void Finish(const CallSlot& slot) {
        StepUntil([&] { return !slot.InFlight(); });
    }
};

}  // namespace

TEST(RequestIdWireTest, TheIdGoesInOneHeaderAfterTheTokenAsAGuid) {
    // Keeps the request head as raw text. The order and number of header lines matter here, and a
    // lookup by header name would hide both.
    test::OneRequestCapture capture;
    test::WorldFixture world;
    Network* network = nullptr;
    {
        engine::World::CreationBatch batch(*world);
        auto& services = world->CreateObject("services");
        test::AddNetErrorText(services);
        network = &services.AddComponent<Network>();
        network->Url = capture.Url("/");
    }
    // No handshake has taken place, so the token line is expected empty, while the request id must
    // be there all the same.
    network->Send("rank", "", nullptr);
    // The empty answer cannot be opened, which ends the call.
    test::FakeGameServer::StepUntil(world,
                                    [&] { return world->GetCounters().Get("failed:rank") == 1; });
    const std::string& head = capture.Head();
    std::size_t previous = 0;
    for (const std::string& line : std::vector<std::string>{
             "\r\nContent-Type: application/json;charset=utf-8\r\n", "\r\nurl: rank\r\n",
             "\r\ntoken:\r\n", "\r\n" + std::string(wire::kRequestIdHeader) + ": "}) {
        // Each line is searched from the start of the head and compared with the place of the one
        // before, so a line in the wrong order is reported as such and not as missing.
        const std::size_t at = head.find(line);
        ASSERT_NE(at, std::string::npos) << line << " is missing from\n" << head;
        EXPECT_GT(at, previous) << line << " is out of order in\n" << head;
        previous = at;
    }
    // Steps over the leading line break (2 characters), the header name, and the colon with its
    // space (2 more) to the first character of the id, which runs to the next line break.
    const std::size_t value = previous + 2 + std::string(wire::kRequestIdHeader).size() + 2;
    const std::string id = head.substr(value, head.find("\r\n", value) - value);
    EXPECT_TRUE(IsGuid(id)) << id;
    const std::string header = "\r\n" + std::string(wire::kRequestIdHeader) + ":";
    // Searching one character past the first match finds any further header of that name, with or
    // without a value.
    EXPECT_EQ(head.find(header, previous + 1), std::string::npos) << "one header only";
}

TEST_F(RequestIdTest, CallsOfTheirOwnEachGetANewId) {
    test::FakeGameServer::Connect(world, *network);
    server.Succeed("rank", "{}");
    // Neither call goes through a CallSlot, so there is no retry to recognise: two equal requests
    // in flight together are two actions.
    CallServer(*caller, wire::api::Rank{}, &Caller::OnRank);
    CallServer(*caller, wire::api::Rank{}, &Caller::OnRank);
    StepUntil([&] { return caller->answers == 2; });
    const auto ids = server.RequestIdsOf("rank");
    ASSERT_THAT(ids, SizeIs(2));
    EXPECT_TRUE(IsGuid(ids[0]) && IsGuid(ids[1]));
    EXPECT_NE(ids[0], ids[1]);
    EXPECT_TRUE(IsGuid(server.RequestIdsOf("connect").at(0))) << "the handshake too";
}

// After each way a claim can end, whether the slot's next claim is the same action again.
TEST_F(RequestIdTest, ASlotTriesTheSameIdAgainOnlyAfterAnUnknownOutcome) {
    struct Case {
        const char* name;
        std::function<void(test::FakeGameServer&)> arrange;
        bool sameId;
    };
    // In the first two cases the client cannot know whether the server carried the claim out, so
    // the repeat must be recognisable by its id. An answer or a refusal settles the claim, and the
    // next one is new.
    const std::vector<Case> cases = {
        {"time limit", [](auto& s) { s.Hold("shakeReward"); }, true},
        {"answer lost", [](auto& s) { s.LoseAnswers("shakeReward", 1); }, true},
        {"answered", [](auto& s) { s.Succeed("shakeReward", R"({"playerTotalMoney":5})"); }, false},
        {"refused",
         [](auto& s) {
             s.Refuse("shakeReward", R"({"errorCode":9,"errorMsg":"已领取","action":1})");
         },
         false},
    };
    test::FakeGameServer::Connect(world, *network);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The server's record grows through all cases, so each case remembers where its own three
        // ids begin.
        const std::size_t earlier = server.RequestIdsOf("shakeReward").size();
        c.arrange(server);
        // A fresh slot for each case, so an id kept for a retry cannot reach the next one.
        CallSlot slot;
        Claim(slot);
        Finish(slot);
        // Undoes the hold or the scripted failure whatever the case arranged, so the second and
        // third claims are answered normally.
        server.Unhold("shakeReward");
        server.Succeed("shakeReward", R"({"playerTotalMoney":5})");
        Claim(slot);
        Finish(slot);
        // A third claim after the answer of the second is a new action in every case.
        Claim(slot);
        Finish(slot);
        const auto all = server.RequestIdsOf("shakeReward");
        ASSERT_THAT(all, SizeIs(earlier + 3));
        const std::vector<std::string> ids(all.begin() + static_cast<std::ptrdiff_t>(earlier),
                                           all.end());
        // For the time limit the three ids read A, A, B; after an answer or a refusal they read A,
        // B, C.
        EXPECT_EQ(ids[0] == ids[1], c.sameId);
        EXPECT_NE(ids[1], ids[2]);
        EXPECT_TRUE(IsGuid(ids[0]));
    }
}

TEST_F(RequestIdTest, ACancelledClaimEndsItsAction) {
    test::FakeGameServer::Connect(world, *network);
    server.Hold("shakeReward");
    CallSlot slot;
    Claim(slot);
    world.Step(0.01);
    // The outcome is as unknown as after a time limit, but here the client gave the claim up
    // itself, so the id is not kept for the next one.
    slot.Cancel();
    server.Unhold("shakeReward");
    server.Succeed("shakeReward", "{}");
    Claim(slot);
    Finish(slot);
    const auto ids = server.RequestIdsOf("shakeReward");
    ASSERT_THAT(ids, SizeIs(2));
    EXPECT_NE(ids[0], ids[1]);
}

// Which failed calls leave the client unsure where the server stands.
TEST_F(RequestIdTest, FailedValueCallsAreCountedForTheResync) {
    struct Case {
        const char* name;
        std::function<void(test::FakeGameServer&)> arrange;
        std::function<void(Caller&)> send;
        int counted;
    };
    const auto shake = [](Caller& c) {
        CallServer(c, wire::api::ShakeReward{}, wire::AdReq{}, &Caller::OnShake, &Caller::OnFailed);
    };
    const auto rank = [](Caller& c) {
        CallServer(c, wire::api::Rank{}, &Caller::OnRank, &Caller::OnFailed);
    };
    // Captures by value, because the returned function is stored in the case table and runs after
    // these arguments are gone.
    const auto refuse = [](std::string id, int action) {
        return [id, action](test::FakeGameServer& s) {
            s.Refuse(id,
                     R"({"errorCode":9,"errorMsg":"no","action":)" + std::to_string(action) + "}");
        };
    };
    // What counts is the call and the action together. A failed shakeReward is counted whether it
    // was refused, timed out or lost its answer, except with action 2, the way back to the start
    // screen. Failures of rank and wlogin leave the count at 0.
    const std::vector<Case> cases = {
        {"value call refused", refuse("shakeReward", 1), shake, 1},
        {"value call refused silently", refuse("shakeReward", 0), shake, 1},
        {"value call refused with action 2", refuse("shakeReward", 2), shake, 0},
        {"value call timed out", [](auto& s) { s.Hold("shakeReward"); }, shake, 1},
        {"value call's answer lost", [](auto& s) { s.LoseAnswers("shakeReward", 1); }, shake, 1},
        {"rank refused", refuse("rank", 1), rank, 0},
        {"wlogin refused", refuse("wlogin", 1),
         [](Caller& c) {
             CallServer(
                 c, wire::api::WLogin{}, wire::StartPage::WReq{},
                 [](const wire::StartPage::WResponse&) {}, &Caller::OnFailed);
         },
         0},
    };
    test::FakeGameServer::Connect(world, *network);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange(server);
        // Failures add up over the cases, so each waits for one more than it started with.
        const int before = caller->failures;
        c.send(*caller);
        StepUntil([&] { return caller->failures == before + 1; });
        // One more frame after the failure handler, so the count is read when the frame that ended
        // the call is complete.
        world.Step(0.001);
        EXPECT_EQ(network->ConsumeValueCallFailures(), c.counted);
        EXPECT_EQ(network->ConsumeValueCallFailures(), 0) << "taken and cleared";
        // Gives the ids plain successes again, so the next case starts without the script of this
        // one.
        server.Unhold("shakeReward");
        server.Succeed("shakeReward", "{}");
        server.Succeed("rank", "{}");
        server.Succeed("wlogin", "{}");
    }
}

TEST_F(RequestIdTest, ANewHandshakeDropsTheCountOfTheOldSession) {
    test::FakeGameServer::Connect(world, *network);
    server.Refuse("shakeReward", R"({"errorCode":3,"errorMsg":"no","action":1})");
    CallServer(*caller, wire::api::ShakeReward{}, wire::AdReq{}, &Caller::OnShake,
               &Caller::OnFailed);
    StepUntil([&] { return caller->failures == 1; });
    // By now the refusal has been counted, as the same call is in the table above. The count is
    // left unread on purpose, so that the handshake has something to drop.
    world.Step(0.001);
    // Compared relative to this value, because the Connect at the start of the test already made a
    // handshake.
    const int handshakes = network->HandshakeCount();
    test::FakeGameServer::Connect(world, *network);
    EXPECT_EQ(network->HandshakeCount(), handshakes + 1);
    EXPECT_EQ(network->ConsumeValueCallFailures(), 0);
}
