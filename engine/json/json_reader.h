// Reading a JSON record (see json_fields.h) from JSON text. Keys the record does not declare
// are ignored; a missing key or a JSON null leaves the field at its default (a null inside a
// list reads as a default element). A value of the wrong JSON type is an error: a string or
// boolean for a number, a fraction or an out-of-range number for an integer field, a number
// beyond the 32-bit float range for a float field, anything but an object for a record or an
// array for a list. An integer field accepts a number written with a zero fraction ("5.0").
//
// Nothing here throws or crashes on any input: text that is not JSON, a top level that is not
// an object, or arrays and objects nested deeper than kMaxJsonDepth all end in an error text.
// The depth limit matters because the parsed tree is copied recursively when an object grows
// (its members live in a vector), so a deep value followed by a sibling key could exhaust the
// stack. The error names the key path from the record type ("wire.StartPage.LoginResp.level",
// "wire.RankResp.rankItems[3].nickName") and the expected type, never a value.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include "engine/core/type_name.h"
#include "engine/json/direct_json.h"
#include "engine/json/json_fields.h"
#include "engine/json/json_result.h"

namespace engine {

namespace detail {

using Json = nlohmann::ordered_json;

/// The error text for a value of the wrong kind at `path`.
std::string JsonTypeError(const std::string& path, std::string_view expected, bool expectedNumber,
                          const Json& found);

// Each returns false when the value cannot be stored in the target type; `out` is then
// unchanged.
bool ReadJsonScalar(const Json& json, std::int32_t& out);
bool ReadJsonScalar(const Json& json, std::int64_t& out);
bool ReadJsonScalar(const Json& json, float& out);
bool ReadJsonScalar(const Json& json, double& out);
bool ReadJsonScalar(const Json& json, bool& out);
bool ReadJsonScalar(const Json& json, std::string& out);

template <class T>
constexpr std::string_view JsonTypeLabel() {
    if constexpr (std::is_same_v<T, std::int32_t>) {
        return "a 32-bit integer";
    } else if constexpr (std::is_same_v<T, std::int64_t>) {
        return "a 64-bit integer";
    } else if constexpr (std::is_same_v<T, float>) {
        return "a 32-bit float";
    } else if constexpr (std::is_same_v<T, double>) {
        return "a number";
    } else if constexpr (std::is_same_v<T, bool>) {
        return "a boolean";
    } else if constexpr (std::is_same_v<T, std::string>) {
        return "a string";
    } else if constexpr (JsonRecord<T>) {
        return "an object";
    } else {
        return "an array";
    }
}

template <JsonRecord T>
bool ReadJsonObject(const Json& json, T& record, std::string& path, std::string& error);

// Reads `json` into `out`; a null leaves `out` as it is. `path` names `out` and is restored
// before returning.
template <class T>
bool ReadJsonValue(const Json& json, T& out, std::string& path, std::string& error) {
    static_assert(IsJsonValue<T>(),
                  "a JSON record field must be int32_t, int64_t, float, double, bool, "
                  "std::string, a JSON record, or a std::vector of these");
    if (json.is_null()) {
        return true;
    }
    if constexpr (JsonRecord<T>) {
        return ReadJsonObject(json, out, path, error);
    } else if constexpr (IsVector<T>::value) {
        if (!json.is_array()) {
            error = JsonTypeError(path, "an array", false, json);
            return false;
        }
        T elements(json.size());
        const std::size_t pathLength = path.size();
        for (std::size_t i = 0; i < elements.size(); ++i) {
            path += '[';
            path += std::to_string(i);
            path += ']';
            typename IsVector<T>::Element element{};
            if (!ReadJsonValue(json[i], element, path, error)) {
                return false;
            }
            elements[i] = std::move(element);
            path.resize(pathLength);
        }
        out = std::move(elements);
        return true;
    } else {
        if (!ReadJsonScalar(json, out)) {
            constexpr bool kNumber = std::is_arithmetic_v<T> && !std::is_same_v<T, bool>;
            error = JsonTypeError(path, JsonTypeLabel<T>(), kNumber, json);
            return false;
        }
        return true;
    }
}

template <JsonRecord T>
bool ReadJsonObject(const Json& json, T& record, std::string& path, std::string& error) {
    if (!json.is_object()) {
        error = JsonTypeError(path, "an object", false, json);
        return false;
    }
    const std::size_t pathLength = path.size();
    // Answers usually list their keys in the record's order, so the key after the last one
    // found is tried before a search.
    auto next = json.begin();
    return std::apply(
        [&](const auto&... field) {
            return ([&] {
                auto found =
                    next != json.end() && next.key() == field.key ? next : json.find(field.key);
                if (found == json.end()) {
                    return true;
                }
                next = std::next(found);
                path += '.';
                path += field.key;
                const bool ok = ReadJsonValue(*found, record.*(field.member), path, error);
                path.resize(pathLength);
                return ok;
            }() && ...);
        },
        T::Fields);
}

/// True when arrays and objects in `text` nest deeper than kMaxJsonDepth (brackets inside
/// strings do not count); for every reader of outside JSON text, before it parses.
bool NestsTooDeep(std::string_view text);

/// Parses `text`; on failure returns false with an error text that names `what` and the byte
/// offset, never the text.
bool ParseJson(std::string_view text, const std::string& what, Json& out, std::string& error);

template <JsonRecord T>
JsonResult<T> ReadJsonRecord(const Json& json) {
    JsonResult<T> result;
    std::string path = TypeName<T>();
    try {
        if (!ReadJsonObject(json, result.value, path, result.error)) {
            result.value = T{};
        }
    } catch (const std::exception&) {
        result.value = T{};
        result.error = TypeName<T>() + ": could not be read";
    }
    return result;
}

}  // namespace detail

/// Reads a record from JSON text.
template <JsonRecord T>
JsonResult<T> FromJson(std::string_view text) {
    // Most answers take the one-pass reader; anything it is not sure of goes to the full one.
    JsonResult<T> quick;
    if (detail::ReadDirectRecord(text, quick.value)) {
        return quick;
    }
    detail::Json json;
    std::string error;
    if (!detail::ParseJson(text, TypeName<T>(), json, error)) {
        return JsonResult<T>{T{}, std::move(error)};
    }
    return detail::ReadJsonRecord<T>(json);
}

/// Reads a record from an already parsed JSON value.
template <JsonRecord T>
JsonResult<T> FromJsonValue(const nlohmann::ordered_json& json) {
    return detail::ReadJsonRecord<T>(json);
}

}  // namespace engine
