/*
 * Tests the two evaluators that compare voices: tAEPitch rates a sung or played take against the
 * question's notes, tAEMelody rates a written answer against the question. Both mark the notes of
 * the voice passed first with a colour and return a number, and the tests read the colours as well
 * as the counts. Small builders make voices of equal note values and takes of timed pitch items.
 */
#include "exercises/evaluators.h"

#include <bit>
#include <cmath>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "music/realtimelists.h"
#include "music/voices.h"

namespace {

constexpr int kA4 = 69;
// Far outside any real deviation in cents, and passed on unchanged, so the exact comparison in
// Sing is reliable.
constexpr double kMidi = 1e9;

// A value of 4 is a quarter and 5 a half note.
std::unique_ptr<tCXNoteEx> Note(int pitch, int value = 4, bool rest = false)
{
    auto note = std::make_unique<tCXNoteEx>(pitch, atNoAccidental, 1, 7);
    note->SetNoteValue(value, 0, rest);
    return note;
}

std::unique_ptr<tCXStaffVoice> Voice(const std::vector<int>& pitches, int value = 4)
{
    auto voice = std::make_unique<tCXStaffVoice>(true);
    voice->SetLayoutOn(false);
    for (int pitch : pitches)
        voice->AddNote(Note(pitch, value));
    return voice;
}

// A take at 60 bpm (a quarter lasts 1000 ms) of items (start, end, cents off
// A4); kMidi marks a MIDI item on A4 without frequency.
struct Take {
    tCXVoiceListPitch list;
    Take() { list.SetTempo(60); }
    // Times are in milliseconds. The item's pitch stays A4 whatever the deviation, so only the
    // frequency tells the evaluator how far off the tone was.
    void Sing(int start, int end, double cents)
    {
        auto item = std::make_unique<tPitchItem>();
        item->StartTime = start;
        item->EndTime = end;
        item->Pitch = kA4;
        if (cents != kMidi) {
            // There are 1200 cents to an octave: -1200 gives 440 / 2 = 220 Hz.
            const float frequency = static_cast<float>(440.0 * std::pow(2.0, cents / 1200.0));
            // The integer field carries the bit pattern of the float. A plain conversion would
            // store the number 440, which does not read back as the frequency.
            item->FrameValue1 = std::bit_cast<std::int32_t>(frequency);
        }
        list.Pitches().Add(std::move(item));
    }
};

TEST(Evaluators, SungShareDecidesColourRelationAndScore)
{
    struct Segment {
        int start;
        int end;
        double cents;
    };
    struct Case {
        const char* name;
        std::vector<Segment> take;
        int colour;
        tQuestionRelation relation;
        int score;
    };
    // The rows fit a = share on pitch + 0.6 of the share slightly off, with a score of min(100,
    // 2a). For 30 on and 10 slightly flat, a = 30 + 6 = 36 and the score is 72. The first two rows
    // sit on either side of the limit between on pitch and slightly sharp.
    const Case cases[] = {
        {"34 cents sharp", {{0, 1000, 34}}, 5, qrCorrect, 100},
        {"35 cents sharp", {{0, 1000, 35}}, 5, qrCorrect, 100},   // a = 60
        {"40 on, 20 slightly flat", {{0, 400, 0}, {400, 600, -50}}, 5, qrCorrect, 100},   // a = 52
        {"40 on, 10 slightly flat", {{0, 400, 0}, {400, 500, -50}}, 3, qrCorrect, 92},    // a = 46
        {"30 on, 10 slightly flat", {{0, 300, 0}, {300, 400, -50}}, 4, qrCorrect, 72},    // a = 36
        {"clearly flat", {{0, 1000, -200}}, 3, qrWrong, 0},
        {"silent", {}, 4, qrWrong, 0},
        {"MIDI tone", {{0, 1000, kMidi}}, 5, qrCorrect, 100},
    };
    for (const auto& c : cases) {
        auto questionVoice = Voice({kA4});
        tCXStaffVoice& question = *questionVoice;
        Take take;
        for (const auto& s : c.take)
            take.Sing(s.start, s.end, s.cents);
        tAEPitch evaluator([](int note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); });
        EXPECT_EQ(evaluator.Evaluate(question, take.list), c.score) << c.name;
        EXPECT_EQ(question.Item(0)->ColourIndex, c.colour) << c.name;
        EXPECT_EQ(question.Item(0)->Relation, c.relation) << c.name;
        // A silent note still counts as scored, so silence cannot raise the average.
        EXPECT_EQ(evaluator.ScoredCount(), 1);
        EXPECT_EQ(evaluator.AcceptableCount(), c.colour == 5 ? 1 : 0) << c.name << ": counted right when marked right";
    }
}

