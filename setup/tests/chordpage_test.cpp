/*
 * Drives a chord page model without a window: a setup record and a tone definition list go in
 * through Load, the page is changed as a user would change it, and Store writes the result back
 * into a setup for comparison. The list is shared with the page rather than copied, so edits and
 * deletions show up in it at once, while check marks and options reach the setup only through
 * Store. A scripted set of dialogs stands in for the editors.
 */
#include "setup/chordpage.h"

#include <memory>

#include <gtest/gtest.h>

#include "platform/langtexts.h"

using namespace ChordPage;

namespace {

// Every setup starts from its defaults, so a test states only the fields it changes.
std::unique_ptr<tChordExSetupV6> NewSetup(int exercise)
{
    auto setup = std::make_unique<tChordExSetupV6>(static_cast<tExerciseID>(exercise));
    setup->SetDefaults(false);
    return setup;
}

// Builds a definition from bare pitches, with the other fields of each tone zero. Def({60, 62,
// 67}, "x") fills tones 0 to 2 and leaves count at 3. Nothing checks the count against the size of
// the tone array, so keep the lists short.
tChordDefinition Def(std::initializer_list<int> pitches, const char* name)
{
    tChordDefinition def;
    def.name = name;
    for (const int p : pitches)
        def.chord.tones[def.chord.count++] = {static_cast<std::int8_t>(p), 0, 0, 0};
    return def;
}

// Answers every editor call with a fixed result and, on OK, a fixed definition.
class ScriptedDialogs : public ISetupDialogs {
public:
    bool ok = true;
    // Three tones, so a stored count of 3 in the list shows that this result arrived.
    tChordDefinition result = Def({60, 63, 67}, "mine");
    int structureCalls = 0;
    int progressionCalls = 0;
    // Kept only for its address, to tell which list the page handed to the editor.
    const tToneDefinitionList* chordsSeen = nullptr;

    bool EditPitchRange(std::uint8_t&, std::uint8_t&, const std::string&, int, int) override { return false; }
    bool EditPermissions(tWindowOptionBlock&, std::uint32_t, std::uint32_t, std::uint32_t, std::uint16_t) override
    {
        return false;
    }
    bool EditKeysAndRoots(tRootKeyBlock&, int, bool, bool, bool) override { return false; }
    // On OK only the tones are replaced and the name stays the caller's. EditStructure below
    // replaces the whole definition, name included.
    bool EditProgression(tChordDefinition& d) override
    {
        ++progressionCalls;
        if (ok)
            d.chord = result.chord;
        return ok;
    }
    bool EditStructure(tChordDefinition& d, int, int, const tPlayType&, bool, const tToneDefinitionList* chords,
                       int*) override
    {
        ++structureCalls;
        chordsSeen = chords;
        if (ok)
            d = result;
        return ok;
    }
};

struct ChordPageTest : ::testing::Test {
    LangTexts::ScopedLangTexts texts;
    tToneDataV6 toneData;
    // Declared after toneData, so it is destroyed first and does not outlive the lists it was
    // loaded with.
    tChordPageModel page;
    // The caption of a slot without tones, which the deletion test compares against.
    void SetUp() override { texts.Texts().Set(9603, "(empty)"); }
    tToneDefinitionList& ListFor(int exercise) { return *toneData.GetListForExercise(exercise); }
};

}  // namespace

TEST(ChordPageVisibility, ByExercise)
{
    struct Case {
        int exercise;
        bool inversions, tonic, deepRoot, deepModes, remove5th, options, keys, playing, random, variants;
    };
    // The columns follow the member order of Case, and a failing check prints the exercise number
    // of its row. In the row for exercise 10, for instance, only the deep root modes, the random
    // box and the variant lists are hidden.
    const Case cases[] = {
        {1, true, true, false, false, false, true, true, true, true, true},
        {2, false, true, false, false, false, true, true, true, false, true},
        {3, false, false, true, true, false, true, false, true, false, true},
        {7, false, true, false, false, false, true, true, true, true, true},
        {8, false, false, false, false, false, false, true, true, true, true},
        {10, true, true, true, false, true, true, true, true, false, false},
        {12, false, true, false, false, false, true, true, false, false, false},
    };
    for (const auto& c : cases) {
        const tVisibility v = VisibilityOf(c.exercise);
        EXPECT_EQ(v.Inversions, c.inversions) << c.exercise;
        EXPECT_EQ(v.Tonic, c.tonic) << c.exercise;
        EXPECT_EQ(v.AddDeepRoot, c.deepRoot) << c.exercise;
        EXPECT_EQ(v.DeepRootModes, c.deepModes) << c.exercise;
        EXPECT_EQ(v.Remove5th, c.remove5th) << c.exercise;
        EXPECT_EQ(v.Options, c.options) << c.exercise;
        EXPECT_EQ(v.KeysNroot, c.keys) << c.exercise;
        EXPECT_EQ(v.Playing, c.playing) << c.exercise;
        EXPECT_EQ(v.PlayRandom, c.random) << c.exercise;
        EXPECT_EQ(v.VariantLists, c.variants) << c.exercise;
    }
}

