/*
 * Checks the structure editor's model and the free functions beside it, without opening a window.
 * The model tests follow one path: Load takes a tChordDefinition with a kind and an input kind and
 * fills the model's voice, the test may then change the voice or the inversion, and Store turns
 * the result back into a definition. Pitches and VoicePitches reduce tones to plain numbers, so
 * that a whole chord compares in one line.
 */
#include "setup/structureedit.h"

#include <gtest/gtest.h>

#include "music/editvoice.h"
#include "platform/langtexts.h"

using namespace ChrdEdit;

namespace {

// count is the write index and ends as the number of tones. Nothing checks it against the size of
// the tones array, so keep the lists short; the longest one here has seven.
tChordItem Tones(std::initializer_list<int> pitches)
{
    tChordItem chord;
    for (const int p : pitches)
        chord.tones[chord.count++] = tToneItem{static_cast<std::int8_t>(p), 0, 0, 0};
    return chord;
}

std::vector<int> Pitches(const std::vector<tToneItem>& tones)
{
    std::vector<int> pitches;
    for (const tToneItem& t : tones)
        pitches.push_back(t.pitch);
    return pitches;
}

std::vector<int> VoicePitches(const tStructureEditModel& model)
{
    std::vector<int> pitches;
    for (int i = 0; i < model.Voice().Count(); ++i)
        pitches.push_back(model.Voice().Item(i)->GetPitch());
    return pitches;
}

}  // namespace

TEST(StructureEdit, InvertingATriad)
{
    const tChordItem major = Tones({60, 64, 67});
    // Each inversion step lifts the lowest tone an octave and puts it at the end: 60 64 67 becomes
    // 64 67 72. The chord id goes into the first tone's code2 and the inversion number into the
    // second's.
    const auto first = InvertChord(major, 5, 1);
    EXPECT_EQ(Pitches(first), (std::vector<int>{64, 67, 72}));
    EXPECT_EQ(first[0].code2, 5);
    EXPECT_EQ(first[1].code2, 1);
    // Two steps lift 60 to 72 and 64 to 76.
    EXPECT_EQ(Pitches(InvertChord(major, 5, 2)), (std::vector<int>{67, 72, 76}));
    EXPECT_EQ(Pitches(InvertChord(major, 5, 7)), (std::vector<int>{60, 64, 67}));   // out of range: root position
}

