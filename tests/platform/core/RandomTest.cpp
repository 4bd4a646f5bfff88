/*
 * Checks repeatable draws from a seed and the two kinds of range: integers leave out the upper
 * end, floats may reach it. The seeds are fixed, so each run sees the same draws and the
 * statistical limits cannot fail by chance.
 */
#include "platform/core/Random.h"

#include <gtest/gtest.h>

#include <vector>

using engine::Random;

TEST(Random, SameSeedGivesTheSameDraws)
{
    Random a(42), b(42), c(43);
    bool differsFromOtherSeed = false;
    for (int i = 0; i < 100; ++i)
    {
        const int x = a.Range(0, 1000);
        EXPECT_EQ(x, b.Range(0, 1000));
        differsFromOtherSeed |= x != c.Range(0, 1000);
    }
    EXPECT_TRUE(differsFromOtherSeed);
}

TEST(Random, IntegerRangeExcludesItsUpperEndAndCoversTheRest)
{
    Random r(7);
    std::vector<int> seen(3, 0);
    for (int i = 0; i < 3000; ++i)
    {
        const int v = r.Range(-1, 2);
        ASSERT_GE(v, -1);
        ASSERT_LT(v, 2);
        // Shifts -1, 0 and 1 to the indices 0 to 2; 3000 draws give about 1000 each.
        seen[v + 1]++;
    }
    for (int count : seen)
        EXPECT_GT(count, 800);
    EXPECT_EQ(r.Range(5, 5), 5) << "an empty range gives its lower end";
}

TEST(Random, FloatRangeIncludesBothEnds)
{
    Random r(9);
    float lo = 1.f, hi = 0.f;
    for (int i = 0; i < 200000; ++i)
    {
        const float v = r.Range(0.f, 1.f);
        ASSERT_GE(v, 0.f);
        ASSERT_LE(v, 1.f);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    EXPECT_LT(lo, 1e-4f);
    EXPECT_GT(hi, 1.f - 1e-4f);
}
