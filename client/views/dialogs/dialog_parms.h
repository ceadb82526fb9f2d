// Reading a view's opening parameters by position. Openers pass amounts as floats, switches as
// booleans and kinds as enumeration values; a reader also takes the other number kinds, so an
// opener that passes a double or an integer still gets through. A parameter that is missing or
// of a kind the reader cannot take reads as nothing, and the view decides what to show.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "engine/text/value.h"

/// A float, double or integer, as a 32-bit float.
std::optional<float> FloatParm(const engine::ValueList& parms, std::size_t index);
/// A boolean.
std::optional<bool> BoolParm(const engine::ValueList& parms, std::size_t index);
/// An enumeration value's integer, or an integer.
std::optional<std::int64_t> IntegerParm(const engine::ValueList& parms, std::size_t index);
