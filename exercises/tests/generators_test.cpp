/*
 * Checks the question generators: the bag that picks items, the choice of key, and what the melody
 * and rhythm generators do with a voice and staff that a song source has filled. The key tests
 * write flags into a setup record, pass the setup to a generator and read back the key or the root
 * set. The song tests replace the database through MakeDatabaseSource, so the test decides the
 * notes, time signature, tempo and success. That source exists only after SetSetup, which
 * therefore comes before any change to it.
 */
#include "exercises/generators.h"

#include <vector>

#include <gtest/gtest.h>

#include "setups/exsetups.h"
#include "exercises/sources.h"
#include "music/voicelists.h"
#include "platform/random.h"

namespace {

// Makes the item selection usable alone; the two overrides just satisfy the base and play no part
// in Next.
class Bag final : public tVGItemSelection {
public:
    bool Generate(tCXStaffVoice&, tCXVoiceListStaff&) override { return false; }
    int GetTempo() const override { return 0; }
};

std::vector<int> Draw(Bag& bag, int n, bool random)
{
    std::vector<int> items;
    // The bag keeps its position between calls, so a second Draw goes on where the first one
    // ended.
    for (int i = 0; i < n; ++i)
        items.push_back(bag.Next(random));
    return items;
}

TEST(GeneratorBag, InOrderEveryItemComesOnceBeforeAnyRepeats)
{
    Bag bag;
    bag.SetItemCount(3);
    EXPECT_EQ(Draw(bag, 6, false), (std::vector<int>{0, 1, 2, 0, 1, 2}));
    Bag one;
    one.SetItemCount(1);
    EXPECT_EQ(Draw(one, 3, false), (std::vector<int>{0, 0, 0}));
    // With a single item a repeat can't be avoided, so a random draw has to return 0 each time.
    EXPECT_EQ(Draw(one, 3, true), (std::vector<int>{0, 0, 0}));
    Bag empty;
    // No item count was set, so there is nothing to draw and both modes give -1.
    EXPECT_EQ(empty.Next(true), -1);
    EXPECT_EQ(empty.Next(false), -1);
}

TEST(GeneratorBag, RandomDrawsUseEveryItemOncePerRound)
{
    // The fixed seed makes the draws repeatable for as long as this object lives.
    Rand::ScopedRandom random(7);
    Bag bag;
    bag.SetItemCount(5);
    for (int round = 0; round < 3; ++round) {
        std::vector<int> items = Draw(bag, 5, true);
        // Sorting removes the random order. What remains is 0 to 4 only if no item came twice
        // within the five draws of the round.
        std::sort(items.begin(), items.end());
        EXPECT_EQ(items, (std::vector<int>{0, 1, 2, 3, 4})) << round;
    }
}

// A chord setup with the keys enabled by signature and the order mode.
std::unique_ptr<tExSetupBase> KeySetup(std::initializer_list<int> signatures, int order)
{
    auto setup = DataAxs::CreateExSetupForExercise(1);
    // This is the same object seen as a chord setup, so the writes below land in the setup that is
    // returned.
    auto* chord = DataAxs::AsChordExSetup(setup.get());
    chord->RootMode = 1;   // its own root-and-key block
    std::uint8_t* block = chord->Record.data() + kChRootKey;
    // Clears the twelve key flags first, so that only the listed signatures are enabled.
    std::fill(block, block + 12, 0);
    for (int s : signatures)
        block[s + 6] = 1;
    // Byte 13 holds the order: 0 is random, 1 ascending and 2 descending.
    block[13] = static_cast<std::uint8_t>(order);
    return setup;
}

TEST(GeneratorKeys, AscendingOrderAdvancesBeforeEachUse)
{
    auto setup = KeySetup({-1, 0, 2}, 1);
    ASSERT_TRUE(setup->TonicApplies());
    tVGQuestionList generator;
    generator.SetSetup(setup.get());
    ASSERT_EQ(generator.KeyCount(), 3);
    // The staff starts with signature 4, which isn't among the enabled keys, so a key left
    // unchanged would show up.
    tCXVoiceListStaff list(true, 4);
    tCXStaffVoice voice(true);
    std::vector<int> keys;
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(generator.Generate(voice, list));
        keys.push_back(list.Key().Signature());
        EXPECT_EQ(list.Key().GetModeDegree(), 0);
    }
    // The generator steps before it uses a key: it starts at -1, moves to 0, then 2, wraps to -1
    // and goes on to 0.
    EXPECT_EQ(keys, (std::vector<int>{0, 2, -1, 0}));
}