TEST(Evaluators, AnOctaveLowIsOnPitchWhenOctavesAreIgnored)
{
    for (bool fold : {true, false}) {
        auto questionVoice = Voice({kA4});
        tCXStaffVoice& question = *questionVoice;
        Take take;
        take.list.OctaveFold = fold;
        take.Sing(0, 1000, -1200);
        tAEPitch evaluator;   // no audio input: concert pitch 440
        EXPECT_EQ(evaluator.Evaluate(question, take.list), fold ? 100 : 0);
        // The same take lands wholly in one class: on pitch when octaves fold, clearly flat when
        // they do not.
        EXPECT_EQ(evaluator.Stats()[0].v[fold ? tPitchStats::On : tPitchStats::ClearFlat], 100);
    }
}

TEST(Evaluators, ItemsAreSplitOverTheNotesTheyCross)
{
    auto questionVoice = Voice({kA4, kA4});
        tCXStaffVoice& question = *questionVoice;
    Take take;
    // Item times are shifted by this offset: 100 to 1600 becomes 0 to 1500, which fills the first
    // second and 500 ms of the next.
    take.list.SetTimeOffset(100);
    take.Sing(100, 1600, 0);   // the whole first note and half the second
    tAEPitch evaluator;
    EXPECT_EQ(evaluator.Evaluate(question, take.list), 100);   // (100 + min(100, 2 x 50)) / 2
    EXPECT_EQ(evaluator.Stats()[1].v[tPitchStats::On], 50);
    EXPECT_EQ(evaluator.Stats()[1].v[tPitchStats::Silent], 50);
    EXPECT_EQ(question.Item(1)->ColourIndex, 5);
}

TEST(Evaluators, WithoutAScoredNoteTheScoreIsZero)
{
    auto questionVoice = Voice({kA4, kA4});
        tCXStaffVoice& question = *questionVoice;
    // Flag 8 takes a note out of the scoring. With both notes out there is nothing to average, and
    // the result has to be 0 despite the perfect take.
    for (tCXNoteEx* note : question)
        note->SetFlag(8, true);
    Take take;
    take.Sing(0, 2000, 0);
    tAEPitch evaluator;
    EXPECT_EQ(evaluator.Evaluate(question, take.list), 0);
    EXPECT_EQ(evaluator.ScoredCount(), 0);
    EXPECT_EQ(question.Item(0)->ColourIndex, 7);
    EXPECT_EQ(question.Item(0)->Relation, qrNotSelected);
}

TEST(Evaluators, DictationModesCompareAbsoluteOrRelativePitches)
{
    struct Case {
        int mode;
        std::vector<int> answer;
        int pitches;
    };
    // Mode 0 wants the exact pitches, mode 1 also takes a shift by an octave, and mode 2 a shift
    // by other intervals, here 7 semitones from 60 to 67.
    const Case cases[] = {
        {2, {67, 69, 71, 72}, 4},   // a fifth up
        {0, {67, 69, 71, 72}, 0},
        {0, {60, 62, 64, 65}, 4},
        {1, {72, 74, 76, 77}, 4},   // an octave up
        {1, {67, 69, 71, 72}, 0},
    };
    for (const auto& c : cases) {
        const auto questionVoice = Voice({60, 62, 64, 65});
        tCXStaffVoice& question = *questionVoice;
        auto answerVoice = Voice(c.answer);
        tCXStaffVoice& answer = *answerVoice;
        tAEMelody evaluator(c.mode);
        EXPECT_EQ(evaluator.Evaluate(answer, question), c.pitches) << c.mode;
        // Rhythm is counted apart from pitch, so it stays at 4 even where no pitch matches.
        EXPECT_EQ(evaluator.RhythmCount(), 4) << c.mode;
        for (const tCXNoteEx* note : answer)
            EXPECT_EQ(note->ColourIndex, c.pitches == 4 ? 5 : 2) << c.mode;   // right rhythm, too high
    }
}

TEST(Evaluators, ASplitHalfNoteLosesItsRhythmAndTheWalkRealigns)
{
    tCXStaffVoice question(true);
    question.SetLayoutOn(false);
    question.AddNote(Note(60, 5));
    question.AddNote(Note(62, 4));
    auto answerVoice = Voice({60, 60, 62});
        tCXStaffVoice& answer = *answerVoice;
    tAEMelody evaluator(0);
    // The first 60 matches in pitch but is a quarter against a half. The walk then skips the extra
    // 60, so that 62 meets 62: two pitches, one rhythm.
    EXPECT_EQ(evaluator.Evaluate(answer, question), 2);
    EXPECT_EQ(evaluator.RhythmCount(), 1);
    EXPECT_EQ(answer.Item(0)->ColourIndex, 4);
    EXPECT_EQ(answer.Item(2)->ColourIndex, 5);
    // A tied pair counts as the half note it spells.
    auto tiedVoice = Voice({60, 60, 62});
    tCXStaffVoice& tied = *tiedVoice;
    tied.Item(1)->Tied = true;
    EXPECT_EQ(evaluator.Evaluate(tied, question), 2);
    EXPECT_EQ(evaluator.RhythmCount(), 2);
    // The tied note is taken in by the one before it and gets the colour of an unrated note.
    EXPECT_EQ(tied.Item(1)->ColourIndex, 7);
}

}  // namespace
