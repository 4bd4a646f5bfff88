// The libFuzzer entry of one target; TORVANE_FUZZ_TARGET names it (one executable per target).

#include "FuzzTargets.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const fuzz::Target* target = fuzz::FindTarget(TORVANE_FUZZ_TARGET);
    if (!target)
    {
        std::fprintf(stderr, "no fuzz target named %s\n", TORVANE_FUZZ_TARGET);
        std::abort();
    }
    target->run(data, size);
    return 0;
}
