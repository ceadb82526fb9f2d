// Checks applied to a widget field right after a visitor has written it, so that scene data can
// never leave a widget holding a value its setters would refuse. Writing visitors see the value
// unchanged, as it is already valid.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/reflect.h"
#include "engine/log/log.h"

namespace engine {

/// `value` limited to 0..1; not-a-number becomes 0.
inline float Clamp01(float value) {
    if (std::isnan(value)) {
        return 0;
    }
    return value < 0 ? 0 : (value > 1 ? 1 : value);
}

/// Visits an enum field whose values run from 0 to `last`; any other value read from data goes
/// back to `fallback`, with one log line.
template <class E>
void EnumField(FieldVisitor& fields, std::string_view name, E& value, E last, E fallback,
               Log& log) {
    fields.Field(name, value);
    const auto raw = static_cast<std::int32_t>(value);
    if (raw < 0 || raw > static_cast<std::int32_t>(last)) {
        log.Warning("ui field " + std::string(name) + " has no value " + std::to_string(raw) +
                    "; using the default");
        value = fallback;
    }
}

}  // namespace engine
