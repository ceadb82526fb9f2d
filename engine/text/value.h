// A parameter of composite formatting: one of a few plain kinds (integers, floats, bool, text, an
// enumeration value), held by value, so a parameter list can be built inline at a call site and
// outlive whatever it was made from. Conversions are implicit on purpose: `Format("{0}", {gold})`.
// An enumeration type takes part once it has an ADL function `std::string_view EnumName(E)`; its
// value keeps that name, which is its text form.
#pragma once

#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace engine {

/// An enumeration value as formatting sees it: its name and its integer.
struct EnumValue {
    std::string name;
    std::int64_t integer = 0;

    bool operator==(const EnumValue&) const = default;
};

/// An enumeration type whose values are named by an ADL function `EnumName(E)`.
template <class E>
concept NamedEnum = std::is_enum_v<E> && requires(E e) {
    { EnumName(e) } -> std::convertible_to<std::string_view>;
};

/// The kinds in the order of Value::Storage's alternatives.
enum class ValueKind { Int32, Int64, Float, Double, Bool, Text, Enum };

class Value {
  public:
    using Storage =
        std::variant<std::int32_t, std::int64_t, float, double, bool, std::string, EnumValue>;

    /// The empty text.
    Value() : _data(std::in_place_type<std::string>) {}
    Value(std::int32_t value) : _data(std::in_place_type<std::int32_t>, value) {}
    Value(std::int64_t value) : _data(std::in_place_type<std::int64_t>, value) {}
    Value(float value) : _data(std::in_place_type<float>, value) {}
    Value(double value) : _data(std::in_place_type<double>, value) {}
    Value(bool value) : _data(std::in_place_type<bool>, value) {}
    /// A null pointer is the empty text.
    Value(const char* text) : _data(std::in_place_type<std::string>, text != nullptr ? text : "") {}
    Value(std::string text) : _data(std::in_place_type<std::string>, std::move(text)) {}
    Value(std::string_view text) : _data(std::in_place_type<std::string>, text) {}
    template <NamedEnum E>
    Value(E value)
        : _data(
              std::in_place_type<EnumValue>,
              EnumValue{std::string(std::string_view(EnumName(value))),
                        static_cast<std::int64_t>(static_cast<std::underlying_type_t<E>>(value))}) {
    }

    ValueKind Kind() const { return static_cast<ValueKind>(_data.index()); }
    const Storage& Data() const { return _data; }

    /// The text form: integers in decimal, floats in the general number form, bool as
    /// "True"/"False", text as is, an enumeration value as its name. A numeric `format` ("0.00",
    /// "#,##0", ...) applies to the four number kinds and is ignored for the others.
    std::string ToString(std::string_view format = {}) const;

    bool operator==(const Value&) const = default;

  private:
    Storage _data;
};

using ValueList = std::vector<Value>;

}  // namespace engine
