/*
 * Stores a callable of a given signature in a fixed buffer and hides its type behind a table of
 * functions. The templated constructor builds the callable in storage and points ops at the table
 * for its type; calling, copying, moving and destroying then go through that table. One rule ties
 * the two fields together: ops is non-null only while storage holds a live callable, so code that
 * changes one must keep the other in step.
 */
#pragma once

#include "platform/core/Log.h"

#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

namespace engine
{

template <class Signature, std::size_t CAPACITY = 48> class SmallFunction;

/// A callable kept inside the object itself, never on the heap: what scheduled calls, tweens and
/// events hold, so that queuing one during a step allocates nothing. A callable whose captures do
/// not fit CAPACITY bytes fails to compile; capture a pointer to a larger state instead.
template <class R, class... Args, std::size_t CAPACITY> class SmallFunction<R(Args...), CAPACITY>
{
public:
    SmallFunction() = default;
    SmallFunction(std::nullptr_t) {}

    // Without this condition, copying a non-const SmallFunction would pick this template over the
    // copy constructor and try to wrap the wrapper in itself.
    template <class F, class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, SmallFunction>>>
    SmallFunction(F&& f)
    {
        using Fn = std::decay_t<F>;
        static_assert(sizeof(Fn) <= CAPACITY, "captures too large for SmallFunction: capture a pointer");
        static_assert(alignof(Fn) <= alignof(std::max_align_t), "over-aligned callable");
        // The move operations are noexcept, so a callable that threw while being moved would end
        // the program.
        static_assert(std::is_nothrow_move_constructible_v<Fn>, "callable must be nothrow-movable");
        new (storage) Fn(std::forward<F>(f));
        ops = &OpsFor<Fn>::table;
    }

    SmallFunction(const SmallFunction& o)
    {
        if (o.ops)
        {
            o.ops->copy(storage, o.storage);
            ops = o.ops;
        }
    }
    SmallFunction(SmallFunction&& o) noexcept
    {
        if (o.ops)
        {
            o.ops->move(storage, o.storage);
            ops = o.ops;
            // The source still holds a moved-from callable, which has to be destroyed; this also
            // leaves the source empty.
            o.Reset();
        }
    }
    SmallFunction& operator=(const SmallFunction& o)
    {
        if (this != &o)
        {
            // ops is null from here until the copy has succeeded, so if the copy throws, the
            // destructor does not try to destroy a callable that was never built.
            Reset();
            if (o.ops)
            {
                o.ops->copy(storage, o.storage);
                ops = o.ops;
            }
        }
        return *this;
    }
    SmallFunction& operator=(SmallFunction&& o) noexcept
    {
        if (this != &o)
        {
            Reset();
            if (o.ops)
            {
                o.ops->move(storage, o.storage);
                ops = o.ops;
                o.Reset();
            }
        }
        return *this;
    }
    ~SmallFunction() { Reset(); }

    /// Calls the held callable. Precondition: not empty.
    R operator()(Args... args) const
    {
        TORVANE_ASSERT(ops != nullptr, "calling an empty SmallFunction");
        // The cast allows a callable with a non-const call operator, such as a mutable lambda, to
        // be held and called here.
        return ops->call(const_cast<unsigned char*>(storage), std::forward<Args>(args)...);
    }

    explicit operator bool() const { return ops != nullptr; }

    void Reset()
    {
        if (ops)
            ops->destroy(storage);
        ops = nullptr;
    }

private:
    struct Ops
    {
        R (*call)(void*, Args&&...);
        void (*copy)(void*, const void*);
        void (*move)(void*, void*);
        void (*destroy)(void*);
    };

    template <class Fn> struct OpsFor
    {
        static R Call(void* p, Args&&... args) { return (*static_cast<Fn*>(p))(std::forward<Args>(args)...); }
        static void Copy(void* dst, const void* src)
        {
            // The table needs Copy for each callable type, so this must compile for move-only ones
            // too. They can be held and moved; copying one asserts at run time.
            if constexpr (std::is_copy_constructible_v<Fn>)
                new (dst) Fn(*static_cast<const Fn*>(src));
            else
                TORVANE_ASSERT(false, "copying a move-only SmallFunction");
        }
        static void Move(void* dst, void* src) { new (dst) Fn(std::move(*static_cast<Fn*>(src))); }
        static void Destroy(void* p) { static_cast<Fn*>(p)->~Fn(); }
        static constexpr Ops table{&Call, &Copy, &Move, &Destroy};
    };

    alignas(std::max_align_t) unsigned char storage[CAPACITY];
    const Ops* ops = nullptr;
};

} // namespace engine
