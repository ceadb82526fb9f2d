// Typed calls (CallServer) over real HTTP on 127.0.0.1: what goes out, what an answer that cannot
// be read does, and how a call ends with its owner and with the slot that keeps it.
#include "client/net/server_call.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "client/net/network.h"
#include "support/fake_game_server.h"
#include "support/net_strings.h"
#include "support/world_fixture.h"
#include "wire/api_calls.h"

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

/// What the caller's handlers saw; kept outside the component, which a test destroys.
struct Seen {
    int ranks = 0;
    int refreshes = 0;
    std::vector<float> failMoney;
    std::vector<CallEnd> failures;
};

// Its handlers are passed to CallServer as member pointers, with the component itself as the
// call's owner. They write through `seen` without a null check, so the pointer has to be set
// before an answer can arrive.
class CallingComponent : public engine::Component {
  public:
    Seen* seen = nullptr;

    void OnRank(const wire::RankResp&) { ++seen->ranks; }
    void OnRefresh(const wire::RefreshResp&) { ++seen->refreshes; }
    void OnFailReward(const wire::FailRewardView::LevelUpRewardResp& answer) {
        seen->failMoney.push_back(answer.money);
    }
    void OnFailed(CallEnd end) { seen->failures.push_back(end); }
};

// `server` is declared before `world`, and members are destroyed in reverse order, so the world
// and its Network go while the server still exists.
struct ServerCallTest : ::testing::Test {
    test::FakeGameServer server;
    test::WorldFixture world;
    Network* network = nullptr;
    CallingComponent* caller = nullptr;
    Seen seen;

    ServerCallTest() {
        // The batch stays open until the constructor ends, so the Url, the Timeout and the `seen`
        // pointer are all set while it is still open.
        engine::World::CreationBatch batch(*world);
        auto& services = world->CreateObject("services");
        test::AddNetErrorText(services);
        network = &services.AddComponent<Network>();
        network->Url = server.Url();
        // Kept short so that a held call can time out within a test: the tests that wait for this
        // step 8 x 0.25 = 2 past it.
        network->Timeout = 1;
        caller = &world->CreateObject("caller").AddComponent<CallingComponent>();
        caller->seen = &seen;
    }

    // The destructor body runs before the members are destroyed, so a test that holds an answer
    // need not release it: that happens here, with the world and the server still alive.
    ~ServerCallTest() override { server.Release(); }

    void Connect() { test::FakeGameServer::Connect(world, *network); }
    void StepUntil(const std::function<bool()>& condition) {
        test::FakeGameServer::StepUntil(world, condition);
    }
    // A counter's name is an event and a call id joined by a colon, as in "answered:rank" or
    // "cancelled:refresh".
    int Counted(const std::string& name) { return world->GetCounters().Get(name); }
    // Reading consumes: the loop drains the network's error queue, so a second call returns only
    // the errors that came after the first one.
    std::vector<NetError> Errors() {
        std::vector<NetError> errors;
        while (auto error = network->ConsumeError()) {
            errors.push_back(*error);
        }
        return errors;
    }
};

}  // namespace

