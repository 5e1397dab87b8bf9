/*
 * Checks the model behind the progression editor: Load turns a definition into rows and a position
 * (the number of chords), the rows are changed, and Store builds a new definition. Store takes the
 * name and the tones beyond the count from the definition it is given, and the chords themselves
 * from the rows.
 */
#include "setup/chordprogedit.h"

#include <gtest/gtest.h>

using namespace AkkProgSet;

namespace {
tChordDefinition Progression(std::initializer_list<tToneItem> chords, const char* name = "my progression")
{
    tChordDefinition def;
    def.name = name;
    for (const tToneItem& item : chords)
        def.chord.tones[def.chord.count++] = item;
    return def;
}
// The last field is the quality as stored: 1 for quality item 0 and 2 for item 1, as the tests
// below show.
constexpr tToneItem I{60, 0, 0, 1};
constexpr tToneItem IV{65, 0, 0, 1};
constexpr tToneItem V7{67, 0, 0, 7};
}  // namespace

// A progression needs at least two chords. With one, the position still reads 1, but the rows are
// disabled, the text is empty and Store writes a count of 0.
TEST(ChordProgression, OneChordIsNotKept)
{
    tAkkProgModel model;
    model.Load(Progression({IV}));
    EXPECT_EQ(model.Position(), 1);
    for (int r = 0; r < kRowCount; ++r)
        EXPECT_FALSE(model.Row(r).Enabled) << r;
    EXPECT_EQ(model.Text(), "");
    EXPECT_FALSE(model.CanPlay());
    const tChordDefinition out = model.Store(Progression({IV}));
    EXPECT_EQ(out.chord.count, 0);
    EXPECT_EQ(out.name, "my progression");
}

TEST(ChordProgression, MoreThanEightChordsKeepTheFirstEight)
{
    tAkkProgModel model;
    const tChordDefinition nine = Progression({I, IV, V7, I, IV, V7, I, IV, V7});
    model.Load(nine);
    EXPECT_EQ(model.Position(), 8);
    const tChordDefinition out = model.Store(nine);
    EXPECT_EQ(out.chord.count, 8);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(out.chord.tones[static_cast<std::size_t>(i)], nine.chord.tones[static_cast<std::size_t>(i)]) << i;
    EXPECT_EQ(out.chord.tones[8], nine.chord.tones[8]);   // beyond the count: as it was
}

TEST(ChordProgression, RowsWriteDegreeFlatMarkAndQuality)
{
    tAkkProgModel model;
    model.Load(Progression({I, V7}));
    // Step 3 is three semitones above 60, which gives pitch 63 with the flat mark 1.
    model.SetStep(1, 3);      // bIII
    model.SetQuality(1, 1);   // minor
    const tChordDefinition out = model.Store(Progression({I, V7}));
    ASSERT_EQ(out.chord.count, 2);
    EXPECT_EQ(out.chord.tones[1], (tToneItem{63, 1, 0, 2}));
    EXPECT_EQ(out.chord.tones[0], I);
}

TEST(ChordProgression, MovingUpAppendsWhatTheRowsShow)
{
    tAkkProgModel model;
    model.Load(Progression({I, IV}));
    // Positions count chords and rows count from 0, so position 4 enables rows 0 to 3. Rows 2 and
    // 3 were never loaded and supply their default, "I".
    model.SetPosition(4);
    EXPECT_TRUE(model.Row(3).Enabled);
    EXPECT_FALSE(model.Row(4).Enabled);
    // An empty definition goes in, so all four chords must come from the rows.
    const tChordDefinition out = model.Store(Progression({}));
    ASSERT_EQ(out.chord.count, 4);
    EXPECT_EQ(out.chord.tones[2], (tToneItem{60, 0, 0, 1}));   // "I", quality item 0
    EXPECT_EQ(out.chord.tones[3], (tToneItem{60, 0, 0, 1}));
}

TEST(ChordProgression, SpacesGoFromSevenChordsOn)
{
    tAkkProgModel model;
    model.Load(Progression({I, IV, V7, I, IV, V7}));
    EXPECT_NE(model.Text().find(" - "), std::string::npos);
    EXPECT_EQ(model.Text().substr(0, 8), "I - IV -");
    // Adds a seventh chord, the point at which the text switches to the tight form.
    model.SetPosition(7);
    EXPECT_EQ(model.Text().find(' '), std::string::npos);
    EXPECT_EQ(model.Text().substr(0, 5), "I-IV-");
}
