// The reference server's request handler, as its HTTP route calls it (API id from the "url"
// header, the "token" header, the request id header, the body), on a fresh server with an in-memory
// database and a logged-in session. The input is a script, one call per line:
//   s <id> <plain body>     the body enciphered under the session key, with the session token
//                           (under the bootstrap key for "connect")
//   r <id> <body>           the body sent as it stands, with the session token
//   x <token> <id> <body>   token and body as they stand
//   o <request id> <id> <plain body>   as s, with the request id header (repeats answer alike)
//   + <milliseconds>        moves the server's clock on
//   a <trans id> <extra>    the ad network's report of a finished video
// Every answer must open under the session key or the bootstrap key as an envelope that is a
// success or a fail carrying a NetError; a successful "connect" moves the script to the new
// session. Lines that fit none of these are skipped.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"

namespace {

constexpr int kMaxCalls = 32;
// A day and a half at most per step, so that a script can cross midnight and expire sessions.
constexpr std::int64_t kMaxStepMs = 36LL * 3600 * 1000;

/// Cuts the first space-separated word off `line`.
std::string_view Word(std::string_view& line) {
    const std::size_t space = line.find(' ');
    const std::string_view word = line.substr(0, space);
    line = space == std::string_view::npos ? std::string_view() : line.substr(space + 1);
    return word;
}

std::int64_t Milliseconds(std::string_view digits) {
    std::int64_t value = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') {
            break;
        }
        value = value * 10 + (c - '0');
        if (value > kMaxStepMs) {
            return kMaxStepMs;
        }
    }
    return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::ServerSession session;
    fuzz::Require(session.Connect("fuzz-device"), "the first handshake succeeds");
    fuzz::Require(session.LogIn("fuzzer:1"), "the first login succeeds");

    std::string_view script = fuzz::AsText(data, size);
    for (int calls = 0; !script.empty() && calls < kMaxCalls; ++calls) {
        const std::size_t end = script.find('\n');
        std::string_view line = script.substr(0, end);
        script = end == std::string_view::npos ? std::string_view() : script.substr(end + 1);
        const std::string_view mode = Word(line);
        if (mode == "s") {
            const std::string_view id = Word(line);
            session.Post(id, line);
        } else if (mode == "r") {
            const std::string_view id = Word(line);
            session.PostRaw(id, session.Token(), line);
        } else if (mode == "x") {
            const std::string_view token = Word(line);
            const std::string_view id = Word(line);
            session.PostRaw(id, token, line);
        } else if (mode == "o") {
            const std::string_view requestId = Word(line);
            const std::string_view id = Word(line);
            session.Post(id, line, requestId);
        } else if (mode == "+") {
            session.Clock().Advance(Milliseconds(line));
        } else if (mode == "a") {
            const std::string_view transId = Word(line);
            session.Server().HandleAdCompletion(transId, line);
        }
    }
    return 0;
}
