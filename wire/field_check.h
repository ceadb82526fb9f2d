// The range rules of the values an answer brings, checked once when the answer has been read and
// before any handler sees it. Beside each answer record stands a `CheckFields(FieldCheck&, const
// Record&)` that names the rule of each of its fields; AnswerFault runs it together with the walk
// every record gets (every float and double finite, every text within kMaxAnswerText). The first
// fault found is reported as "key path: what is wrong", never with the value, since answers carry
// tokens and addresses. Levels are checked here only for being levels at all (1 or more); whether
// the level table has them is the model's check, since the table is the configuration's.
//
// The bounds are far above anything the game's balance can produce and still small enough that
// every sum the client makes of two amounts stays finite and every label of them makes sense.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include "engine/core/type_name.h"
#include "engine/json/json_fields.h"

namespace wire {

/// The most gold any balance or award may be. The balance tops out near 1.2e7 (the last level's
/// no-money reward); 1e12 leaves five orders of magnitude, is "100000000.0万" on a label, and a
/// sum of two such amounts stays far inside the float range.
inline constexpr float kMaxGold = 1e12f;
/// The most cash (yuan) any balance or award may be: the largest withdrawal option is 50 yuan,
/// and 1e8 still prints with its cents as "100000000.00".
inline constexpr float kMaxCash = 1e8f;
/// The longest wait or duration, in ms: ten years. In seconds it is about 3.2e8, so a countdown
/// label still fits its whole seconds in 32 bits.
inline constexpr double kMaxDurationMs = 10.0 * 366 * 24 * 3600 * 1000;
/// The longest time away credited at login, in ms: a hundred years, so that even a time counted
/// from the clock's epoch (56 years now) passes. Production stops at the store's limit anyway.
inline constexpr double kMaxTimeAwayMs = 100.0 * 366 * 24 * 3600 * 1000;
/// Addresses (the game server, avatars): far above any real one, far below what hurts a log.
inline constexpr std::size_t kMaxAddressLength = 2048;
/// Player ids and WeChat codes are short tokens.
inline constexpr std::size_t kMaxIdLength = 128;
/// A WeChat nickname is at most 32 characters of up to 4 bytes each; twice that is room enough.
inline constexpr std::size_t kMaxNickNameLength = 256;
/// Display times and other short texts shown as they come.
inline constexpr std::size_t kMaxLabelLength = 256;
/// Any other text of an answer (the misc settings, tokens, keys).
inline constexpr std::size_t kMaxAnswerText = 64 * 1024;

/// Why `address` cannot be a server or picture address: too long, or not http(s) with a host.
/// Empty when it can.
std::string_view AddressFault(std::string_view address);

/// Why `id` cannot be a player id: empty, too long, or holding control characters or spaces.
/// Empty when it can.
std::string_view IdFault(std::string_view id);

class FieldCheck;

/// A record with its own field rules.
template <class Record>
concept CheckedRecord = requires(FieldCheck& check, const Record& record) {
    CheckFields(check, record);
};

/// Collects the first fault of a record's fields, each named by its key path.
class FieldCheck {
  public:
    explicit FieldCheck(std::string path) : _path(std::move(path)) {}

    /// Gold: 0 to kMaxGold.
    void Gold(std::string_view key, float value);
    void Gold(std::string_view key, std::int64_t value);
    /// Cash: 0 to kMaxCash.
    void Cash(std::string_view key, float value);
    /// Cash that may be paid out (negative): within kMaxCash either way.
    void SignedCash(std::string_view key, float value);
    /// A count or a rank: 0 or more.
    void Count(std::string_view key, std::int32_t value);
    /// A building level: 1 or more.
    void Level(std::string_view key, std::int32_t value);
    /// A level limit: 0 (none) or a level.
    void LevelLimit(std::string_view key, std::int32_t value);
    /// One of the values an enumeration knows.
    void OneOf(std::string_view key, std::int32_t value, std::initializer_list<std::int32_t> known);
    /// A wait or duration in ms: 0 to kMaxDurationMs.
    void Wait(std::string_view key, double ms);
    /// A wait, or the sentinel `noneLeft`.
    void WaitOr(std::string_view key, std::int64_t ms, std::int64_t noneLeft);
    /// A time of which the receiver treats 0 or less itself: only `cap` is checked here.
    void WaitUpTo(std::string_view key, double ms, double cap = kMaxDurationMs);
    /// A percentage: 0 to 100.
    void Percent(std::string_view key, float value);
    /// A text of at most `cap` bytes.
    void Text(std::string_view key, const std::string& value, std::size_t cap);
    /// An address (see AddressFault); empty is allowed when `mayBeEmpty`.
    void Address(std::string_view key, const std::string& value, bool mayBeEmpty);
    /// A player id (see IdFault); empty is allowed when `mayBeEmpty`.
    void Id(std::string_view key, const std::string& value, bool mayBeEmpty);

    /// The rules of a nested record.
    template <CheckedRecord Record>
    void Nested(std::string_view key, const Record& record) {
        FieldCheck inner = Inner(key);
        CheckFields(inner, record);
        Take(std::move(inner));
    }
    /// The rules of every element of a list.
    template <CheckedRecord Record>
    void Each(std::string_view key, const std::vector<Record>& records) {
        for (std::size_t i = 0; i < records.size() && _fault.empty(); ++i) {
            Nested(std::string(key) + "[" + std::to_string(i) + "]", records[i]);
        }
    }

    /// Records a fault of the field `key` unless one was found already.
    void Refuse(std::string_view key, std::string_view what);
    /// A check of the fields under `key`; Take brings its fault back.
    FieldCheck Inner(std::string_view key) const { return FieldCheck(Path(key)); }
    void Take(FieldCheck&& inner) {
        if (_fault.empty()) {
            _fault = std::move(inner._fault);
        }
    }
    /// "path.key: what", or empty when every field passed.
    const std::string& Fault() const { return _fault; }

  private:
    std::string Path(std::string_view key) const;

    std::string _path;
    std::string _fault;
};

namespace check_detail {

template <class T>
void WalkValue(FieldCheck& check, std::string_view key, const T& value);

// Every float and double finite, every text within kMaxAnswerText, through nested records and
// lists.
template <engine::JsonRecord Record>
void WalkRecord(FieldCheck& check, const Record& record) {
    std::apply(
        [&](const auto&... field) { (WalkValue(check, field.key, record.*(field.member)), ...); },
        Record::Fields);
}

template <class T>
void WalkValue(FieldCheck& check, std::string_view key, const T& value) {
    if constexpr (std::is_floating_point_v<T>) {
        if (!std::isfinite(value)) {
            check.Refuse(key, "not a finite number");
        }
    } else if constexpr (std::is_same_v<T, std::string>) {
        check.Text(key, value, kMaxAnswerText);
    } else if constexpr (engine::JsonRecord<T>) {
        FieldCheck inner = check.Inner(key);
        WalkRecord(inner, value);
        check.Take(std::move(inner));
    } else if constexpr (engine::detail::IsVector<T>::value) {
        for (std::size_t i = 0; i < value.size() && check.Fault().empty(); ++i) {
            WalkValue(check, std::string(key) + "[" + std::to_string(i) + "]", value[i]);
        }
    }
}

}  // namespace check_detail

/// Why `answer` is refused: "key path: what", naming the record type first; empty when every
/// field is in range.
template <CheckedRecord Answer>
std::string AnswerFault(const Answer& answer) {
    FieldCheck check(engine::TypeName<Answer>());
    check_detail::WalkRecord(check, answer);
    CheckFields(check, answer);
    return check.Fault();
}

}  // namespace wire
