// Lines of a failure message, one below the other.
#pragma once

#include <string>
#include <vector>

namespace test {

inline std::string JoinedLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line + "\n";
    }
    return text;
}

}  // namespace test
