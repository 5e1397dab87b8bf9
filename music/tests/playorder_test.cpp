/*
 * Checks play orders and the lists of input records. The random orders are made predictable in two
 * ways: a scripted source gives exact draws, and a seeded one is checked only for being a
 * permutation. Each source is installed before the play type that draws from it is built.
 */
#include "music/playorder.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "platform/random.h"

namespace {

// Hands out a fixed sequence of draws.
class ScriptedRandom final : public Rand::IRandom {
public:
    explicit ScriptedRandom(std::vector<int> draws) : m_draws(std::move(draws)) {}
    int below(int n) override
    {
        // Once the script runs out, or a draw does not fit below n, the answer is 0, so a test
        // need list draws only up to the last non-zero one.
        const int value = m_next < m_draws.size() ? m_draws[m_next++] : 0;
        return value < n ? value : 0;
    }

private:
    std::vector<int> m_draws;
    std::size_t m_next = 0;
};

using Order = std::vector<std::uint8_t>;

}  // namespace

TEST(PlayType, FixedOrders)
{
    const tPlayType ascending(pcAscending, 0, 0, 2);
    EXPECT_EQ(ascending.GetPlayOrder(4), (Order{0, 1, 2, 3}));
    EXPECT_EQ(ascending.GetRandomOrder(3), (Order{0, 1, 2}));   // never shuffled
    EXPECT_EQ(ascending.Options[2], 2);
}

TEST(PlayType, RandomOrderIsDrawnOnceAndFiltered)
{
    // Draws from pools of 12, 11, ...: the permutation 11 0 10 1 2 3 4 5 6 7 8 9.
    ScriptedRandom draws({11, 0, 9});
    Rand::ScopedRandom scoped(draws);
    tPlayType type(pcRandom);
    EXPECT_EQ(type.StoredOrder(), (Order{11, 0, 10, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    // The stored order is filtered to values below 3: 11 0 10 1 2 ... leaves 0 1 2.
    EXPECT_EQ(type.GetRandomOrder(3), (Order{0, 1, 2}));
    EXPECT_EQ(type.GetPlayOrder(12), type.StoredOrder());
    // Beyond the twelve stored entries the extra indices follow in ascending order.
    auto longer = type.StoredOrder();
    longer.push_back(12);
    longer.push_back(13);
    EXPECT_EQ(type.GetRandomOrder(14), longer);
}

TEST(PlayType, AssignDrawsItsOwnOrder)
{
    Rand::ScopedRandom seeded(7);
    tPlayType source(pcRandom, 1, 2, 3);
    tPlayType copy;
    copy.Assign(&source);
    EXPECT_EQ(copy.PlayChoice(), pcRandom);
    EXPECT_EQ(copy.Options, source.Options);
    // Sorting makes the check independent of which order was drawn.
    auto sorted = copy.StoredOrder();
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, tPlayType::GetIdentityOrder(12));
    // A null source leaves the play choice as it was.
    copy.Assign(nullptr);
    EXPECT_EQ(copy.PlayChoice(), pcRandom);
}

TEST(InputRecords, ListsOwnTheirItemsAndItemsClone)
{
    tListOfPitch pitches;
    auto item = std::make_unique<tPitchItem>();
    item->StartTime = 120;
    item->Pitch = 64;
    item->Samples[511] = 9;
    pitches.Add(std::move(item));
    auto clone = pitches.LastPitchItem()->Clone();
    EXPECT_EQ(clone->StartTime, 120);
    EXPECT_EQ(clone->Samples[511], 9);
    EXPECT_NE(clone.get(), pitches.GetPitchItem(0));

    tListOfClaps claps;
    claps.Add(std::make_unique<tClap>());
    EXPECT_EQ(claps.LastClap()->MatchedNote, -1);
    EXPECT_EQ(claps.GetClap(0), claps.LastClap());
}
