/*
 * Finds a parameter by position, then converts it by the kind it holds. The three readers share
 * At, so an index past the end gives nullopt, just as an unsuitable kind does. FloatParm and
 * IntegerParm pick a branch per held type at compile time; BoolParm compares the kind at run time.
 */
#include "client/views/dialogs/dialog_parms.h"

#include <type_traits>
#include <variant>

namespace {

// The pointer leads into parms itself, so it is valid only as long as that list is unchanged.
const engine::Value* At(const engine::ValueList& parms, std::size_t index) {
    return index < parms.size() ? &parms[index] : nullptr;
}

}  // namespace

std::optional<float> FloatParm(const engine::ValueList& parms, std::size_t index) {
    const engine::Value* value = At(parms, index);
    if (!value) {
        return std::nullopt;
    }
    return std::visit(
        [](const auto& held) -> std::optional<float> {
            using T = std::decay_t<decltype(held)>;
            if constexpr (std::is_same_v<T, float>) {
                return held;
            } else if constexpr (std::is_same_v<T, double> || std::is_same_v<T, std::int32_t> ||
                                 std::is_same_v<T, std::int64_t>) {
                // Large numbers may lose precision: the integer 16777217 becomes 16777216 as a
                // float.
                return static_cast<float>(held);
            } else {
                return std::nullopt;
            }
        },
        value->Data());
}

std::optional<bool> BoolParm(const engine::ValueList& parms, std::size_t index) {
    const engine::Value* value = At(parms, index);
    // The kind test keeps std::get from throwing; an integer 1 is not read as true.
    if (!value || value->Kind() != engine::ValueKind::Bool) {
        return std::nullopt;
    }
    return std::get<bool>(value->Data());
}

std::optional<std::int64_t> IntegerParm(const engine::ValueList& parms, std::size_t index) {
    const engine::Value* value = At(parms, index);
    if (!value) {
        return std::nullopt;
    }
    return std::visit(
        [](const auto& held) -> std::optional<std::int64_t> {
            using T = std::decay_t<decltype(held)>;
            if constexpr (std::is_same_v<T, engine::EnumValue>) {
                return held.integer;
            } else if constexpr (std::is_same_v<T, std::int32_t> ||
                                 std::is_same_v<T, std::int64_t>) {
                return held;
            } else {
                // Types are matched exactly, so a float 2.0 or a boolean gives nothing instead of
                // being converted.
                return std::nullopt;
            }
        },
        value->Data());
}