// The items of exercise 12 begin with identifier 1, so an item's index is its identifier minus
// one: index 23 is identifier 24, the last ascending one checked here, and index 24 is identifier
// 25, the first descending one.
TEST_F(ChordPageTest, IntervalSingingStartsAtOneAndNeverStoresZero)
{
    auto setup = NewSetup(12);
    // Flag 0 has no item on this page. It is set here so that the zero found after Store proves
    // the page cleared it.
    setup->Selected[0] = 1;
    setup->Selected[1] = 1;
    page.Load(*setup, 1, false, ListFor(12), true);
    ASSERT_FALSE(page.Items().empty());
    EXPECT_EQ(page.Items()[0].Id, 1);
    EXPECT_EQ(page.PlayChoiceOf(0), pcAscending);
    EXPECT_EQ(page.PlayChoiceOf(24 - 1), pcAscending);   // identifier 24
    EXPECT_EQ(page.PlayChoiceOf(25 - 1), pcDescending);  // identifier 25
    EXPECT_FALSE(page.Play(0));
    page.Store(*setup);
    EXPECT_EQ(setup->Selected[0], 0);
    EXPECT_EQ(setup->Selected[1], 1);
}

// Modes 2 and 3 do not survive a load and store. The result is checked twice because the value is
// reachable both as the member RootMode and as a byte of the record, and the two must agree.
TEST_F(ChordPageTest, MelodyRootModesLoadAsRandomAndStoreZero)
{
    for (const int mode : {2, 3}) {
        auto setup = NewSetup(1);
        setup->RootMode = static_cast<std::uint8_t>(mode);
        page.Load(*setup, 1, false, ListFor(1), true);
        EXPECT_FALSE(page.AdvancedEditEnabled());
        page.Store(*setup);
        EXPECT_EQ(setup->RootMode, 0) << mode;
        EXPECT_EQ(setup->Record[kChRootMode], 0) << mode;
    }
}

// A setup must not end up with nothing to ask. When no item is checked, Store selects the first
// one that has tones, which need not be the first in the list.
TEST_F(ChordPageTest, StoreWithNothingCheckedAsksTheFirstItemWithTones)
{
    // Chord identification: the first item is a built-in chord.
    auto chords = NewSetup(1);
    chords->Selected.fill(0);
    page.Load(*chords, 1, false, ListFor(1), true);
    page.Store(*chords);
    EXPECT_EQ(chords->Selected[0], 1);
    // Progressions: every slot is a custom one, and the first may be empty.
    tToneDefinitionList& progressions = ListFor(10);
    // Empties slot 0, so that the fallback has to move on to a later slot.
    progressions.DeleteDefinition(0);
    auto setup = NewSetup(10);
    setup->Selected.fill(0);
    page.Load(*setup, 1, false, progressions, true);
    page.Store(*setup);
    EXPECT_EQ(setup->Selected[0], 0);
    int first = -1;
    for (int id = 0; id < kSelectionFlagCount && first < 0; ++id)
        if (progressions.Definition(id).chord.count > 0)
            first = id;
    // Fails both when no definition has tones (first is still -1) and when slot 0 was not emptied
    // (first is 0).
    ASSERT_GE(first, 1);
    EXPECT_EQ(setup->Selected[static_cast<std::size_t>(first)], 1);
}

TEST_F(ChordPageTest, DeletedCheckedSlotStoresUnselectedAndMarksTheChange)
{
    tToneDefinitionList& list = ListFor(1);
    // Identifier 30 is a custom slot here. For this exercise index and identifier are equal, so
    // Items()[30] is the same slot.
    list.StoreDefinition(30, Def({60, 62, 67}, "sus2 mine"));
    auto setup = NewSetup(1);
    setup->Selected[30] = 1;
    // A second checked item with tones, so the fallback for an empty selection does not come into
    // play.
    setup->Selected[0] = 1;
    page.Load(*setup, 1, true, list, true);
    EXPECT_EQ(page.Items()[30].Text, "sus2 mine");
    EXPECT_EQ(page.DeleteTip(), 4);
    page.DeleteItem(30);
    EXPECT_EQ(page.Items()[30].Text, "(empty)");
    EXPECT_TRUE(page.Items()[30].Checked);   // until the store
    // The return value reports the change. The deleted slot is still checked at this point, and
    // Store drops it because it has no tones left.
    EXPECT_TRUE(page.Store(*setup));
    EXPECT_EQ(setup->Selected[30], 0);
    EXPECT_EQ(setup->Selected[0], 1);
}

