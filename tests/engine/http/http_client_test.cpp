/*
 * Runs HttpClient against a real local httplib server and checks what both ends saw. The fixture
 * registers routes that echo, choose a status, size a body or hold an answer back, and then starts
 * the server. A test starts calls and advances the client until they finish, while refused calls
 * have failed as soon as they are returned. The echo handler runs outside the test's thread and
 * leaves each request in a record guarded by a mutex, which the test reads once its call has
 * finished. The client's log lines go to a capturing sink, so tests can count and search them too.
 */
#include "engine/http/http_client.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/log/log.h"
#include "support/http_test_server.h"
#include "support/slow_body.h"

namespace {

using engine::HttpClient;
using engine::HttpHeader;
using engine::HttpState;
using engine::LogLevel;
using ::testing::HasSubstr;
using ::testing::Not;
using namespace std::string_literals;

// Holds only the latest request to the echo route, so a test has to read it before it sends the
// next one.
struct SeenRequest {
    std::string method;
    std::string body;
    httplib::Headers headers;
    std::string query;  // the parameter "q"
};

// Every value that arrived under `name`, in arrival order.
std::vector<std::string> ValuesOf(const httplib::Headers& headers, const std::string& name) {
    std::vector<std::string> values;
    // httplib's header map compares names without regard to case and keeps repeated ones. With no
    // entry under the name, both iterators are equal and the result is empty.
    const auto [first, last] = headers.equal_range(name);
    for (auto it = first; it != last; ++it) {
        values.push_back(it->second);
    }
    return values;
}

// The same question asked of the headers a test sends, so that both sides compare as whole
// vectors. Names must match exactly here, including case.
std::vector<std::string> ValuesOf(const std::vector<HttpHeader>& headers, const std::string& name) {
    std::vector<std::string> values;
    for (const HttpHeader& header : headers) {
        if (header.name == name) {
            values.push_back(header.value);
        }
    }
    return values;
}

// Gives 512 bytes. Zero comes first, so code that took the body for a C string would see it as
// empty, and the second round puts a zero directly after 255.
std::string EveryByteValueTwice() {
    std::string bytes;
    for (int round = 0; round < 2; ++round) {
        for (int value = 0; value < 256; ++value) {
            bytes.push_back(static_cast<char>(value));
        }
    }
    return bytes;
}

class HttpExchangeTest : public ::testing::Test {
  protected:
    HttpExchangeTest() {
        auto& routes = server.Routes();
        // One handler serves both POST and GET. It reaches the fixture through this, which is fine
        // because the routes run only after every member has been built.
        auto echo = [this](const httplib::Request& request, httplib::Response& response) {
            {
                // The record is filled before the answer is set, so a finished call implies that
                // Seen() already returns its request.
                std::lock_guard lock(_seenMutex);
                _seen = {request.method, request.body, request.headers,
                         request.get_param_value("q")};
            }
            response.set_content(request.body, "application/octet-stream");
        };
        routes.Post("/echo", echo);
        routes.Get("/echo", echo);
        routes.Get(R"(/status/(\d+))",
                   [](const httplib::Request& request, httplib::Response& response) {
                       // The digits caught by the pattern become the status: /status/404 answers
                       // 404 with the body "status 404".
                       response.status = std::stoi(request.matches[1]);
                       response.set_content("status " + request.matches[1].str(), "text/plain");
                       // Integer division picks the whole 3xx range: 302 / 100 and 399 / 100 are
                       // both 3. The Location leads to a working route, so a client that followed
                       // it would show up as one more request.
                       if (response.status / 100 == 3) {
                           response.set_header("Location", "/echo");
                       }
                   });
        routes.Get("/secret", [](const httplib::Request&, httplib::Response& response) {
            response.status = 403;
            response.set_content("SECRET-ANSWER", "text/plain");
        });
        routes.Get(R"(/sized/(\d+))", [](const httplib::Request& request,
                                         httplib::Response& response) {
            // A body set in one piece goes out with its Content-Length, so the client can learn
            // the size before the first body byte.
            response.set_content(std::string(std::stoul(request.matches[1]), 'x'), "text/plain");
        });
        // Sent without a length, so only the running count can catch an oversized body.
        routes.Get(
            R"(/chunked/(\d+))", [](const httplib::Request& request, httplib::Response& response) {
                const std::size_t size = std::stoul(request.matches[1]);
                response.set_chunked_content_provider(
                    "text/plain", [size](std::size_t offset, httplib::DataSink& sink) {
                        // httplib calls this again and again with the number of bytes written so
                        // far. For 1001 the pieces are 300, 300, 300 and 101, and the call at
                        // offset 1001 ends the body.
                        if (offset < size) {
                            const std::string piece(std::min<std::size_t>(300, size - offset), 'x');
                            sink.write(piece.data(), piece.size());
                        } else {
                            sink.done();
                        }
                        // True keeps the transfer going, while false would make httplib drop the
                        // connection.
                        return true;
                    });
            });
        routes.Get("/slow", [this](const httplib::Request&, httplib::Response& response) {
            slow.Serve(response);
        });
        routes.Get("/block", [this](const httplib::Request&, httplib::Response& response) {
            // Holds the answer back until the test releases it, so a test can rely on a call that
            // is in flight and stays there.
            server.BlockUntilReleased();
            response.set_content("late", "text/plain");
        });
        // Started last, so that no request can arrive while the routes are still being added.
        server.Start();
    }

