// The kind of a JSON value in words ("a string", "an object", "a number"...), for error texts
// that say what was found instead of what was expected, without quoting the value.
#pragma once

#include <nlohmann/json.hpp>
#include <string_view>

namespace engine {

template <class Json>
std::string_view JsonKindName(const Json& json) {
    switch (json.type()) {
        case Json::value_t::null:
            return "null";
        case Json::value_t::object:
            return "an object";
        case Json::value_t::array:
            return "an array";
        case Json::value_t::string:
            return "a string";
        case Json::value_t::boolean:
            return "a boolean";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
        case Json::value_t::number_float:
            return "a number";
        case Json::value_t::binary:
        case Json::value_t::discarded:
            break;
    }
    return "an unreadable value";
}

}  // namespace engine
