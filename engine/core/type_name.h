// The full name of a type as the log writes it: namespaces joined with ".", as in
// "engine.World". Taken from the compiler's own function signature, so it costs nothing at run
// time beyond the first call.
#pragma once

#include <string>
#include <string_view>

namespace engine {

namespace detail {

template <class T>
constexpr std::string_view RawTypeName() {
    return __PRETTY_FUNCTION__;
}

inline std::string CleanTypeName(std::string_view signature) {
    // gcc: "... [with T = ns::Name; ...]", clang: "... [T = ns::Name]"
    const std::size_t start = signature.find("T = ");
    if (start == std::string_view::npos) {
        return std::string(signature);
    }
    std::string_view name = signature.substr(start + 4);
    name = name.substr(0, name.find_first_of(";]"));
    std::string result;
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (name.compare(i, 2, "::") == 0) {
            result += '.';
            ++i;
        } else {
            result += name[i];
        }
    }
    return result;
}

}  // namespace detail

template <class T>
const std::string& TypeName() {
    static const std::string name = detail::CleanTypeName(detail::RawTypeName<T>());
    return name;
}

}  // namespace engine
