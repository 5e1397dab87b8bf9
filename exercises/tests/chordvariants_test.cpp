/*
 * Checks how a chord, given as semitone offsets, is expanded in place into its inversions (mode 1)
 * or its other voicings (mode 2). The source chord comes first in the array and the variants are
 * appended after it, so expected sizes include it. Voicings follow tables of tone orderings, which
 * the last test compares with a full list of permutations.
 */
#include "exercises/chordvariants.h"

#include <algorithm>
#include <numeric>

#include <gtest/gtest.h>

namespace {

// Tones are filled from index 0 and count grows with them; offsets must fit a signed byte.
tChordItem Chord(std::initializer_list<int> offsets)
{
    tChordItem item;
    for (int offset : offsets)
        item.tones[item.count++].pitch = static_cast<std::int8_t>(offset);
    return item;
}

std::vector<int> Offsets(const tChordItem& item)
{
    std::vector<int> offsets;
    for (int i = 0; i < item.count; ++i)
        offsets.push_back(item.tones[static_cast<std::size_t>(i)].pitch);
    return offsets;
}

TEST(ChordVariants, InversionsOfTriadAndSeventh)
{
    std::vector<tChordItem> triad{Chord({0, 4, 7})};
    ChordVoicings(triad, 1);
    ASSERT_EQ(triad.size(), 3u);
    // Each inversion moves the lowest tone up an octave: 0 4 7 becomes 4 7 12, then 7 12 16.
    EXPECT_EQ(Offsets(triad[1]), (std::vector<int>{4, 7, 12}));
    EXPECT_EQ(Offsets(triad[2]), (std::vector<int>{7, 12, 16}));

    std::vector<tChordItem> seventh{Chord({0, 4, 7, 10})};
    ChordVoicings(seventh, 1);
    ASSERT_EQ(seventh.size(), 4u);
    // Raising three tones in turn would give 10 12 16 19; the expected chord is the same one an
    // octave lower.
    EXPECT_EQ(Offsets(seventh[3]), (std::vector<int>{-2, 0, 4, 7}));
}

TEST(ChordVariants, TriadVoicingsRaiseTonesAbovePredecessors)
{
    std::vector<tChordItem> triad{Chord({0, 4, 7})};
    ChordVoicings(triad, 2);
    ASSERT_EQ(triad.size(), 4u);
    // Orderings (1 3 2), (2 1 3), (3 2 1).
    EXPECT_EQ(Offsets(triad[1]), (std::vector<int>{0, 7, 16}));
    // Ordering 2 1 3 starts on 4, lifts 0 to 12 to clear it, then 7 to 19. In 3 2 1 the root needs
    // two octaves: 7, 16, 24.
    EXPECT_EQ(Offsets(triad[2]), (std::vector<int>{4, 12, 19}));
    EXPECT_EQ(Offsets(triad[3]), (std::vector<int>{7, 16, 24}));
}

TEST(ChordVariants, FiveToneChordsKeepTheirRootAtTheBottom)
{
    std::vector<tChordItem> ninth{Chord({0, 4, 7, 10, 14})};
    ChordVoicings(ninth, 1);
    ASSERT_EQ(ninth.size(), 4u);
    for (std::size_t k = 1; k < ninth.size(); ++k) {
        const std::vector<int> offsets = Offsets(ninth[k]);
        EXPECT_EQ(*std::min_element(offsets.begin(), offsets.end()) % 12, 0) << k;
        EXPECT_TRUE(std::is_sorted(offsets.begin(), offsets.end())) << k;
        EXPECT_EQ(offsets.size(), 5u);
    }
    std::vector<tChordItem> voiced{Chord({0, 4, 7, 10, 14})};
    ChordVoicings(voiced, 2);
    // The root is fixed, so only four tones are reordered: the 20 orderings for four tones plus
    // the source chord make 21.
    ASSERT_EQ(voiced.size(), 21u);
    for (std::size_t k = 1; k < voiced.size(); ++k)
        EXPECT_EQ(voiced[k].tones[0].pitch % 12, 0) << k;   // the root stays the lowest tone
}

TEST(ChordVariants, OtherModesAndEmptyArraysChangeNothing)
{
    std::vector<tChordItem> triad{Chord({0, 4, 7})};
    ChordVoicings(triad, 0);
    ChordVoicings(triad, 3);
    EXPECT_EQ(triad.size(), 1u);
    std::vector<tChordItem> none;
    ChordVoicings(none, 1);
    EXPECT_TRUE(none.empty());
}

TEST(ChordVariants, OrderingTablesLeaveOutTheRotations)
{
    // Each table holds m! orderings less the m rotations of the identity, itself included: 6 - 3,
    // 24 - 4 and 120 - 5.
    for (const auto& [m, expected] : {std::pair{3, 3}, std::pair{4, 20}, std::pair{5, 115}}) {
        std::vector<std::array<std::uint8_t, 5>> all;
        std::array<std::uint8_t, 5> p{};
        // Only the first m places are filled; the rest stay 0, and table rows must do the same to
        // compare equal. The ascending start lets next_permutation visit every ordering.
        std::iota(p.begin(), p.begin() + m, std::uint8_t{1});
        do {
            all.push_back(p);
        } while (std::next_permutation(p.begin(), p.begin() + m));
        const auto& table = ChordVariants::VoicingOrders(m);
        ASSERT_EQ(static_cast<int>(table.size()), expected) << m;
        EXPECT_TRUE(std::is_sorted(table.begin(), table.end())) << m;
        // Every permutation is in the table or a rotation of the identity.
        int rotations = 0;
        for (const auto& q : all)
            if (std::find(table.begin(), table.end(), q) == table.end())
                ++rotations;
        EXPECT_EQ(rotations, m) << m;
    }
    // Sizes without a table give an empty one.
    EXPECT_TRUE(ChordVariants::VoicingOrders(6).empty());
}

}  // namespace
