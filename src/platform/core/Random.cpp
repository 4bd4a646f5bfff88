/*
 * Turns a 64-bit seed into four words of state and draws integers and floats from them. Each draw
 * goes through NextBits, which advances the state, so a sequence depends on the seed and on the
 * order and kind of the calls. The shared sources start from fixed seeds until Seed is called on
 * them.
 */
#include "platform/core/Random.h"

namespace engine
{

namespace
{
// Advances x through the reference, so successive calls in Seed give different words.
std::uint64_t SplitMix64(std::uint64_t& x)
{
    std::uint64_t z = (x += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

// k must be 1 to 31; with 0 the right shift by 32 would be undefined.
std::uint32_t RotateLeft(std::uint32_t x, int k)
{
    return (x << k) | (x >> (32 - k));
}
} // namespace

void Random::Seed(std::uint64_t seed)
{
    std::uint64_t x = seed;
    const std::uint64_t a = SplitMix64(x);
    const std::uint64_t b = SplitMix64(x);
    state[0] = static_cast<std::uint32_t>(a);
    state[1] = static_cast<std::uint32_t>(a >> 32);
    state[2] = static_cast<std::uint32_t>(b);
    state[3] = static_cast<std::uint32_t>(b >> 32);
    // An all-zero state would only ever produce zeros.
    if ((state[0] | state[1] | state[2] | state[3]) == 0)
        state[0] = 1;
}

std::uint32_t Random::NextBits()
{
    // The result and t use state[1] before the steps below change it; their order is part of the
    // algorithm.
    const std::uint32_t result = RotateLeft(state[1] * 5, 7) * 9;
    const std::uint32_t t = state[1] << 9;
    state[2] ^= state[0];
    state[3] ^= state[1];
    state[1] ^= state[2];
    state[0] ^= state[3];
    state[2] ^= t;
    state[3] = RotateLeft(state[3], 11);
    return result;
}

int Random::Range(int minInclusive, int maxExclusive)
{
    // An empty range consumes no draw.
    if (maxExclusive <= minInclusive)
        return minInclusive;
    // Lemire's multiply-shift with rejection: unbiased for every range size.
    const std::uint32_t span =
        static_cast<std::uint32_t>(static_cast<std::int64_t>(maxExclusive) - minInclusive);
    // The high half is the offset: Range(-2, 3) has span 5, and a draw of 2^31 gives high half 2,
    // so the result is 0.
    std::uint64_t m = static_cast<std::uint64_t>(NextBits()) * span;
    std::uint32_t low = static_cast<std::uint32_t>(m);
    if (low < span)
    {
        // This is 2^32 mod span, 1 for span 5. It is below span, so the division is skipped when
        // low >= span.
        const std::uint32_t threshold = (0u - span) % span;
        while (low < threshold)
        {
            m = static_cast<std::uint64_t>(NextBits()) * span;
            low = static_cast<std::uint32_t>(m);
        }
    }
    return static_cast<int>(static_cast<std::int64_t>(minInclusive) + static_cast<std::int64_t>(m >> 32));
}

float Random::Value()
{
    // 24 random bits over 2^24 - 1 steps: 0 and 1 are both reachable, every float step equal.
    constexpr float STEPS = 16777215.f;
    return static_cast<float>(NextBits() >> 8) / STEPS;
}

float Random::Range(float minInclusive, float maxInclusive)
{
    const float t = Value();
    // Returns the upper end itself, as the formula below could miss it by rounding.
    if (t >= 1.f)
        return maxInclusive;
    return minInclusive + (maxInclusive - minInclusive) * t;
}

Random& Random::Game()
{
    static Random game(1);
    return game;
}

Random& Random::Looks()
{
    static Random looks(2);
    return looks;
}

} // namespace engine
