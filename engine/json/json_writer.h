// Writing a JSON record (see json_fields.h) as compact JSON text: one object, keys in the order
// of the field list, no spaces. Numbers take their shortest form that reads back to the same
// value, judged at the field's own precision, so the 32-bit float 0.3f is written "0.3". They
// are laid out as plain decimals when the magnitude is at least 1e-6 and below 1e21, otherwise
// in exponent form ("1e-07", "1e+21"). NaN and infinities have no JSON form and are written as
// 0, so the text stays readable by any reader. Text that is not valid UTF-8 is written with
// each invalid sequence replaced by U+FFFD. Writing never fails.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>

#include "engine/json/json_fields.h"

namespace engine {

namespace detail {

void AppendJsonString(std::string& out, std::string_view text);
void AppendJsonInteger(std::string& out, std::int64_t value);
void AppendJsonFloat(std::string& out, float value);
void AppendJsonDouble(std::string& out, double value);

template <class T>
constexpr bool kAlwaysFalse = false;

template <JsonRecord T>
void AppendJsonObject(std::string& out, const T& record);

template <class T>
void AppendJsonValue(std::string& out, const T& value) {
    if constexpr (std::is_same_v<T, bool>) {
        out += value ? "true" : "false";
    } else if constexpr (std::is_same_v<T, std::int32_t> || std::is_same_v<T, std::int64_t>) {
        AppendJsonInteger(out, value);
    } else if constexpr (std::is_same_v<T, float>) {
        AppendJsonFloat(out, value);
    } else if constexpr (std::is_same_v<T, double>) {
        AppendJsonDouble(out, value);
    } else if constexpr (std::is_same_v<T, std::string>) {
        AppendJsonString(out, value);
    } else if constexpr (JsonRecord<T>) {
        AppendJsonObject(out, value);
    } else if constexpr (IsVector<T>::value) {
        using Element = typename IsVector<T>::Element;
        out += '[';
        bool first = true;
        for (const auto& element : value) {
            if (!first) {
                out += ',';
            }
            first = false;
            // The explicit type turns the element proxy of std::vector<bool> into a bool.
            AppendJsonValue<Element>(out, element);
        }
        out += ']';
    } else {
        static_assert(kAlwaysFalse<T>,
                      "a JSON record field must be int32_t, int64_t, float, double, bool, "
                      "std::string, a JSON record, or a std::vector of these");
    }
}

template <JsonRecord T>
void AppendJsonObject(std::string& out, const T& record) {
    out += '{';
    bool first = true;
    std::apply(
        [&](const auto&... field) {
            (
                [&] {
                    if (!first) {
                        out += ',';
                    }
                    first = false;
                    AppendJsonString(out, field.key);
                    out += ':';
                    AppendJsonValue(out, record.*(field.member));
                }(),
                ...);
        },
        T::Fields);
    out += '}';
}

}  // namespace detail

/// The compact JSON text of a record.
template <JsonRecord T>
std::string ToJson(const T& record) {
    std::string out;
    detail::AppendJsonObject(out, record);
    return out;
}

}  // namespace engine