    SeenRequest Seen() {
        // Returns a copy made under the lock, so the caller can examine it without holding the
        // mutex.
        std::lock_guard lock(_seenMutex);
        return _seen;
    }

  private:
    std::mutex _seenMutex;
    SeenRequest _seen;

  protected:
    // Two megabytes in pieces of 32 KB; declared before the server, which serves it.
    test::SlowBody slow{"", 2 * 1024 * 1024};
    // Members are destroyed in reverse order: the client goes first, while the log it was given
    // and the server it talks to still exist.
    test::HttpTestServer server;
    engine::Log log;
    // Added before the client is built, so no line the client writes is left out of the counts.
    engine::CaptureLogSink& logged = log.AddSink<engine::CaptureLogSink>();
    HttpClient client{log};
};

TEST_F(HttpExchangeTest, PostSendsBodyAndHeadersExactly) {
    struct Case {
        const char* name;
        std::string body;
        std::vector<HttpHeader> headers;
    };
    const std::vector<Case> cases = {
        // httplib drops headers with empty values; the wire test covers those.
        {"empty body", "", {{"Content-Type", "application/json;charset=utf-8"}, {"url", "login"}}},
        {"every byte value",
         EveryByteValueTwice(),
         {{"X-Seq", "1"},
          {"Content-Type", "application/octet-stream"},
          {"X-Seq", "2"},
          {"X-Seq", "3"}}},
        {"Chinese text", "{\"name\":\"金币红包\",\"note\":\"提现 ✓\"}", {{"url", "getUserInfo"}}},
        // Large enough that libcurl would otherwise ask for a 100-continue first.
        {"two megabytes, no headers", std::string(2 * 1024 * 1024, 'b'), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto call = client.Post(server.Url("/echo"), c.body, c.headers, 10.0);
        // An assertion rather than an expectation: the checks below mean nothing for a call that
        // is still running.
        ASSERT_TRUE(test::AdvanceUntilFinished(client, *call));
        EXPECT_EQ(call->State(), HttpState::Done);
        EXPECT_EQ(call->StatusCode(), 200);
        // Compared inside EXPECT_TRUE because EXPECT_EQ would print both bodies on failure, up to
        // two megabytes each.
        EXPECT_TRUE(call->Text() == c.body) << "the echo came back changed";
        EXPECT_TRUE(std::string(call->Bytes().begin(), call->Bytes().end()) == c.body);

        const SeenRequest seen = Seen();
        EXPECT_EQ(seen.method, "POST");
        EXPECT_TRUE(seen.body == c.body)
            << "the server received " << seen.body.size() << " bytes instead of " << c.body.size();
        // ElementsAre also fails on a second Content-Length. For the empty body the one value must
        // be "0".
        EXPECT_THAT(ValuesOf(seen.headers, "Content-Length"),
                    ::testing::ElementsAre(std::to_string(c.body.size())));
        for (const HttpHeader& header : c.headers) {
            // A repeated name is compared as a whole list: each of the three X-Seq entries checks
            // for 1, 2, 3 in that order, although another header was given between them.
            EXPECT_EQ(ValuesOf(seen.headers, header.name), ValuesOf(c.headers, header.name))
                << header.name;
        }
        // libcurl adds a form content type to a POST by itself, so a caller that names none must
        // not find one at the server.
        if (ValuesOf(c.headers, "Content-Type").empty()) {
            EXPECT_THAT(ValuesOf(seen.headers, "Content-Type"), ::testing::IsEmpty());
        }
        EXPECT_EQ(seen.headers.count("Expect"), 0u);
    }
    // Calls that succeed leave no trace in the log.
    EXPECT_EQ(logged.Entries().size(), 0u);
}

TEST_F(HttpExchangeTest, GetSendsHeadersAndNoBody) {
    const std::vector<HttpHeader> headers = {
        {"X-Seq", "a"}, {"Accept", "text/plain"}, {"X-Seq", "b"}};
    // The escapes are the UTF-8 bytes of the character expected below. Had the client escaped the
    // percent signs again, the server would decode the parameter to the literal text %E9%87%91.
    const auto call = client.Get(server.Url("/echo?q=%E9%87%91"), headers, 10.0);
    ASSERT_TRUE(test::AdvanceUntilFinished(client, *call));
    EXPECT_EQ(call->State(), HttpState::Done);
    EXPECT_EQ(call->StatusCode(), 200);
    const SeenRequest seen = Seen();
    EXPECT_EQ(seen.method, "GET");
    EXPECT_EQ(seen.body, "");
    EXPECT_EQ(seen.query, "金");
    EXPECT_THAT(ValuesOf(seen.headers, "X-Seq"), ::testing::ElementsAre("a", "b"));
    EXPECT_THAT(ValuesOf(seen.headers, "Accept"), ::testing::ElementsAre("text/plain"));
}

TEST_F(HttpExchangeTest, StatusDecidesBetweenDoneAndHttpErrorAndRedirectsAreNotFollowed) {
    // The border lies between 399 and 400: a redirect counts as Done and is handed to the caller
    // as it is.
    const struct {
        int status;
        HttpState state;
    } cases[] = {
        {200, HttpState::Done},      {302, HttpState::Done},      {399, HttpState::Done},
        {400, HttpState::HttpError}, {404, HttpState::HttpError}, {500, HttpState::HttpError},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        // The server is shared by all cases, so the count is taken anew for each one. Exactly one
        // more request is expected, and a followed redirect would make it two.
        const int requestsBefore = server.RequestCount();
        const auto call = client.Get(server.Url("/status/" + std::to_string(c.status)), {}, 10.0);
        ASSERT_TRUE(test::AdvanceUntilFinished(client, *call));
        EXPECT_EQ(call->State(), c.state);
        EXPECT_EQ(call->StatusCode(), c.status);
        // The body stays readable for an HttpError as well, so a caller can still look at what the
        // server said.
        EXPECT_EQ(call->Text(), "status " + std::to_string(c.status));
        EXPECT_EQ(server.RequestCount(), requestsBefore + 1) << "a redirect was followed";
    }
}

TEST_F(HttpExchangeTest, AnswerBodyOverTheCapFailsTheCall) {
    // A second client with a cap of 1000 bytes, to try both sides of the limit: 1000 bytes pass
    // and 1001 fail, whether the length is announced or has to be counted.
    HttpClient capped(log, {.maxBodyBytes = 1000, .caBundle = {}});
    const struct {
        const char* path;
        HttpState state;
    } cases[] = {
        {"/sized/1000", HttpState::Done},
        {"/sized/1001", HttpState::ConnectionError},
        {"/chunked/1000", HttpState::Done},
        {"/chunked/1001", HttpState::ConnectionError},
        {"/chunked/100000", HttpState::ConnectionError},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const auto call = capped.Get(server.Url(c.path), {}, 10.0);
        ASSERT_TRUE(test::AdvanceUntilFinished(capped, *call));
        EXPECT_EQ(call->State(), c.state);
        if (c.state == HttpState::Done) {
            EXPECT_EQ(call->Text().size(), 1000u);
        } else {
            // What had arrived is dropped and the status reads 0, although the server answered
            // 200. A caller therefore cannot take a cut body for a complete one.
            EXPECT_EQ(call->Text(), "");
            EXPECT_EQ(call->StatusCode(), 0);
            EXPECT_THAT(call->ErrorText(), HasSubstr("1000"));
        }
    }
}

TEST_F(HttpExchangeTest, ACallMayAskForASmallerCapThanTheClientsButNeverALargerOne) {
    // The smaller of the two caps wins. A call asking for 500 on the default client gets 500,
    // while a call asking for 1048576 on this one is still held to 1000.
    HttpClient capped(log, {.maxBodyBytes = 1000, .caBundle = {}});
    const struct {
        HttpClient* client;
        const char* path;
        std::size_t callCap;
        HttpState state;
        const char* named;  // the cap the error names
    } cases[] = {
        {&client, "/sized/500", 500, HttpState::Done, ""},
        {&client, "/sized/501", 500, HttpState::ConnectionError, "500"},
        {&client, "/chunked/501", 500, HttpState::ConnectionError, "500"},
        {&capped, "/sized/1001", 1024 * 1024, HttpState::ConnectionError, "1000"},
        {&capped, "/chunked/1001", 1024 * 1024, HttpState::ConnectionError, "1000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " capped at " + std::to_string(c.callCap));
        const auto call = c.client->Get(server.Url(c.path), {}, 10.0, c.callCap);
        ASSERT_TRUE(test::AdvanceUntilFinished(*c.client, *call));
        EXPECT_EQ(call->State(), c.state);
        if (c.state == HttpState::Done) {
            EXPECT_EQ(call->Text().size(), 500u);
        } else {
            EXPECT_EQ(call->Text(), "");
            // The words around the number tie it to the cap, so the same digits elsewhere in the
            // text cannot satisfy the check.
            EXPECT_THAT(call->ErrorText(), HasSubstr(std::string("over ") + c.named + " bytes"));
        }
    }
}

TEST_F(HttpExchangeTest, AnAnswerOverTheCapIsStoppedWhileItArrivesNotAfter) {
    // The cap is 65536 bytes of a two megabyte body, so stopping early and reading to the end give
    // clearly different counts.
    const auto call = client.Get(server.Url("/slow"), {}, 60.0, 64 * 1024);
    ASSERT_TRUE(test::AdvanceUntilFinished(client, *call));
    EXPECT_EQ(call->State(), HttpState::ConnectionError);
    EXPECT_THAT(call->ErrorText(), HasSubstr("65536"));
    // The server notices the closed connection at its next piece or the one after.
    ASSERT_TRUE(test::AdvanceUntil(client, [&] { return slow.Ended(); }));
    EXPECT_FALSE(slow.Whole());
    // Half is 1048576 bytes, far above the cap, because the server may have handed pieces to the
    // socket buffers that the client never read.
    EXPECT_LT(slow.Served(), slow.Total() / 2) << "the body was read on after the cap";
}

TEST_F(HttpExchangeTest, TransportTimeLimitIsConnectionError) {
    // The route does not answer by itself, so only the limit of a quarter second can end this
    // call.
    const auto call = client.Get(server.Url("/block"), {}, 0.25);
    ASSERT_TRUE(test::AdvanceUntilFinished(client, *call));
    EXPECT_EQ(call->State(), HttpState::ConnectionError);
    EXPECT_EQ(call->StatusCode(), 0);
    // The request did arrive, yet the status stays 0 because no answer came back.
    EXPECT_EQ(server.RequestCount(), 1);
    EXPECT_EQ(client.InFlightCount(), 0);
}

// The wait ends on the answer's arrival, not on the time limit, and leaves the finishing to
// Advance; with nothing in flight, or while the server holds the call, it answers false.
TEST_F(HttpExchangeTest, WaitForActivityWakesOnTheAnswerAndFinishesNothing) {
    EXPECT_FALSE(client.WaitForActivity(0.01));
    const auto call = client.Get(server.Url("/block"), {}, 30);
    // Waits until the request is with the server. Before that, connecting and sending could wake
    // the wait as well, and the next check would say nothing about the answer.
    ASSERT_TRUE(test::AdvanceUntil(client, [&] { return server.RequestCount() == 1; }));
    EXPECT_FALSE(client.WaitForActivity(0.02));
    EXPECT_FALSE(call->IsFinished());

    server.Release();
    bool woken = false;
    // One wait may end without activity, so it is repeated up to 30 times for a second each and
    // stops at the first true.
    for (int attempt = 0; attempt < 30 && !woken; ++attempt) {
        woken = client.WaitForActivity(1.0);
    }
    ASSERT_TRUE(woken);
    // The answer is there, but no Advance has run since, so the call must still be open.
    EXPECT_FALSE(call->IsFinished());
    ASSERT_TRUE(test::AdvanceUntilFinished(client, *call));
    EXPECT_EQ(call->State(), HttpState::Done);
    EXPECT_EQ(call->Text(), "late");
    EXPECT_FALSE(client.WaitForActivity(0.01));
}

TEST_F(HttpExchangeTest, AddressesOtherThanHttpAreRefusedBeforeAnyTransfer) {
    const std::string port = std::to_string(server.Port());
    // The address with the embedded zero needs its s suffix: as a plain literal it would end at
    // the zero and turn into the valid echo address.
    const std::string addresses[] = {
        "ftp://127.0.0.1:" + port + "/echo",
        "gopher://127.0.0.1:" + port + "/echo",
        "dict://127.0.0.1:" + port + "/echo",
        "file:///etc/passwd",
        "ftp://",
        "127.0.0.1:" + port + "/echo",  // no scheme: nothing is guessed
        "http://",
        "http://127.0.0.1:" + port + "/ec ho",
        "http://127.0.0.1:" + port + "/echo\0@elsewhere"s,
        "not an address",
        "",
    };
    for (const std::string& address : addresses) {
        SCOPED_TRACE(address);
        const auto call = client.Post(address, "body", {{"url", "login"}}, 10.0);
        // Failed already, without a single Advance: no transfer was ever started.
        EXPECT_EQ(call->State(), HttpState::ConnectionError);
        EXPECT_FALSE(call->ErrorText().empty());
        EXPECT_EQ(client.InFlightCount(), 0);
    }
    // Gives a transfer started by mistake twenty chances to reach the server before the requests
    // are counted.
    for (int frame = 0; frame < 20; ++frame) {
        client.Advance();
    }
    EXPECT_EQ(server.RequestCount(), 0);
    // Each refusal logs exactly one warning, so the eleven addresses make eleven.
    EXPECT_EQ(logged.CountAtLevel(LogLevel::Warning), static_cast<int>(std::size(addresses)));

    // The scheme is matched without regard to case.
    const auto upper = client.Get(server.Url("/echo", "HTTP"), {}, 10.0);
    ASSERT_TRUE(test::AdvanceUntilFinished(client, *upper));
    EXPECT_EQ(upper->State(), HttpState::Done);
}

TEST_F(HttpExchangeTest, HeadersThatCouldBreakTheRequestAreRefused) {
    // A line break in a value would start a header of its own. The last three names belong to the
    // transport, which sets the framing itself, and the lower case one shows that case does not
    // matter. The explicit length of 3 keeps the zero byte in its value.
    const HttpHeader headers[] = {
        {"", "value"},
        {"Two Words", "value"},
        {"X:Y", "value"},
        {"X-Ok", "a\r\nInjected: 1"},
        {"X-Ok", "a\nInjected: 1"},
        {"X-Ok", std::string("a\0b", 3)},
        {"Content-Length", "4"},
        {"transfer-encoding", "chunked"},
        {"Expect", "100-continue"},
    };
    for (const HttpHeader& header : headers) {
        SCOPED_TRACE(header.name);
        // A valid header travels with the bad one: the whole call is refused, instead of being
        // sent without the offending header.
        const auto call =
            client.Post(server.Url("/echo"), "body", {{"url", "login"}, header}, 10.0);
        EXPECT_EQ(call->State(), HttpState::ConnectionError);
        EXPECT_EQ(client.InFlightCount(), 0);
    }
    for (int frame = 0; frame < 20; ++frame) {
        client.Advance();
    }
    EXPECT_EQ(server.RequestCount(), 0);
    // The refusal may be logged, but not with the text of the refused value.
    for (const engine::LogEntry& entry : logged.Entries()) {
        EXPECT_THAT(entry.text, Not(HasSubstr("Injected")));
    }
}

TEST_F(HttpExchangeTest, FailuresLogOneLineWithoutQueryBodiesOrHeaderValues) {
    const test::RefusingPort refusing;
    // Query, body, header and answer each carry their own marker with a common SECRET prefix, so
    // one search covers them all and a hit tells which one leaked.
    const auto unreachable = client.Post(refusing.Url("/login?token=SECRET-QUERY"), "SECRET-BODY",
                                         {{"token", "SECRET-HEADER"}}, 10.0);
    const auto rejected =
        client.Get(server.Url("/secret?token=SECRET-QUERY"), {{"token", "SECRET-HEADER"}}, 10.0);
    const auto fine = client.Get(server.Url("/echo?token=SECRET-QUERY"), {}, 10.0);
    // The three calls run side by side and may finish in any order, so the wait covers all of
    // them.
    ASSERT_TRUE(test::AdvanceUntil(client, [&] {
        return unreachable->IsFinished() && rejected->IsFinished() && fine->IsFinished();
    }));

    EXPECT_EQ(unreachable->State(), HttpState::ConnectionError);
    EXPECT_EQ(unreachable->StatusCode(), 0);
    EXPECT_EQ(rejected->State(), HttpState::HttpError);
    EXPECT_EQ(rejected->StatusCode(), 403);
    EXPECT_EQ(rejected->Text(), "SECRET-ANSWER");
    EXPECT_EQ(fine->State(), HttpState::Done);

    // Two failures give two lines, and the successful call adds none.
    ASSERT_EQ(logged.Entries().size(), 2u);
    EXPECT_EQ(logged.CountContaining(LogLevel::Warning, "/login"), 1);
    // The address up to the query stays in the line, so a failure can still be traced to its
    // route.
    EXPECT_EQ(logged.CountContaining(LogLevel::Warning, server.Url("/secret")), 1);
    for (const engine::LogEntry& entry : logged.Entries()) {
        EXPECT_THAT(entry.text, Not(HasSubstr("SECRET")));
    }
    EXPECT_THAT(unreachable->ErrorText(), Not(HasSubstr("SECRET")));
    EXPECT_THAT(rejected->ErrorText(), Not(HasSubstr("SECRET")));
}

}  // namespace
