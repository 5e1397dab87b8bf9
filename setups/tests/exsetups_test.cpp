/*
 * Checks the setups of the fourteen exercises in memory: their defaults, their stream and Base64
 * forms, how one setup is assigned to another, and the texts that describe them. A test either
 * builds a whole set without a song database, or builds a single setup and calls
 * SetDefaults(false) before changing it, so that expected values start from known defaults.
 * Scramble moves setups away from those defaults for the round trips, where an untouched field
 * would prove nothing. Tests that read tone names or language texts first install scoped
 * replacements, because both live in global state that the next test would otherwise inherit.
 */
#include "setups/exsetups.h"

#include <gtest/gtest.h>

#include "core/streams.h"
#include "music/builtintones.h"
#include "music/timesig.h"
#include "music/tonedata.h"
#include "platform/langtexts.h"

namespace {

// Puts a private tone data object in the global slot for one scope. It is not copyable, because
// each copy would restore the slot a second time when it is destroyed.
class ScopedToneData {
public:
    // The old pointer is taken in the initializer list, before the body overwrites the slot. By
    // then m_data is fully built too, since members are constructed before the body runs.
    ScopedToneData() : m_previous(ToneData()) { SetToneData(&m_data); }
    ~ScopedToneData() { SetToneData(m_previous); }
    ScopedToneData(const ScopedToneData&) = delete;
    ScopedToneData& operator=(const ScopedToneData&) = delete;
    tToneDataV6& Data() { return m_data; }

private:
    tToneDataV6 m_data;
    tToneDataV6* m_previous;
};

// Tests one bit (0..31) of the little-endian longword at the given byte offset. In a window
// options block, SetControlFlagA shows up at offset 0 and SetControlFlagB at offset 4. Bit 18 at
// offset 0, for instance, is bit 2 of byte 2.
bool BlockBit(const std::uint8_t* block, int offset, int bit) { return (RecordLongword(block, offset) >> bit) & 1; }

// Changes every part that a stream carries.
void Scramble(tExSetupBase& setup, int seed)
{
    // Seeds 1 to 14 give bits 3 to 7: seed 4 clears bit 7, seed 5 wraps round to bit 3.
    setup.SetControlFlagA(3 + seed % 5, false);
    setup.SetControlFlagB(2, true);
    // The blocks below are separate ifs, not a chain, because one setup can answer to several of
    // these casts: rhythm and melody setups carry song references as well as their own fields.
    if (auto* c = DataAxs::AsChordExSetup(&setup)) {
        c->Select(0, false);
        // With seeds up to 14 this reaches at most item 21, so it cannot collide with item 119,
        // the last of the 120 flags.
        c->Select(7 + seed, true);
        c->Select(119, true);
        c->RootMode = 1;
        c->RangeKind = 3;
        c->Record[kChRangeLow] = 40;
        c->Record[kChOptionsC] = 5;
    }
    if (auto* d = DataAxs::AsDatabaseExSetup(&setup)) {
        // Song 1000 + seed, voice mask 1, evaluated voice 2, bars 3 to 4. Voice 0 is used because
        // of the mask and voice 2 because the evaluated voice is forced to used, so the mask read
        // back is 5.
        d->SongRefs.Add({1000 + seed, 1, 2, 3, 4});
        d->QuestionSource = 0;
        d->RandomOrder = true;
        d->FixedTempo = false;
        d->ShowAllVoices = true;
    }
    if (auto* r = DataAxs::AsRhythmExSetup(&setup))
        r->Record[kRhBars] = static_cast<std::uint8_t>(seed + 2);
    if (auto* m = DataAxs::AsMelodyExSetup(&setup)) {
        // These members sit beside the record bytes, so saving and comparing have to take them
        // into account as well as the record. The tempo differs from seed to seed, so mixed-up
        // setups show.
        m->Tempo = 77 + seed;
        m->ScaleSource = 2;
        m->ScaleMode = 4;
        m->LastToneIsRoot = true;
        m->ExpandScale = false;
        m->RootMode = 1;
        m->RangeKind = 3;
        m->IncEvalVoiceVolume = true;
    }
}

}  // namespace

