/*
 * Pins down the seeded random source: the range of its draws, the exact sequence for a seed, and
 * the temporary replacement of the source that Random() returns. Seeds are fixed throughout, so a
 * result repeats from run to run.
 */
#include "platform/random.h"

#include <array>
#include <vector>

#include <gtest/gtest.h>

using namespace Rand;

TEST(Random, BelowZeroOrOneIsZero)
{
    RandomSource source(12345);
    for (const int n : {0, 1, -1, -1000})
        EXPECT_EQ(source.below(n), 0) << n;
}

TEST(Random, SameSeedSameSequenceWithinRange)
{
    RandomSource a(7), b(7), c(8);
    bool differs = false;
    for (int i = 0; i < 1000; ++i) {
        const int n = 1 + i % 50;
        const int x = a.below(n);
        ASSERT_EQ(x, b.below(n));
        ASSERT_GE(x, 0);
        ASSERT_LT(x, n);
        // The operator does not short-circuit, so c draws in each round and keeps step with a and
        // b. Rounds with n equal to 1 give zero for all three.
        differs |= x != c.below(n);
    }
    EXPECT_TRUE(differs);
}

TEST(Random, SequenceIsFixedForASeed)
{
    // The generator's output is part of what a seeded test relies on; it must
    // not change with the compiler or standard library.
    RandomSource source(0);
    std::vector<int> got;
    for (int i = 0; i < 5; ++i)
        got.push_back(source.below(1000));
    // seed 0 -> 1 -> 134775814 -> ...; value = seed * 1000 >> 32
    std::uint32_t seed = 0;
    std::vector<int> expected;
    for (int i = 0; i < 5; ++i) {
        // Unsigned arithmetic wraps at 32 bits, as the sequence requires. The product below is
        // widened to 64 bits first: 134775814 * 1000 >> 32 is 31, the second value.
        seed = seed * 134775813u + 1u;
        expected.push_back(static_cast<int>((static_cast<std::uint64_t>(seed) * 1000u) >> 32));
    }
    EXPECT_EQ(got, expected);
    EXPECT_EQ(expected[0], 0);
    EXPECT_EQ(expected[1], 31);
}

TEST(Random, EveryValueOfASmallRangeComesUp)
{
    RandomSource source(99);
    // Six thousand draws average 1000 for each value, so the bound of 800 leaves room for an
    // uneven spread.
    std::array<int, 6> counts{};
    for (int i = 0; i < 6000; ++i)
        ++counts[static_cast<std::size_t>(source.below(6))];
    for (const int count : counts)
        EXPECT_GT(count, 800);
}

TEST(Random, ScopedSourceIsUsedAndRestored)
{
    IRandom& before = Random();
    {
        ScopedRandom scope(42);
        // A separate source with the same seed predicts what the replaced one must return.
        RandomSource reference(42);
        EXPECT_NE(&Random(), &before);
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ(Random().below(100), reference.below(100));
    }
    EXPECT_EQ(&Random(), &before);
}
