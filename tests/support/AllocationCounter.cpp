#include "AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace
{
std::atomic<bool> isCounting{false};
std::atomic<std::size_t> allocations{0};

// With TORVANE_ABORT_ON_COUNTED_ALLOCATION set, the first counted allocation aborts, so a debugger
// shows where it came from: TORVANE_ABORT_ON_COUNTED_ALLOCATION=1 gdb -batch -ex run -ex bt --args ...
bool ShouldAbortOnCount()
{
    static const bool shouldAbort = std::getenv("TORVANE_ABORT_ON_COUNTED_ALLOCATION") != nullptr;
    return shouldAbort;
}

void* Allocate(std::size_t size)
{
    if (isCounting.load(std::memory_order_relaxed))
    {
        if (ShouldAbortOnCount())
            std::abort();
        allocations.fetch_add(1, std::memory_order_relaxed);
    }
    void* p = std::malloc(size ? size : 1);
    if (!p)
        throw std::bad_alloc();
    return p;
}

void* AllocateNoThrow(std::size_t size) noexcept
{
    if (isCounting.load(std::memory_order_relaxed))
        allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size ? size : 1);
}

void* AllocateAligned(std::size_t size, std::align_val_t align)
{
    if (isCounting.load(std::memory_order_relaxed))
        allocations.fetch_add(1, std::memory_order_relaxed);
    const std::size_t a = static_cast<std::size_t>(align);
    // aligned_alloc wants a size that is a multiple of the alignment.
    void* p = std::aligned_alloc(a, ((size ? size : 1) + a - 1) / a * a);
    if (!p)
        throw std::bad_alloc();
    return p;
}
} // namespace

namespace alloc_counter
{
void Start()
{
    allocations = 0;
    isCounting = true;
}

std::size_t Stop()
{
    isCounting = false;
    return allocations.load();
}

std::size_t Count()
{
    return allocations.load();
}
} // namespace alloc_counter

// Box2D takes its memory through b2Alloc_Default (its block and stack allocators grow through it).
// The shared library calls it through the dynamic linker, so this definition replaces the
// library's in every program that links the counter, and the count covers Box2D's heap use too.
// Box2D frees through free(), which matches the malloc in Allocate.
void* b2Alloc_Default(int size)
{
    return Allocate(static_cast<std::size_t>(size > 0 ? size : 1));
}

// Every replaceable form, so that no allocation escapes the count and each new meets its own delete.
void* operator new(std::size_t size)
{
    return Allocate(size);
}
void* operator new[](std::size_t size)
{
    return Allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return AllocateNoThrow(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return AllocateNoThrow(size);
}
void* operator new(std::size_t size, std::align_val_t align)
{
    return AllocateAligned(size, align);
}
void* operator new[](std::size_t size, std::align_val_t align)
{
    return AllocateAligned(size, align);
}
void* operator new(std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept
{
    try
    {
        return AllocateAligned(size, align);
    }
    catch (...)
    {
        return nullptr;
    }
}
void* operator new[](std::size_t size, std::align_val_t align, const std::nothrow_t& tag) noexcept
{
    return operator new(size, align, tag);
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept
{
    std::free(p);
}
