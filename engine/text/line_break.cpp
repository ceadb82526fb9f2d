/*
 * Fills lines greedily. BreakLines splits the text at its own newlines and passes each piece to
 * BreakOneLine, which cuts it into units and adds them to the current line while `measure` accepts
 * the whole candidate. When a unit does not fit, the line is written out and the same unit is
 * tried again on the next one.
 */
#include "engine/text/line_break.h"

#include <cstdint>
#include <vector>

#include "engine/text/clusters.h"

namespace engine {

namespace {

// Leaves out the space and bytes from 0x80 up, so those do not extend a word run.
bool IsWordByte(unsigned char c) {
    return c >= 0x21 && c < 0x80;
}

bool IsClosing(std::string_view unit) {
    static constexpr std::string_view kClosing[] = {
        "，", "。", "、", "；", "：", "！", "？", "）", "》", "」", "』", "】", "”", "’",
        "…",  "·",  "～", "%",  ",",  ".",  ";",  ":",  "!",  "?",  ")",  "]",  "}"};
    for (std::string_view mark : kClosing) {
        if (unit == mark) {
            return true;
        }
    }
    return false;
}

bool IsOpening(std::string_view unit) {
    static constexpr std::string_view kOpening[] = {"（", "《", "「", "『", "【",
                                                    "“",  "‘",  "(",  "["};
    for (std::string_view mark : kOpening) {
        if (unit == mark) {
            return true;
        }
    }
    return false;
}

// The text cut into units that never break inside: one Chinese character or mark, one run of
// Latin letters and digits, one space; each with the marks and selectors that lean on it.
std::vector<std::string_view> Units(std::string_view line) {
    std::vector<std::string_view> units;
    std::size_t i = 0;
    const auto isWordByte = [&line](std::size_t at) {
        return IsWordByte(static_cast<unsigned char>(line[at])) && !IsClosing(line.substr(at, 1)) &&
               !IsOpening(line.substr(at, 1));
    };
    while (i < line.size()) {
        std::size_t end = ClusterEnd(line, i);
        if (isWordByte(i)) {
            // Steps by cluster, so a combining mark after a letter does not end the word.
            while (end < line.size() && isWordByte(end)) {
                end = ClusterEnd(line, end);
            }
        }
        units.push_back(line.substr(i, end - i));
        i = end;
    }
    return units;
}

void BreakOneLine(std::string_view line, int width,
                  const std::function<int(std::string_view)>& measure, std::string& out) {
    const std::vector<std::string_view> units = Units(line);
    std::string current;
    std::size_t i = 0;
    while (i < units.size()) {
        const std::string_view unit = units[i];
        const std::string candidate = current + std::string(unit);
        // An empty line takes a unit of any width; without that, a unit wider than `width` would
        // never be placed and the loop would not end.
        if (current.empty() || measure(candidate) <= width || IsClosing(unit)) {
            current = candidate;
            ++i;
            continue;
        }
        // The line is full: an opening mark at its end moves down with what it opens.
        std::string carried;
        const std::vector<std::string_view> held = Units(current);
        // A lone opening mark is not carried: it would come back as the same line again and the
        // loop would never finish.
        if (held.size() > 1 && IsOpening(held.back())) {
            // Copied before the resize because `held` views the characters of `current`.
            carried = std::string(held.back());
            current.resize(current.size() - carried.size());
        }
        // With one unit of width per character and a width of 4, "ab cd" first holds "ab ", then
        // becomes "ab" and "cd". The last line of a piece keeps its trailing spaces.
        while (!current.empty() && current.back() == ' ') {
            current.pop_back();
        }
        out += current;
        out += '\n';
        current = carried;
        // A space where the line breaks is dropped.
        if (unit == " " && current.empty()) {
            ++i;
        }
    }
    out += current;
}

}  // namespace

std::string BreakLines(std::string_view text, int width,
                       const std::function<int(std::string_view)>& measure) {
    if (width <= 0) {
        return std::string(text);
    }
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    std::size_t start = 0;
    // Runs once even for an empty text, and once more after a final newline, so empty lines and a
    // trailing newline survive.
    while (true) {
        const std::size_t newline = text.find('\n', start);
        BreakOneLine(text.substr(start, newline == std::string_view::npos ? std::string_view::npos
                                                                          : newline - start),
                     width, measure, out);
        if (newline == std::string_view::npos) {
            break;
        }
        out += '\n';
        start = newline + 1;
    }
    return out;
}

}  // namespace engine
