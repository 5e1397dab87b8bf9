/*
 * Checks the melody generator against seeded random numbers, so that each run can be repeated. A
 * test turns a few options into a setup record, gives it to the generator and lets Generate fill
 * the voice of a fresh sheet. The notes are then compared with the limits in the setup, and
 * LastRun shows the scale and chord data behind them. A refusal returns false, reports text 510 in
 * a message box and leaves negative pitches on the notes.
 */
#include "exercises/melodymaker.h"

#include <algorithm>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "setups/exsetups.h"
#include "exercises/tests/rhythmgen_fixture.h"
#include "music/voicelists.h"
#include "platform/langtexts.h"
#include "platform/random.h"

namespace {

struct Options {
    int scaleSource = 0;   // 0 built-in scale, 1 progression, 2 own tones
    int scale = 0;
    bool rhythm = false;
    int notes = 8;
    int leap = 2;          // major-scale steps
    int ambitus = 5;
    int low = 55;
    int high = 79;
    bool endOnTonic = false;
};

std::unique_ptr<tExSetupBase> MelodySetup(const Options& o)
{
    auto setup = DataAxs::CreateExSetupForExercise(9);
    auto* m = DataAxs::AsMelodyExSetup(setup.get());
    m->QuestionSource = 1;
    m->ScaleSource = static_cast<std::uint8_t>(o.scaleSource);
    m->Record[kMeScaleNumber] = static_cast<std::uint8_t>(o.scale);
    m->Record[kMeRhythms] = o.rhythm ? 1 : 0;
    m->Record[kMeToneCount] = static_cast<std::uint8_t>(o.notes);
    m->Record[1] = static_cast<std::uint8_t>(o.leap);
    m->Record[2] = static_cast<std::uint8_t>(o.ambitus);
    m->Record[kMeBars] = 2;
    // Each bit stands for the note value of the same number: 0x38 sets bits 3, 4 and 5. The
    // highest one, 5, is the value a rhythm is expected to end on.
    m->Record[kMeNoteValues] = 0x38;   // eighths, quarters, halves
    m->RangeKind = 3;
    m->Record[kMeRangeLow] = static_cast<std::uint8_t>(o.low);
    m->Record[kMeRangeHigh] = static_cast<std::uint8_t>(o.high);
    m->LastToneIsRoot = o.endOnTonic;
    return setup;
}

TEST(MelodyMaker, WithoutRhythmTheNotesCarryTheirAccents)
{
    Rand::ScopedRandom random(5);
    auto setup = MelodySetup({.notes = 5});
    tVGMelodyGenerator maker;
    maker.SetSetup(setup.get());
    GeneratorSheet sheet;
    ASSERT_TRUE(maker.Generate(*sheet.voice, sheet.list));
    ASSERT_EQ(sheet.voice->Count(), 5);
    const int accents[5] = {1, 0, -1, 0, 1};
    for (int i = 0; i < 5; ++i) {
        const tCXNoteEx& note = *sheet.voice->Item(i);
        EXPECT_EQ(note.Accent, accents[i]) << i;
        EXPECT_EQ(note.NoteValue, 0);
        EXPECT_EQ(note.BarlineCode, i == 4 ? 1 : 0) << i;
        EXPECT_GE(note.GetPitch(), 55);
        EXPECT_EQ(note.Relation, qrCorrect);
    }
    EXPECT_EQ(sheet.list.TimeSignature().Preset(), 0);
    EXPECT_EQ(maker.GetNoteCount(), 5);
}

TEST(MelodyMaker, AScaleWithItsOctaveIsUsedWithoutIt)
{
    struct Case {
        int scaleSource;
        int scale;
        int tones;
        bool octave;
        int low;
        int high;
    };
    // A scale written with its octave counts without it, so the major scale has 7 tones. The
    // bounds in the first two rows are -(tones + 1) and 2 * tones + 1: 7 gives -8 and 15, 5 gives
    // -6 and 11. Twelve tones would give -13 and 25, but are held at -12 and 18.
    const Case cases[] = {
        {0, 0, 7, true, -8, 15},     // major scale written with its octave
        {0, 11, 5, true, -6, 11},    // major pentatonic with its octave
        {0, 10, 12, false, -12, 18}, // chromatic: the bound stops at the grid's end
    };
    for (const auto& c : cases) {
        Rand::ScopedRandom random(9);
        auto setup = MelodySetup({.scaleSource = c.scaleSource, .scale = c.scale});
        tVGMelodyGenerator maker;
        maker.SetSetup(setup.get());
        GeneratorSheet sheet;
        (void)maker.Generate(*sheet.voice, sheet.list);
        EXPECT_EQ(maker.LastRun().toneCount, c.tones) << c.scale;
        EXPECT_EQ(maker.LastRun().octave, c.octave) << c.scale;
        EXPECT_EQ(maker.LastRun().lastLow, c.low) << c.scale;
        EXPECT_EQ(maker.LastRun().lastHigh, c.high) << c.scale;
    }
}

TEST(MelodyMaker, EndOnTonicAlwaysEndsOnDegreeZero)
{
    auto setup = MelodySetup({.endOnTonic = true});
    for (std::uint32_t seed = 1; seed <= 40; ++seed) {
        Rand::ScopedRandom random(seed);
        tVGMelodyGenerator maker;
        maker.SetSetup(setup.get());
        GeneratorSheet sheet;
        ASSERT_TRUE(maker.Generate(*sheet.voice, sheet.list)) << seed;
        EXPECT_EQ(sheet.voice->LastNote()->Degree, 0) << seed;
        EXPECT_EQ(sheet.voice->LastNote()->GetPitch() % 12, 0) << seed;   // C major
    }
}

TEST(MelodyMaker, ProgressionMelodiesWithoutInnerBarLinesKeepTheLastChord)
{
    for (bool rhythm : {false, true}) {
        auto setup = MelodySetup({.scaleSource = 1, .rhythm = rhythm});
        Rand::ScopedRandom random(11);
        tVGMelodyGenerator maker;
        maker.SetSetup(setup.get());
        GeneratorSheet sheet;
        (void)maker.Generate(*sheet.voice, sheet.list);
        const auto& run = maker.LastRun();
        // With a single chord the loop below would prove nothing. Chord numbers start at 1, so the
        // last chord has the number chordCount.
        EXPECT_GT(run.chordCount, 1);
        ASSERT_EQ(static_cast<int>(run.chordNumbers.size()), sheet.voice->Count());
        for (int chord : run.chordNumbers)
            EXPECT_EQ(chord, run.chordCount);
    }
}

// Many seeds over scales, rhythms and limits: every melody stays in its
// range, leap and ambitus, never repeats a pitch a third time, and ends on an
// allowed degree; text 510 (no possible last note) is counted, not failed.
TEST(MelodyMaker, RandomMelodiesKeepTheirLimits)
{
    LangTexts::ScopedLangTexts texts;
    SetLangText(510, "[510]");
    // In the third setup an ambitus of 0 cannot mean a single pitch: twelve notes without a third
    // repeat need at least two. The comparison below therefore uses whatever StepsToSemitones
    // returns for 0.
    const Options setups[] = {
        {.scale = 0, .leap = 2, .ambitus = 5},
        {.scale = 5, .rhythm = true, .leap = 3, .ambitus = 7},
        {.scale = 11, .notes = 12, .leap = 4, .ambitus = 0},
        {.scale = 0, .notes = 6, .leap = 1, .ambitus = 2, .low = 60, .high = 64},
        {.scale = 0, .notes = 4, .leap = 1, .ambitus = 1, .low = 61, .high = 61},   // no tonic, no room
    };
    int made = 0;
    int refused = 0;
    for (const Options& o : setups) {
        auto setup = MelodySetup(o);
        // The setup gives leap and ambitus in scale steps, while the pitches are compared in
        // semitones, so both limits are converted first.
        const int leap = tVGMelodyGenerator::StepsToSemitones(o.leap);
        const int ambitus = tVGMelodyGenerator::StepsToSemitones(o.ambitus);
        for (std::uint32_t seed = 1; seed <= 60; ++seed) {
            Rand::ScopedRandom random(seed);
            // A new box recorder for each seed makes the count of 510 below belong to this run
            // alone.
            GeneratorBoxes boxes;
            tVGMelodyGenerator maker;
            maker.SetSetup(setup.get());
            GeneratorSheet sheet;
            if (!maker.Generate(*sheet.voice, sheet.list)) {
                ++refused;
                EXPECT_EQ(boxes.Count("[510]"), 1);
                for (const tCXNoteEx* note : *sheet.voice)
                    EXPECT_LT(note->GetPitch(), 0);
                continue;
            }
            ++made;
            const auto p = sheet.Pitches();
            const auto [lowest, highest] = std::minmax_element(p.begin(), p.end());
            EXPECT_GE(*lowest, o.low);
            EXPECT_LE(*highest, o.high);
            EXPECT_LE(*highest - *lowest, ambitus) << seed;
            // The sizes are unsigned, so the offset is added to i; subtracting it from the size
            // would wrap around on a short melody.
            for (std::size_t i = 0; i + 1 < p.size(); ++i)
                EXPECT_LE(std::abs(p[i] - p[i + 1]), leap) << seed;
            for (std::size_t i = 0; i + 2 < p.size(); ++i)
                EXPECT_FALSE(p[i] == p[i + 1] && p[i + 1] == p[i + 2]) << "seed " << seed << " at " << i;
            // Scale indexes 0, 2 and 4: in the pentatonic scale the fifth tone is the sixth degree.
            const int degree = sheet.voice->LastNote()->Degree;
            // Degrees count from 0. The pentatonic tones C D E G A have degrees 0, 1, 2, 4 and 5,
            // so index 4 gives 5; in a seven-tone scale it gives 4.
            const int third = o.scale == 11 ? 5 : 4;
            EXPECT_TRUE(degree == 0 || degree == 2 || degree == third) << seed << " degree " << degree;
        }
    }
    // There are 300 runs and the last setup refuses all of its 60, so at most 39 of the other 240
    // may be refused as well.
    EXPECT_GT(made, 200);
    EXPECT_GE(refused, 60);   // the last setup leaves no room at all
}

TEST(MelodyMaker, ARhythmEndsOnTheLongestValueAndSounds)
{
    Rand::ScopedRandom random(21);
    auto setup = MelodySetup({.rhythm = true});
    tVGMelodyGenerator maker;
    maker.SetSetup(setup.get());
    GeneratorSheet sheet;
    ASSERT_TRUE(maker.Generate(*sheet.voice, sheet.list));
    EXPECT_EQ(maker.RhythmGenerator().FinalNoteValue, 5);   // halves are the longest value
    EXPECT_EQ(sheet.voice->LastNote()->NoteValue, 5);
    EXPECT_EQ(sheet.voice->LastNote()->BarlineCode, 1);
    // The rhythm is laid out by a separate generator, so each of its notes must have been given a
    // real pitch by the time Generate returns.
    for (const tCXNoteEx* note : *sheet.voice) {
        EXPECT_FALSE(note->Unpitched);
        EXPECT_GT(note->GetPitch(), 0);
    }
    EXPECT_EQ(maker.GetBarCount(), 2);
}

TEST(MelodyMaker, AToneSetWithoutTonesIsRefused)
{
    LangTexts::ScopedLangTexts texts;
    SetLangText(510, "[510]");
    auto setup = MelodySetup({.scaleSource = 2});
    // An empty tone set has a count of 0. It has to end in the ordinary refusal, with one message
    // and no pitch assigned.
    DataAxs::AsMelodyExSetup(setup.get())->Scale = tChordItem{};
    GeneratorBoxes boxes;
    tVGMelodyGenerator maker;
    maker.SetSetup(setup.get());
    GeneratorSheet sheet;
    EXPECT_FALSE(maker.Generate(*sheet.voice, sheet.list));
    EXPECT_EQ(boxes.Count("[510]"), 1);
    EXPECT_EQ(maker.LastRun().toneCount, 0);
    for (const tCXNoteEx* note : *sheet.voice)
        EXPECT_LT(note->GetPitch(), 0);
}

TEST(MelodyMaker, AToneOnABlackLetterIsReportedOncePerMelody)
{
    auto setup = MelodySetup({.scaleSource = 2});
    tChordItem tones{};
    for (int pitch : {60, 61, 64, 67})   // 61 written without accidental: no natural letter
        tones.tones[tones.count++].pitch = static_cast<std::int8_t>(pitch);
    DataAxs::AsMelodyExSetup(setup.get())->Scale = tones;
    GeneratorBoxes boxes;
    tVGMelodyGenerator maker;
    maker.SetSetup(setup.get());
    // One generator makes both melodies and the boxes are kept between them. The total must be 1
    // after the first and 2 after the second, so the report is limited per melody and not per
    // generator.
    for (int question = 1; question <= 2; ++question) {
        Rand::ScopedRandom random(question);
        GeneratorSheet sheet;
        (void)maker.Generate(*sheet.voice, sheet.list);
        EXPECT_EQ(boxes.Count("Error 355 in Makemelody"), question);
    }
}

}  // namespace
