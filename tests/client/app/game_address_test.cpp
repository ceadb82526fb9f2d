#include "client/app/game_address.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

const std::string kNow = "http://127.0.0.1:41000/";

struct AddressCase {
    const char* stored;
    std::optional<std::string> localGameUrl;
    std::string expected;
};

}  // namespace

// A stored address of an earlier server on this machine follows the run's own server; a remote
// one, or a run without a local server, keeps the stored address.
TEST(GameAddress, AStoredLocalAddressFollowsTheRunsServerAndARemoteOneStays) {
    const AddressCase cases[] = {
        {"http://127.0.0.1:42857/", kNow, kNow},
        {"http://127.0.0.1:41000/", kNow, kNow},
        {"HTTP://LOCALHOST:8080/", kNow, kNow},
        {"http://localhost/", kNow, kNow},
        {"http://127.0.0.1", kNow, kNow},
        {"https://game.example.com/", kNow, "https://game.example.com/"},
        {"http://10.0.0.7:42857/", kNow, "http://10.0.0.7:42857/"},
        {"http://127.0.0.1.example.com/", kNow, "http://127.0.0.1.example.com/"},
        {"http://localhost.example.com:80/", kNow, "http://localhost.example.com:80/"},
        {"http://localhost@example.com/", kNow, "http://localhost@example.com/"},
        {"https://127.0.0.1:42857/", kNow, "https://127.0.0.1:42857/"},
        {"http://127.0.0.1:42857/", std::nullopt, "http://127.0.0.1:42857/"},
        {"http://127.0.0.1:42857/", std::string(), "http://127.0.0.1:42857/"},
    };
    for (const AddressCase& test : cases) {
        SCOPED_TRACE(test.stored);
        EXPECT_EQ(GameAddressToUse(test.stored, test.localGameUrl), test.expected);
    }
}
