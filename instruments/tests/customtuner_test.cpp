/*
 * Checks the row model behind a custom guitar tuner against a string profile. A test loads a
 * profile into the rows, changes notes, the count or the octave check, and stores the rows back or
 * reads them directly. Store changes the profile passed to it, so the tests that save keep a
 * non-const copy. The row limits, the count limits and the octave flag are checked at both ends of
 * that path.
 */
#include "instruments/customtuner.h"

#include <gtest/gtest.h>

#include "music/profiles.h"

namespace {

tCXCustomStringProfile SixStrings()
{
    return tCXCustomStringProfile();   // 40 45 50 55 59 64, written an octave up
}

}  // namespace

TEST(CustomTunerRows, LoadsTheProfile)
{
    tGuitarCustomTunerRows rows;
    const tCXCustomStringProfile profile = SixStrings();
    rows.Load(profile);
    EXPECT_EQ(rows.StringCount(), 6);
    EXPECT_TRUE(rows.OctaveHigher);
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(rows.Row(k).Visible, k < 6) << k;
    EXPECT_EQ(rows.Row(0).Position, 40);
    EXPECT_EQ(rows.Row(5).Position, 64);
    EXPECT_EQ(rows.Row(5).Label, "E4");
}

TEST(CustomTunerRows, NotesAreClampedAndCountsLimited)
{
    tCXCustomStringProfile profile = SixStrings();
    profile.SetOpenString(0, 20);
    profile.SetOpenString(5, 90);
    profile.SetTransposition(0);
    tGuitarCustomTunerRows rows;
    rows.Load(profile);
    // Rows hold notes from 24 to 84, so a stored 20 comes up as 24 and a stored 90 as 84.
    EXPECT_EQ(rows.Row(0).Position, 24);
    EXPECT_EQ(rows.Row(5).Position, 84);
    EXPECT_FALSE(rows.OctaveHigher);
    // A stored count of nine: eight rows.
    profile.CustomStringCount = 9;
    rows.Load(profile);
    EXPECT_EQ(rows.StringCount(), 8);
    EXPECT_TRUE(rows.Row(7).Visible);
    profile.CustomStringCount = 1;
    rows.Load(profile);
    // The count is limited from below as well: a stored 1 gives three rows.
    EXPECT_EQ(rows.StringCount(), 3);
}

TEST(CustomTunerRows, MoreStringsStartAtTheLastNote)
{
    tGuitarCustomTunerRows rows;
    tCXCustomStringProfile profile = SixStrings();
    rows.Load(profile);
    rows.SetStringCount(7);
    EXPECT_TRUE(rows.Row(6).Visible);
    EXPECT_GE(rows.Row(6).Position, rows.Row(5).Position);
    rows.Store(profile);
    EXPECT_EQ(profile.StringCount(), 7);
    // The new seventh row took over the sixth string's 64.
    EXPECT_EQ(profile.OpenString(6), 64);

    rows.SetStringCount(4);
    rows.Store(profile);
    EXPECT_EQ(profile.StringCount(), 4);
    EXPECT_EQ(profile.OpenString(4), 0);   // cleared by the profile
}

TEST(CustomTunerRows, NoteClickNarrowsTheNeighbours)
{
    tGuitarCustomTunerRows rows;
    const tCXCustomStringProfile profile = SixStrings();
    rows.Load(profile);
    rows.NoteClicked(2, 52);
    // A click on 52 leaves 51 as the highest note below it and 53 as the lowest above.
    EXPECT_EQ(rows.Row(1).Maximum, 51);
    EXPECT_EQ(rows.Row(3).Minimum, 53);
    EXPECT_EQ(rows.Note(2), 52);
    EXPECT_EQ(rows.Row(2).Label, "E3");
    // The last string has no neighbour above while it is the last.
    rows.NoteClicked(5, 66);
    EXPECT_EQ(rows.Row(6).Minimum, 24);
    EXPECT_EQ(rows.Row(4).Maximum, 65);
    // A new showing starts from the full range again.
    rows.Load(profile);
    EXPECT_EQ(rows.Row(1).Maximum, 84);
    EXPECT_EQ(rows.Row(3).Minimum, 24);
}

TEST(CustomTunerRows, TranspositionFollowsTheCheck)
{
    tGuitarCustomTunerRows rows;
    tCXCustomStringProfile profile = SixStrings();
    rows.Load(profile);
    rows.OctaveHigher = false;
    rows.Store(profile);
    EXPECT_EQ(profile.OctaveTransposition(), 0);
    rows.OctaveHigher = true;
    rows.Store(profile);
    EXPECT_EQ(profile.OctaveTransposition(), -12);
}