// A chord counts as symmetric when its steps, including the one back up to the octave, are all
// equal: 60 64 68 gives 4, 4 and 72 - 68 = 4. The row 62 66 70 74 also rises by fours, but 74
// repeats 62 an octave higher, so false is expected. The row 64 60 68 gives its tones out of order
// and must still be true.
TEST(StructureEdit, OctaveSymmetry)
{
    struct Case {
        tChordItem chord;
        bool symmetric;
    };
    const Case cases[] = {
        {Tones({60, 64, 67}), false},       {Tones({60, 64, 68}), true},          {Tones({60, 63, 66, 69}), true},
        {Tones({60, 66}), true},            {Tones({62, 66, 70, 74}), false},     {Tones({60, 62, 64, 66, 68, 70}), true},
        {Tones({60}), true},                {Tones({60, 62, 64, 65, 67}), false}, {Tones({64, 60, 68}), true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsOctaveSymmetric(c.chord), c.symmetric) << int(c.chord.tones[0].pitch) << " n=" << int(c.chord.count);
}

TEST(StructureEdit, ScaleModeEntries)
{
    LangTexts::ScopedLangTexts texts;
    texts.Texts().Set(2215, "major");
    texts.Texts().Set(2216, "minor");
    const auto entries = ScaleModeEntries();
    // rfind with position 0 can match at the start alone, so this is a prefix test. The mode name
    // after the bracket is left open, because texts are set for major and minor only.
    EXPECT_EQ(entries[0].rfind("C (major)", 0), 0u) << entries[0];
    EXPECT_EQ(entries[1].rfind("   D (", 0), 0u) << entries[1];
    EXPECT_EQ(entries[5], "A (minor)");
    EXPECT_EQ(entries[6].rfind("   B (", 0), 0u) << entries[6];
}

// Supplies a working copy with one chord that can be inverted (id 100, seven tones) and one that
// has too few tones (id 101). Tests add further ids before they call Load.
struct InversionTest : ::testing::Test {
    tChordDefinitionList chords;   // the setup window's working copy
    tStructureEditModel model;
    static constexpr int kCustomId = 100;

    void SetUp() override
    {
        chords.StoreDefinition(kCustomId, {Tones({60, 62, 64, 65, 67, 69, 71}), "seven"});
        chords.StoreDefinition(kCustomId + 1, {Tones({60, 64}), "two"});
    }
    // Builds a stored inversion as Load reads it: the chord id in the first tone's code2, the
    // inversion number in the second's. The pitches are fillers, since Load takes the tones from
    // the chord list. The id has to fit in a byte.
    tChordDefinition Inversion(int id, int inv)
    {
        tChordDefinition def;
        def.chord = Tones({60, 64});
        def.chord.tones[0].code2 = static_cast<std::uint8_t>(id);
        def.chord.tones[1].code2 = static_cast<std::uint8_t>(inv);
        return def;
    }
};

TEST_F(InversionTest, TheChoiceReadsTheWorkingCopy)
{
    const tChordChoice choice = BuildChordChoice(chords);
    EXPECT_GE(choice.Position[kCustomId], 0);
    EXPECT_EQ(choice.Position[kCustomId + 1], -1);   // fewer than 3 tones
    model.Load(Inversion(kCustomId, 2), kKindInversion, 1, false, &chords);
    // Entry 0 stands for no chord, so a chord's entry is its position plus one.
    ASSERT_EQ(model.ChordEntry(), choice.Position[kCustomId] + 1);
    EXPECT_EQ(model.ChordEntries()[static_cast<std::size_t>(model.ChordEntry())], "seven");
    EXPECT_EQ(model.InversionItems().size(), 6u);   // seven tones: root position to fifth inversion
    EXPECT_EQ(model.Inversion(), 2);
    // The second inversion moves the two lowest tones up: 60 becomes 72 and 62 becomes 74.
    EXPECT_EQ(VoicePitches(model), (std::vector<int>{64, 65, 67, 69, 71, 72, 74}));
    EXPECT_EQ(model.Name.rfind("seven (", 0), 0u);
}

TEST_F(InversionTest, SymmetricChordsUseRootPosition)
{
    chords.StoreDefinition(kCustomId + 2, {Tones({60, 63, 66, 69}), "dim7"});
    // Inversion 1 is asked for, but each inversion of 60 63 66 69 has the same steps of three, so
    // the model falls back to 0 and ignores a later choice as well.
    model.Load(Inversion(kCustomId + 2, 1), kKindInversion, 3, false, &chords);
    EXPECT_FALSE(model.InversionEnabled());
    EXPECT_EQ(model.Inversion(), 0);
    EXPECT_EQ(VoicePitches(model), (std::vector<int>{60, 63, 66, 69}));
    model.SelectInversion(2);
    EXPECT_EQ(model.Inversion(), 0);
}

TEST_F(InversionTest, UnknownChordOpensOnNoChordAndStoresEmpty)
{
    // Id 101 has two tones and so no position in the choice. Storing from the "no chord" entry
    // must not carry over the old tones or name.
    model.Load(Inversion(kCustomId + 1, 1), kKindInversion, 3, false, &chords);
    EXPECT_EQ(model.ChordEntry(), 0);
    EXPECT_FALSE(model.InversionEnabled());
    const tChordDefinition out = model.Store(Inversion(kCustomId + 1, 1));
    EXPECT_EQ(out.chord.count, 0);
    EXPECT_EQ(out.name, "");
}

TEST_F(InversionTest, StoreWritesTheInvertedTonesAndMarks)
{
    model.Load(Inversion(kCustomId, 0), kKindInversion, 3, false, &chords);
    model.SelectInversion(1);
    const tChordDefinition out = model.Store(Inversion(kCustomId, 0));
    ASSERT_EQ(out.chord.count, 7);
    // First inversion of the seven tones: 60 leaves the bottom and returns as 72 at the end. The
    // marks have the same layout that Inversion() builds, so the result can be loaded again.
    EXPECT_EQ(out.chord.tones[0].pitch, 62);
    EXPECT_EQ(out.chord.tones[0].code2, kCustomId);
    EXPECT_EQ(out.chord.tones[1].code2, 1);
    EXPECT_EQ(out.chord.tones[6].pitch, 72);
}

TEST(StructureEdit, VisibilityByKindAndInstrument)
{
    struct Case {
        int kind, inputKind;
        bool nameEditable;
        bool name, choice, scaleMode, toolbar, staffButtons;
        int caption;
    };
    // The last row passes nameEditable as true and still expects no name, so the flag alone does
    // not decide it. Staff buttons are expected just in the two rows with input kind 3.
    const Case cases[] = {
        {3, 1, true, true, false, false, true, false, 320},
        {3, 2, true, true, false, false, true, false, 320},
        {1, 3, true, true, false, false, true, true, 320},
        {6, 3, false, false, false, true, true, true, 321},
        {4, 1, true, false, true, false, false, false, 320},
    };
    for (const auto& c : cases) {
        tStructureEditModel model;
        tChordDefinitionList chords;
        model.Load({Tones({60, 64, 67}), "x"}, c.kind, c.inputKind, c.nameEditable, &chords);
        EXPECT_EQ(model.NameVisible(), c.name) << c.kind << "/" << c.inputKind;
        EXPECT_EQ(model.ChordChoiceVisible(), c.choice) << c.kind;
        EXPECT_EQ(model.ScaleModeVisible(), c.scaleMode) << c.kind;
        EXPECT_EQ(model.ToolbarVisible(), c.toolbar) << c.kind;
        EXPECT_EQ(model.StaffButtonsVisible(), c.staffButtons) << c.inputKind;
        EXPECT_EQ(model.InstrumentCaptionId(), c.caption) << c.kind;
    }
}

TEST(StructureEdit, ChordsStackAndScalesRunInARow)
{
    tStructureEditModel model;
    model.Load({Tones({60, 64, 67}), "triad"}, 3, 1, true, nullptr);
    ASSERT_EQ(model.Voice().Count(), 3);
    // GroupEnd marks the last note of a stack. The triad ends its group at the third note; in a
    // scale no note carries the mark, and the notes follow one another.
    EXPECT_FALSE(model.Voice().Item(0)->GroupEnd);
    EXPECT_TRUE(model.Voice().Item(2)->GroupEnd);
    model.Load({Tones({60, 62, 64}), "scale"}, kKindScale, 1, false, nullptr);
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(model.Voice().Item(i)->GroupEnd) << i;
    EXPECT_EQ(model.Name, "scale");
}

TEST(StructureEdit, ThirteenNotesStoreTheTwelveLowest)
{
    tStructureEditModel model;
    tChordDefinition def{Tones({60, 62}), "big"};
    model.Load(def, 3, 3, true, nullptr);
    // Eleven notes on top of the two loaded make thirteen. 90 comes in third, so leaving it out
    // shows that Store cuts by pitch and not by the order of entry.
    for (const int p : {90, 50, 70, 71, 72, 73, 74, 75, 76, 77, 78})
        model.Voice().AddToneItem(tToneItem{static_cast<std::int8_t>(p), 0, 0, 0});
    ASSERT_EQ(model.Voice().Count(), 13);
    const tChordDefinition out = model.Store(def);
    ASSERT_EQ(out.chord.count, 12);
    EXPECT_EQ(out.chord.tones[0].pitch, 50);
    EXPECT_EQ(out.chord.tones[11].pitch, 78);   // 90 is left out
}
