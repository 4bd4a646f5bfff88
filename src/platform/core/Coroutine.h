#pragma once

// The coroutine library types. The browser build's standard library (libc++ 14) still has them only
// as <experimental/coroutine>, which its compiler also accepts; the names are brought into std so
// routines read the same on every build.
#if __has_include(<coroutine>)
#include <coroutine>
#else
#include <experimental/coroutine>
namespace std
{
using std::experimental::coroutine_handle;
using std::experimental::coroutine_traits;
using std::experimental::noop_coroutine;
using std::experimental::noop_coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
} // namespace std
#endif
