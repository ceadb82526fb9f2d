/*
 * Reads one flat JSON object of string fields straight into strings supplied by the caller, in a
 * single forward pass. ReadFlatStrings checks the UTF-8 first, then drives a cursor through key,
 * colon, value and comma; a token that does not fit ends the read with Fallback. The cursor
 * position is the state all steps share, so they must run in text order. Values stored before a
 * Fallback stay stored.
 */
#include "engine/json/flat_json.h"

#include <cstdint>

#include "engine/text/utf8.h"

namespace engine::detail {

namespace {

// Holds a view, not a copy, so the text must outlive it. Each advance of _at follows a bounds
// check, so _at never passes the text's size; TakeWord relies on this, because substr throws for a
// start beyond the end.
class Scanner {
  public:
    explicit Scanner(std::string_view text) : _text(text) {}

    void SkipSpace() {
        while (_at < _text.size() && (_text[_at] == ' ' || _text[_at] == '\t' ||
                                      _text[_at] == '\n' || _text[_at] == '\r')) {
            ++_at;
        }
    }
    bool Take(char c) {
        if (_at < _text.size() && _text[_at] == c) {
            ++_at;
            return true;
        }
        return false;
    }
    bool Peek(char c) const { return _at < _text.size() && _text[_at] == c; }
    bool AtEnd() const { return _at == _text.size(); }
    bool TakeWord(std::string_view word) {
        // Near the end substr returns fewer characters than asked, so a cut-off word compares
        // unequal and the cursor stays put.
        if (_text.substr(_at, word.size()) == word) {
            _at += word.size();
            return true;
        }
        return false;
    }

    /// A string after its opening quote, unescaped into `out`.
    bool String(std::string& out) {
        // Callers reuse one buffer for many strings, so the previous content has to go first.
        out.clear();
        while (_at < _text.size()) {
            // Copy the plain run up to the next quote or backslash at once.
            std::size_t end = _at;
            while (end < _text.size() && _text[end] != '"' && _text[end] != '\\') {
                // Raw control characters are not allowed inside a JSON string. Without the cast,
                // bytes from 0x80 up would be negative where char is signed, and all non-ASCII
                // text would be refused here.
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
            // The run stopped at a quote or a backslash, and the increment consumes either; past
            // this test the cursor stands on the escape letter.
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

  private:
    // Builds the value four bits at a time, first digit highest: "00e9" goes 0, 0, 0xE, 0xE9. Both
    // letter cases count. After a bad digit the cursor is left in mid-escape, which does no harm
    // since the whole read is then given up.
    bool Hex4(std::uint32_t& value) {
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

    // Entered with the cursor just after the 'u'. Code points above 0xFFFF come as two escapes, a
    // high then a low surrogate, and are joined before being written as UTF-8.
    bool Unicode(std::string& out) {
        std::uint32_t code = 0;
        if (!Hex4(code)) {
            return false;
        }
        if (code >= 0xDC00 && code <= 0xDFFF) {
            return false;  // a low surrogate alone
        }
        if (code >= 0xD800 && code <= 0xDBFF) {
            std::uint32_t low = 0;
            // The conditions run left to right: the second escape must follow at once, and `low`
            // is filled by Hex4 before its range is tested.
            if (!TakeWord("\\u") || !Hex4(low) || low < 0xDC00 || low > 0xDFFF) {
                return false;
            }
            // Each half carries ten bits. For D83D and DE00: 0x10000 + (0x3D << 10) + 0x200 =
            // 0x1F600.
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
        }
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            // Shifts bind tighter than |, so the top bits join the lead byte: 0xE9 gives 0xC0 | 3
            // = 0xC3, then 0x80 | 0x29 = 0xA9.
            out += static_cast<char>(0xC0 | code >> 6);
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += static_cast<char>(0xE0 | code >> 12);
            out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            // 0x1F600 becomes F0 9F 98 80.
            out += static_cast<char>(0xF0 | code >> 18);
            out += static_cast<char>(0x80 | (code >> 12 & 0x3F));
            out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
        return true;
    }

    std::string_view _text;
    std::size_t _at = 0;
};

}  // namespace

// `values` needs at least as many entries as `keys`, each pointing to a string. A field whose key
// is absent from the text keeps what it held.
FlatRead ReadFlatStrings(std::string_view text, std::span<const std::string_view> keys,
                         std::span<std::string* const> values) {
    // The scanner copies bytes from 0x80 up unexamined, so invalid sequences must be caught before
    // it starts.
    if (!IsValidUtf8(text)) {
        return FlatRead::Fallback;
    }
    Scanner in(text);
    in.SkipSpace();
    if (!in.Take('{')) {
        return FlatRead::Fallback;
    }
    in.SkipSpace();
    std::string key;
    std::string value;
    if (!in.Take('}')) {
        while (true) {
            // Also reached after a comma, where a key is then required: a trailing comma as in
            // {"a":"b",} therefore falls back.
            in.SkipSpace();
            if (!in.Take('"') || !in.String(key)) {
                return FlatRead::Fallback;
            }
            in.SkipSpace();
            if (!in.Take(':')) {
                return FlatRead::Fallback;
            }
            in.SkipSpace();
            if (in.Take('"')) {
                if (!in.String(value)) {
                    return FlatRead::Fallback;
                }
                for (std::size_t i = 0; i < keys.size(); ++i) {
                    if (keys[i] == key) {
                        // Swapping avoids a copy; the field's old text lands in the buffer, which
                        // String clears on its next use. A repeated key swaps again, so the later
                        // value stays.
                        values[i]->swap(value);
                        break;
                    }
                }
            } else {
                // A null puts a field back to its default, which only the full reader knows.
                return FlatRead::Fallback;
            }
            in.SkipSpace();
            if (in.Take('}')) {
                break;
            }
            if (!in.Take(',')) {
                return FlatRead::Fallback;
            }
        }
    }
    in.SkipSpace();
    // Anything but whitespace after the closing brace means the text is not one single object.
    return in.AtEnd() ? FlatRead::Done : FlatRead::Fallback;
}

}  // namespace engine::detail