TEST(ExerciseSetups, KindsOfANewSet)
{
    tExerciseSetupV6 setups(nullptr);
    // Entry 0 is a filler, so that the index equals the exercise number. Each exercise must then
    // answer to the getter of its own kind and give null from the other two.
    const std::uint8_t kinds[15] = {0, 1, 1, 1, 2, 2, 2, 1, 1, 3, 1, 2, 1, 3, 3};
    for (int i = 1; i <= 14; ++i) {
        ASSERT_NE(setups.GetSetup(i), nullptr) << i;
        EXPECT_EQ(setups.GetSetup(i)->SetupKind, kinds[i]) << i;
        EXPECT_EQ(setups.GetSetup(i)->ExerciseID, i);
        EXPECT_EQ(setups.GetChordSetup(i) != nullptr, kinds[i] == 1);
        EXPECT_EQ(setups.GetRhythmSetup(i) != nullptr, kinds[i] == 2);
        EXPECT_EQ(setups.GetMelodySetup(i) != nullptr, kinds[i] == 3);
    }
    // Exercise numbers run from 1 to 14; one step outside at either end gives null instead of a
    // setup.
    EXPECT_EQ(DataAxs::CreateExSetupForExercise(0), nullptr);
    EXPECT_EQ(DataAxs::CreateExSetupForExercise(15), nullptr);
    // Byte 61 follows the exercise, however many setups came before.
    EXPECT_EQ(setups.GetMelodySetup(9)->Record[61], 3);
    EXPECT_EQ(setups.GetMelodySetup(13)->Record[61], 1);
    EXPECT_EQ(setups.GetMelodySetup(14)->Record[61], 1);
}

TEST(ExerciseSetups, PerExerciseChordDefaults)
{
    tExerciseSetupV6 setups(nullptr);
    // byte19 is the last byte of the root-and-key block: the block starts at record byte 4 and is
    // 16 bytes long, so record byte 19 is block byte 15.
    struct Case { int exercise; std::vector<int> items; int byte19; int playModes; int rangeKind; };
    const Case cases[] = {{1, {0, 1}, 3, 6, 1},          {2, {0, 4, 7, 12}, 3, 6, 1}, {3, {0, 4, 7, 12}, 0, 6, 1},
                          {7, {0, 1, 2, 3, 4, 5}, 4, 6, 1}, {8, {0, 5}, 4, 6, 1},      {10, {0, 1}, 4, 1, 1},
                          {12, {0, 4, 7, 12}, 3, 6, 4}};
    for (const auto& c : cases) {
        const tChordExSetupV6* s = setups.GetChordSetup(c.exercise);
        std::vector<int> items;
        // Walks all 120 flags in rising order, so the one comparison below also catches an item
        // that is selected but should not be.
        for (int i = 0; i < kSelectionFlagCount; ++i)
            if (s->IsSelected(i))
                items.push_back(i);
        EXPECT_EQ(items, c.items) << c.exercise;
        EXPECT_EQ(s->Record[19], c.byte19) << c.exercise;
        EXPECT_EQ(s->Record[0], c.playModes) << c.exercise;
        EXPECT_EQ(s->RangeKind, c.rangeKind) << c.exercise;
    }
    const tChordExSetupV6* comparison = setups.GetChordSetup(3);
    EXPECT_EQ(comparison->Record[27], 4);
    EXPECT_TRUE(BlockBit(comparison->Record.data(), kChOptionsC, 0));
    // Record bytes 4 to 16 are block bytes 0 to 12: the twelve keys and the byte after them. That
    // last one is 0 in the built-in block, so the comparison exercise differs from it there.
    for (int i = 4; i <= 16; ++i)
        EXPECT_EQ(comparison->Record[static_cast<std::size_t>(i)], 1) << i;
    const tChordExSetupV6* scales = setups.GetChordSetup(8);
    // Only the low four bits of the tonic byte are checked here; the upper four may hold anything.
    EXPECT_EQ(scales->Record[kChTonic] & 0x0F, 0);
    EXPECT_EQ(scales->Record[18], 1);
    EXPECT_FALSE(scales->HasPlayerOption());
    const tRhythmExSetupV6* rhythm = setups.GetRhythmSetup(4);
    EXPECT_EQ(rhythm->RootMode, 3);
    EXPECT_EQ(rhythm->RangeKind, 4);
}

