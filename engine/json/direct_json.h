// The one-pass record reader: JSON text read straight into a record's fields, without building a
// tree, for the answers that arrive every few frames. It reads only what it can read exactly as
// the full reader (json_reader.h) would and gives up on the rest, returning false: a value of
// another type than its field's, an integer written with a fraction or beyond the int64 range,
// a key given twice, nesting past kMaxJsonDepth, trailing text. The full reader then decides,
// with its own results and error texts, so for any text the outcome is the full reader's.
#pragma once

#include <array>
#include <bitset>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>

#include "engine/json/json_fields.h"
#include "engine/json/json_scanner.h"
#include "engine/text/utf8.h"

namespace engine::detail {

/// Doubles at or beyond this magnitude round to infinity as a float; everything below rounds to
/// a finite float (at worst the largest one).
inline constexpr double kFloatOverflow = 0x1.ffffffp127;

template <JsonRecord T>
bool ReadDirectObject(JsonScanner& in, T& record, std::size_t depth);

// Reads one value into `out`; a null leaves `out` as it is.
template <class T>
bool ReadDirectValue(JsonScanner& in, T& out, std::size_t depth) {
    if (in.TakeWord("null")) {
        return true;
    }
    if constexpr (JsonRecord<T>) {
        return ReadDirectObject(in, out, depth);
    } else if constexpr (IsVector<T>::value) {
        if (depth + 1 > kMaxJsonDepth || !in.Take('[')) {
            return false;
        }
        out.clear();
        if (in.Take(']')) {
            return true;
        }
        do {
            typename IsVector<T>::Element element{};
            if (!ReadDirectValue(in, element, depth + 1)) {
                return false;
            }
            out.push_back(std::move(element));
        } while (in.Take(','));
        return in.Take(']');
    } else if constexpr (std::is_same_v<T, std::string>) {
        return in.String(out);
    } else if constexpr (std::is_same_v<T, bool>) {
        if (in.TakeWord("true")) {
            out = true;
            return true;
        }
        if (in.TakeWord("false")) {
            out = false;
            return true;
        }
        return false;
    } else {
        JsonNumber number;
        if (!in.Number(number)) {
            return false;
        }
        if constexpr (std::is_integral_v<T>) {
            // "5.0" is a fitting integer too, but the full reader knows that case.
            if (!number.integer || number.whole < std::numeric_limits<T>::lowest() ||
                number.whole > std::numeric_limits<T>::max()) {
                return false;
            }
            out = static_cast<T>(number.whole);
        } else if constexpr (std::is_same_v<T, float>) {
            const double value = number.AsDouble();
            if (!(std::fabs(value) < kFloatOverflow)) {
                return false;
            }
            out = static_cast<float>(value);
        } else {
            out = number.AsDouble();
        }
        return true;
    }
}

template <JsonRecord T>
bool ReadDirectObject(JsonScanner& in, T& record, std::size_t depth) {
    if (depth + 1 > kMaxJsonDepth || !in.Take('{')) {
        return false;
    }
    if (in.Take('}')) {
        return true;
    }
    constexpr std::size_t kCount = std::tuple_size_v<std::remove_cvref_t<decltype(T::Fields)>>;
    static constexpr std::array<std::string_view, kCount> kKeys = std::apply(
        [](const auto&... field) { return std::array<std::string_view, kCount>{field.key...}; },
        T::Fields);
    std::bitset<kCount + 1> seen;
    std::size_t next = 0;
    std::string_view key;
    std::string scratch;
    do {
        if (!in.Key(key, scratch) || !in.Take(':')) {
            return false;
        }
        // Answers list their keys in the record's order, so the one after the last is tried
        // first.
        std::size_t index = next < kCount && kKeys[next] == key ? next : kCount;
        for (std::size_t i = 0; index == kCount && i < kCount; ++i) {
            if (kKeys[i] == key) {
                index = i;
            }
        }
        if (index == kCount) {
            if (!in.SkipValue(depth + 1)) {
                return false;
            }
            continue;
        }
        if (seen.test(index)) {
            return false;  // the full reader knows which one wins
        }
        seen.set(index);
        next = index + 1;
        const bool read = std::apply(
            [&](const auto&... field) {
                std::size_t at = 0;
                bool ok = false;
                // Stops at the field whose turn it is; an empty list reads nothing.
                static_cast<void>(
                    ((at++ == index &&
                      (ok = ReadDirectValue(in, record.*(field.member), depth + 1), true)) ||
                     ...));
                return ok;
            },
            T::Fields);
        if (!read) {
            return false;
        }
    } while (in.Take(','));
    return in.Take('}');
}

/// Reads `text` into `out` (default-constructed); false when the full reader must decide.
template <JsonRecord T>
bool ReadDirectRecord(std::string_view text, T& out) {
    if (!IsValidUtf8(text)) {
        return false;
    }
    JsonScanner in(text);
    return ReadDirectObject(in, out, 0) && in.AtEnd();
}

}  // namespace engine::detail
