/*
 * Turns a Value into text by visiting its variant with one overload per stored kind; the number
 * kinds go through FormatNumber with the caller's format, and the others leave it unused.
 */
#include "engine/text/value.h"

#include "engine/text/number_format.h"

namespace engine {

std::string Value::ToString(std::string_view format) const {
    // A kind added to Storage needs its own overload here, or the visit may not compile or may
    // convert it to another kind.
    struct Visitor {
        std::string_view format;

        std::string operator()(std::int32_t value) const { return FormatNumber(value, format); }
        std::string operator()(std::int64_t value) const { return FormatNumber(value, format); }
        std::string operator()(float value) const { return FormatNumber(value, format); }
        std::string operator()(double value) const { return FormatNumber(value, format); }
        std::string operator()(bool value) const { return value ? "True" : "False"; }
        std::string operator()(const std::string& text) const { return text; }
        std::string operator()(const EnumValue& value) const { return value.name; }
    };
    return std::visit(Visitor{format}, _data);
}

}  // namespace engine
