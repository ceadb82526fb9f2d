// The head of an HTTP/1.1 request or answer as the network proxy reads it off a socket: the start
// line, the headers (names in lower case), the body's length and whether the connection ends
// after it. Supports Content-Length bodies and answers that run until the connection closes; not
// chunked bodies (a Transfer-Encoding is refused as malformed), not pipelined upgrades.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>

namespace app {

struct HttpHead {
    /// The head's bytes as received, the blank line included.
    std::string raw;
    std::string startLine;
    std::map<std::string, std::string, std::less<>> headers;
    std::size_t bodyLength = 0;
    /// An answer without Content-Length: its body is whatever comes until the connection closes.
    bool bodyUntilClose = false;
    /// "Connection: close" was sent (or HTTP/1.0 without keep-alive).
    bool closes = false;

    /// The value of `name` (in any case), empty when absent.
    std::string Header(std::string_view name) const;
};

enum class HeadKind { Request, Answer };

struct HeadParse {
    enum class Outcome { Incomplete, Complete, Malformed };
    Outcome outcome = Outcome::Incomplete;
    HttpHead head;
    /// Complete: the bytes of `buffer` the head took.
    std::size_t consumed = 0;
    /// Malformed: why, for one log line.
    std::string error;
};

/// Reads a head at the start of `buffer`. A head longer than `maxHeadBytes` or announcing a body
/// longer than `maxBodyBytes` is malformed.
HeadParse ParseHttpHead(std::string_view buffer, HeadKind kind, std::size_t maxHeadBytes,
                        std::size_t maxBodyBytes);

}  // namespace app
