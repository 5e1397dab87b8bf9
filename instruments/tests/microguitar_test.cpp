/*
 * Tests the geometry of the on-screen guitar neck: fret positions, hit testing and the list of
 * shapes to draw. The neck reads its string instrument from the global profiles, so a
 * tProfilesScope has to exist before it is used. ComputeFretPositions comes next, because
 * PositionToNote and Layout work on the positions it leaves behind. Expected values are calculated
 * from the neck size, not compared with a picture.
 */
#include "instruments/microguitar.h"

#include <cmath>

#include <gtest/gtest.h>

#include "music/profiles.h"

namespace {

// The global profiles with one string instrument chosen.
struct tProfilesScope {
    tCXProfiles profiles;
    explicit tProfilesScope(tStringScheme scheme, bool leftHanded = false)
    {
        ProfilesUnit::SetProfiles(&profiles);
        profiles.SelectStringInstrument(scheme);
        profiles.LeftHanded = leftHanded;
    }
    // Resets to null and not to the previous profiles, so two scopes must not overlap. Without the
    // reset the global pointer would refer to a destroyed member.
    ~tProfilesScope() { ProfilesUnit::SetProfiles(nullptr); }
};

tToneItem Written(int pitch)
{
    // Only the pitch is set, and it has to fit a signed byte.
    return {static_cast<std::int8_t>(pitch), 0, 0, 0};
}

}  // namespace

TEST(ScreenGuitar, FretRuleIsTruncated)
{
    tProfilesScope scope(stGuitar6Str);
    tGuitarBase neck;
    neck.ComputeFretPositions(60, 300, 12);
    EXPECT_EQ(neck.FretPositions[0], 8);
    // The twelfth fret halves the string, so the 289 usable pixels are half of the scale: 578.
    // Fret 1 is at 578 x (1 - 0.9439) = 32.4, cut to 32, plus 8 for the nut.
    const double scale = 578.0;   // (300 - 11) / (1 - 2 / 4)
    // Positions are filled up to fret 24 although the neck shows 12.
    for (int i = 1; i <= 24; ++i) {
        const double exact = scale - scale * std::pow(2.0, -i / 12.0);
        // The small tolerance absorbs floating-point error where the exact value is a whole
        // number, as at fret 12 with 289.
        EXPECT_LE(neck.FretPositions[i] - 8, exact + 1e-3) << i;   // never rounded up
        EXPECT_GT(neck.FretPositions[i] - 8, exact - 1.0) << i;
    }
    EXPECT_EQ(neck.FretPositions[1], 32 + 8);
    EXPECT_EQ(neck.Height, 60);
    // Six strings need a multiple of 12, so 65 drops to 60.
    neck.ComputeFretPositions(65, 300, 12);
    EXPECT_EQ(neck.Height, 60);   // a multiple of twice the strings
}

TEST(ScreenGuitar, HeightWithoutOneGiven)
{
    struct Case { tStringScheme scheme; int height; };
    // With height 0 the neck takes 6 pixels a string: 6 x 6 = 36, 4 x 6 = 24 and 7 x 6 = 42.
    for (const Case c : {Case{stGuitar6Str, 36}, Case{stBass4Str, 24}, Case{stGuitar7Str, 42}}) {
        tProfilesScope scope(c.scheme);
        tGuitarBase neck;
        neck.ComputeFretPositions(0, 300, 12);
        EXPECT_EQ(neck.Height, c.height) << int(c.scheme);
    }
}

TEST(ScreenGuitar, SmallNeckShiftsByOctaves)
{
    struct Case { tStringScheme scheme; int shift; };
    // Shifts are whole octaves, so multiples of 12. Only the small neck applies them; the base
    // class keeps 0.
    for (const Case c : {Case{stBass4Str, 24}, Case{stGuitar6Str, 0}, Case{stViolin, -12}}) {
        tProfilesScope scope(c.scheme);
        tMicroGuitar small;
        small.ComputeFretPositions(0, 300, 20);
        EXPECT_EQ(small.DisplayShift, c.shift) << int(c.scheme);
        EXPECT_EQ(small.CallerValue, -1);
        tGuitarBase plain;
        plain.ComputeFretPositions(0, 300, 20);
        EXPECT_EQ(plain.DisplayShift, 0);
    }
}

