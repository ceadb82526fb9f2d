// The token reader under the one-pass record reader (direct_json.h): it walks JSON text once,
// unescaping strings and reading numbers in place, without building a tree. Every method
// returns false on anything it does not read exactly as the full parser would; the caller then
// gives up and lets the full reader decide, with its own results and error texts. The text is
// taken to be valid UTF-8 (the caller checks that once for the whole text).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

/// Deepest nesting of arrays and objects that FromJson accepts; records need a handful.
inline constexpr std::size_t kMaxJsonDepth = 256;

}  // namespace engine

namespace engine::detail {

/// A JSON number as the full parser would hold it: a whole number that fits an int64, or a
/// double (a fraction or an exponent, or a whole number beyond the int64 range).
struct JsonNumber {
    bool integer = false;
    std::int64_t whole = 0;
    double real = 0;

    double AsDouble() const { return integer ? static_cast<double>(whole) : real; }
};

class JsonScanner {
  public:
    explicit JsonScanner(std::string_view text) : _text(text) {}

    void SkipSpace() {
        while (_at < _text.size() && (_text[_at] == ' ' || _text[_at] == '\t' ||
                                      _text[_at] == '\n' || _text[_at] == '\r')) {
            ++_at;
        }
    }
    /// Takes `c` after any white space.
    bool Take(char c) {
        SkipSpace();
        if (_at < _text.size() && _text[_at] == c) {
            ++_at;
            return true;
        }
        return false;
    }
    /// Takes `word` (a literal such as "null") after any white space.
    bool TakeWord(std::string_view word);
    bool AtEnd() {
        SkipSpace();
        return _at == _text.size();
    }

    /// A string value (its opening quote still ahead), unescaped into `out`.
    bool String(std::string& out);
    /// An object key (its opening quote still ahead): a view into the text when it holds no
    /// escape, otherwise `scratch` holding it unescaped.
    bool Key(std::string_view& key, std::string& scratch);
    /// A number (after any white space).
    bool Number(JsonNumber& out);
    /// Any value, checked and thrown away; `depth` counts the arrays and objects around it.
    bool SkipValue(std::size_t depth);

  private:
    bool StringBody(std::string& out);
    bool Hex4(std::uint32_t& value);
    bool Unicode(std::string& out);

    std::string_view _text;
    std::size_t _at = 0;
    std::string _scratch;  // strings and keys that are skipped
};

}  // namespace engine::detail
