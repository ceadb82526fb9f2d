// Named counts of one run ("request:login", "error:1000"), kept by the World for summaries,
// soak checks and benchmarks. Counting is a map lookup; nothing reads them during play.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace engine {

class Counters {
  public:
    void Add(std::string_view name, std::int64_t amount = 1) {
        auto found = _counts.find(name);
        if (found == _counts.end()) {
            found = _counts.emplace(std::string(name), 0).first;
        }
        found->second += amount;
    }
    std::int64_t Get(std::string_view name) const {
        const auto found = _counts.find(name);
        return found == _counts.end() ? 0 : found->second;
    }
    /// Every count, in name order.
    const std::map<std::string, std::int64_t, std::less<>>& All() const { return _counts; }

  private:
    std::map<std::string, std::int64_t, std::less<>> _counts;
};

}  // namespace engine