TEST(ScreenGuitar, HitTest)
{
    tProfilesScope scope(stGuitar6Str);
    const tCXStringProfile& profile = *scope.profiles.StringInstrument;
    tGuitarBase neck;
    neck.ComputeFretPositions(60, 300, 12);   // 10 pixels a string
    tToneItem item;
    // Between the nut and fret 1 on the bottom string: fret 1 of string 0.
    ASSERT_TRUE(neck.PositionToNote(20, 58, item));
    EXPECT_EQ(item.code3, 0);
    EXPECT_EQ(item.pitch, profile.SoundingToWritten(profile.OpenString(0) + 1));
    // Left of the nut: the open string.
    ASSERT_TRUE(neck.PositionToNote(2, 58, item));
    EXPECT_EQ(item.pitch, profile.SoundingToWritten(profile.OpenString(0)));
    // Above the top string counts as the top string.
    ASSERT_TRUE(neck.PositionToNote(20, -30, item));
    EXPECT_EQ(item.code3, 5);
    // Right of the last fret.
    EXPECT_FALSE(neck.PositionToNote(neck.FretPositions[12] + 2, 30, item));
}

TEST(ScreenGuitar, LeftHandedMirrorsNutFretsAndToneShifts)
{
    for (const bool left : {false, true}) {
        tProfilesScope scope(stGuitar6Str, left);
        const tCXStringProfile& profile = *scope.profiles.StringInstrument;
        tGuitarBase neck;
        neck.ComputeFretPositions(60, 300, 12);
        EXPECT_EQ(neck.FretPositions[0], left ? 300 - 8 : 8);
        const int written = profile.SoundingToWritten(profile.OpenString(5) + 3);
        const tToneItem tones[] = {Written(written), Written(written)};
        const tNeckPicture picture = neck.Layout(tones, 2, 0, 0);
        ASSERT_EQ(picture.Tones.size(), 2u);
        const int fret = neck.FretPositions[3];
        EXPECT_EQ(picture.Tones[0].Left, left ? fret + 4 - 2 : fret - 4 - 2) << left;
        // The same pitch again lies 7 pixels further from the fret.
        EXPECT_EQ(picture.Tones[1].Left - picture.Tones[0].Left, left ? 7 : -7);
        // StringPositions counts from the top of the screen, while the profile counts from the
        // bottom: string 5 of the profile is entry 0 here.
        EXPECT_EQ(picture.Tones[0].Top, neck.StringPositions[0] - 2);
        tToneItem item;
        // Both points lie 2 pixels past the nut, at 8 or at 292, on the top string.
        ASSERT_TRUE(neck.PositionToNote(left ? 290 : 10, 5, item));
        EXPECT_EQ(item.code3, 5);
    }
}

TEST(ScreenGuitar, LayoutDrawsNutFretsDotsAndStrings)
{
    tProfilesScope scope(stGuitar6Str);
    tGuitarBase neck;
    neck.ComputeFretPositions(60, 300, 12);
    const tNeckPicture picture = neck.Layout(nullptr, 0, 10, 20);
    EXPECT_EQ(picture.Neck, (tRect{10, 20, 310, 80}));
    // Three nut lines, twelve frets, six strings.
    EXPECT_EQ(picture.Lines.size(), 3u + 12u + 6u);
    // The nut lines come first in the list; the middle one sits on the nut position.
    EXPECT_EQ(picture.Lines[1].X1, 10 + 8);
    EXPECT_EQ(picture.Lines[1].Color, ScreenGuitar::kGoldColor);
    // Dots at 3, 5, 7, 9 and two at 12.
    EXPECT_EQ(picture.Dots.size(), 6u);
    const tRect& first12 = picture.Dots[4];
    const tRect& second12 = picture.Dots[5];
    EXPECT_EQ(first12.Top, 20 + 2 * 60 / 6 - 3);
    // The pair at fret 12 is mirrored about the neck's centre at y 50. The first dot starts at 37
    // and is 5 high, so the second starts at 100 - 37 - 5 = 58.
    EXPECT_EQ(second12.Top, 60 + 40 - first12.Top - 5);
    ASSERT_EQ(neck.StringPositions.size(), 6u);
    // Layout adds its origin to the string positions. Each string runs through the middle of its
    // 10 pixel strip, less one: 20 + 5 - 1 = 24 for the first.
    EXPECT_EQ(neck.StringPositions[0], 20 + 5 - 1);
    EXPECT_EQ(neck.StringPositions[5], 20 + 5 * 11 - 1);
}