TEST(ExerciseSetups, SaveLoadEqualsForAllFourteen)
{
    tExerciseSetupV6 original(nullptr);
    // The exercise number serves as the seed, so setups of one kind do not all receive the same
    // values.
    for (int i = 1; i <= 14; ++i)
        Scramble(*original.GetSetup(i), i);
    for (int i = 1; i <= 14; ++i) {
        tExSetupBase* source = original.GetSetup(i);
        tMemoryStream stream;
        source->SaveToStream(stream);
        // Writing leaves the position at the end of the stream; without the rewind the load would
        // find no bytes.
        stream.Seek(0, tSeekOrigin::soBeginning);
        auto copy = DataAxs::CreateExSetupForExercise(i);
        // The fresh copy has to differ first, or the equality after loading would hold even if the
        // load did nothing.
        EXPECT_FALSE(copy->Equals(*source)) << i;
        ASSERT_TRUE(copy->LoadFromStream(stream)) << i;
        // The load must use up exactly what the save wrote. In a stream of the whole set the
        // setups follow one another, so a byte too many or too few would shift every later one.
        EXPECT_EQ(stream.Position(), stream.Size()) << i;
        EXPECT_TRUE(copy->Equals(*source)) << i;
        EXPECT_TRUE(source->Equals(*copy)) << i;
    }
    // Equals notices the fields the record mirrors.
    tExerciseSetupV6 other(nullptr);
    // Scramble left RangeKind at 3, RootMode at 1 and one song reference, so each edit below is a
    // real change to a single field of an otherwise equal copy.
    other.CopyFrom(original);
    other.GetMelodySetup(9)->RangeKind = 1;
    EXPECT_FALSE(other.GetMelodySetup(9)->Equals(*original.GetMelodySetup(9)));
    other.GetChordSetup(2)->RootMode = 0;
    EXPECT_FALSE(other.GetChordSetup(2)->Equals(*original.GetChordSetup(2)));
    other.GetRhythmSetup(6)->SongRefs.Clear();
    EXPECT_FALSE(other.GetRhythmSetup(6)->Equals(*original.GetRhythmSetup(6)));
}

TEST(ExerciseSetups, RhythmAssignAcrossExercises)
{
    // Every source starts with ties on, corrections 5 and strictness 0, so any other expected
    // value is the work of Assign. Bars are scaled by a weight per exercise, 1 for exercise 4, 2
    // for 6 and 4 for 5: source bars x target weight div source weight. Three bars going from 6 to
    // 5 become 3 x 4 div 2 = 6.
    struct Case { int from; int fromBars; int to; int bars; bool tiesKept; int corrections; int strictness; };
    const Case cases[] = {
        {5, 8, 4, 2, true, 5, 0},   // 8 x 1 div 4
        {4, 1, 6, 2, false, 2, 0},  // 1 x 2 div 1; ties cleared, corrections 2
        {5, 1, 4, 1, true, 5, 0},   // 1 x 1 div 4 = 0 is raised to 1
        {6, 3, 5, 6, false, 2, 1},  // 3 x 4 div 2; from correction: normal strictness
        {11, 2, 4, 2, true, 5, 1},  // from dictation: normal strictness
        {4, 2, 11, 2, true, 5, 0},
        {5, 7, 5, 7, true, 5, 0},   // same exercise: a plain copy
    };
    for (const auto& c : cases) {
        tRhythmExSetupV6 from(static_cast<tExerciseID>(c.from));
        from.SetDefaults(false);
        // The edits have to follow SetDefaults, which would overwrite them.
        from.Record[kRhBars] = static_cast<std::uint8_t>(c.fromBars);
        from.Record[kRhCorrections] = 5;
        from.Record[kRhStrictness] = 0;
        DataAxs::SetRhythmOptionFlag(from.Record, kRhythmOptionTies, true);
        tRhythmExSetupV6 to(static_cast<tExerciseID>(c.to));
        to.SetDefaults(false);
        to.Assign(from);
        EXPECT_EQ(to.Record[kRhBars], c.bars) << c.from << "->" << c.to;
        EXPECT_EQ(DataAxs::RhythmOptionFlag(to.Record, kRhythmOptionTies), c.tiesKept) << c.from << "->" << c.to;
        EXPECT_EQ(to.Record[kRhCorrections], c.corrections) << c.from << "->" << c.to;
        EXPECT_EQ(to.Record[kRhStrictness], c.strictness) << c.from << "->" << c.to;
    }
}