TEST(GeneratorKeys, DescendingOrderWrapsToTheLastKey)
{
    auto setup = KeySetup({-1, 0, 2}, 2);
    tVGQuestionList generator;
    generator.SetSetup(setup.get());
    tCXVoiceListStaff list(true, 0);
    tCXStaffVoice voice(true);
    std::vector<int> keys;
    for (int i = 0; i < 4; ++i) {
        (void)generator.Generate(voice, list);
        keys.push_back(list.Key().Signature());
    }
    // Stepping down from the first key, -1, wraps at once to the last, 2; then come 0, -1 and 2
    // again.
    EXPECT_EQ(keys, (std::vector<int>{2, 0, -1, 2}));
}

TEST(GeneratorKeys, RootSetsShiftDownByTheInterval)
{
    auto setup = KeySetup({0}, 0);
    tVGQuestionList generator;
    generator.SetSetup(setup.get());
    EXPECT_EQ(generator.NextRootSet(0), 1u << 0);
    // Bits are semitones above C. Three below C is 0 - 3 + 12 = 9, so bit 9 is set.
    EXPECT_EQ(generator.NextRootSet(3), 1u << 9);
    // Random order: the tonics of all keys (F, C, G major).
    auto three = KeySetup({-1, 0, 1}, 0);
    generator.SetSetup(three.get());
    EXPECT_EQ(generator.NextRootSet(0), (1u << 5) | (1u << 0) | (1u << 7));
    // Ascending: one tonic at a time.
    auto ascending = KeySetup({-1, 0, 1}, 1);
    generator.SetSetup(ascending.get());
    // The lowest key's tonic, F (bit 5), comes first here, whereas Generate in the ascending test
    // begins with the second key. After C and G the fourth call is back at F.
    EXPECT_EQ(generator.NextRootSet(0), 1u << 5);
    EXPECT_EQ(generator.NextRootSet(0), 1u << 0);
    EXPECT_EQ(generator.NextRootSet(0), 1u << 7);
    EXPECT_EQ(generator.NextRootSet(0), 1u << 5);
}

TEST(GeneratorKeys, WithoutKeysTheQuestionIsInC)
{
    auto setup = DataAxs::CreateExSetupForExercise(8);   // scales: the root is the tonic, no keys
    auto* chord = DataAxs::AsChordExSetup(setup.get());
    std::uint8_t* block = chord->Record.data() + kChRootKey;
    chord->RootMode = 1;
    block[14] = 1;
    ASSERT_FALSE(setup->TonicApplies());
    tVGQuestionList generator;
    generator.SetSetup(setup.get());
    // Starts with signature 3, so a result of 0 has to come from the generator.
    tCXVoiceListStaff list(true, 3);
    tCXStaffVoice voice(true);
    (void)generator.Generate(voice, list);
    EXPECT_EQ(list.Key().Signature(), 0);
}

// A song source that hands over a prepared voice and staff.
class FakeSongSource final : public tVGMelodyDatabase {
public:
    bool Generate(tCXStaffVoice& voice, tCXVoiceListStaff& list) override
    {
        ++calls;
        // Each value becomes a note of pitch 60. The notes and the staff are added even when ok is
        // false, so a failing source still leaves a filled voice behind.
        for (int value : noteValues) {
            auto note = std::make_unique<tCXNoteEx>(60, atNoAccidental, -1, 7);
            note->SetNoteValue(value, 0, false);
            voice.AddNote(std::move(note));
        }
        list.System().AddStave(kClefTreble, false);
        list.TimeSignature().SetPreset(preset);
        return ok;
    }
    // Differs from the 90 used in the tempo test, so the result tells which side the tempo came
    // from.
    int GetTempo() const override { return 77; }

    std::vector<int> noteValues = {4, 3, 4};
    int preset = 0;
    bool ok = true;
    int calls = 0;
};

class TestMelody final : public tVGMelody {
public:
    // Borrowed pointer to the source that the generator owns. It stays null until the generator
    // asks for its source.
    FakeSongSource* source = nullptr;

protected:
    std::unique_ptr<tVGMelodyDatabase> MakeDatabaseSource() override
    {
        auto made = std::make_unique<FakeSongSource>();
        // The address is taken before the return statement gives the ownership away.
        source = made.get();
        return made;
    }
};