TEST_F(ServerCallTest, RecordsGoOutAsTheirJsonAndANoBodyCallWithoutABody) {
    Connect();
    // The answer carries more than the handler looks at. OnFailReward records `money` alone, hence
    // the single 1500 expected below.
    server.Succeed("levelupreward", R"({"money":1500,"rewardMoney":500,"todayADRemainCount":7})");
    server.Succeed("refresh", R"({"rmb":1.5})");
    CallServer(*caller, wire::api::LevelUpReward{}, wire::FailRewardView::LevelUpRewardReq{},
               &CallingComponent::OnFailReward);
    CallServer(*caller, wire::api::Refresh{}, &CallingComponent::OnRefresh);
    StepUntil([&] { return seen.failMoney.size() == 1 && seen.refreshes == 1; });

    EXPECT_THAT(seen.failMoney, ElementsAre(1500.0f)) << "the fail form reads its own subset";
    // The two calls travel side by side, so the server may see them in either order.
    auto calls = server.Calls();
    // The size is asserted, not just expected, because the lines below index both elements.
    ASSERT_EQ(calls.size(), 2u);
    std::sort(calls.begin(), calls.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
    EXPECT_EQ(calls[0].id, "levelupreward");
    // A request record without any set field still goes out as an empty JSON object, whereas
    // Refresh, called without a record, must have a body of no bytes at all. That is why one check
    // reads `plain` and the other the raw `body`.
    EXPECT_EQ(calls[0].plain, "{}");
    EXPECT_EQ(calls[1].id, "refresh");
    EXPECT_EQ(calls[1].body, "");
    EXPECT_TRUE(seen.failures.empty());
}

struct UnreadableCase {
    const char* name;
    bool withFailureHandler;

    // GoogleTest finds this by argument-dependent lookup and prints the case's name in place of
    // the raw bytes of the struct.
    friend void PrintTo(const UnreadableCase& c, std::ostream* out) { *out << c.name; }
};

class ServerCallUnreadable : public ServerCallTest,
                             public ::testing::WithParamInterface<UnreadableCase> {};

TEST_P(ServerCallUnreadable, LogsTheIdButNoValueAndCallsNoSuccessHandler) {
    Connect();
    // Sent as the text of `myRank`, which is a number in the other answers of these tests. The
    // JSON itself is well formed, so it is the field's type that makes the answer unreadable, and
    // the marker is easy to search for in the log.
    constexpr char kSecret[] = "tok-5f1e9a77c3";
    server.Succeed("rank", std::string(R"({"myRank":")") + kSecret + R"(","rankItems":[]})");
    if (GetParam().withFailureHandler) {
        CallServer(*caller, wire::api::Rank{}, &CallingComponent::OnRank,
                   &CallingComponent::OnFailed);
    } else {
        CallServer(*caller, wire::api::Rank{}, &CallingComponent::OnRank);
    }
    // Waits on the counter and not on a handler, since in the case without a failure handler
    // nothing of the caller's would ever run. An unreadable answer still counts as answered.
    StepUntil([&] { return Counted("answered:rank") == 1; });
    // Gives a late success call or a second log line a few more frames in which to show up before
    // the checks.
    world.Steps(3, 0.01);

    EXPECT_EQ(seen.ranks, 0);
    if (GetParam().withFailureHandler) {
        EXPECT_THAT(seen.failures, ElementsAre(CallEnd::AnswerUnreadable))
            << "so that the caller can undo what it started";
    } else {
        EXPECT_TRUE(seen.failures.empty());
    }
    EXPECT_TRUE(Errors().empty()) << "nothing is shown to the player";
    // Exactly one error line is due in both cases: passing a failure handler does not replace the
    // log line.
    ASSERT_EQ(world.log->CountAtLevel(engine::LogLevel::Error), 1);
    EXPECT_EQ(world.log->CountContaining(engine::LogLevel::Error, "rank answer ignored"), 1);
    // Looks at the entries of every level, as the value must not appear in an informational line
    // either.
    for (const auto& entry : world.log->Entries()) {
        EXPECT_THAT(entry.text, Not(HasSubstr(kSecret)));
    }
}

INSTANTIATE_TEST_SUITE_P(ServerCall, ServerCallUnreadable,
                         ::testing::Values(UnreadableCase{"WithAFailureHandler", true},
                                           UnreadableCase{"WithoutOne", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// An answer that reads but breaks its record's field rules takes the unreadable answer's path:
// the failure handler, one log line naming the call and the field, never the value.
TEST_F(ServerCallTest, AnAnswerOutOfRangeIsRefusedLikeAnUnreadableOne) {
    // `field` is the full path the log must name, with a zero-based index: the second rank item is
    // `rankItems[1]`. `value` is the part of the bad value that must not be logged, cut so that
    // other spellings are caught too: without the sign in "123.456", and shortened in "3.40282".
    // The number 3.4028230e38 still fits a 32-bit float, whose largest is about 3.4028235e38, so
    // it is refused by the field's rule and not by overflow.
    const struct {
        const char* id;
        std::string answer;
        const char* field;
        const char* value;
    } cases[] = {
        {"refresh", R"({"rmb":-123.456})", "wire.RefreshResp.rmb", "123.456"},
        {"refresh", R"({"rmb":3.4028230e38})", "wire.RefreshResp.rmb", "3.40282"},
        {"rank", R"({"myRank":1,"rankItems":[{"level":1},{"level":-2147483648}]})",
         "wire.RankResp.rankItems[1].level", "2147483648"},
        {"rank", R"({"rankItems":[{"level":1,"nickName":")" + std::string(5000, 'n') + R"("}]})",
         "wire.RankResp.rankItems[0].nickName", "nnnnnnnn"},
        {"levelupreward", R"({"money":10,"todayADRemainCount":-7})",
         "wire.FailRewardView.LevelUpRewardResp.todayADRemainCount", "-7"},
    };
    Connect();
    int answered = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        world.log->Clear();
        // All rows share one world and one caller, so the log and the records are emptied for
        // each. Assigning to `seen` keeps its address, and the pointer in the component stays
        // good.
        seen = {};
        server.Succeed(c.id, c.answer);
        // As a std::string, so that the comparisons below compare text and not pointers.
        const std::string id = c.id;
        if (id == "refresh") {
            CallServer(*caller, wire::api::Refresh{}, &CallingComponent::OnRefresh,
                       &CallingComponent::OnFailed);
        } else if (id == "rank") {
            CallServer(*caller, wire::api::Rank{}, &CallingComponent::OnRank,
                       &CallingComponent::OnFailed);
        } else {
            CallServer(*caller, wire::api::LevelUpReward{},
                       wire::FailRewardView::LevelUpRewardReq{}, &CallingComponent::OnFailReward,
                       &CallingComponent::OnFailed);
        }
        // Counters are not reset between rows, so the wait is relative: the second refresh row
        // starts at 1 and waits for 2. A fixed target of 1 would be met before its answer came.
        const int before = Counted("answered:" + id);
        StepUntil([&] { return Counted("answered:" + id) == before + 1; });
        ++answered;

        // The sum covers all three success handlers, so a row also fails if its answer reaches the
        // wrong one.
        EXPECT_EQ(seen.ranks + seen.refreshes + static_cast<int>(seen.failMoney.size()), 0);
        EXPECT_THAT(seen.failures, ElementsAre(CallEnd::AnswerUnreadable));
        EXPECT_TRUE(Errors().empty()) << "nothing is shown to the player";
        ASSERT_EQ(world.log->CountAtLevel(engine::LogLevel::Error), 1);
        // The colon and space after the field pin down the end of its path, so a longer path with
        // the same beginning would not match.
        EXPECT_EQ(world.log->CountContaining(engine::LogLevel::Error,
                                             id + " answer refused: " + c.field + ": "),
                  1);
        for (const auto& entry : world.log->Entries()) {
            EXPECT_THAT(entry.text, Not(HasSubstr(c.value)));
        }
    }
    // A row dropped from the table fails here, where the loop alone would just run fewer times.
    EXPECT_EQ(answered, 5);
}

struct OwnerCase {
    const char* name;
    bool destroyOwner;

    friend void PrintTo(const OwnerCase& c, std::ostream* out) { *out << c.name; }
};

class ServerCallOwner : public ServerCallTest, public ::testing::WithParamInterface<OwnerCase> {};

TEST_P(ServerCallOwner, ACallWhoseOwnerGoesWhileItIsOutCallsAndQueuesNothing) {
    Connect();
    // While "rank" is held no answer comes, so the call can end only by its owner's going or by
    // the time limit.
    server.Hold("rank");
    const CallHandle call = CallServer(*caller, wire::api::Rank{}, &CallingComponent::OnRank,
                                       &CallingComponent::OnFailed);
    world.Step(0.1);
    // Proves that the call is still out after 0.1 of the time limit of 1. Had it ended already,
    // destroying the owner would test nothing.
    ASSERT_TRUE(call.InFlight());
    if (GetParam().destroyOwner) {
        // `caller` must not be used after this. The checks read `seen`, which belongs to the
        // fixture.
        world->Destroy(caller->Owner());
    }
    // Well past the time limit, which fails a call still out.
    world.Steps(8, 0.25);

    EXPECT_FALSE(call.InFlight());
    EXPECT_EQ(seen.ranks, 0);
    // A call ends in one way only: with its owner gone it counts as cancelled and stays silent,
    // with its owner kept it counts as failed, tells the handler once and queues one error for the
    // player.
    if (GetParam().destroyOwner) {
        EXPECT_TRUE(seen.failures.empty());
        EXPECT_TRUE(Errors().empty());
        EXPECT_EQ(Counted("cancelled:rank"), 1);
        EXPECT_EQ(Counted("failed:rank"), 0);
    } else {
        EXPECT_THAT(seen.failures, ElementsAre(CallEnd::Failed));
        ASSERT_EQ(Errors().size(), 1u);
        EXPECT_EQ(Counted("cancelled:rank"), 0);
        EXPECT_EQ(Counted("failed:rank"), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(ServerCall, ServerCallOwner,
                         ::testing::Values(OwnerCase{"OwnerDestroyed", true},
                                           OwnerCase{"OwnerKept", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ServerCallTest, ASlotReportsItsCallInFlightAndCancelsItWhenReplacedOrGone) {
    Connect();
    server.Succeed("rank", R"({"myRank":3})");
    // Held in an optional so that `reset()` can destroy the slot in the middle of the test.
    std::optional<CallSlot> slot(std::in_place);
    *slot = CallServer(*caller, wire::api::Rank{}, &CallingComponent::OnRank);
    EXPECT_TRUE(slot->InFlight());
    StepUntil([&] { return seen.ranks == 1; });
    EXPECT_FALSE(slot->InFlight()) << "answered";

    // With the answers held, both refresh calls stay out until the slot cancels them: the first
    // when the second is assigned over it, the second when the slot is destroyed.
    server.Hold("refresh");
    *slot = CallServer(*caller, wire::api::Refresh{}, &CallingComponent::OnRefresh,
                       &CallingComponent::OnFailed);
    world.Step(0.01);
    EXPECT_TRUE(slot->InFlight());
    *slot = CallServer(*caller, wire::api::Refresh{}, &CallingComponent::OnRefresh,
                       &CallingComponent::OnFailed);
    world.Step(0.01);
    EXPECT_EQ(Counted("cancelled:refresh"), 1) << "the call it replaced";
    EXPECT_TRUE(slot->InFlight());
    slot.reset();
    // Steps 2 past the limit of 1, so a call that had merely been forgotten would time out here
    // and show as "failed:refresh".
    world.Steps(8, 0.25);

    EXPECT_EQ(Counted("cancelled:refresh"), 2) << "the call of the slot that went";
    EXPECT_EQ(Counted("failed:refresh"), 0);
    EXPECT_EQ(seen.refreshes, 0);
    EXPECT_TRUE(seen.failures.empty());
    EXPECT_TRUE(Errors().empty());
}

TEST_F(ServerCallTest, WithoutANetworkNothingIsSentAndTheCallIsNamedInTheLog) {
    world->Destroy(network->Owner());
    world.Step();
    const CallHandle call = CallServer(*caller, wire::api::Rank{}, &CallingComponent::OnRank);
    // Checked without a step in between: the handle is usable at once and reports that nothing is
    // out.
    EXPECT_FALSE(call.InFlight());
    EXPECT_EQ(world.log->CountContaining(engine::LogLevel::Error, "rank: no network"), 1);
}
