/*
 * Checks the model behind the choice of keys and root tones, which edits a small block: button
 * flags in bytes 0 to 11, a byte it must leave alone, then order, mode and root movement. Each
 * test loads a block with an exercise number and the caller's flags, then checks the model's state
 * or the block that Store returns.
 */
#include "setup/rootkeys.h"

#include <gtest/gtest.h>

using namespace RootsNkeys;

namespace {
// Builds a block with just the given flags set. It serves both as input and as the expected
// result, so comparisons cover byte 12 too.
tRootKeyBlock OnlyFlags(std::initializer_list<int> flags, int order = 0, int mode = 0, int movement = 0)
{
    tRootKeyBlock block{};
    for (const int f : flags)
        block[static_cast<std::size_t>(f)] = 1;
    block[12] = 0x5A;   // not the dialog's
    block[13] = static_cast<std::uint8_t>(order);
    block[14] = static_cast<std::uint8_t>(mode);
    block[15] = static_cast<std::uint8_t>(movement);
    return block;
}
}  // namespace

TEST(RootKeys, ReleasingTheLastButtonLeavesC)
{
    tRootKeyModel model;
    model.Load(OnlyFlags({9}), 1, true, true, true);
    // Releasing key 9, the only one down, would leave no key, so C is pressed in its place.
    model.ClickKey(9);
    EXPECT_TRUE(model.Keys().Down[kCFlag]);
    model.ClickKey(kCFlag);   // C alone: stays down
    EXPECT_TRUE(model.Keys().Down[kCFlag]);
    const tRootKeyBlock out = model.Store();
    EXPECT_EQ(out, OnlyFlags({kCFlag}));

    // Mode 1 opens the block with root tones, whose buttons follow the same fallback to C.
    model.Load(OnlyFlags({2}, 0, 1), 1, true, true, true);
    model.ClickTone(2);
    EXPECT_TRUE(model.Tones().Down[kCFlag]);
}

TEST(RootKeys, RootToneModeAndTheRootMovementList)
{
    tRootKeyModel model;
    model.Load(OnlyFlags({5, 6}, 1, 0, 2), 1, true, true, true);
    EXPECT_TRUE(model.RootMovementEnabled());
    EXPECT_EQ(model.RootMovement(), 2);
    // Switching to root tones replaces the chosen movement 2 with the root of the key and locks
    // the list.
    model.ChooseTones(true);
    EXPECT_FALSE(model.RootMovementEnabled());
    EXPECT_EQ(model.RootMovement(), kRootOfTheKey);
    EXPECT_FALSE(model.Keys().Visible);
    EXPECT_TRUE(model.Tones().Visible);
    model.ChooseTones(false);
    EXPECT_EQ(model.RootMovement(), kRootOfTheKey);   // kept when switching back
    EXPECT_TRUE(model.RootMovementEnabled());

    // Opened in root-tone mode: the stored movement shows and is stored again.
    model.Load(OnlyFlags({5, 6}, 2, 1, 2), 1, true, true, true);
    EXPECT_FALSE(model.RootMovementEnabled());
    EXPECT_EQ(model.RootMovement(), 2);
    EXPECT_EQ(model.Store(), OnlyFlags({5, 6}, 2, 1, 2));
}

TEST(RootKeys, CallerFlagsAndCaptions)
{
    struct Case {
        int exercise;
        bool keys, tones, movement;
        int caption;
    };
    // Exercise 7 gets a caption of its own; 1 and 3 share one. A false movement flag both hides
    // and disables the list.
    const Case cases[] = {{7, true, true, true, 1759}, {1, true, true, true, 1758}, {3, true, true, false, 1758}};
    for (const auto& c : cases) {
        tRootKeyModel model;
        model.Load(OnlyFlags({1}), c.exercise, c.keys, c.tones, c.movement);
        EXPECT_EQ(model.ToneRadioCaptionId(), c.caption);
        EXPECT_EQ(model.RootMovementVisible(), c.movement);
        EXPECT_EQ(model.RootMovementEnabled(), c.movement);
    }
}

TEST(RootKeys, DisabledSetKeepsItsFlagsAndByte12NeverChanges)
{
    struct Case {
        const char* what;
        tRootKeyBlock in;
        bool keys, tones;
    };
    const Case cases[] = {
        {"melody page, keys disabled", OnlyFlags({0, 3, 11}, 1, 0, 3), false, false},
        {"root-tone mode with root tones disabled", OnlyFlags({4, 7}, 0, 1, 1), false, false},
    };
    for (const auto& c : cases) {
        tRootKeyModel model;
        model.Load(c.in, 9, c.keys, c.tones, false);
        // Flag 0 is set in the first case and clear in the second, so a click taken by mistake
        // would show either way.
        model.ClickKey(0);   // a disabled button takes no click
        const tRootKeyBlock out = model.Store();
        for (int i = 0; i <= 14; ++i)
            EXPECT_EQ(out[static_cast<std::size_t>(i)], c.in[static_cast<std::size_t>(i)]) << c.what << " " << i;
        EXPECT_EQ(out[15], c.in[15]) << c.what;   // loaded after the mode rule: kept
    }
    tRootKeyModel model;
    model.Load(OnlyFlags({1, 2}), 1, true, true, true);
    model.ClickKey(3);
    model.SelectOrder(2);
    // Only flag 3 and the order byte may differ from the loaded block.
    const tRootKeyBlock out = model.Store();
    EXPECT_EQ(out[12], 0x5A);
    EXPECT_EQ(out, OnlyFlags({1, 2, 3}, 2));
}