std::unique_ptr<tExSetupBase> SongMelodySetup(int rootMode)
{
    auto setup = DataAxs::CreateExSetupForExercise(9);
    auto* melody = DataAxs::AsMelodyExSetup(setup.get());
    // Source 0 makes the generator ask for the song database, which the test classes replace.
    melody->QuestionSource = 0;
    melody->RootMode = static_cast<std::uint8_t>(rootMode);
    return setup;
}

TEST(GeneratorMelody, UnmeteredMelodyGetsTheFreeTimeSignatureAndExplicitDurations)
{
    auto setup = SongMelodySetup(2);
    TestMelody generator;
    generator.SetSetup(setup.get());
    ASSERT_NE(generator.source, nullptr);
    tCXVoiceListStaff list(true, 0);
    tCXStaffVoice voice(true);
    ASSERT_TRUE(generator.Generate(voice, list));
    // The song left preset 0, and the generator turns it into 15 and switches options 2 and 9 off.
    EXPECT_EQ(list.TimeSignature().Preset(), 15);
    EXPECT_FALSE(list.Sheet().GetOption(2));
    EXPECT_FALSE(list.Sheet().GetOption(9));
    EXPECT_EQ(list.Sheet().ShortestNoteValue(), 0);
    ASSERT_EQ(voice.Count(), 3);
    for (int i = 0; i < voice.Count(); ++i) {
        // The source gave the values 4, 3 and 4, yet all three notes end with value 0 and the same
        // explicit duration.
        EXPECT_EQ(voice.Item(i)->NoteValue, 0);
        EXPECT_EQ(voice.Item(i)->ExplicitDuration, 840);   // the list's quarter beat
    }
    EXPECT_TRUE(voice.LayoutOn());
}

TEST(GeneratorMelody, MeteredMelodyShowsBarsAndItsShortestValue)
{
    auto setup = SongMelodySetup(2);
    TestMelody generator;
    generator.SetSetup(setup.get());
    // Has to follow SetSetup, as there is no source to change before it.
    generator.source->preset = 1;
    tCXVoiceListStaff list(true, 0);
    // Switched off beforehand, so that finding it on proves the generator did it.
    list.Sheet().SetOption(2, false);
    tCXStaffVoice voice(true);
    ASSERT_TRUE(generator.Generate(voice, list));
    EXPECT_TRUE(list.Sheet().GetOption(2));
    EXPECT_TRUE(list.Sheet().GetOption(9));
    // The smallest of the values 4, 3 and 4.
    EXPECT_EQ(list.Sheet().ShortestNoteValue(), 3);
}

TEST(GeneratorMelody, KeyModeTwoKeepsTheSongsKey)
{
    // Modes 2 and 3 keep the key the song brings; mode 1 takes its own keys
    // (here only two flats).
    for (auto [rootMode, signature] : {std::pair{2, 3}, std::pair{3, 3}, std::pair{1, -2}}) {
        auto setup = SongMelodySetup(rootMode);
        auto* melody = DataAxs::AsMelodyExSetup(setup.get());
        std::uint8_t* block = melody->Record.data() + kMeRootKey;
        std::fill(block, block + 12, 0);
        // Signature -2 is stored at index 4, and it is the one key left enabled.
        block[-2 + 6] = 1;
        TestMelody generator;
        generator.SetSetup(setup.get());
        // The fake source never touches the key, so this 3 plays the part of the song's own key.
        // Modes 2 and 3 must leave it, while mode 1 replaces it with -2.
        tCXVoiceListStaff list(true, 3);
        tCXStaffVoice voice(true);
        ASSERT_TRUE(generator.Generate(voice, list));
        EXPECT_EQ(list.Key().Signature(), signature) << rootMode;
    }
}

TEST(GeneratorMelody, AFailedSourceStillLaysTheVoiceOutAndReportsFailure)
{
    auto setup = SongMelodySetup(2);
    TestMelody generator;
    generator.SetSetup(setup.get());
    generator.source->ok = false;
    tCXVoiceListStaff list(true, 0);
    tCXStaffVoice voice(true);
    EXPECT_FALSE(generator.Generate(voice, list));
    EXPECT_TRUE(voice.LayoutOn());
    // Still the 0 set by the source; after a success it would have become 15.
    EXPECT_EQ(list.TimeSignature().Preset(), 0);   // no post-processing
    // The generated source is not built yet: no question, and a clear answer.
    auto generated = DataAxs::CreateExSetupForExercise(9);
    tVGMelody plain;
    plain.SetSetup(generated.get());
    EXPECT_FALSE(plain.Generate(voice, list));
}

