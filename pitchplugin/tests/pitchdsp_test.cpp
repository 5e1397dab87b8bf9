/*
 * Checks the transfers between a ring buffer and linear arrays: wrapping, rounding of positions,
 * negation, clearing and adding. The reads use a ring whose values equal their indices, so each
 * output value shows where it came from; the write tests compare the ring itself afterwards.
 * Arguments run ring length, ring, position and count, followed by linear offset and array where
 * data is moved.
 */
#include "pitchplugin/pitchdsp.h"

#include <vector>

#include <gtest/gtest.h>

namespace {

constexpr int kRing = 2176;

// Ring values that name their own index.
std::vector<float> IndexRing()
{
    // Whole numbers up to 2175 are exact in float, so the tests can compare for equality.
    std::vector<float> ring(kRing);
    for (int i = 0; i < kRing; ++i)
        ring[i] = static_cast<float>(i);
    return ring;
}

}  // namespace

// A negative position counts back from the ring's end: -256 + 2176 is 1920. Position and linear
// offset drop to a multiple of four, so 299 becomes 296. The -1 filling marks output that was not
// written.
TEST(PitchDsp, ReadFromRingWrapsAndRoundsToGroups)
{
    const std::vector<float> ring = IndexRing();
    // -256 / 512: 1920..2175 then 0..255.
    {
        std::vector<float> out(512, -1.0f);
        PitchDsp::ReadFromRing(kRing, ring.data(), -256, 512, 0, out.data());
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ(out[i], 1920.0f + i) << i;
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ(out[256 + i], static_cast<float>(i)) << i;
    }
    // 299 / 20: the span rounds down to 296..315.
    {
        std::vector<float> out(24, -1.0f);
        PitchDsp::ReadFromRing(kRing, ring.data(), 299, 20, 0, out.data());
        for (int i = 0; i < 20; ++i)
            ASSERT_EQ(out[i], 296.0f + i) << i;
        EXPECT_EQ(out[20], -1.0f);
    }
    // A linear offset of 171 lands at 168.
    {
        std::vector<float> out(200, -1.0f);
        PitchDsp::ReadFromRing(kRing, ring.data(), 0, 20, 171, out.data());
        EXPECT_EQ(out[167], -1.0f);
        EXPECT_EQ(out[168], 0.0f);
        EXPECT_EQ(out[187], 19.0f);
        EXPECT_EQ(out[188], -1.0f);
    }
    // A position one ring length above wraps too.
    {
        std::vector<float> out(8, -1.0f);
        PitchDsp::ReadFromRing(kRing, ring.data(), kRing + 8, 8, 0, out.data());
        EXPECT_EQ(out[0], 8.0f);
        EXPECT_EQ(out[7], 15.0f);
    }
}

// Both reads cross the ring's end after 256 samples. Negating the value at index 0 may give -0,
// which compares equal to 0.
TEST(PitchDsp, NegatedReadAndScalarReadMatchTheRing)
{
    const std::vector<float> ring = IndexRing();
    std::vector<float> neg(512), scalar(512);
    PitchDsp::InitVectorConstants();
    PitchDsp::ReadNegatedFromRing(kRing, ring.data(), -256, 512, 0, neg.data());
    PitchDsp::ReadFromRingScalar(kRing, ring.data(), -256, 512, 0, scalar.data());
    for (int i = 0; i < 512; ++i) {
        const float expected = static_cast<float>(i < 256 ? 1920 + i : i - 256);
        ASSERT_EQ(scalar[i], expected) << i;
        ASSERT_EQ(neg[i], -expected) << i;
    }
}

TEST(PitchDsp, WritesStayInsideTheirSpan)
{
    struct Case {
        const char* name;
        int position, count;
        bool vector;
        int firstWritten, lastWritten;   // a run that wraps lists two ranges below
        int wrapEnd;                     // last index written at the ring's start, -1 for none
    };
    // The wrapped end follows from position + count - 2176: 2100 + 128 leaves 52, so index 51 is
    // the last. 2048 + 128 stops exactly at the ring's length and must not touch index 0.
    const Case cases[] = {
        {"copy 2048/128", 2048, 128, false, 2048, 2175, -1},
        {"copy 2100/128 wraps", 2100, 128, false, 2100, 2175, 51},
        {"vector copy 2048/256 wraps", 2048, 256, true, 2048, 2175, 127},
        {"copy -128/64", -128, 64, false, 2048, 2111, -1},
    };
    for (const auto& c : cases) {
        std::vector<float> ring(kRing, 0.0f);
        std::vector<float> linear(256, 1.0f);
        if (c.vector)
            PitchDsp::CopyToRingVector(kRing, ring.data(), c.position, c.count, 0, linear.data());
        else
            PitchDsp::CopyToRing(kRing, ring.data(), c.position, c.count, 0, linear.data());
        for (int i = 0; i < kRing; ++i) {
            // With wrapEnd at -1 the second part is false for every i.
            const bool inRun = (i >= c.firstWritten && i <= c.lastWritten) || i <= c.wrapEnd;
            ASSERT_EQ(ring[i], inRun ? 1.0f : 0.0f) << c.name << " i=" << i;
        }
    }
}

TEST(PitchDsp, ClearAndAccumulate)
{
    std::vector<float> ring(16, 2.0f);
    const std::vector<float> linear = {1, 2, 3, 4, 5, 6, 7, 8};
    PitchDsp::InitVectorConstants();
    PitchDsp::ClearRing(16, ring.data(), 12, 8);            // 12..15 then 0..3
    // Position 6 is no multiple of four, yet the scalar form has to clear exactly that value.
    PitchDsp::ClearRingScalar(16, ring.data(), 6, 1);
    const std::vector<float> cleared = {0, 0, 0, 0, 2, 2, 0, 2, 2, 2, 2, 2, 0, 0, 0, 0};
    EXPECT_EQ(ring, cleared);

    std::vector<float> acc(8, 1.0f);
    // acc keeps its values from call to call: acc[0] goes 1 + 3 = 4, then 4 + 5 = 9, then 9 - 2 *
    // 3 = 3.
    PitchDsp::AddToRing(8, acc.data(), 6, 4, 0, linear.data());          // 6, 7, 0, 1
    EXPECT_EQ(acc, (std::vector<float>{4, 5, 1, 1, 1, 1, 2, 3}));
    PitchDsp::AddToRingVector(8, acc.data(), 4, 8, 0, linear.data());    // 4..7 then 0..3
    EXPECT_EQ(acc, (std::vector<float>{9, 11, 8, 9, 2, 3, 5, 7}));
    PitchDsp::MultiplyAddToRing(8, acc.data(), 0, 2, 2, linear.data(), -2.0f);
    EXPECT_EQ(acc[0], 3.0f);
    EXPECT_EQ(acc[1], 3.0f);
}
