// Text forms of numbers, culture-invariant: "." before decimals, "," between digit groups, a
// leading "-" for negatives, "NaN", "Infinity" and "-Infinity" for the special values.
//
// The general form shows a float rounded to 7 significant digits (a double to 15), trailing zeros
// removed, in scientific notation ("1E-05", "1.5E+07") when the decimal exponent is below -4 or
// reaches the digit count. Custom formats such as "00", "0.00" or "#,##0" first take a float to 7
// significant digits (a double to 15), then round that decimal to the format's decimals, halves
// away from zero. Exact halves at the significant-digit step also go away from zero. A negative
// value that rounds to zero prints without its sign. Nothing here throws.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

/// The general form of a float: "250", "12.5", "0.3333333", "1.234568E+07".
std::string FormatGeneral(float value);
/// The general form of a double, with 15 significant digits.
std::string FormatGeneral(double value);

/// `value` under a numeric format. An empty format, or a standard specifier (one letter and at
/// most two digits, such as "G" or "F2"), gives the general form: standard specifiers are not
/// implemented. Any other format is custom, made of:
///   '0' a digit or a zero, '#' a digit if significant, '.' the decimal point,
///   ',' digit grouping by threes when between digit placeholders, or a division by 1000 per
///       comma when directly before the decimal point (or the end of the digits),
///   '%' a multiplication by 100 and a percent sign, '\' the next character literally,
///   '...' and "..." literal text, and any other character literally.
/// Sections (";") are not implemented: the format ends at the first ';'. Neither is 'E' notation.
std::string FormatNumber(std::int64_t value, std::string_view format);
std::string FormatNumber(std::int32_t value, std::string_view format);
std::string FormatNumber(float value, std::string_view format);
std::string FormatNumber(double value, std::string_view format);

}  // namespace engine
