// Runs the timed sequences of one World: starts them, resumes each when its wait is over, and
// ends them when they return, are stopped, or lose their owner. Only the World steps it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/sequence.h"

namespace engine {

class Component;
class Log;
class Time;

enum class SequencePass { Update, EndOfFrame };

struct SequenceRecord {
    enum class Wait { None, NextFrame, EndOfFrame, Seconds, Until };

    class SequenceScheduler* scheduler = nullptr;
    const Component* owner = nullptr;
    std::string name;
    Sequence root;
    std::coroutine_handle<> leaf;  // the innermost sequence, where the wait was made
    Wait wait = Wait::None;
    std::int64_t frame = 0;  // the frame the wait began in
    double deadline = 0;
    std::function<bool()> until;
    bool running = false;
    bool ended = false;
};

class SequenceScheduler {
  public:
    SequenceScheduler(const Time& time, Log& log) : _time(time), _log(log) {}
    ~SequenceScheduler();

    void Start(const Component& owner, std::string name, Sequence sequence);
    /// Stops every sequence of this owner started under this name.
    void Stop(const Component& owner, std::string_view name);
    void StopAll(const Component& owner);
    bool IsRunning(const Component& owner, std::string_view name) const;
    int RunningCount() const;

    void Step(SequencePass pass);

    // Called by the awaitables.
    const Time& GetTime() const { return _time; }
    bool InEndOfFramePass() const { return _pass == SequencePass::EndOfFrame && _stepping; }

  private:
    void Resume(SequenceRecord& record);
    void End(SequenceRecord& record);
    bool IsDue(const SequenceRecord& record, SequencePass pass) const;
    void Compact();

    const Time& _time;
    Log& _log;
    std::vector<std::unique_ptr<SequenceRecord>> _records;
    SequencePass _pass = SequencePass::Update;
    bool _stepping = false;
    int _iterating = 0;
};

}  // namespace engine