TEST(ExerciseSetups, MelodyAssignMapsWindowOptionSevenAndEighteen)
{
    struct Case { int from; int to; int fromBit; int toBit; };
    // Exercise 9 keeps in bit 7 what exercises 13 and 14 keep in bit 18, so a copy between the two
    // groups has to move the bit in both directions.
    const Case cases[] = {{13, 9, 18, 7}, {9, 14, 7, 18}};
    for (const auto& c : cases) {
        tMelodyExSetupV6 from(static_cast<tExerciseID>(c.from));
        from.SetDefaults(false);
        // The bit gets opposite values in the two flag words, so a mapping that handled only one
        // word, or mixed them up, would be noticed.
        from.SetControlFlagA(c.fromBit, false);
        from.SetControlFlagB(c.fromBit, true);
        tMelodyExSetupV6 to(static_cast<tExerciseID>(c.to));
        to.SetDefaults(false);
        to.Assign(from);
        const std::uint8_t* block = to.Record.data() + kMeWindowOptions;
        EXPECT_FALSE(BlockBit(block, 0, c.toBit)) << c.from;
        EXPECT_TRUE(BlockBit(block, 4, c.toBit)) << c.from;
    }
    // Between reading and imitation nothing is mapped.
    tMelodyExSetupV6 from(ex13MeloRead);
    from.SetDefaults(false);
    from.SetControlFlagA(18, false);
    tMelodyExSetupV6 to(ex14MeloImit);
    to.SetDefaults(false);
    to.Assign(from);
    EXPECT_FALSE(BlockBit(to.Record.data() + kMeWindowOptions, 0, 18));
    // Bit 7 keeps its default of 1. Had bit 18 been mapped here as well, its cleared value would
    // have landed in bit 7.
    EXPECT_TRUE(BlockBit(to.Record.data() + kMeWindowOptions, 0, 7));
}

TEST(ExerciseSetups, RangeTempoAndInputQueries)
{
    tChordExSetupV6 chord(ex1ChordID);
    chord.SetDefaults(false);
    chord.RangeKind = 3;
    chord.Record[kChRangeLow] = 41;
    chord.Record[kChRangeHigh] = 77;
    // The low bound sits in the low byte and the high bound in the next one. The shift binds
    // tighter than the or, so this is 41 + 77 x 256 = 19753.
    EXPECT_EQ(chord.GetRangeValue(), 41 | 77 << 8);

    tRootKeyBlock block{};
    chord.GetInputSettings(block);   // the built-in block, tonic off: root tones, diatonic interval
    const tRootKeyBlock builtIn = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 1, 3};
    EXPECT_EQ(block, builtIn);
    chord.SetPlayerOptionBit(true);
    EXPECT_TRUE(chord.HasPlayerOption());
    EXPECT_EQ(chord.GetPlayerOptionValue(), 1);
    // Switching the player option on turns block byte 14 from 1 to 0; the block is derived anew on
    // each call.
    chord.GetInputSettings(block);
    EXPECT_EQ(block[14], 0);
    // With root mode 1 the result is no longer the built-in block, in which all twelve keys are
    // set: key 5 is still set, but key 0 is clear.
    chord.RootMode = 1;
    chord.GetInputSettings(block);
    EXPECT_EQ(block[15], 3);
    EXPECT_EQ(block[5], 1);
    EXPECT_EQ(block[0], 0);

    tRhythmExSetupV6 rhythm(ex4RhythmImit);
    rhythm.SetDefaults(false);
    int tempo = -1;
    EXPECT_TRUE(rhythm.GetFixedTempo(tempo));
    EXPECT_EQ(tempo, 90);
    // With songs as the question source and the fixed tempo switched off there is no tempo to
    // give. The call returns false and must leave the caller's variable alone, which the -1 marker
    // shows.
    rhythm.QuestionSource = 0;
    rhythm.FixedTempo = false;
    tempo = -1;
    EXPECT_FALSE(rhythm.GetFixedTempo(tempo));
    EXPECT_EQ(tempo, -1);

    tMelodyExSetupV6 melody(ex9MeloDict);
    melody.SetDefaults(false);
    EXPECT_TRUE(melody.TonicApplies());
    EXPECT_TRUE(melody.HasPlayerOption());
    melody.Record[kMeScaleNumber] = 10;   // chromatic: no tonic
    EXPECT_FALSE(melody.TonicApplies());
    EXPECT_FALSE(melody.HasPlayerOption());
}

