/*
 * Computes results from the arguments alone and, at the edges, mostly holds them in range instead
 * of failing. LevelUpPocketState first asks ReadyPocketLevel and looks further up only when
 * nothing is ready, and WaitLeft32 narrows what WaitLeft returns. The name and number checks sit
 * on small parsers: IsValidIdCard settles length and digits before it reads dates or sums, and
 * IsChineseName walks its text with NextCodePoint, stopping at the first bad sequence.
 */
#include "server/rules.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace server {

std::int64_t DayOf(std::int64_t nowMs, std::int32_t timeZoneMinutes) {
    // A local time of -1 gives -((1 + kDayMs - 1) / kDayMs) = -1, where plain division would give
    // 0 and merge two days.
    const std::int64_t local = nowMs + static_cast<std::int64_t>(timeZoneMinutes) * 60 * 1000;
    // Floor division, so that moments before 1970 still fall on the right day.
    return local >= 0 ? local / kDayMs : -((-local + kDayMs - 1) / kDayMs);
}

Production AdvanceProduction(Production production, const BalanceLevel& level, std::int64_t nowMs) {
    const double elapsed = static_cast<double>(nowMs) - production.anchorMs;
    // Written as negated comparisons so that a NaN also ends here, and an interval of 0 is never
    // divided by.
    if (!(elapsed > 0) || !(level.interval > 0)) {
        return production;
    }
    const double steps = std::floor(elapsed / level.interval);
    production.gold = std::min(production.gold + static_cast<double>(level.income) * steps,
                               static_cast<double>(level.limit));
    // With an interval of 1000 and 3500 ms elapsed, 3 steps are paid and the anchor moves 3000,
    // leaving 500 ms for the next call. It moves even when the store is full, so time spent at the
    // limit is not paid later.
    production.anchorMs += steps * level.interval;
    return production;
}

std::optional<double> CollectCredit(double requested, double stored) {
    if (!std::isfinite(requested) || requested <= 0) {
        return std::nullopt;
    }
    // The outer max turns a negative store into a credit of 0.
    return std::max(0.0, std::min(requested, stored));
}

bool RollSucceeds(double chance, double draw) {
    return draw < chance;
}

std::optional<std::int32_t> ReadyPocketLevel(const Balance& balance, std::int32_t level,
                                             std::int32_t openedUpTo) {
    // The first match is returned, so it is the lowest one only while balance.levels is in
    // ascending order.
    for (const auto& entry : balance.levels) {
        if (entry.hasRodPocket && entry.level > openedUpTo && entry.level <= level) {
            return entry.level;
        }
    }
    return std::nullopt;
}

wire::LvUpRedPocketStatusInfo LevelUpPocketState(const Balance& balance, std::int32_t level,
                                                 std::int32_t openedUpTo) {
    if (const auto ready = ReadyPocketLevel(balance, level, openedUpTo)) {
        return {wire::kPocketReady, *ready};
    }
    for (const auto& entry : balance.levels) {
        // Taking the larger of the two skips pockets already opened above the player's level: at
        // level 5 with pockets opened up to 10, the search starts above 10.
        if (entry.hasRodPocket && entry.level > std::max(level, openedUpTo)) {
            return {wire::kPocketLocked, entry.level};
        }
    }
    return {wire::kPocketNoneLeft, 0};
}

float DrawCash(const CashRange& range, double draw) {
    // Adding 0.5 before the floor rounds to the nearest fen. A bound that is not whole fen can
    // round out of the range, as 0.304 does to 0.30, hence the clamp below.
    const double fen = std::floor((range.min + (range.max - range.min) * draw) * 100.0 + 0.5);
    return static_cast<float>(
        std::clamp(fen / 100.0, static_cast<double>(range.min), static_cast<double>(range.max)));
}

std::int64_t WaitLeft(std::int64_t readyAtMs, std::int64_t nowMs) {
    if (readyAtMs <= nowMs) {
        return 0;
    }
    std::int64_t left = 0;
    // The difference is positive here, so it can only overflow upwards, when nowMs is far below
    // zero.
    return __builtin_sub_overflow(readyAtMs, nowMs, &left) ? INT64_MAX : left;
}

std::int32_t WaitLeft32(std::int64_t readyAtMs, std::int64_t nowMs) {
    return static_cast<std::int32_t>(std::min<std::int64_t>(
        WaitLeft(readyAtMs, nowMs), std::numeric_limits<std::int32_t>::max()));
}

