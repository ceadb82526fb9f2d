// The fault layer in front of a server at an upstream URL, as exploration runs use it: what
// reaches the server behind and what the client gets, for each kind of fault; two calls out at
// once answered in the other order; a server behind that goes away and comes back; avatars
// replaced.
#include "app/explore/fault_server.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// Answers every POST with "<url header>:<token header>:<body>" and counts them.
class Upstream {
  public:
    explicit Upstream(int port = 0) {
        _http.Post("/", [this](const httplib::Request& request, httplib::Response& response) {
            ++posts;
            response.set_content(request.get_header_value("url") + ":" +
                                     request.get_header_value("token") + ":" + request.body,
                                 "text/plain");
        });
        _http.Get("/adcallback", [](const httplib::Request& request, httplib::Response& response) {
            response.set_content("ad " + request.get_param_value("id"), "text/plain");
        });
        this->port = port > 0 && _http.bind_to_port("127.0.0.1", port)
                         ? port
                         : _http.bind_to_any_port("127.0.0.1");
        _listener = std::thread([this] { _http.listen_after_bind(); });
        while (!_http.is_running()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    ~Upstream() {
        _http.stop();
        _listener.join();
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port); }

    std::atomic<int> posts{0};
    int port = 0;

  private:
    httplib::Server _http;
    std::thread _listener;
};

struct Layered {
    std::mutex mutex;
    std::string upstreamUrl;
    app::FaultServer layer{[this] {
                               const std::lock_guard lock(mutex);
                               return upstreamUrl;
                           },
                           {}};

    explicit Layered(const std::string& url) : upstreamUrl(url) {}
    httplib::Result Post(const std::string& id, const std::string& body) {
        httplib::Client client(layer.Url(""));
        client.set_read_timeout(std::chrono::seconds(10));
        return client.Post("/", {{"url", id}, {"token", "t1"}}, body, "text/plain");
    }
};

TEST(FaultLayer, EachFaultDecidesWhatReachesTheServerAndWhatTheClientGets) {
    const struct {
        const char* what;
        app::FaultPlan plan;
        int reachedServer;
        bool answered;
    } cases[] = {
        {"none", {app::Fault::None}, 1, true},
        {"delayed", {.fault = app::Fault::Delay, .holdMs = 20}, 1, true},
        {"duplicated", {app::Fault::Duplicate}, 2, true},
        {"dropped", {app::Fault::Reset}, 0, false},
        {"held, then reset", {.fault = app::Fault::Hold, .holdMs = 20}, 0, false},
        {"refused with no way to make a refusal", {app::Fault::Refusal}, 0, false},
        {"reordered with no second call", {.fault = app::Fault::Reorder, .holdMs = 20}, 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Upstream upstream;
        Layered layered(upstream.Url());
        app::FaultPlan plan = c.plan;
        plan.times = 1;
        layered.layer.Plan("rank", plan);
        const auto answer = layered.Post("rank", "body");
        EXPECT_EQ(upstream.posts, c.reachedServer);
        ASSERT_EQ(static_cast<bool>(answer), c.answered);
        if (c.answered) {
            EXPECT_EQ(answer->status, 200);
            EXPECT_EQ(answer->body, "rank:t1:body");
        }
        // The plan was for one call: the next goes through.
        const auto next = layered.Post("rank", "again");
        ASSERT_TRUE(next);
        EXPECT_EQ(next->body, "rank:t1:again");
        EXPECT_EQ(layered.layer.TotalCalls(), 2);
    }
}

// The held answer goes out once the next call's answer has (the order in which the two
// clients then read theirs is theirs, so it is not what is checked).
TEST(FaultLayer, AReorderedAnswerWaitsForTheNextCallsAnswer) {
    Upstream upstream;
    Layered layered(upstream.Url());
    layered.layer.Plan("first", {.fault = app::Fault::Reorder, .times = 1, .holdMs = 60000});
    std::atomic<bool> firstAnswered = false;
    std::string firstBody;
    std::thread first([&] {
        const auto answer = layered.Post("first", "1");
        firstBody = answer ? answer->body : "no answer";
        firstAnswered = true;
    });
    while (upstream.posts < 1) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Served by the server behind, and held: a moment later it is still not answered.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(firstAnswered) << "held until the next call's answer";
    const auto second = layered.Post("second", "2");
    ASSERT_TRUE(second);
    EXPECT_EQ(second->body, "second:t1:2");
    first.join();  // let go by the second answer, long before its own limit
    EXPECT_EQ(firstBody, "first:t1:1");
}

TEST(FaultLayer, CallsAreResetWhileTheServerBehindIsAwayAndGoThroughWhenItIsBack) {
    auto upstream = std::make_unique<Upstream>();
    const int port = upstream->port;
    Layered layered(upstream->Url());
    ASSERT_TRUE(layered.Post("rank", "a"));
    upstream.reset();
    EXPECT_FALSE(layered.Post("rank", "b"));
    upstream = std::make_unique<Upstream>(port);
    {
        const std::lock_guard lock(layered.mutex);
        layered.upstreamUrl = upstream->Url();
    }
    const auto back = layered.Post("rank", "c");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->body, "rank:t1:c");
    // Other requests (ad notices) are passed on with their query.
    httplib::Client client(layered.layer.Url(""));
    const auto notice = client.Get("/adcallback?id=42");
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->body, "ad 42");
}

TEST(FaultLayer, ReplacedAvatarsArePaddedToTheirSizeAndOtherGetsPassOn) {
    Upstream upstream;
    Layered layered(upstream.Url());
    const std::string picture = "PICTURE";
    layered.layer.ServeAvatars(picture, 3 * 64 * 1024 + 5);
    httplib::Client client(layered.layer.Url(""));
    const auto avatar = client.Get(
        "/avatar/10000001"
        "96");
    ASSERT_TRUE(avatar);
    EXPECT_EQ(avatar->status, 200);
    ASSERT_EQ(avatar->body.size(), 3u * 64 * 1024 + 5);
    EXPECT_EQ(avatar->body.substr(0, picture.size()), picture);
    EXPECT_EQ(avatar->body.find_first_not_of('\0', picture.size()), std::string::npos);
    const auto notice = client.Get("/adcallback?id=7");
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->body, "ad 7");
    EXPECT_EQ(layered.layer.AvatarsReplaced(), 1);

    layered.layer.ServeAvatars({});
    const auto passed = client.Get(
        "/avatar/10000001"
        "96");
    ASSERT_TRUE(passed);
    EXPECT_EQ(passed->status, 404) << "the server behind has no avatars";
}

}  // namespace
