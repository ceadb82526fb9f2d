#include "engine/json/json_scanner.h"

#include <charconv>
#include <system_error>

namespace engine::detail {

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

// Near the end of the text substr gives a shorter piece, which compares unequal. What follows the
// word is not checked: "nullx" yields "null" and leaves the "x" for the caller's next Take or
// AtEnd to refuse.
bool JsonScanner::TakeWord(std::string_view word) {
    SkipSpace();
    if (_text.substr(_at, word.size()) == word) {
        _at += word.size();
        return true;
    }
    return false;
}

bool JsonScanner::String(std::string& out) {
    out.clear();
    return Take('"') && StringBody(out);
}

// The key is valid only while its backing lasts: the scanned text in the plain case, `scratch`
// until its next change in the other.
bool JsonScanner::Key(std::string_view& key, std::string& scratch) {
    if (!Take('"')) {
        return false;
    }
    // Keys are short and plain: find the closing quote and use the text itself.
    for (std::size_t end = _at; end < _text.size(); ++end) {
        const char c = _text[end];
        if (c == '"') {
            key = _text.substr(_at, end - _at);
            _at = end + 1;
            return true;
        }
        // The cursor has not moved yet, so StringBody starts again right after the opening quote;
        // it decodes the escape or refuses the control character.
        if (c == '\\' || static_cast<unsigned char>(c) < 0x20) {
            break;
        }
    }
    scratch.clear();
    if (!StringBody(scratch)) {
        return false;
    }
    key = scratch;
    return true;
}

// Expects the cursor just past the opening quote and leaves it just past the closing one. It
// appends to `out` without clearing it, so callers clear first.
bool JsonScanner::StringBody(std::string& out) {
    while (_at < _text.size()) {
        // Copy the plain run up to the next quote or backslash at once.
        std::size_t end = _at;
        while (end < _text.size() && _text[end] != '"' && _text[end] != '\\') {
            if (static_cast<unsigned char>(_text[end]) < 0x20) {
                return false;
            }
            ++end;
        }
        out.append(_text, _at, end - _at);
        _at = end;
        if (_at >= _text.size()) {
            return false;
        }
        // The run above stopped at a quote or a backslash, so a byte that is not the quote starts
        // an escape.
        if (_text[_at++] == '"') {
            return true;
        }
        if (_at >= _text.size()) {
            return false;
        }
        const char escape = _text[_at++];
        switch (escape) {
            case '"':
            case '\\':
            case '/':
                out += escape;
                break;
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'u':
                if (!Unicode(out)) {
                    return false;
                }
                break;
            default:
                return false;
        }
    }
    return false;
}

// Builds the value four bits per digit, first digit highest: "00e9" gives 0xE9. Fewer than four
// remaining characters fail before any is read.
bool JsonScanner::Hex4(std::uint32_t& value) {
    if (_at + 4 > _text.size()) {
        return false;
    }
    value = 0;
    for (int i = 0; i < 4; ++i) {
        const char c = _text[_at++];
        value <<= 4;
        if (c >= '0' && c <= '9') {
            value |= static_cast<std::uint32_t>(c - '0');
        } else if (c >= 'a' && c <= 'f') {
            value |= static_cast<std::uint32_t>(c - 'a' + 10);
        } else if (c >= 'A' && c <= 'F') {
            value |= static_cast<std::uint32_t>(c - 'A' + 10);
        } else {
            return false;
        }
    }
    return true;
}

bool JsonScanner::Unicode(std::string& out) {
    std::uint32_t code = 0;
    if (!Hex4(code)) {
        return false;
    }
    if (code >= 0xDC00 && code <= 0xDFFF) {
        return false;  // a low surrogate alone
    }
    if (code >= 0xD800 && code <= 0xDBFF) {
        std::uint32_t low = 0;
        if (_text.substr(_at, 2) != "\\u") {
            return false;
        }
        _at += 2;
        if (!Hex4(low) || low < 0xDC00 || low > 0xDFFF) {
            return false;
        }
        code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
    }
    // UTF-8 encoding: the lead byte carries the top bits and each following byte six more. 0xE9
    // takes the two-byte branch and becomes C3 A9; 0x1F600 takes the last one and becomes F0 9F 98
    // 80.
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | code >> 6);
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | code >> 12);
        out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | code >> 18);
        out += static_cast<char>(0x80 | (code >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
    return true;
}

// Checks the grammar with a local position first, because from_chars alone would also accept forms
// such as "01", "1." or "inf". `_at` passes the number only on success.
bool JsonScanner::Number(JsonNumber& out) {
    SkipSpace();
    // The JSON grammar exactly: -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?
    const std::size_t start = _at;
    std::size_t at = _at;
    const auto digits = [&] {
        const std::size_t first = at;
        while (at < _text.size() && IsDigit(_text[at])) {
            ++at;
        }
        return at > first;
    };
    if (at < _text.size() && _text[at] == '-') {
        ++at;
    }
    // A leading zero ends the whole part, so "012" reads as 0 and leaves "12" for the caller to
    // trip over.
    if (at < _text.size() && _text[at] == '0') {
        ++at;
    } else if (!digits()) {
        return false;
    }
    bool whole = true;
    if (at < _text.size() && _text[at] == '.') {
        ++at;
        whole = false;
        if (!digits()) {
            return false;
        }
    }
    if (at < _text.size() && (_text[at] == 'e' || _text[at] == 'E')) {
        ++at;
        whole = false;
        if (at < _text.size() && (_text[at] == '+' || _text[at] == '-')) {
            ++at;
        }
        if (!digits()) {
            return false;
        }
    }
    const char* first = _text.data() + start;
    const char* last = _text.data() + at;
    // A whole number beyond the int64 range is held otherwise by the full parser: its case.
    out.integer = whole;
    const std::from_chars_result read =
        whole ? std::from_chars(first, last, out.whole) : std::from_chars(first, last, out.real);
    // A fraction or exponent form outside the range of double, such as 1e400, also ends here with
    // an error code.
    if (read.ec != std::errc() || read.ptr != last) {
        return false;
    }
    _at = at;
    return true;
}

// The depth check runs before each descent, which bounds the recursion: with `depth` at 255 one
// more array or object is accepted, at 256 it is refused.
bool JsonScanner::SkipValue(std::size_t depth) {
    SkipSpace();
    if (_at >= _text.size()) {
        return false;
    }
    switch (_text[_at]) {
        case '"':
            _scratch.clear();
            return String(_scratch);
        case '{': {
            if (depth + 1 > kMaxJsonDepth) {
                return false;
            }
            ++_at;
            // The empty object is settled before the loop, so after a comma a key is required and
            // {"a":1,} fails.
            if (Take('}')) {
                return true;
            }
            std::string_view key;
            do {
                // `key` may point into `_scratch`, which the nested value can overwrite; that does
                // no harm because the key is not read afterwards.
                if (!Key(key, _scratch) || !Take(':') || !SkipValue(depth + 1)) {
                    return false;
                }
            } while (Take(','));
            return Take('}');
        }
        case '[': {
            if (depth + 1 > kMaxJsonDepth) {
                return false;
            }
            ++_at;
            if (Take(']')) {
                return true;
            }
            // After a comma another value must follow: in [1,] the closing bracket reaches Number,
            // which refuses it.
            do {
                if (!SkipValue(depth + 1)) {
                    return false;
                }
            } while (Take(','));
            return Take(']');
        }
        case 't':
            return TakeWord("true");
        case 'f':
            return TakeWord("false");
        case 'n':
            return TakeWord("null");
        // Anything else must be a number; a stray character fails in Number's grammar.
        default: {
            JsonNumber ignored;
            return Number(ignored);
        }
    }
}

}  // namespace engine::detail