std::int32_t Remaining(std::int32_t limit, std::int32_t used) {
    // Subtracting in 64 bits keeps a negative `used` from overflowing; the result is then cut to
    // the 32-bit maximum.
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        std::int64_t{limit} - used, 0, std::numeric_limits<std::int32_t>::max()));
}

std::int32_t CountUp(std::int32_t count) {
    return count < kMaxCount ? count + 1 : std::max(count, kMaxCount);
}

double Credited(double balance, double amount) {
    const double sum = balance + amount;
    // A NaN amount leaves the balance as it was, while an infinite one ends at a bound of the
    // clamp.
    return std::isnan(sum) ? balance : std::clamp(sum, 0.0, kMaxAmount);
}

namespace {

bool AllDigits(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Expects digits only, and few of them: the callers check AllDigits first and pass at most four,
// so the int cannot overflow.
int Number(std::string_view digits) {
    int value = 0;
    for (const char c : digits) {
        value = value * 10 + (c - '0');
    }
    return value;
}

bool IsDate8(std::string_view date) {
    if (date.size() != 8 || !AllDigits(date)) {
        return false;
    }
    const int year = Number(date.substr(0, 4));
    const int month = Number(date.substr(4, 2));
    const int day = Number(date.substr(6, 2));
    // The month must be known to be 1 to 12 before it indexes kDays.
    if (year < 1700 || year > 2500 || month < 1 || month > 12 || day < 1) {
        return false;
    }
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = year % 400 == 0 || (year % 4 == 0 && year % 100 != 0);
    return day <= kDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

bool IsDate6(std::string_view date) {
    if (date.size() != 6 || !AllDigits(date)) {
        return false;
    }
    // Reads the middle pair of a two-digit year, month and day; the day itself is not checked.
    const int month = Number(date.substr(2, 2));
    return month >= 1 && month <= 12;
}

/// The next code point of valid UTF-8 text, or -1.
long NextCodePoint(std::string_view text, std::size_t& at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    int length = lead < 0x80         ? 1
                 : (lead >> 5) == 6  ? 2
                 : (lead >> 4) == 14 ? 3
                 : (lead >> 3) == 30 ? 4
                                     : 0;
    // `at` stays where it was on failure, so a caller must stop at -1 or it would loop.
    if (length == 0 || at + static_cast<std::size_t>(length) > text.size()) {
        return -1;
    }
    // The mask keeps the payload bits of the lead byte: E4 B8 AD gives 4, then 0x138, then 0x4E2D.
    long point = length == 1 ? lead : lead & (0x7F >> length);
    for (int i = 1; i < length; ++i) {
        const unsigned char next = byte(at + static_cast<std::size_t>(i));
        if ((next >> 6) != 2) {
            return -1;
        }
        point = (point << 6) | (next & 0x3F);
    }
    at += static_cast<std::size_t>(length);
    return point;
}

}  // namespace

bool IsValidIdCard(std::string_view number) {
    std::string upper(number);
    // Lets a lower-case x pass as the check character.
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    if (upper.size() == 15) {
        return AllDigits(upper) && IsDate6(std::string_view(upper).substr(6, 6));
    }
    if (upper.size() != 18 || !AllDigits(std::string_view(upper).substr(0, 17)) ||
        !IsDate8(std::string_view(upper).substr(6, 8))) {
        return false;
    }
    static constexpr int kWeights[] = {7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2};
    static constexpr char kCheck[] = "10X98765432";
    int sum = 0;
    for (int i = 0; i < 17; ++i) {
        sum += (upper[static_cast<std::size_t>(i)] - '0') * kWeights[i];
    }
    // The remainder picks the expected character: a sum of 189 leaves 2 and calls for X.
    return upper[17] == kCheck[sum % 11];
}

bool IsChineseName(std::string_view name) {
    constexpr long kMiddleDot = 0xB7;
    std::size_t at = 0;
    int characters = 0;
    // Starting as if after a dot rejects a leading dot as a doubled one, and makes an empty name
    // fail the last test.
    long previous = kMiddleDot;
    while (at < name.size()) {
        const long point = NextCodePoint(name, at);
        const bool chinese =
            (point >= 0x3400 && point <= 0x4DBF) || (point >= 0x4E00 && point <= 0x9FFF);
        if (point == kMiddleDot) {
            if (previous == kMiddleDot) {
                return false;
            }
        } else if (!chinese) {
            return false;
        } else {
            ++characters;
        }
        previous = point;
    }
    return previous != kMiddleDot && characters >= 2 && characters <= 20;
}

}  // namespace server
