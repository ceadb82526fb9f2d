/*
 * Tests single values against fixed bounds and keeps the first failure as text. A rule method that
 * finds its value out of bounds ends in Refuse, which joins path, key and reason; a passing value
 * changes nothing. AddressFault and IdFault return a reason or an empty view, and Address and Id
 * hand that reason to Refuse. Later faults are dropped, so the order of calls decides which one is
 * reported.
 */
#include "wire/field_check.h"

#include <algorithm>
#include <cmath>

namespace wire {

namespace {

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) {
        return false;
    }
    // `prefix` is lower case.
    return std::equal(prefix.begin(), prefix.end(), text.begin(), [](char wanted, char found) {
        // Folds only ASCII capitals, whatever the locale: 'H' - 'A' + 'a' gives 'h'.
        return wanted == (found >= 'A' && found <= 'Z' ? char(found - 'A' + 'a') : found);
    });
}

bool HasControlOrSpace(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) {
        // Where char is signed, UTF-8 bytes from 0x80 up would be negative and count as controls
        // without this cast.
        const auto byte = static_cast<unsigned char>(c);
        return byte <= 0x20 || byte == 0x7f;
    });
}

}  // namespace

std::string_view AddressFault(std::string_view address) {
    if (address.size() > kMaxAddressLength) {
        return "longer than the address cap";
    }
    std::size_t scheme = 0;
    if (StartsWithNoCase(address, "https://")) {
        scheme = 8;
    } else if (StartsWithNoCase(address, "http://")) {
        scheme = 7;
    } else {
        return "not an http(s) address";
    }
    if (address.size() == scheme || address[scheme] == '/') {
        return "an address without a host";
    }
    if (HasControlOrSpace(address)) {
        return "an address with spaces or control characters";
    }
    return {};
}

std::string_view IdFault(std::string_view id) {
    if (id.empty()) {
        return "empty";
    }
    if (id.size() > kMaxIdLength) {
        return "longer than the id cap";
    }
    if (HasControlOrSpace(id)) {
        return "an id with spaces or control characters";
    }
    return {};
}

void FieldCheck::Gold(std::string_view key, float value) {
    // Negated so that NaN, which fails both comparisons, is refused too.
    if (!(value >= 0 && value <= kMaxGold)) {
        Refuse(key, "gold out of range");
    }
}

void FieldCheck::Gold(std::string_view key, std::int64_t value) {
    // A double holds whole numbers exactly up to 2^53; in float, amounts near the cap would round
    // in steps of 65536.
    if (!(value >= 0 && static_cast<double>(value) <= static_cast<double>(kMaxGold))) {
        Refuse(key, "gold out of range");
    }
}

void FieldCheck::Cash(std::string_view key, float value) {
    if (!(value >= 0 && value <= kMaxCash)) {
        Refuse(key, "cash out of range");
    }
}

void FieldCheck::SignedCash(std::string_view key, float value) {
    if (!(std::fabs(value) <= kMaxCash)) {
        Refuse(key, "cash out of range");
    }
}

void FieldCheck::Count(std::string_view key, std::int32_t value) {
    if (value < 0) {
        Refuse(key, "a count below zero");
    }
}

void FieldCheck::Level(std::string_view key, std::int32_t value) {
    if (value < 1) {
        Refuse(key, "a level below 1");
    }
}

void FieldCheck::LevelLimit(std::string_view key, std::int32_t value) {
    if (value < 0) {
        Refuse(key, "a level below 0");
    }
}

void FieldCheck::OneOf(std::string_view key, std::int32_t value,
                       std::initializer_list<std::int32_t> known) {
    if (std::find(known.begin(), known.end(), value) == known.end()) {
        Refuse(key, "an unknown value");
    }
}

void FieldCheck::Wait(std::string_view key, double ms) {
    if (!(ms >= 0 && ms <= kMaxDurationMs)) {
        Refuse(key, "a time out of range");
    }
}

void FieldCheck::WaitOr(std::string_view key, std::int64_t ms, std::int64_t noneLeft) {
    // With a noneLeft of -1, -1 passes here, while -2 goes on to Wait and is refused.
    if (ms != noneLeft) {
        Wait(key, static_cast<double>(ms));
    }
}

void FieldCheck::WaitUpTo(std::string_view key, double ms, double cap) {
    // Zero and negative values pass; NaN does not.
    if (!(ms <= cap)) {
        Refuse(key, "a time out of range");
    }
}

void FieldCheck::Percent(std::string_view key, float value) {
    if (!(value >= 0 && value <= 100)) {
        Refuse(key, "a percentage out of range");
    }
}

void FieldCheck::Text(std::string_view key, const std::string& value, std::size_t cap) {
    if (value.size() > cap) {
        Refuse(key, "a text longer than its cap");
    }
}

void FieldCheck::Address(std::string_view key, const std::string& value, bool mayBeEmpty) {
    if (value.empty() && mayBeEmpty) {
        return;
    }
    if (const std::string_view fault = AddressFault(value); !fault.empty()) {
        Refuse(key, fault);
    }
}

void FieldCheck::Id(std::string_view key, const std::string& value, bool mayBeEmpty) {
    if (value.empty() && mayBeEmpty) {
        return;
    }
    // An empty id that is not allowed gets this far, and IdFault names it "empty".
    if (const std::string_view fault = IdFault(value); !fault.empty()) {
        Refuse(key, fault);
    }
}

void FieldCheck::Refuse(std::string_view key, std::string_view what) {
    // A non-empty _fault also ends the loop in Each, so it must never be cleared or overwritten.
    if (_fault.empty()) {
        _fault = Path(key);
        _fault += ": ";
        _fault += what;
    }
}

std::string FieldCheck::Path(std::string_view key) const {
    std::string path = _path;
    // Under path "A", key "b" gives "A.b" and "[0]" gives "A[0]"; an empty key leaves "A".
    if (!key.empty() && key.front() != '[') {
        path += '.';
    }
    path += key;
    return path;
}

}  // namespace wire
