/*
 * Turns a message into one bounded, single-line entry and hands it to the sinks in the order they
 * were added. Log::Write does the clipping and escaping once, so sinks receive text ready to print
 * or store. The counting methods scan the captured entries and therefore compare against that
 * processed text.
 */
#include "engine/log/log.h"

#include <cstdio>
#include <string>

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
    // Reached only by a value outside the enumerators.
    return "?";
}

std::string Clipped(std::string_view text, std::size_t maxBytes) {
    if (text.size() <= maxBytes) {
        return std::string(text);
    }
    // `text[cut]` is the first byte to be dropped. With "aé" (3 bytes) and a limit of 2 it is the
    // second half of "é", so the cut moves back to 1 and "a" remains. The suffix comes on top of
    // `maxBytes`.
    std::size_t cut = maxBytes;
    // Back to the start of a character: a continuation byte is 10xxxxxx.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) {
        --cut;
    }
    return std::string(text.substr(0, cut)) + "\u2026(" + std::to_string(text.size()) + " bytes)";
}

void StderrLogSink::Write(const LogEntry& entry) {
    // Relies on the enumerators being declared from least to most severe.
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
    // Writes the whole line in one call and by length, so a zero byte in the text doesn't end it
    // early.
    std::fwrite(line.data(), 1, line.size(), stderr);
}

int CaptureLogSink::Count(LogLevel level, std::string_view text) const {
    int count = 0;
    for (const LogEntry& entry : _entries) {
        count += entry.level == level && entry.text == text;
    }
    return count;
}

// An empty fragment matches every entry of the level.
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
    // Stays empty when nothing is cut, which spares a copy; a clipped text always has its suffix,
    // so empty is a reliable sign. It must outlive the loop below, since `text` may point into it.
    const std::string clipped =
        text.size() > kMaxLogMessageBytes ? Clipped(text, kMaxLogMessageBytes) : std::string();
    if (!clipped.empty()) {
        text = clipped;
    }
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
