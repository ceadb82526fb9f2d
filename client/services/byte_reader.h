// Cuts the bytes of a text resource into lines and parses "key = value" tables. Works on the
// caller's bytes in place and decodes one line at a time; invalid UTF-8 becomes U+FFFD.
//
// Table rules: control bytes at the start of a line are skipped (so blank lines vanish and CR LF
// reads like LF); a line starting with "//" is a comment; the line is split at the first "="
// after the key, ignoring "=" at the start and a run of "=" after the key; key and value are
// trimmed of Unicode white space; a backslash followed by "n" in a value is a line break; a line
// without both a key and a value is skipped; the last line for a key wins.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>

using StringTable = std::map<std::string, std::string, std::less<>>;

class ByteReader {
  public:
    explicit ByteReader(std::span<const std::uint8_t> bytes) : mBuffer(bytes) {}

    bool canRead() const { return !mBuffer.empty() && mOffset < Length(); }

    /// The next line, without its line end; nothing at the end of the data.
    std::optional<std::string> ReadLine() { return ReadLine(true); }
    std::optional<std::string> ReadLine(bool skipEmptyLines);

    /// Parses all remaining lines as a table.
    StringTable ReadDictionary();

  private:
    static std::string ReadLine(std::span<const std::uint8_t> buffer, std::int32_t start,
                                std::int32_t count);
    std::int32_t Length() const { return static_cast<std::int32_t>(mBuffer.size()); }

    std::span<const std::uint8_t> mBuffer;
    std::int32_t mOffset = 0;
};
