/*
 * Turns raw numbers into what the main page displays; the functions are stateless, and a float
 * wait goes through RoundSeconds before CountDownText splits it into fields.
 */
#include "client/views/main/main_page_text.h"

#include <cmath>
#include <limits>

#include "engine/text/format.h"
#include "engine/text/number_format.h"

std::string CountDownText(std::int32_t second) {
    // 3725 seconds split into 1 hour, 2 minutes and 5 seconds, giving "01:02:05".
    const std::int32_t hours = second / 3600;
    const std::int32_t minutes = (second / 60) % 60;
    const std::int32_t seconds = second % 60;
    return engine::Format("{0:00}:{1:00}:{2:00}", {hours, minutes, seconds});
}

std::int32_t RoundSeconds(float seconds) {
    if (std::isnan(seconds)) {
        return 0;
    }
    const double value = seconds;
    double whole = std::floor(value);
    const double rest = value - whole;
    // floor rounds downwards for negative values too, so -2.5 has whole -3 and rest 0.5; -3 is
    // odd, and the result is -2.
    if (rest > 0.5 || (rest == 0.5 && std::fmod(whole, 2.0) != 0)) {
        whole += 1;
    }
    // The range is checked before the cast, because converting a double that does not fit is
    // undefined. Infinities end up here as well.
    if (whole >= static_cast<double>(std::numeric_limits<std::int32_t>::max())) {
        return std::numeric_limits<std::int32_t>::max();
    }
    if (whole <= static_cast<double>(std::numeric_limits<std::int32_t>::min())) {
        return std::numeric_limits<std::int32_t>::min();
    }
    return static_cast<std::int32_t>(whole);
}

std::string IncomeDigits(float income) {
    std::string digits;
    for (const char c : engine::FormatGeneral(income)) {
        if (c != '.') {
            digits += c;
        }
    }
    return digits;
}
