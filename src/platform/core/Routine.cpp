/*
 * Runs coroutines as chains, each tracked by a record that names its outermost frame, its
 * innermost waiting frame and the wait in force. Start takes over the frame and runs it to its
 * first wait; the wait's await_suspend notes in the record what to resume and when. ResumeDue,
 * called once per pass, resumes the chains that are due and then sweeps out the ended ones. Frames
 * and records are recycled through free lists, and all of this is shared static state without
 * locks, so it belongs to one thread.
 */
#include "platform/core/Routine.h"

#include "platform/core/Log.h"
#include "platform/core/Time.h"

#include <fmt/format.h>

#include <exception>
#include <memory>
#include <vector>

namespace engine
{

enum class WaitKind
{
    NONE,
    FRAMES,
    GAME_SECONDS,
    REAL_SECONDS,
    UNTIL,
};

/// One running chain of routines: the outermost routine and the innermost one it is waiting in.
struct RoutineRecord
{
    std::uint64_t id = 0;
    const GameObject* owner = nullptr;
    // Owning handle: Free destroys it. The leaf below is only borrowed, and equals top while no
    // inner routine is awaited.
    std::coroutine_handle<Routine::promise_type> top;
    std::coroutine_handle<> leaf; // what to resume when the wait is over
    WaitKind wait = WaitKind::NONE;
    std::int64_t targetFrame = 0;
    double targetSeconds = 0.0;
    const SmallFunction<bool()>* condition = nullptr; // lives in the waiting routine's frame
    bool isDone = false;
    bool isStopped = false;
};

namespace
{
// Frame blocks in size classes of 64 bytes up to 4 KiB; freed blocks wait on a list per class.
constexpr std::size_t BLOCK_GRANULE = 64;
constexpr std::size_t BLOCK_CLASSES = 64;

struct FreeBlock
{
    FreeBlock* next;
};

FreeBlock* freeBlocks[BLOCK_CLASSES] = {};

// Rounds up to whole granules: 64 bytes give class 1, 65 give class 2. 4032 bytes give 63, the
// last recycled class; 4033 give 64, which goes to the heap.
std::size_t ClassOf(std::size_t size)
{
    return (size + BLOCK_GRANULE - 1) / BLOCK_GRANULE;
}

std::vector<RoutineRecord*> records;      // running, in start order; owned by recordStore
std::vector<RoutineRecord*> spareRecords; // finished, ready for reuse
std::vector<std::unique_ptr<RoutineRecord>> recordStore;
RoutineRecord* executing = nullptr; // the chain being resumed right now
std::uint64_t nextId = 1;

// Destroying the outermost frame also destroys the Routine objects held in it, whose destructors
// free the inner frames. Clearing top makes a second call harmless.
void Free(RoutineRecord& r)
{
    if (r.top)
    {
        r.top.destroy();
        r.top = nullptr;
    }
}

// The previous chain is saved because a routine may call Start, which nests another run inside its
// own. The wait is cleared before resuming, since the resumed code records its next one.
void RunChain(RoutineRecord& r)
{
    RoutineRecord* outer = executing;
    executing = &r;
    r.wait = WaitKind::NONE;
    r.leaf.resume();
    executing = outer;
}

bool IsWaitOver(const RoutineRecord& r)
{
    switch (r.wait)
    {
    case WaitKind::FRAMES:
        return Time::FrameCount() >= r.targetFrame;
    case WaitKind::GAME_SECONDS:
        return Time::GameTime() >= r.targetSeconds;
    case WaitKind::REAL_SECONDS:
        return Time::RealTime() >= r.targetSeconds;
    case WaitKind::UNTIL:
        return (*r.condition)();
    default:
        return true;
    }
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Routine and its promise

void* Routine::promise_type::operator new(std::size_t size)
{
    const std::size_t c = ClassOf(size);
    if (c >= BLOCK_CLASSES)
        return ::operator new(size);
    if (FreeBlock* b = freeBlocks[c])
    {
        freeBlocks[c] = b->next;
        return b;
    }
    return ::operator new(c* BLOCK_GRANULE);
}

// The size must match the one given to operator new, so that the block returns to the list of its
// own class. Listed blocks are kept for reuse and not handed back to the heap.
void Routine::promise_type::operator delete(void* p, std::size_t size) noexcept
{
    const std::size_t c = ClassOf(size);
    if (c >= BLOCK_CLASSES)
    {
        ::operator delete(p);
        return;
    }
    FreeBlock* b = static_cast<FreeBlock*>(p);
    b->next = freeBlocks[c];
    freeBlocks[c] = b;
}

// The returned handle is resumed next. An inner routine passes control straight to its parent; the
// outermost one marks its record done and returns to RunChain. The finished frame stays suspended
// until its owner destroys it.
std::coroutine_handle<>
Routine::promise_type::FinalAwaiter::await_suspend(std::coroutine_handle<promise_type> h) noexcept
{
    promise_type& p = h.promise();
    if (p.parent)
        return p.parent;
    if (p.record)
        p.record->isDone = true;
    return std::noop_coroutine();
}

// The error ends only the routine that threw it. Final suspension follows, so a waiting parent
// carries on as after a normal end.
void Routine::promise_type::unhandled_exception()
{
    try
    {
        // Rethrows the exception in flight so that the handlers below can tell its type.
        throw;
    }
    catch (const std::exception& e)
    {
        LogError(fmt::format("a routine failed: {}", e.what()));
    }
    catch (...)
    {
        LogError("a routine failed with an unknown error");
    }
}

Routine& Routine::operator=(Routine&& o) noexcept
{
    if (this != &o)
    {
        if (handle)
            handle.destroy();
        handle = o.handle;
        o.handle = nullptr;
    }
    return *this;
}

Routine::~Routine()
{
    if (handle)
        handle.destroy();
}

// The inner routine inherits the record, so its waits register on the same chain. Returning its
// handle starts it, as a new routine is suspended before its first statement.
std::coroutine_handle<> Routine::await_suspend(std::coroutine_handle<promise_type> parent) noexcept
{
    handle.promise().record = parent.promise().record;
    handle.promise().parent = parent;
    return handle;
}

// ---------------------------------------------------------------------------------------------
// waits

void WaitFrames::await_suspend(std::coroutine_handle<Routine::promise_type> h) const noexcept
{
    RoutineRecord* r = h.promise().record;
    // h is the routine that waits, perhaps an inner one, so the pass resumes it directly and not
    // the top.
    r->leaf = h;
    r->wait = WaitKind::FRAMES;
    // With 2 frames asked for in frame 100, the target is 102.
    r->targetFrame = Time::FrameCount() + frames;
}

void WaitSeconds::await_suspend(std::coroutine_handle<Routine::promise_type> h) const noexcept
{
    RoutineRecord* r = h.promise().record;
    r->leaf = h;
    r->wait = WaitKind::GAME_SECONDS;
    r->targetSeconds = Time::GameTime() + seconds;
}

void WaitRealSeconds::await_suspend(std::coroutine_handle<Routine::promise_type> h) const noexcept
{
    RoutineRecord* r = h.promise().record;
    r->leaf = h;
    r->wait = WaitKind::REAL_SECONDS;
    r->targetSeconds = Time::RealTime() + seconds;
}

void WaitUntil::await_suspend(std::coroutine_handle<Routine::promise_type> h) noexcept
{
    RoutineRecord* r = h.promise().record;
    r->leaf = h;
    r->wait = WaitKind::UNTIL;
    // The pointer stays valid because this awaiter lives in the suspended frame until the routine
    // resumes.
    r->condition = &condition;
}

// ---------------------------------------------------------------------------------------------
// Routines

std::uint64_t Routines::Start(const GameObject* owner, Routine routine)
{
    if (!routine.handle)
        return 0;
    if (spareRecords.empty())
    {
        recordStore.push_back(std::make_unique<RoutineRecord>());
        spareRecords.push_back(recordStore.back().get());
        // Both lists get room for every record here, so moving records between them later needs no
        // allocation.
        if (records.capacity() < recordStore.size())
            records.reserve(recordStore.size() * 2);
        if (spareRecords.capacity() < recordStore.size())
            spareRecords.reserve(recordStore.size() * 2);
    }
    RoutineRecord& r = *spareRecords.back();
    spareRecords.pop_back();
    r = RoutineRecord{};
    r.id = nextId++;
    r.owner = owner;
    r.top = routine.handle;
    r.leaf = routine.handle;
    // The record owns the frame from here on; otherwise the parameter's destructor would free it
    // too.
    routine.handle = nullptr;
    r.top.promise().record = &r;
    records.push_back(&r);
    RunChain(r);
    if (r.isDone)
    {
        // Finished before its first wait: free the frame now; the record goes in the next pass.
        Free(r);
        return 0;
    }
    return r.id;
}

// Only marks and frees; the record stays listed until the sweep in ResumeDue, so callers looping
// over the list are not disturbed.
void Routines::Stop(std::uint64_t id)
{
    for (RoutineRecord* r : records)
        if (r->id == id && !r->isStopped)
        {
            r->isStopped = true;
            // A running coroutine must not be destroyed. The one being resumed is just marked, and
            // runs on to its next wait or its end before the sweep frees it.
            if (r != executing)
                Free(*r);
        }
}

void Routines::StopOwnedBy(const GameObject* owner)
{
    if (!owner)
        return;
    for (RoutineRecord* r : records)
        if (r->owner == owner && !r->isStopped)
        {
            r->isStopped = true;
            if (r != executing)
                Free(*r);
        }
}

bool Routines::IsRunning(std::uint64_t id)
{
    // Ended records stay listed until the next sweep, so finding the id is not enough.
    for (const auto& r : records)
        if (r->id == id)
            return !r->isStopped && !r->isDone;
    return false;
}

std::size_t Routines::RunningCount()
{
    std::size_t n = 0;
    for (const auto& r : records)
        n += (!r->isStopped && !r->isDone) ? 1 : 0;
    return n;
}

void Routines::ResumeDue()
{
    // Routines started during the pass run at once in Start and wait for the next pass.
    const std::size_t n = records.size();
    for (std::size_t i = 0; i < n; ++i)
    {
        // Indexed and not iterated, because a resumed routine may call Start and make the vector
        // reallocate.
        RoutineRecord& r = *records[i];
        if (r.isStopped || r.isDone || !IsWaitOver(r))
            continue;
        RunChain(r);
    }
    // Removal waits until the loop is over, so the indices above stay valid. The order of the
    // remaining records is kept.
    std::erase_if(records,
                  [](RoutineRecord* r)
                  {
                      if (!r->isStopped && !r->isDone)
                          return false;
                      Free(*r);
                      spareRecords.push_back(r);
                      return true;
                  });
}

// Frees frames without regard to the one executing, so call it from outside any routine.
void Routines::Clear()
{
    for (RoutineRecord* r : records)
    {
        Free(*r);
        spareRecords.push_back(r);
    }
    records.clear();
}

} // namespace engine