TEST_F(ChordPageTest, NewTakesTheFirstEmptySlotOrNothing)
{
    tToneDefinitionList& list = ListFor(8);
    auto setup = NewSetup(8);
    page.Load(*setup, 3, false, list, true);
    const int first = page.NewItem();
    EXPECT_EQ(first, FirstCustomIndex(8));
    // Fills every slot from the first custom one to the end, going through each item's identifier
    // because the list is addressed by identifier and not by index.
    for (int i = first; i < static_cast<int>(page.Items().size()); ++i)
        list.StoreDefinition(page.Items()[static_cast<std::size_t>(i)].Id, Def({60, 62}, "x"));
    // The list was changed behind the page's back, so it is loaded again before the search for a
    // free slot.
    page.Load(*setup, 3, false, list, true);
    page.SelectItem(2);
    EXPECT_EQ(page.NewItem(), -1);
    // A failed search returns -1 and leaves the selection where it was.
    EXPECT_EQ(page.Selected(), 2);
}

TEST_F(ChordPageTest, EditorOkSetsTheChangedFlagAndCancelDoesNot)
{
    ScriptedDialogs dialogs;
    tToneDefinitionList& list = ListFor(1);
    auto setup = NewSetup(1);
    page.Load(*setup, 2, false, list, true);
    const int slot = page.NewItem();
    dialogs.ok = false;
    EXPECT_FALSE(page.EditItem(slot, dialogs));
    EXPECT_FALSE(page.Changed());
    // Cancel must leave the new slot empty in the shared list, not just on the page.
    EXPECT_EQ(list.Definition(page.Items()[static_cast<std::size_t>(slot)].Id).chord.count, 0);
    dialogs.ok = true;
    EXPECT_TRUE(page.EditItem(slot, dialogs));
    EXPECT_TRUE(page.Changed());
    EXPECT_EQ(dialogs.chordsSeen, &list);   // the working copy, not the global tone data
    EXPECT_EQ(page.Items()[static_cast<std::size_t>(slot)].Text, "mine");
    EXPECT_EQ(list.Definition(page.Items()[static_cast<std::size_t>(slot)].Id).chord.count, 3);
    EXPECT_FALSE(page.EditItem(2, dialogs));   // built-in items are not edited
    // One call for Cancel and one for OK. The built-in item was turned away before any dialog
    // opened.
    EXPECT_EQ(dialogs.structureCalls, 2);
}

// An option whose box is hidden must not stay on unseen, but bits that do not belong to the
// exercise are left as they were.
TEST_F(ChordPageTest, HiddenOptionsStoreOff)
{
    auto setup = NewSetup(2);
    SetRecordLongword(setup->Record.data(), kChOptionsC, 0xF);
    setup->Record[kChPlayModes] = 0xF;
    page.Load(*setup, 1, false, ListFor(2), true);
    page.Store(*setup);
    // 0xF has four modes on. Bit 3 is the random one, which exercise 2 does not show, so 0xF
    // becomes 0x7.
    EXPECT_EQ(setup->Record[kChPlayModes], 0x7);   // no random box for intervals
    EXPECT_EQ(RecordLongword(setup->Record.data(), kChOptionsC), 0xFu);   // not this exercise's bits: untouched
    auto progression = NewSetup(10);
    SetRecordLongword(progression->Record.data(), kChOptionsC, 0xF);
    page.Load(*progression, 1, false, ListFor(10), true);
    page.Store(*progression);
    // Exercise 10 shows its deep root and fifth options, so here the bits come through a load and
    // store unchanged.
    EXPECT_EQ(RecordLongword(progression->Record.data(), kChOptionsC), 0xFu);
    auto chordId = NewSetup(1);
    SetRecordLongword(chordId->Record.data(), kChOptionsC, 0xF);
    page.Load(*chordId, 1, false, ListFor(1), true);
    // The record has the bits set and the setter asks for the option as well, yet the page reports
    // it off because the box is hidden.
    page.SetAddDeepRoot(true);   // hidden for chord identification
    EXPECT_FALSE(page.AddDeepRoot());
}
