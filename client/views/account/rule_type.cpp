/*
 * Gives rule pages their names and reads a page out of a view's opening parameters. An unusable
 * parameter yields an empty result instead of a default page, which leaves the choice to the
 * caller.
 */
#include "client/views/account/rule_type.h"

#include <variant>

std::string_view EnumName(RuleType type) {
    switch (type) {
        case RuleType::Guide:
            return "Guide";
        case RuleType::Build:
            return "Build";
        case RuleType::GetMoney:
            return "GetMoney";
    }
    return "Unknown";
}

std::optional<RuleType> RuleTypeParm(const engine::ValueList& parms) {
    if (parms.empty()) {
        return std::nullopt;
    }
    std::int64_t integer = 0;
    const auto& data = parms.front().Data();
    if (const auto* value = std::get_if<engine::EnumValue>(&data)) {
        integer = value->integer;
    } else if (const auto* value32 = std::get_if<std::int32_t>(&data)) {
        integer = *value32;
    } else if (const auto* value64 = std::get_if<std::int64_t>(&data)) {
        integer = *value64;
    } else {
        return std::nullopt;
    }
    // Compared in 64 bits, so a large integer is not cut down to a page number: 2 gives Build,
    // while 4294967298, whose low 32 bits are also 2, gives nothing.
    switch (integer) {
        case static_cast<std::int64_t>(RuleType::Guide):
            return RuleType::Guide;
        case static_cast<std::int64_t>(RuleType::Build):
            return RuleType::Build;
        case static_cast<std::int64_t>(RuleType::GetMoney):
            return RuleType::GetMoney;
        default:
            return std::nullopt;
    }
}
