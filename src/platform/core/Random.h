#pragma once

#include <cstdint>

namespace engine
{

/// A seedable random source (xoshiro128**, seeded through splitmix64): the same seed gives the same
/// draws on every machine. The game's rules draw from the one shared source, Random::Game(), so a
/// seed replays a battle exactly; looks that must not disturb the rules (particles, idle sway)
/// draw from Random::Looks().
class Random
{
public:
    explicit Random(std::uint64_t seed = 1) { Seed(seed); }

    void Seed(std::uint64_t seed);

    // the two draws of the game
    /// A uniform integer in [minInclusive, maxExclusive): the upper end is never drawn.
    /// Returns minInclusive when the range is empty.
    int Range(int minInclusive, int maxExclusive);
    /// A uniform float in [minInclusive, maxInclusive]: both ends can be drawn.
    float Range(float minInclusive, float maxInclusive);
    /// A uniform float in [0, 1], both ends included.
    float Value();

    /// The raw next 32 bits.
    std::uint32_t NextBits();

    /// The shared source of the game's rules.
    static Random& Game();
    /// A separate source for presentation only.
    static Random& Looks();

private:
    std::uint32_t state[4];
};

} // namespace engine
