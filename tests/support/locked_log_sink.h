// A log sink that keeps every line, for tests of code that logs from several threads at once
// (the reference server's calls).
#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "engine/log/log.h"

namespace test {

class LockedLogSink final : public engine::LogSink {
  public:
    void Write(const engine::LogEntry& entry) override {
        std::lock_guard lock(_mutex);
        _entries.push_back(entry);
    }

    /// Lines of this level whose text contains the fragment.
    int CountContaining(engine::LogLevel level, std::string_view fragment) const {
        std::lock_guard lock(_mutex);
        int count = 0;
        for (const auto& entry : _entries) {
            count += entry.level == level && entry.text.find(fragment) != std::string::npos;
        }
        return count;
    }

    /// Every line of this level or above, one per line, for a failure message.
    std::string Lines(engine::LogLevel minimum = engine::LogLevel::Warning) const {
        std::lock_guard lock(_mutex);
        std::string text;
        for (const auto& entry : _entries) {
            if (entry.level >= minimum) {
                text += entry.text + "\n";
            }
        }
        return text;
    }

  private:
    mutable std::mutex _mutex;
    std::vector<engine::LogEntry> _entries;
};

}  // namespace test
