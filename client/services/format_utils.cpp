#include "client/services/format_utils.h"

#include <cmath>

#include "engine/text/format.h"
#include "engine/text/number_format.h"

namespace {

// What a label shows for an amount that is not a number at all; answers are checked for this
// before they are applied, so it only guards against the client's own faults.
constexpr char kNoAmount[] = "--";

}  // namespace

std::string FormatUtils::Money(float money) {
    if (!std::isfinite(money)) {
        return kNoAmount;
    }
    if (money < 100000.0f) {
        return engine::FormatGeneral(money);
    }
    const float tenThousands = money / 10000.0f;
    const float tenths = tenThousands * 10.0f;
    const float cut = std::floor(tenths);
    const float value = cut / 10.0f;
    return engine::Format("{0:0.0}万", {value});
}

std::string FormatUtils::Percent(float percent) {
    if (!std::isfinite(percent)) {
        return kNoAmount;
    }
    const float tenths = percent * 10.0f;
    const float cut = std::floor(tenths);
    const float value = cut / 10.0f;
    return engine::Format("{0:0.0}", {value});
}

std::string FormatUtils::Rmb(float rmb) {
    if (!std::isfinite(rmb)) {
        return kNoAmount;
    }
    const float magnitude = std::fabs(rmb);
    const float cents = magnitude * 100.0f;
    const float cut = std::floor(cents);
    const float value = cut / 100.0f;
    // The sign comes from the amount, not from the cut magnitude, so -0.004 stays "-0.00".
    return rmb >= 0.0f ? engine::Format("{0:0.00}", {value}) : engine::Format("-{0:0.00}", {value});
}
