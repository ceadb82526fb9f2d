/*
 * Turns parsed JSON values into C++ scalars without loose conversions, and words the errors when
 * that fails. ParseJson limits the nesting on the raw text before it builds a tree; the
 * ReadJsonScalar overloads then take single values from such a tree, returning false and leaving
 * the target untouched on a mismatch. JsonTypeError describes the mismatch by kind, never by
 * content.
 */
#include "engine/json/json_reader.h"

#include <cmath>
#include <limits>

#include "engine/json/json_kind.h"

namespace engine::detail {

namespace {

// 2^63: the first double above the int64 range; its negation is the lowest int64 exactly.
constexpr double kTwoPow63 = 9223372036854775808.0;

bool IsFraction(const Json& json) {
    // The isfinite test matters for NaN, which differs from itself and would otherwise pass as a
    // fraction.
    const double value = json.get<double>();
    return std::isfinite(value) && std::trunc(value) != value;
}

// What was found instead of the expected kind. A number found where a number was expected
// failed by being a fraction or out of range.
std::string_view DescribeKind(const Json& json, bool expectedNumber) {
    if (json.is_number()) {
        if (!expectedNumber) {
            return "a number";
        }
        // Where an integer was expected, 2.5 is called a fraction, while 1e30 is whole and so is
        // reported as out of range.
        return json.is_number_float() && IsFraction(json) ? "a fraction" : "a number out of range";
    }
    return JsonKindName(json);
}

// The integer value of a JSON number, if it is a whole number within [low, high].
template <class Integer>
bool ReadInteger(const Json& json, Integer& out) {
    constexpr Integer kLow = std::numeric_limits<Integer>::lowest();
    constexpr Integer kHigh = std::numeric_limits<Integer>::max();
    switch (json.type()) {
        case Json::value_t::number_integer: {
            const auto value = json.get<std::int64_t>();
            // For int32 this refuses 3000000000; for int64 neither comparison can be true.
            if (value < kLow || value > kHigh) {
                return false;
            }
            out = static_cast<Integer>(value);
            return true;
        }
        case Json::value_t::number_unsigned: {
            const auto value = json.get<std::uint64_t>();
            // The limit is cast to unsigned so that both sides compare unsigned. Values above the
            // int64 maximum are stored by the parser as unsigned and are refused here.
            if (value > static_cast<std::uint64_t>(kHigh)) {
                return false;
            }
            out = static_cast<Integer>(value);
            return true;
        }
        case Json::value_t::number_float: {
            const double value = json.get<double>();
            // Written this way round so that NaN fails every comparison.
            const bool inRange =
                value >= static_cast<double>(kLow) &&
                (sizeof(Integer) == 8 ? value < kTwoPow63 : value <= static_cast<double>(kHigh));
            // The int64 maximum has no exact double and rounds up to 2^63, hence the strict
            // comparison for 8-byte types: with <= the value 2^63 would pass and the cast below
            // would be undefined. Whole floats are accepted, so 5.0 reads as 5 and 5.5 is refused.
            if (!inRange || std::trunc(value) != value) {
                return false;
            }
            out = static_cast<Integer>(value);
            return true;
        }
        default:
            return false;
    }
}

// The text need not be valid JSON; the parser judges that afterwards.
bool NestsTooDeepText(std::string_view text) {
    std::size_t depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') {
                // Skips the escaped character, so \" does not end the string and brackets after it
                // are still ignored. A backslash as the last character just ends the loop.
                ++i;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxJsonDepth) {
                return true;
            }
        } else if ((c == ']' || c == '}') && depth > 0) {
            // The test for depth above zero keeps a stray closing bracket from wrapping the
            // unsigned counter round to a huge value.
            --depth;
        }
    }
    return false;
}

}  // namespace

// Gives, for example, "a.b: expected an integer, found a string".
std::string JsonTypeError(const std::string& path, std::string_view expected, bool expectedNumber,
                          const Json& found) {
    std::string text = path;
    text += ": expected ";
    text += expected;
    text += ", found ";
    text += DescribeKind(found, expectedNumber);
    return text;
}

bool ReadJsonScalar(const Json& json, std::int32_t& out) {
    return ReadInteger(json, out);
}

bool ReadJsonScalar(const Json& json, std::int64_t& out) {
    return ReadInteger(json, out);
}

bool ReadJsonScalar(const Json& json, float& out) {
    if (!json.is_number()) {
        return false;
    }
    const double value = json.get<double>();
    // The negated form also refuses NaN. 1e39 is refused, while 0.1 passes and is rounded to the
    // nearest float; whole JSON numbers are accepted too.
    if (!(std::fabs(value) < kFloatOverflow)) {
        return false;
    }
    out = static_cast<float>(value);
    return true;
}

bool ReadJsonScalar(const Json& json, double& out) {
    if (!json.is_number()) {
        return false;
    }
    // Integers beyond 2^53 may be rounded to the nearest double here.
    out = json.get<double>();
    return true;
}

bool ReadJsonScalar(const Json& json, bool& out) {
    // Numbers do not stand in for booleans: 0 and 1 are refused.
    if (!json.is_boolean()) {
        return false;
    }
    out = json.get<bool>();
    return true;
}

bool ReadJsonScalar(const Json& json, std::string& out) {
    if (!json.is_string()) {
        return false;
    }
    out = json.get_ref<const std::string&>();
    return true;
}

bool NestsTooDeep(std::string_view text) {
    return NestsTooDeepText(text);
}

bool ParseJson(std::string_view text, const std::string& what, Json& out, std::string& error) {
    // Must come before the parse, so that text nested too deeply never becomes a tree.
    if (NestsTooDeep(text)) {
        error = what + ": nested deeper than " + std::to_string(kMaxJsonDepth) + " levels";
        out = Json();
        return false;
    }
    try {
        out = Json::parse(text);
        // On success `error` is left as it was, so callers go by the result.
        return true;
    } catch (const Json::parse_error& e) {
        // The parser's own message quotes the text it read, which may be secret.
        error = what + ": not valid JSON (at byte " + std::to_string(e.byte) + ")";
    } catch (const Json::out_of_range&) {
        error = what + ": not valid JSON (a number beyond the range of a double)";
    } catch (const std::exception&) {
        error = what + ": could not be parsed";
    }
    // Reached from each catch above, so a failed parse leaves a null value and not the caller's
    // earlier one.
    out = Json();
    return false;
}

}  // namespace engine::detail
