#pragma once

#include <cstddef>

/// Counts heap allocations made through global operator new (and Box2D's allocator) while counting is on.
/// Linked into the test and benchmark programs only; the game itself never replaces operator new.
namespace alloc_counter
{

/// Starts counting from zero.
void Start();
/// Stops counting and returns how many allocations were made since Start().
std::size_t Stop();
/// Allocations so far in the current count, without stopping it.
std::size_t Count();

} // namespace alloc_counter
