/*
 * Keeps one record per started sequence and resumes it when its wait is over. An awaitable writes
 * the kind of wait, the current frame and the innermost coroutine into the record; Step then asks
 * IsDue about each live record and passes the due ones to Resume. Game code may start or stop
 * sequences from inside any of these steps, so End only marks a record that is running, and
 * Compact erases ended records once no walk or resume is in progress.
 */
#include "engine/core/sequence_scheduler.h"

#include <algorithm>

#include "engine/core/check.h"
#include "engine/core/time.h"
#include "engine/log/log.h"

namespace engine {

namespace {

SequenceRecord& RecordOf(Sequence::Handle waiting) {
    SequenceRecord* record = waiting.promise().record;
    ENGINE_CHECK(record, "a sequence can only wait when it was started with StartSequence");
    return *record;
}

void Suspend(Sequence::Handle waiting, SequenceRecord::Wait wait) {
    SequenceRecord& record = RecordOf(waiting);
    // With nested sequences this is the innermost one, so Resume continues exactly where the wait
    // was made rather than at the root.
    record.leaf = waiting;
    record.wait = wait;
    record.frame = static_cast<std::int64_t>(record.scheduler->GetTime().FrameCount());
}

}  // namespace

void NextFrame::await_suspend(Sequence::Handle waiting) const {
    Suspend(waiting, SequenceRecord::Wait::NextFrame);
}

void EndOfFrame::await_suspend(Sequence::Handle waiting) const {
    Suspend(waiting, SequenceRecord::Wait::EndOfFrame);
    SequenceRecord& record = RecordOf(waiting);
    // Due at this frame's end, unless this frame's end-of-frame pass is already running.
    if (!record.scheduler->InEndOfFramePass()) {
        // Waiting during the Update pass of frame 10 stores 9, so IsDue sees 10 > 9 in the same
        // frame's last pass. Waiting inside that last pass keeps 10, so it is due in frame 11.
        record.frame -= 1;
    }
}

void Seconds::await_suspend(Sequence::Handle waiting) const {
    Suspend(waiting, SequenceRecord::Wait::Seconds);
    SequenceRecord& record = RecordOf(waiting);
    record.deadline = record.scheduler->GetTime().GameTime() + seconds;
}

void WaitUntil::await_suspend(Sequence::Handle waiting) const {
    Suspend(waiting, SequenceRecord::Wait::Until);
    RecordOf(waiting).until = condition;
}

SequenceScheduler::~SequenceScheduler() {
    for (auto& record : _records) {
        record->ended = true;
    }
    _records.clear();
}

void SequenceScheduler::Start(const Component& owner, std::string name, Sequence sequence) {
    if (sequence.Done()) {
        return;
    }
    auto record = std::make_unique<SequenceRecord>();
    record->scheduler = this;
    record->owner = &owner;
    record->name = std::move(name);
    record->root = std::move(sequence);
    record->root.GetHandle().promise().record = record.get();
    record->leaf = record->root.GetHandle();
    // The record lives on the heap, so this reference stays good when the first step starts
    // further sequences and the vector grows.
    SequenceRecord& started = *record;
    _records.push_back(std::move(record));
    Resume(started);
    // A start made from inside another sequence leaves the cleanup to the outer call, since
    // erasing here would shift the records that Step is indexing.
    if (_iterating == 0) {
        Compact();
    }
}

void SequenceScheduler::Stop(const Component& owner, std::string_view name) {
    for (auto& record : _records) {
        if (record->owner == &owner && record->name == name) {
            End(*record);
        }
    }
}

void SequenceScheduler::StopAll(const Component& owner) {
    for (auto& record : _records) {
        if (record->owner == &owner) {
            End(*record);
        }
    }
}

bool SequenceScheduler::IsRunning(const Component& owner, std::string_view name) const {
    return std::any_of(_records.begin(), _records.end(), [&](const auto& record) {
        return !record->ended && record->owner == &owner && record->name == name;
    });
}

int SequenceScheduler::RunningCount() const {
    return static_cast<int>(std::count_if(_records.begin(), _records.end(),
                                          [](const auto& record) { return !record->ended; }));
}

void SequenceScheduler::Step(SequencePass pass) {
    _pass = pass;
    _stepping = true;
    ++_iterating;
    // Sequences started during this pass have run their first step already.
    const std::size_t count = _records.size();
    for (std::size_t i = 0; i < count; ++i) {
        SequenceRecord& record = *_records[i];
        if (!record.ended && IsDue(record, pass)) {
            Resume(record);
        }
    }
    --_iterating;
    _stepping = false;
    if (_iterating == 0) {
        Compact();
    }
}

bool SequenceScheduler::IsDue(const SequenceRecord& record, SequencePass pass) const {
    const auto frame = static_cast<std::int64_t>(_time.FrameCount());
    switch (record.wait) {
        case SequenceRecord::Wait::NextFrame:
            return pass == SequencePass::Update && frame > record.frame;
        case SequenceRecord::Wait::EndOfFrame:
            return pass == SequencePass::EndOfFrame && frame > record.frame;
        case SequenceRecord::Wait::Seconds:
            // The frame test makes even a wait of zero seconds last until a later frame.
            return pass == SequencePass::Update && frame > record.frame &&
                   _time.GameTime() >= record.deadline;
        case SequenceRecord::Wait::Until:
            return pass == SequencePass::Update && frame > record.frame && record.until();
        case SequenceRecord::Wait::None:
            return false;
    }
    return false;
}

void SequenceScheduler::Resume(SequenceRecord& record) {
    // The old wait is cleared before resuming because the coroutine may record its next one before
    // resume returns.
    record.wait = SequenceRecord::Wait::None;
    record.until = nullptr;
    record.running = true;
    ++_iterating;
    record.leaf.resume();
    --_iterating;
    record.running = false;
    // An exception in a nested sequence is rethrown into the one awaiting it, so one that nobody
    // caught ends up in the root's promise.
    auto& promise = record.root.GetHandle().promise();
    if (record.root.Done() && promise.error) {
        try {
            std::rethrow_exception(promise.error);
        } catch (const std::exception& error) {
            _log.Error("sequence \"" + record.name + "\" failed: " + error.what());
        } catch (...) {
            _log.Error("sequence \"" + record.name + "\" failed");
        }
    }
    // A sequence that stopped itself was only marked while running; this second End destroys it.
    if (record.ended || record.root.Done()) {
        End(record);
    }
}

void SequenceScheduler::End(SequenceRecord& record) {
    record.ended = true;
    // A running sequence is torn down once it has suspended, never under its own feet.
    if (!record.running) {
        record.root = Sequence();
        record.until = nullptr;
    }
}

void SequenceScheduler::Compact() {
    std::erase_if(_records, [](const auto& record) { return record->ended && !record->running; });
}

}  // namespace engine
