#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/http/http_client.h"
#include "engine/log/log.h"
#include "support/http_test_server.h"

namespace {

using engine::HttpClient;
using engine::HttpRequest;
using engine::HttpState;

// More than the test server's listen backlog (5) would leave some connections to the SYN retry.
constexpr int kTogether = 6;

class HttpLifetimeTest : public ::testing::Test {
  protected:
    HttpLifetimeTest() {
        auto& routes = server.Routes();
        routes.Get("/block", [this](const httplib::Request&, httplib::Response& response) {
            server.BlockUntilReleased();
            response.set_content("late", "text/plain");
        });
        // The client's end of the connection tells which connection carried the call.
        auto port = [](const httplib::Request& request, httplib::Response& response) {
            response.set_content(std::to_string(request.remote_port), "text/plain");
        };
        routes.Get("/port", port);
        routes.Post("/port", port);
        // Answers only once kTogether calls are waiting here at the same time.
        routes.Get("/together", [this](const httplib::Request& request,
                                       httplib::Response& response) {
            std::unique_lock lock(_togetherMutex);
            ++_arrived;
            _togetherSignal.notify_all();
            const bool together = _togetherSignal.wait_for(
                lock, std::chrono::seconds(5), [this] { return _arrived >= kTogether; });
            response.set_content(request.get_param_value("i") + (together ? " together" : " alone"),
                                 "text/plain");
        });
        server.Start();
    }

    std::shared_ptr<HttpRequest> BlockedCall() {
        return client->Get(server.Url("/block"), {}, 10.0);
    }

  private:
    std::mutex _togetherMutex;
    std::condition_variable _togetherSignal;
    int _arrived = 0;

  protected:
    test::HttpTestServer server;
    engine::Log log;
    engine::CaptureLogSink& logged = log.AddSink<engine::CaptureLogSink>();
    std::unique_ptr<HttpClient> client = std::make_unique<HttpClient>(log);
};

TEST_F(HttpLifetimeTest, AbortStopsAnUnfinishedCallAndLeavesAFinishedOneAlone) {
    const auto finished = client->Get(server.Url("/port"), {}, 10.0);
    ASSERT_TRUE(test::AdvanceUntilFinished(*client, *finished));
    const std::string answer = finished->Text();
    finished->Abort();
    EXPECT_EQ(finished->State(), HttpState::Done);
    EXPECT_EQ(finished->Text(), answer);

    const auto running = BlockedCall();
    ASSERT_TRUE(test::AdvanceUntil(*client, [&] { return server.RequestCount() == 2; }));
    EXPECT_EQ(running->State(), HttpState::InFlight);
    running->Abort();
    EXPECT_EQ(running->State(), HttpState::Aborted);
    EXPECT_EQ(client->InFlightCount(), 0);
    running->Abort();
    EXPECT_EQ(running->State(), HttpState::Aborted);

    const auto unstarted = BlockedCall();
    unstarted->Abort();
    EXPECT_EQ(unstarted->State(), HttpState::Aborted);
    for (int frame = 0; frame < 20; ++frame) {
        client->Advance();
    }
    EXPECT_EQ(server.RequestCount(), 2);
    EXPECT_EQ(running->State(), HttpState::Aborted);
    EXPECT_EQ(logged.Entries().size(), 0u) << "an abort is no failure";
}

TEST_F(HttpLifetimeTest, DroppingTheLastHandleAbortsTheCall) {
    auto running = BlockedCall();
    ASSERT_TRUE(test::AdvanceUntil(*client, [&] { return server.RequestCount() == 1; }));
    running.reset();
    EXPECT_EQ(client->InFlightCount(), 0);

    BlockedCall();  // dropped before it ever ran
    EXPECT_EQ(client->InFlightCount(), 0);

    const auto next = client->Get(server.Url("/port"), {}, 10.0);
    ASSERT_TRUE(test::AdvanceUntilFinished(*client, *next));
    EXPECT_EQ(next->State(), HttpState::Done);
}

TEST_F(HttpLifetimeTest, DestroyingTheClientAbortsWhatIsInFlight) {
    const auto finished = client->Get(server.Url("/port"), {}, 10.0);
    ASSERT_TRUE(test::AdvanceUntilFinished(*client, *finished));
    std::vector<std::shared_ptr<HttpRequest>> running = {BlockedCall(), BlockedCall(),
                                                         BlockedCall()};
    ASSERT_TRUE(test::AdvanceUntil(*client, [&] { return server.RequestCount() == 4; }));
    running.push_back(BlockedCall());  // never advanced

    client.reset();

    EXPECT_EQ(finished->State(), HttpState::Done);
    EXPECT_FALSE(finished->Text().empty());
    for (const auto& call : running) {
        EXPECT_EQ(call->State(), HttpState::Aborted);
        call->Abort();
        EXPECT_EQ(call->State(), HttpState::Aborted);
    }
    running.clear();
}

TEST_F(HttpLifetimeTest, SequentialCallsToOneServerReuseTheConnection) {
    const auto first = client->Get(server.Url("/port"), {}, 10.0);
    ASSERT_TRUE(test::AdvanceUntilFinished(*client, *first));
    const auto second = client->Post(server.Url("/port"), "x", {}, 10.0);
    ASSERT_TRUE(test::AdvanceUntilFinished(*client, *second));
    const auto third = client->Get(server.Url("/port"), {}, 10.0);
    ASSERT_TRUE(test::AdvanceUntilFinished(*client, *third));
    EXPECT_EQ(first->State(), HttpState::Done);
    EXPECT_FALSE(first->Text().empty());
    EXPECT_EQ(second->Text(), first->Text());
    EXPECT_EQ(third->Text(), first->Text());
}

TEST_F(HttpLifetimeTest, ManyCallsRunAtOnceAndEachGetsItsOwnAnswer) {
    std::vector<std::shared_ptr<HttpRequest>> calls;
    for (int i = 0; i < kTogether; ++i) {
        calls.push_back(client->Get(server.Url("/together?i=" + std::to_string(i)), {}, 10.0));
    }
    EXPECT_EQ(client->InFlightCount(), kTogether);
    ASSERT_TRUE(test::AdvanceUntil(*client, [&] { return client->InFlightCount() == 0; }));
    for (int i = 0; i < kTogether; ++i) {
        EXPECT_EQ(calls[i]->State(), HttpState::Done);
        EXPECT_EQ(calls[i]->Text(), std::to_string(i) + " together");
    }
}

}  // namespace
