// The pure text and number steps of the main page: the countdown text of a bonus wait, the
// rounding of a float wait to whole seconds, and the digits of yesterday's income.
#pragma once

#include <cstdint>
#include <string>

/// "hh:mm:ss" of whole seconds, each field at least two digits; the hours are not limited to 23.
std::string CountDownText(std::int32_t second);

/// The nearest whole number of seconds, halves to the even neighbour (2.5 gives 2, 3.5 gives
/// 4). Not-a-number gives 0; values beyond the 32-bit range are held at its ends.
std::int32_t RoundSeconds(float seconds);

/// The income in the general number form with every "." removed: 12.5 gives "125", 0 gives "0".
std::string IncomeDigits(float income);
