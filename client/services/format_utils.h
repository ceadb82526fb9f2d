// The texts of the amounts the player sees: gold (Money), cash (Rmb) and progress percentages
// (Percent). All three cut surplus digits off instead of rounding, so a shown amount is never
// more than the amount held. The arithmetic is 32-bit float, one rounded step at a time in a
// fixed order, so that the same input gives the same text on every device. An amount that is not
// finite shows as "--", never as "inf" or "NaN".
#pragma once

#include <string>

struct FormatUtils {
    FormatUtils() = delete;

    /// Below 100000 the general form ("250", "12.5", "99999.99"); from 100000 on, tens of
    /// thousands cut to one decimal with the unit: "12.3万".
    static std::string Money(float money);
    /// Cut to one decimal towards minus infinity, without a percent sign: "45.6", "-0.1".
    static std::string Percent(float percent);
    /// The magnitude cut to two decimals, with "-" before it for any negative amount: "1.23",
    /// "-0.00".
    static std::string Rmb(float rmb);
};