TEST(GeneratorMelody, TempoComesFromTheSongUnlessTheSetupFixesIt)
{
    auto setup = SongMelodySetup(2);
    auto* melody = DataAxs::AsMelodyExSetup(setup.get());
    melody->FixedTempo = false;
    melody->Tempo = 90;
    TestMelody generator;
    generator.SetSetup(setup.get());
    EXPECT_TRUE(generator.HasTempo());
    EXPECT_EQ(generator.GetTempo(), 77);
    // The setup is changed after SetSetup and the next GetTempo already sees it. The generator
    // reads the caller's object, which must therefore stay alive while it is in use.
    melody->FixedTempo = true;
    EXPECT_EQ(generator.GetTempo(), 90);
}

class TestRhythm final : public tVGRhythm {
public:
    FakeSongSource* source = nullptr;

protected:
    std::unique_ptr<tVGMelodyDatabase> MakeDatabaseSource() override
    {
        auto made = std::make_unique<FakeSongSource>();
        source = made.get();
        return made;
    }
};

TEST(GeneratorRhythm, RhythmOnlySongsAreUnpitchedOnRhythmStaves)
{
    auto setup = DataAxs::CreateExSetupForExercise(5);
    auto* rhythm = DataAxs::AsRhythmExSetup(setup.get());
    rhythm->QuestionSource = 0;
    for (bool rhythmOnly : {true, false}) {
        // The flag is written into the record before SetSetup, and each pass builds a new
        // generator, so nothing carries over from the other case.
        DataAxs::SetRhythmOptionFlag(rhythm->Record, 2, rhythmOnly);
        TestRhythm generator;
        // Set while there is no source yet; the source made during SetSetup must still receive it.
        generator.SetClapMode(true);
        generator.SetSetup(setup.get());
        ASSERT_NE(generator.source, nullptr);
        EXPECT_TRUE(generator.source->ClapMode());
        tCXVoiceListStaff list(true, 0);
        auto owned = std::make_unique<tCXStaffVoice>(true);
        // The reference is taken before the list receives the voice. Moving a unique_ptr doesn't
        // move the object, so it stays valid while the list keeps the voice.
        tCXStaffVoice& voice = *owned;
        list.Add(std::move(owned));
        ASSERT_TRUE(generator.Generate(voice, list));
        // Rhythm-only songs give a voice of kind 3 with option 0 off; other songs give kind 2 with
        // option 0 on.
        EXPECT_EQ(voice.Kind, rhythmOnly ? 3 : 2);
        EXPECT_EQ(list.Sheet().GetOption(0), !rhythmOnly);
        if (rhythmOnly) {
            // Includes the treble staff the source added, which must have been changed to the
            // rhythm clef.
            for (int s = 0; s < list.System().Count(); ++s)
                EXPECT_EQ(list.System().Item(s)->Clef, kClefRhythm);
        }
        for (int i = 0; i < voice.Count(); ++i)
            EXPECT_EQ(voice.Item(i)->Unpitched, rhythmOnly);
        EXPECT_EQ(generator.GetShortestNoteValue(), 4);
    }
}

TEST(GeneratorRhythm, GeneratedRhythmsAreInCWithoutKeySignature)
{
    auto setup = DataAxs::CreateExSetupForExercise(5);
    tVGRhythm generator;
    generator.SetSetup(setup.get());
    // Starts with signature 2, so the 0 checked below can't be a leftover.
    tCXVoiceListStaff list(true, 2);
    tCXStaffVoice voice(true);
    EXPECT_TRUE(generator.Generate(voice, list));
    EXPECT_EQ(list.Key().Signature(), 0);
    EXPECT_FALSE(list.Sheet().GetOption(0));
    EXPECT_EQ(voice.Kind, 3);
}

TEST(GeneratorBase, StaffKindKeepsOnlyTheFixedClefModes)
{
    tVGQuestionList generator;
    for (int mode = 0; mode <= 9; ++mode) {
        generator.SetKind(mode);
        // Modes 3, 4, 5 and 8 are kept. The same generator is reused, so 6 after 5 and 9 after 8
        // show that another mode resets the kind to 0 instead of leaving the previous one.
        const bool kept = mode == 3 || mode == 4 || mode == 5 || mode == 8;
        EXPECT_EQ(generator.StaffKind(), kept ? mode : 0) << mode;
    }
}

}  // namespace
