/*
 * Parses the head of an HTTP/1.0 or 1.1 message from the bytes gathered so far, keeping no state
 * between calls. ParseHttpHead looks for the blank line, has StartLineVersion check the first
 * line, collects the headers and then works out from them how the body ends and whether the
 * connection does. The first broken rule ends the parse as Malformed with a reason; without a
 * blank line yet the result is Incomplete, to be tried again with more bytes.
 */
#include "app/netsim/http_head.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace app {

namespace {

std::string Lower(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    return text;
}

bool IsToken(std::string_view text) {
    // A space counts against the name, so "Content-Length : 5" and a folded line that starts with
    // a blank are both refused.
    return !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) {
        return c > 32 && c < 127 && c != ':';
    });
}

// "METHOD TARGET HTTP/1.x" or "HTTP/1.x NNN reason"; the version's minor digit, -1 when bad.
int StartLineVersion(std::string_view line, HeadKind kind) {
    const std::size_t first = line.find(' ');
    if (first == std::string_view::npos || first == 0) {
        return -1;
    }
    std::string_view version;
    if (kind == HeadKind::Request) {
        // "GET /a HTTP/1.1" has its spaces at 3 and 6, so the version starts at 7. A target with a
        // space in it leaves part of itself in the version and fails below.
        const std::size_t second = line.find(' ', first + 1);
        if (second == std::string_view::npos || second == first + 1 ||
            !IsToken(line.substr(0, first))) {
            return -1;
        }
        version = line.substr(second + 1);
    } else {
        version = line.substr(0, first);
        // Three digits here mean that an accepted answer line has at least 12 characters, which
        // ParseHttpHead relies on when it reads the code at offset 9.
        const std::string_view status = line.substr(first + 1, 3);
        if (status.size() != 3 || !std::all_of(status.begin(), status.end(), [](unsigned char c) {
                return std::isdigit(c) != 0;
            })) {
            return -1;
        }
    }
    if (version == "HTTP/1.1") {
        return 1;
    }
    if (version == "HTTP/1.0") {
        return 0;
    }
    return -1;
}

HeadParse Malformed(std::string error) {
    HeadParse parse;
    parse.outcome = HeadParse::Outcome::Malformed;
    parse.error = std::move(error);
    return parse;
}

}  // namespace

std::string HttpHead::Header(std::string_view name) const {
    const auto found = headers.find(Lower(name));
    return found == headers.end() ? std::string() : found->second;
}

HeadParse ParseHttpHead(std::string_view buffer, HeadKind kind, std::size_t maxHeadBytes,
                        std::size_t maxBodyBytes) {
    const std::size_t end = buffer.find("\r\n\r\n");
    if (end == std::string_view::npos) {
        // Without this limit a peer that sends no blank line would keep the buffer growing.
        if (buffer.size() > maxHeadBytes) {
            return Malformed("a head past " + std::to_string(maxHeadBytes) + " bytes");
        }
        return {};
    }
    if (end + 4 > maxHeadBytes) {
        return Malformed("a head past " + std::to_string(maxHeadBytes) + " bytes");
    }
    HeadParse parse;
    HttpHead& head = parse.head;
    head.raw = std::string(buffer.substr(0, end + 4));
    // The blank line is cut off, so the last header line ends at npos and a head with no headers
    // skips the loop.
    const std::string_view text = buffer.substr(0, end);
    std::size_t lineEnd = text.find("\r\n");
    head.startLine = std::string(text.substr(0, lineEnd));
    const int version = StartLineVersion(head.startLine, kind);
    if (version < 0) {
        return Malformed("not an HTTP/1.x start line");
    }
    while (lineEnd != std::string_view::npos) {
        const std::size_t next = text.find("\r\n", lineEnd + 2);
        const std::string_view line =
            text.substr(lineEnd + 2, next == std::string_view::npos ? std::string_view::npos
                                                                    : next - lineEnd - 2);
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos || !IsToken(line.substr(0, colon))) {
            return Malformed("a header line without a name");
        }
        const std::string name = Lower(line.substr(0, colon));
        const std::string value(Trim(line.substr(colon + 1)));
        // emplace keeps the first value of a repeated name; later ones stay in `raw` alone.
        // Differing lengths are refused because the end of the body would depend on which one is
        // believed.
        const auto [existing, added] = head.headers.emplace(name, value);
        if (!added && name == "content-length" && existing->second != value) {
            return Malformed("two different Content-Length headers");
        }
        lineEnd = next;
    }
    if (head.headers.count("transfer-encoding") > 0) {
        return Malformed("a Transfer-Encoding, which is not supported");
    }
    const std::string connection = Lower(head.Header("connection"));
    head.closes = connection == "close" || (version == 0 && connection != "keep-alive");
    const auto length = head.headers.find("content-length");
    if (length != head.headers.end()) {
        const std::string& digits = length->second;
        std::size_t value = 0;
        const auto [stop, error] =
            std::from_chars(digits.data(), digits.data() + digits.size(), value);
        // from_chars stops at the first character that is no digit, so "12a" leaves `stop` short
        // of the end; a number too large for size_t comes back in `error`.
        if (digits.empty() || error != std::errc() || stop != digits.data() + digits.size()) {
            return Malformed("a Content-Length that is not a number");
        }
        if (value > maxBodyBytes) {
            return Malformed("a body of " + digits + " bytes, past " +
                             std::to_string(maxBodyBytes));
        }
        head.bodyLength = value;
    } else if (kind == HeadKind::Answer) {
        // Answers that never have a body: 1xx, 204, 304.
        const char status = head.startLine.size() > 9 ? head.startLine[9] : '0';
        // The code starts at 9, after the eight characters of the version and a space: "HTTP/1.1
        // 204" gives "204".
        const std::string_view code = std::string_view(head.startLine).substr(9, 3);
        head.bodyUntilClose = status != '1' && code != "204" && code != "304";
        // The end of the connection is what marks the end of such a body, so no further message
        // can follow on it.
        head.closes = head.closes || head.bodyUntilClose;
    }
    parse.outcome = HeadParse::Outcome::Complete;
    parse.consumed = end + 4;
    return parse;
}

}  // namespace app
