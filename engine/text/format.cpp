/*
 * Fills a pattern in one pass from left to right. Format copies plain characters, and at a single
 * '{' hands the position to a PlaceholderParser, which returns the index, alignment, format and
 * end of the placeholder, or nothing. The argument's text then goes through AppendAligned and
 * scanning resumes at that end. A failed parse leaves the output and the scan position as they
 * were, so the brace can still be copied as text.
 */
#include "engine/text/format.h"

#include <cstddef>
#include <optional>

#include "engine/text/utf8.h"

namespace engine {
namespace {

// Larger indexes and alignments are malformed, so that a typo in a resource cannot ask for
// gigabytes of padding.
constexpr std::size_t kNumberLimit = 1000000;

struct Placeholder {
    std::size_t index = 0;
    int alignment = 0;
    // A view into the pattern, so it must not outlive the pattern's characters.
    std::string_view format;
    std::size_t end = 0;  // one past the closing brace
};

// Good for one Parse call, since `_pos` only moves forward and is not reset.
class PlaceholderParser {
  public:
    PlaceholderParser(std::string_view pattern, std::size_t open)
        : _pattern(pattern), _pos(open + 1) {}

    // The placeholder whose '{' is at `open`, if it is well formed.
    std::optional<Placeholder> Parse() {
        Placeholder placeholder;
        if (!Number(placeholder.index)) {
            return std::nullopt;
        }
        SkipSpaces();
        if (Peek() == ',') {
            ++_pos;
            SkipSpaces();
            const bool left = Peek() == '-';
            if (left) {
                ++_pos;
            }
            std::size_t width = 0;
            if (!Number(width)) {
                return std::nullopt;
            }
            placeholder.alignment = left ? -static_cast<int>(width) : static_cast<int>(width);
            SkipSpaces();
        }
        if (Peek() == ':') {
            ++_pos;
            const std::size_t start = _pos;
            while (_pos < _pattern.size() && _pattern[_pos] != '}') {
                // A second '{' ends the attempt so that it can be tried as a placeholder itself:
                // in "{0:{1}" the "{0:" is copied and {1} is filled.
                if (_pattern[_pos] == '{') {
                    return std::nullopt;
                }
                ++_pos;
            }
            placeholder.format = _pattern.substr(start, _pos - start);
        }
        if (Peek() != '}') {
            return std::nullopt;
        }
        placeholder.end = _pos + 1;
        return placeholder;
    }

  private:
    // Past the end this gives '\0', which matches none of the expected characters, so the parsing
    // steps need no bounds checks of their own.
    char Peek() const { return _pos < _pattern.size() ? _pattern[_pos] : '\0'; }

    void SkipSpaces() {
        while (Peek() == ' ') {
            ++_pos;
        }
    }

    // Fails when there is no digit, so "{}" is malformed. The limit is tested after each digit,
    // which keeps the product from overflowing and lets a width fit an int: 999999 passes, 1000000
    // does not.
    bool Number(std::size_t& value) {
        const std::size_t start = _pos;
        value = 0;
        while (Peek() >= '0' && Peek() <= '9') {
            value = value * 10 + static_cast<std::size_t>(Peek() - '0');
            if (value >= kNumberLimit) {
                return false;
            }
            ++_pos;
        }
        return _pos > start;
    }

    std::string_view _pattern;
    std::size_t _pos;
};

// Text longer than the width is kept whole. "ab" with alignment 5 gets three spaces before it,
// with -5 three after it.
void AppendAligned(std::string& out, const std::string& text, int alignment) {
    const std::size_t width = static_cast<std::size_t>(alignment < 0 ? -alignment : alignment);
    const std::size_t length = CountCodePoints(text);
    const std::size_t padding = length < width ? width - length : 0;
    if (alignment > 0) {
        out.append(padding, ' ');
    }
    out += text;
    if (alignment < 0) {
        out.append(padding, ' ');
    }
}

}  // namespace

std::string Format(std::string_view pattern, std::span<const Value> args) {
    std::string out;
    out.reserve(pattern.size() + 8 * args.size());
    std::size_t pos = 0;
    while (pos < pattern.size()) {
        const char c = pattern[pos];
        const bool doubled = pos + 1 < pattern.size() && pattern[pos + 1] == c;
        // Doubled braces are tested before placeholders, so "{{0}}" gives the text "{0}" and no
        // argument is read.
        if ((c == '{' || c == '}') && doubled) {
            out += c;
            pos += 2;
            continue;
        }
        if (c == '{') {
            const std::optional<Placeholder> placeholder = PlaceholderParser(pattern, pos).Parse();
            if (placeholder) {
                if (placeholder->index < args.size()) {
                    AppendAligned(out, args[placeholder->index].ToString(placeholder->format),
                                  placeholder->alignment);
                } else {
                    out.append(pattern.substr(pos, placeholder->end - pos));
                }
                pos = placeholder->end;
                continue;
            }
            // Not a placeholder: the brace is text, and scanning goes on right after it so that
            // a good placeholder further on is still filled.
        }
        out += c;
        ++pos;
    }
    return out;
}

// The span points into the list's own array, which lives until this call returns.
std::string Format(std::string_view pattern, std::initializer_list<Value> args) {
    return Format(pattern, std::span<const Value>(args.begin(), args.size()));
}

}  // namespace engine