TEST(ExerciseSetups, SelectionTextAndDescriptions)
{
    // The names come from the global tone data, so a private copy has to be in place before the
    // list is fetched from it.
    ScopedToneData tones;
    LangTexts::ScopedLangTexts texts;
    SetLangText(4416, "%s to %s");
    SetLangText(4420, "harmonic");
    SetLangText(4421, "ascending");
    SetLangText(4422, "descending");
    tChordExSetupV6 intervals(ex2IntvID);
    intervals.SetDefaults(false);
    // Drops the default selection (0, 4, 7 and 12), which would otherwise appear in the text.
    intervals.Selected.fill(0);
    const tToneDefinitionList* list = tones.Data().GetListForExercise(ex2IntvID);
    ASSERT_NE(list, nullptr);
    const auto name = [&](int i) { return list->Definition(i).name; };

    // Four neighbouring items, 2 to 5, collapse into a first-to-last range using text 4416.
    for (int i : {2, 3, 4, 5})
        intervals.Select(i, true);
    EXPECT_EQ(intervals.BuildSelectionText(), name(2) + " to " + name(5));
    // Without item 4 the rest is 2, 3 and 5. The run of two is too short for a range, so all three
    // names are written out, the last joined with an ampersand.
    intervals.Select(4, false);
    EXPECT_EQ(intervals.BuildSelectionText(), name(2) + ", " + name(3) + " & " + name(5));
    // 7 sets the three lowest play mode bits, so all three mode names follow the selection text.
    intervals.Record[kChPlayModes] = 7;
    EXPECT_EQ(intervals.GetDescription(), intervals.BuildSelectionText() + " - harmonic, ascending & descending");
}

TEST(ExerciseSetups, HtmlDescriptionEscapesNames)
{
    ScopedToneData tones;
    LangTexts::ScopedLangTexts texts;
    SetLangText(4430, "%s: %s + %s");
    tChordDefinition custom;
    // The name holds both angle brackets and an ampersand, the characters that would be read as
    // markup if copied into the page unchanged.
    custom.name = "<b>Evil</b> & co";
    custom.chord.count = 3;
    custom.chord.tones[0].pitch = 60;
    custom.chord.tones[1].pitch = 64;
    custom.chord.tones[2].pitch = 67;
    tToneDefinitionList* chords = tones.Data().GetList(kToneKindChord);
    const int id = kBuiltInChords;
    chords->StoreDefinition(id, custom);
    tChordExSetupV6 setup(ex1ChordID);
    setup.SetDefaults(false);
    setup.Selected.fill(0);
    setup.Select(id, true);
    ASSERT_TRUE(setup.HasHtmlDescription());
    const std::string html = setup.GetHtmlDescription();
    // Two checks are needed: the raw tag must be absent and the escaped name present. The first
    // alone would also pass for an empty description.
    EXPECT_EQ(html.find("<b>Evil"), std::string::npos) << html;
    EXPECT_NE(html.find("&lt;b&gt;Evil&lt;/b&gt; &amp; co"), std::string::npos) << html;
}

