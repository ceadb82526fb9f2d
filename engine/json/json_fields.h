// The field list of a JSON record. A record is a plain aggregate that names its wire fields
// once, in wire order, as a static member `Fields`; writing and reading both walk that list:
//
//     struct ConnectResp {
//         std::string token;
//         std::string signKey;
//         static constexpr auto Fields = engine::JsonFields(
//             engine::JsonField("token", &ConnectResp::token),
//             engine::JsonField("signKey", &ConnectResp::signKey));
//     };
//
// A record without fields says `static constexpr auto Fields = engine::JsonFields();`. Field
// types: int32_t, int64_t, float, double, bool, std::string, another record, and std::vector
// of any of these. This header needs no JSON library, so record headers stay light.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

namespace engine {

/// One wire key and the member it maps to.
template <class Record, class Member>
struct JsonField {
    constexpr JsonField(std::string_view key, Member Record::*member) : key(key), member(member) {}

    std::string_view key;
    Member Record::*member;
};

/// The field list of a record, in wire order.
template <class... Fields>
constexpr std::tuple<Fields...> JsonFields(Fields... fields) {
    return std::tuple<Fields...>(fields...);
}

namespace detail {

template <class Record, class List>
struct IsFieldListOf : std::false_type {};

template <class Record, class... Members>
struct IsFieldListOf<Record, std::tuple<JsonField<Record, Members>...>> : std::true_type {};

}  // namespace detail

/// A type whose `Fields` is a field list of its own members.
template <class T>
concept JsonRecord = std::is_class_v<T> && requires {
    T::Fields;
} && detail::IsFieldListOf<T, std::remove_cvref_t<decltype(T::Fields)>>::value;

namespace detail {

template <class T>
struct IsVector : std::false_type {};

template <class T>
struct IsVector<std::vector<T>> : std::true_type {
    using Element = T;
};

template <class T>
constexpr bool IsJsonScalar = std::is_same_v<T, std::int32_t> || std::is_same_v<T, std::int64_t> ||
                              std::is_same_v<T, float> || std::is_same_v<T, double> ||
                              std::is_same_v<T, bool> || std::is_same_v<T, std::string>;

}  // namespace detail

/// A type a field may have.
template <class T>
constexpr bool IsJsonValue() {
    if constexpr (detail::IsJsonScalar<T> || JsonRecord<T>) {
        return true;
    } else if constexpr (detail::IsVector<T>::value) {
        return IsJsonValue<typename detail::IsVector<T>::Element>();
    } else {
        return false;
    }
}

}  // namespace engine
