// The debug log: messages at three levels, each written as exactly one line to every attached
// sink. Line breaks inside a message are written as the two characters "\n", so that nothing
// from outside can forge a second log line, and a message longer than kMaxLogMessageBytes is cut
// the way Clipped cuts, so that nothing from outside can fill the disk through the log. Owned by
// the World; plain code that has no World receives a Log& from its caller.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

/// The most bytes of one message the log keeps; the rest is cut off with its length shown.
inline constexpr std::size_t kMaxLogMessageBytes = 16 * 1024;

/// `text` itself when it has at most `maxBytes` bytes; else its first bytes, cut between UTF-8
/// characters, then "…(N bytes)" with N the length of the whole text. For values from outside
/// (an address, a name, an answer) that go into a log line or an error text.
std::string Clipped(std::string_view text, std::size_t maxBytes);

std::string_view LogLevelName(LogLevel level);

struct LogEntry {
    LogLevel level = LogLevel::Info;
    std::string text;
};

class LogSink {
  public:
    virtual ~LogSink() = default;
    virtual void Write(const LogEntry& entry) = 0;
};

/// Writes "[level] text" lines to standard error, from `minimum` up.
class StderrLogSink final : public LogSink {
  public:
    explicit StderrLogSink(LogLevel minimum = LogLevel::Info) : _minimum(minimum) {}
    void Write(const LogEntry& entry) override;

  private:
    LogLevel _minimum;
};

/// Keeps every entry in memory, for tests that check what was logged.
class CaptureLogSink final : public LogSink {
  public:
    void Write(const LogEntry& entry) override { _entries.push_back(entry); }

    const std::vector<LogEntry>& Entries() const { return _entries; }
    /// Entries with exactly this level and text.
    int Count(LogLevel level, std::string_view text) const;
    /// Entries of this level whose text contains the fragment.
    int CountContaining(LogLevel level, std::string_view fragment) const;
    int CountAtLevel(LogLevel level) const;
    void Clear() { _entries.clear(); }

  private:
    std::vector<LogEntry> _entries;
};

class Log {
  public:
    template <class Sink, class... Args>
    Sink& AddSink(Args&&... args) {
        auto sink = std::make_unique<Sink>(std::forward<Args>(args)...);
        Sink& result = *sink;
        _sinks.push_back(std::move(sink));
        return result;
    }
    void RemoveAllSinks() { _sinks.clear(); }

    void Write(LogLevel level, std::string_view text);
    void Info(std::string_view text) { Write(LogLevel::Info, text); }
    void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
    void Error(std::string_view text) { Write(LogLevel::Error, text); }

  private:
    std::vector<std::unique_ptr<LogSink>> _sinks;
};

}  // namespace engine
