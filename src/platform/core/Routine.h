#pragma once

#include "platform/core/Coroutine.h"
#include "platform/core/SmallFunction.h"

#include <cstddef>
#include <cstdint>

namespace engine
{

class GameObject;
struct RoutineRecord;

/// A routine is a function that waits: it returns Routine and uses co_await on the waits below (or
/// on another Routine, which runs to its end first). Routines run on the main thread and resume in
/// the frame loop's routine pass, after the scheduled calls of the frame.
///
///     Routine Blink(GameObject* o) { for (;;) { o->SetActive(!o->IsActiveSelf()); co_await
///     WaitSeconds{0.5f}; } } Routines::Start(owner, Blink(owner));
///
/// A routine runs at once up to its first wait. It is stopped when its owner is deactivated or
/// destroyed; its frame is freed then (locals are destroyed, nothing after the wait runs).
class Routine
{
public:
    struct promise_type
    {
        RoutineRecord* record = nullptr; // the running chain this frame belongs to
        std::coroutine_handle<> parent;  // the routine waiting for this one, if any

        Routine get_return_object()
        {
            return Routine{std::coroutine_handle<promise_type>::from_promise(*this)};
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter
        {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept;
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();

        // Routine frames come from recycled blocks, so starting a routine in a warm game
        // (every pooled effect starts one) does not reach the heap.
        static void* operator new(std::size_t size);
        static void operator delete(void* p, std::size_t size) noexcept;
    };

    Routine(Routine&& o) noexcept : handle(o.handle) { o.handle = nullptr; }
    Routine& operator=(Routine&& o) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    // awaiting another routine from inside a routine
    bool await_ready() const noexcept { return !handle || handle.done(); }
    std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> parent) noexcept;
    void await_resume() const noexcept {}

private:
    friend class Routines;
    explicit Routine(std::coroutine_handle<promise_type> h) : handle(h) {}
    std::coroutine_handle<promise_type> handle;
};

/// Waits until `frames` more frames have begun (1 = the next frame). 0 or less does not wait.
struct WaitFrames
{
    int frames = 1;
    bool await_ready() const noexcept { return frames <= 0; }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h) const noexcept;
    void await_resume() const noexcept {}
};

/// Waits `seconds` of game time (never ends while the time scale stays 0).
struct WaitSeconds
{
    float seconds = 0.f;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h) const noexcept;
    void await_resume() const noexcept {}
};

/// Waits `seconds` of real time (runs on while the game is paused).
struct WaitRealSeconds
{
    float seconds = 0.f;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h) const noexcept;
    void await_resume() const noexcept {}
};

/// Waits until `condition` answers true, checked once per routine pass.
struct WaitUntil
{
    SmallFunction<bool()> condition;
    bool await_ready() const { return condition(); }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h) noexcept;
    void await_resume() const noexcept {}
};

/// The running routines.
class Routines
{
public:
    /// Starts `routine` for `owner` (may be null: then it runs until it ends or Clear). Returns an
    /// id for Stop and IsRunning (0 when the routine ended before its first wait).
    static std::uint64_t Start(const GameObject* owner, Routine routine);
    /// Stops one routine; unknown ids are ignored. Safe from inside any routine, including itself.
    static void Stop(std::uint64_t id);
    /// Stops every routine of `owner`.
    static void StopOwnedBy(const GameObject* owner);
    static bool IsRunning(std::uint64_t id);
    static std::size_t RunningCount();

    /// The routine pass: resumes every routine whose wait is over. Called by the frame loop.
    static void ResumeDue();
    /// Stops and frees every routine. For tests and the app start.
    static void Clear();
};

} // namespace engine
