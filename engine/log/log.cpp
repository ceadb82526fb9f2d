#include "engine/log/log.h"

#include <cstdio>

namespace engine {

std::string_view LogLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    return "?";
}

void StderrLogSink::Write(const LogEntry& entry) {
    if (entry.level < _minimum) {
        return;
    }
    std::string line;
    line.reserve(entry.text.size() + 12);
    line += '[';
    line += LogLevelName(entry.level);
    line += "] ";
    line += entry.text;
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
}

int CaptureLogSink::Count(LogLevel level, std::string_view text) const {
    int count = 0;
    for (const LogEntry& entry : _entries) {
        count += entry.level == level && entry.text == text;
    }
    return count;
}

int CaptureLogSink::CountContaining(LogLevel level, std::string_view fragment) const {
    int count = 0;
    for (const LogEntry& entry : _entries) {
        count += entry.level == level && entry.text.find(fragment) != std::string::npos;
    }
    return count;
}

int CaptureLogSink::CountAtLevel(LogLevel level) const {
    int count = 0;
    for (const LogEntry& entry : _entries) {
        count += entry.level == level;
    }
    return count;
}

void Log::Write(LogLevel level, std::string_view text) {
    LogEntry entry{level, {}};
    entry.text.reserve(text.size());
    for (char c : text) {
        if (c == '\n') {
            entry.text += "\\n";
        } else if (c == '\r') {
            entry.text += "\\r";
        } else {
            entry.text += c;
        }
    }
    for (const auto& sink : _sinks) {
        sink->Write(entry);
    }
}

}  // namespace engine