TEST(ExerciseSetups, CollectAndRemapItems)
{
    tChordExSetupV6 setup(ex1ChordID);
    setup.SetDefaults(false);
    // The list is unsorted and holds 28 twice, while the receiving vector already has 30.
    // Collecting appends only what is lacking, in list order, so just one 28 is added behind the
    // 30.
    setup.ItemList = {0, 28, 30, 28};
    std::vector<std::uint16_t> items{30};
    setup.CollectSelectedItems(items);
    EXPECT_EQ(items, (std::vector<std::uint16_t>{30, 28}));
    tIntegerRemap remap;
    remap.Add(28, 40);
    // Item 1 is selected by default but is not in the list, so its flag must be gone once
    // remapping has brought the flags into line with the list.
    setup.RemapSelectedItems(remap);
    EXPECT_TRUE(setup.IsSelected(40));
    EXPECT_FALSE(setup.IsSelected(28));
    EXPECT_FALSE(setup.IsSelected(1));   // the selection follows the list
}

TEST(ExerciseSetups, Base64RoundTripAndEmptyText)
{
    tExerciseSetupV6 original(nullptr);
    Scramble(*original.GetSetup(5), 3);
    Scramble(*original.GetSetup(12), 4);
    std::string text;
    original.SaveToBase64(text);
    ASSERT_FALSE(text.empty());

    tExerciseSetupV6 copy(nullptr);
    // Empty text is refused and must leave the set as it was; exercise 5 is compared with that of
    // a brand-new set.
    EXPECT_FALSE(copy.LoadFromBase64(""));
    EXPECT_TRUE(copy.GetRhythmSetup(5)->Equals(*tExerciseSetupV6(nullptr).GetRhythmSetup(5)));
    ASSERT_TRUE(copy.LoadFromBase64(text));
    // The twelve setups left at their defaults are compared too, so data landing in the wrong
    // exercise is noticed.
    for (int i = 1; i <= 14; ++i)
        EXPECT_TRUE(copy.GetSetup(i)->Equals(*original.GetSetup(i))) << i;
}

TEST(ExerciseSetups, RhythmAndMelodyDescriptions)
{
    LangTexts::ScopedLangTexts texts;
    // Each text has its own brackets or wording, so the expected strings show which text produced
    // which part and in what order.
    SetLangText(4451, "%s, %d bars");
    SetLangText(4455, "quarter");
    SetLangText(4456, "eighth");
    SetLangText(4454, "half");
    SetLangText(4459, "s");
    SetLangText(4460, "[%s]");
    SetLangText(4461, "<%s>");
    SetLangText(4466, "extras");
    SetLangText(4482, "%d tones of %s");
    SetLangText(4480, "%d songs");
    tRhythmExSetupV6 rhythm(ex4RhythmImit);
    rhythm.SetDefaults(false);
    rhythm.Record[kRhBars] = 3;
    rhythm.Record[3] = 1 << 4;
    const std::string signatures = MusicDef::TimeSignatureSetText(0x0010);
    EXPECT_EQ(rhythm.GetDescription(), signatures + ", 3 bars [eighths, quarters & half], <quarter>");
    // Byte 8 lies in the range 7 to 11, where any value other than zero counts as extras, so the
    // suffix appears.
    rhythm.Record[kRhExtraNoteValues + 1] = 1;
    EXPECT_EQ(rhythm.GetDescription(), signatures + ", 3 bars [eighths, quarters & half], <quarter> - extras");

    tMelodyExSetupV6 melody(ex9MeloDict);
    melody.SetDefaults(false);
    EXPECT_EQ(melody.GetDescription(), "5 tones of " + PredefinedTones().scales[0].name);
    // With question source 0 the description counts the song references instead of naming tones
    // and scale. Text 4480 has no singular form, hence the wording expected below.
    melody.QuestionSource = 0;
    melody.SongRefs.Add({1, 0, 0, 0, 0});
    EXPECT_EQ(melody.GetDescription(), "1 songs");
}
