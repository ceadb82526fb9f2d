// The string table: the bytes of a table file cut into lines and parsed as "key = value"
// entries, as LocalizationManager does at start, then every value used as a format pattern the
// way GetStringFormat uses it, with parameters of every kind. Whatever the bytes, keys and
// values come out as valid UTF-8 and formatting them never fails.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "client/services/byte_reader.h"
#include "engine/text/format.h"
#include "engine/text/utf8.h"
#include "engine/text/value.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);

    ByteReader lines(bytes);
    std::size_t lineCount = 0;
    while (const auto line = lines.ReadLine(false)) {
        fuzz::Require(engine::IsValidUtf8(*line), "a line reads as valid UTF-8");
        fuzz::Require(++lineCount <= size, "every line takes at least one byte");
    }

    const StringTable table = ByteReader(bytes).ReadDictionary();
    const engine::Value parameters[] = {
        engine::Value(std::int32_t{-42}),
        engine::Value(std::int64_t{9'007'199'254'740'993}),
        engine::Value(0.30000001f),
        engine::Value(-1.5e300),
        engine::Value(true),
        engine::Value(std::string("\xE9\x87\x91\xE5\xB8\x81")),
    };
    for (const auto& [key, value] : table) {
        fuzz::Require(engine::IsValidUtf8(key) && engine::IsValidUtf8(value),
                      "keys and values are valid UTF-8");
        fuzz::Require(key.find('=') == std::string::npos, "a key holds no \"=\"");
        const std::string formatted = engine::Format(value, parameters);
        fuzz::Require(engine::IsValidUtf8(formatted), "a formatted value is valid UTF-8");
        engine::Format(value, std::span<const engine::Value>(parameters, 1));
    }
    return 0;
}
