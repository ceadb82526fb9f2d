/*
 * Converts between raw bytes and Base64 text, three bytes to four characters, in one pass over a
 * result string sized beforehand. Both directions gather up to 24 bits in an integer and split
 * them again, with a separate step for a short last group. The decoder looks characters up in a
 * table built at compile time from the encoder's alphabet, so the two cannot disagree.
 */
#include "engine/crypto/base64.h"

#include <array>
#include <cstdint>

namespace engine {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::int8_t kInvalid = -1;

constexpr std::array<std::int8_t, 256> MakeDecodeTable() {
    std::array<std::int8_t, 256> table{};
    // Zero is the value of 'A', so characters outside the alphabet need a marker of their own.
    table.fill(kInvalid);
    for (int i = 0; i < 64; ++i) {
        table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::int8_t>(i);
    }
    return table;
}

constexpr std::array<std::int8_t, 256> kDecode = MakeDecodeTable();

}  // namespace

std::string Base64Encode(std::string_view bytes) {
    // Goes through unsigned char first, since a negative char would sign-extend and spoil the
    // other bytes of the group.
    const auto byte = [&](std::size_t i) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i]));
    };
    // Written into a string of its final size: appending a character at a time cost most of it.
    std::string text((bytes.size() + 2) / 3 * 4, '=');
    char* out = text.data();
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const std::uint32_t group = byte(i) << 16 | byte(i + 1) << 8 | byte(i + 2);
        out[0] = kAlphabet[(group >> 18) & 63];
        out[1] = kAlphabet[(group >> 12) & 63];
        out[2] = kAlphabet[(group >> 6) & 63];
        out[3] = kAlphabet[group & 63];
        out += 4;
    }
    const std::size_t rest = bytes.size() - i;
    if (rest > 0) {
        // A single byte 0x4D makes the group 0x4D0000, whose top two six-bit values are 19 and 16,
        // "TQ"; the "==" after it is left over from the fill.
        const std::uint32_t group = byte(i) << 16 | (rest == 2 ? byte(i + 1) << 8 : 0);
        out[0] = kAlphabet[(group >> 18) & 63];
        out[1] = kAlphabet[(group >> 12) & 63];
        if (rest == 2) {
            out[2] = kAlphabet[(group >> 6) & 63];
        }
    }
    return text;
}

std::optional<std::string> Base64Decode(std::string_view text) {
    if (text.size() % 4 != 0) {
        return std::nullopt;
    }
    std::size_t padding = 0;
    if (!text.empty() && text.back() == '=') {
        // The length check leaves at least four characters here, so size() - 2 stays in range.
        padding = text[text.size() - 2] == '=' ? 2 : 1;
    }
    const std::size_t significant = text.size() - padding;
    const std::size_t whole = significant / 4;
    const std::size_t rest = significant % 4;  // 0, 2 or 3 characters before the padding
    // A tail of 2 characters carries 1 byte, one of 3 carries 2: "TQ==" has whole 0 and rest 2, so
    // 1 byte.
    std::string bytes(whole * 3 + (rest == 0 ? 0 : rest - 1), '\0');
    const auto value = [&](std::size_t i, bool& bad) {
        // "=" has no value in the table, so padding anywhere but at the end is refused here.
        const std::int8_t v = kDecode[static_cast<unsigned char>(text[i])];
        // A bad character is only noted here; the mask below cuts its -1 to 63, and the finished
        // bytes are dropped at the end.
        bad |= v == kInvalid;
        return static_cast<std::uint32_t>(v) & 0x3f;
    };
    bool bad = false;
    char* out = bytes.data();
    for (std::size_t g = 0; g < whole; ++g) {
        const std::size_t i = g * 4;
        const std::uint32_t group = value(i, bad) << 18 | value(i + 1, bad) << 12 |
                                    value(i + 2, bad) << 6 | value(i + 3, bad);
        *out++ = static_cast<char>(group >> 16);
        *out++ = static_cast<char>(group >> 8 & 0xff);
        *out++ = static_cast<char>(group & 0xff);
    }
    if (rest >= 2) {
        const std::size_t i = whole * 4;
        std::uint32_t group = value(i, bad) << 18 | value(i + 1, bad) << 12;
        if (rest == 3) {
            group |= value(i + 2, bad) << 6;
        }
        *out++ = static_cast<char>(group >> 16);
        if (rest == 3) {
            *out++ = static_cast<char>(group >> 8 & 0xff);
        }
    }
    if (bad) {
        return std::nullopt;
    }
    return bytes;
}

}  // namespace engine
