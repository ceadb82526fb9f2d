// Timed sequences: C++20 coroutines owned by a component and stepped by the World once per frame.
//
//     engine::Sequence Blink() {
//         co_await engine::Seconds{0.5f};   // game time
//         co_await engine::NextFrame{};
//         co_await engine::EndOfFrame{};    // after this frame has been drawn
//         co_await OtherSequence();         // runs inside this one, same owner
//     }
//     StartSequence("Blink", Blink());      // runs at once up to its first wait
//
// Compiler caveat (g++ 12): a temporary with a destructor that is made inside a co_await
// expression, other than the awaited object itself, is destroyed twice when the sequence
// suspends there. So a WaitUntil whose condition owns something (captures a shared_ptr, a
// string...) is built as a named variable first and then awaited:
//
//     const engine::WaitUntil done{[request] { return request->IsFinished(); }};
//     co_await done;
//
// A sequence ends when its body returns, when it is stopped (by name or all of its owner's), or
// when its owner is destroyed. A stopped sequence never runs another step; one that stops itself
// finishes the step it is in. A Sequence that is never started does nothing.
#pragma once

#include <coroutine>
#include <exception>
#include <functional>
#include <utility>

namespace engine {

struct SequenceRecord;

class Sequence {
  public:
    struct promise_type {
        SequenceRecord* record = nullptr;
        std::coroutine_handle<> continuation;
        std::exception_ptr error;

        Sequence get_return_object() {
            return Sequence(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        auto final_suspend() noexcept {
            struct ResumeCaller {
                bool await_ready() noexcept { return false; }
                std::coroutine_handle<> await_suspend(
                    std::coroutine_handle<promise_type> done) noexcept {
                    auto caller = done.promise().continuation;
                    return caller ? caller : std::noop_coroutine();
                }
                void await_resume() noexcept {}
            };
            return ResumeCaller{};
        }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Sequence() = default;
    Sequence(Sequence&& other) noexcept : _handle(std::exchange(other._handle, {})) {}
    Sequence& operator=(Sequence&& other) noexcept {
        if (this != &other) {
            Release();
            _handle = std::exchange(other._handle, {});
        }
        return *this;
    }
    ~Sequence() { Release(); }

    Handle GetHandle() const { return _handle; }
    bool Done() const { return !_handle || _handle.done(); }

    // Awaiting a sequence runs it inside the awaiting one.
    bool await_ready() const noexcept { return Done(); }
    std::coroutine_handle<> await_suspend(Handle caller) noexcept {
        _handle.promise().record = caller.promise().record;
        _handle.promise().continuation = caller;
        return _handle;
    }
    void await_resume() const {
        if (_handle && _handle.promise().error) {
            std::rethrow_exception(_handle.promise().error);
        }
    }

  private:
    explicit Sequence(Handle handle) : _handle(handle) {}
    void Release() {
        if (_handle) {
            _handle.destroy();
            _handle = {};
        }
    }

    Handle _handle;
};

/// Resumes in the next frame, after all Update steps.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle waiting) const;
    void await_resume() const noexcept {}
};

/// Resumes after this frame has been drawn (or the next frame's, when already past that point).
struct EndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle waiting) const;
    void await_resume() const noexcept {}
};

/// Resumes in the first later frame whose game time is at least this many seconds on.
struct Seconds {
    float seconds = 0;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle waiting) const;
    void await_resume() const noexcept {}
};

/// Goes on at once when the condition already holds, else in the first frame where it does.
struct WaitUntil {
    std::function<bool()> condition;
    bool await_ready() const { return condition(); }
    void await_suspend(Sequence::Handle waiting) const;
    void await_resume() const noexcept {}
};

}  // namespace engine
