// What the request looks like on the wire, byte for byte: the parsed view of the test server
// keeps neither the order of differently named headers nor headers with empty values.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "engine/http/http_client.h"
#include "engine/log/log.h"
#include "support/http_test_server.h"
#include "support/one_request_capture.h"

namespace {

using engine::HttpState;
using test::OneRequestCapture;
using ::testing::HasSubstr;
using ::testing::Not;

// Reads the raw request head from a capturing socket. Empty values need care because libcurl takes
// a header with nothing after its colon as an order to leave that header out.
TEST(HttpWireTest, HeadersGoOutInTheGivenOrderAndEmptyValuesAreKept) {
    OneRequestCapture capture;
    engine::Log log;
    engine::HttpClient client(log);
    const auto call = client.Post(capture.Url("/login"), "",
                                  {{"Content-Type", "application/json;charset=utf-8"},
                                   {"url", "login"},
                                   {"token", ""},
                                   {"X-Blank", "  "},
                                   {"Accept", "text/plain"}},
                                  10.0);
    ASSERT_TRUE(test::AdvanceUntilFinished(client, *call));
    EXPECT_EQ(call->State(), HttpState::Done);

    const std::string& head = capture.Head();
    EXPECT_THAT(head, ::testing::StartsWith("POST /login HTTP/1.1\r\n"));
    std::size_t previous = 0;
    // The line breaks at both ends make each match a whole header line. The value of two blanks is
    // expected to arrive as an empty one.
    for (const char* line :
         {"\r\nContent-Type: application/json;charset=utf-8\r\n", "\r\nurl: login\r\n",
          "\r\ntoken:\r\n", "\r\nX-Blank:\r\n", "\r\nAccept: text/plain\r\n"}) {
        // Searching from the start each time tells a header that is absent from one that is merely
        // out of order.
        const std::size_t at = head.find(line);
        ASSERT_NE(at, std::string::npos) << line << " is missing from\n" << head;
        EXPECT_GT(at, previous) << line << " is out of order in\n" << head;
        previous = at;
    }
    // A POST with an empty body still has to state its length, so that the server does not wait
    // for one.
    EXPECT_THAT(head, HasSubstr("\r\nContent-Length: 0\r\n"));
    EXPECT_THAT(head, Not(HasSubstr("Expect")));
    EXPECT_THAT(head, Not(HasSubstr("*/*"))) << "the given Accept replaces libcurl's own";
}

}  // namespace
