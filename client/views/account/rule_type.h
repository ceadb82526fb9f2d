// The three rule pages, passed to "ui_rule" as its one parameter: the guide (from the main page
// and the building catalogue), the building rules (from the red-pocket detail and the user
// centre) and the withdrawal rules (from the withdrawal view). There is no value 0; the integers
// are part of the contract with every opener, which passes the enumeration value itself:
//   UIManager::Instance()->Show<RuleView>(RuleType::Build);
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/text/value.h"

enum class RuleType : std::int32_t { Guide = 1, Build = 2, GetMoney = 3 };

std::string_view EnumName(RuleType type);

/// The rule page named by the first opening parameter (an enumeration value or an integer), or
/// nothing when it is missing or names no page.
std::optional<RuleType> RuleTypeParm(const engine::ValueList& parms);
