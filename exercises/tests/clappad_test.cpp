/*
 * Checks how key and mouse events become tap actions, and how the lamp picture follows the
 * animation of each tap. The key table runs every row on a fresh rules object, while the lamp test
 * keeps one object over four taps, because its picture depends on the taps before.
 */
#include "exercises/clappad.h"

#include <gtest/gtest.h>

namespace {

using ClapPad::tPadAction;

TEST(ClapPadRules, KeysAndButtonsBecomeTaps)
{
    struct Case {
        const char* what;
        int key;
        bool shift;
        bool autoRepeat;
        bool clapExercise;
        tPadAction down;
    };
    const Case cases[] = {
        {"space", ClapPad::kKeySpace, false, false, true, tPadAction::TapDown},
        {"repeated space", ClapPad::kKeySpace, false, true, true, tPadAction::None},
        {"space without claps", ClapPad::kKeySpace, false, false, false, tPadAction::None},
        {"tab", ClapPad::kKeyTab, false, false, false, tPadAction::CycleForward},
        {"shift tab", ClapPad::kKeyTab, true, false, true, tPadAction::CycleBackward},
        {"other key", 65, false, false, true, tPadAction::None},
    };
    for (const Case& c : cases) {
        tClapPadRules rules;
        EXPECT_EQ(rules.KeyDown(c.key, c.shift, c.autoRepeat, c.clapExercise), c.down) << c.what;
        // A release gives TapUp only in the row whose press gave TapDown; after an ignored press,
        // such as the auto-repeat, it must stay None.
        EXPECT_EQ(rules.KeyUp(c.key, false), c.down == tPadAction::TapDown ? tPadAction::TapUp : tPadAction::None)
            << c.what;
    }
    tClapPadRules rules;
    EXPECT_EQ(rules.MouseDown(true), tPadAction::TapDown);
    EXPECT_EQ(rules.MouseUp(false), tPadAction::None);
}

TEST(ClapPadRules, TheLampFlipsAtEachTapStart)
{
    tClapPadRules rules;
    EXPECT_EQ(rules.PictureIndex(), ClapPad::kPictureIdle);
    std::vector<int> pictures;
    for (int i = 0; i < 4; ++i) {
        rules.SetAnimation(true);
        pictures.push_back(rules.PictureIndex());
        rules.SetAnimation(false);
        pictures.push_back(rules.PictureIndex());
    }
    // Starts alternate 0, 1, 0, 1 and each end gives 2, so the flip has to survive
    // SetAnimation(false).
    EXPECT_EQ(pictures, (std::vector<int>{0, 2, 1, 2, 0, 2, 1, 2}));
}

}  // namespace
