#pragma once

// The readers at the game's front doors, each as one fuzz target: a function that takes any bytes,
// hands them to the reader as a file would, and checks what a reader promises whatever it is given
// (it returns, it never crashes or hangs, and what it accepts is sound). libFuzzer drives them in the
// fuzz preset (fuzz/run.sh); the regression test runs them over every kept input in every build.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace fuzz
{

struct Target
{
    std::string_view name; ///< "json", "level", ...: the fuzzer is fuzz_<name>
    void (*run)(const std::uint8_t* data, std::size_t size);
    /// Folders (from the source tree's root, separated by spaces) whose files seed its corpus.
    std::string_view seedFolders;
};

/// Every target, in a fixed order.
std::span<const Target> Targets();
/// The target called `name`, or null.
const Target* FindTarget(std::string_view name);

} // namespace fuzz
