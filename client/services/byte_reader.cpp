/*
 * Moves one offset forward through the bytes, a line at a time. ReadDictionary draws its lines
 * from ReadLine until the data ends and splits each into key and value.
 */
#include "client/services/byte_reader.h"

#include <string_view>

#include "engine/text/utf8.h"

std::string ByteReader::ReadLine(std::span<const std::uint8_t> buffer, std::int32_t start,
                                 std::int32_t count) {
    const std::string_view bytes(reinterpret_cast<const char*>(buffer.data()) + start,
                                 static_cast<std::size_t>(count));
    return engine::SanitizeUtf8(bytes);
}

std::optional<std::string> ByteReader::ReadLine(bool skipEmptyLines) {
    const std::int32_t length = Length();
    if (skipEmptyLines) {
        // Covers tab, CR and LF but not the space, which is 0x20.
        while (mOffset < length && mBuffer[mOffset] < 0x20) {
            ++mOffset;
        }
    }
    if (mOffset >= length) {
        mOffset = length;
        return std::nullopt;
    }
    std::int32_t end = mOffset;
    // Searching single bytes is enough: in UTF-8 neither CR nor LF occurs inside a longer
    // character.
    while (end < length && mBuffer[end] != '\n' && mBuffer[end] != '\r') {
        ++end;
    }
    std::string line = ReadLine(mBuffer, mOffset, end - mOffset);
    // Steps over one end byte only. After CR LF the LF remains, and the next skipping read drops
    // it.
    mOffset = end < length ? end + 1 : length;
    return line;
}

namespace {

std::string ExpandLineBreaks(std::string_view value) {
    std::string result;
    result.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        // The bounds test lets a backslash at the very end through as itself.
        if (value[i] == '\\' && i + 1 < value.size() && value[i + 1] == 'n') {
            result += '\n';
            ++i;
        } else {
            result += value[i];
        }
    }
    return result;
}

}  // namespace

StringTable ByteReader::ReadDictionary() {
    StringTable table;
    while (canRead()) {
        const std::optional<std::string> line = ReadLine(true);
        // canRead can be true with only control bytes left, which ReadLine skips before returning
        // nothing.
        if (!line) {
            break;
        }
        const std::string_view text(*line);
        if (text.starts_with("//")) {
            continue;
        }
        // Split into at most two non-empty pieces at "=".
        const std::size_t keyStart = text.find_first_not_of('=');
        if (keyStart == std::string_view::npos) {
            continue;
        }
        // Example: "==a==b=c" gives keyStart 2, keyEnd 3 and valueStart 5, so the key is "a" and
        // the value "b=c".
        const std::size_t keyEnd = text.find('=', keyStart);
        if (keyEnd == std::string_view::npos) {
            continue;
        }
        const std::size_t valueStart = text.find_first_not_of('=', keyEnd);
        if (valueStart == std::string_view::npos) {
            continue;
        }
        const std::string_view key =
            engine::TrimUnicodeWhitespace(text.substr(keyStart, keyEnd - keyStart));
        const std::string_view value = engine::TrimUnicodeWhitespace(text.substr(valueStart));
        // Expanded after trimming, so a line break written at either end of the value survives.
        table.insert_or_assign(std::string(key), ExpandLineBreaks(value));
    }
    return table;
}
