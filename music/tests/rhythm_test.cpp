#include "music/rhythm.h"

#include <sstream>

#include <gtest/gtest.h>

#include "core/datafolder.h"
#include "core/programsettings.h"
#include "core/settingsaccess.h"
#include "core/tests/fake_dialog_host.h"
#include "music/midiservices.h"
#include "music/profiles.h"
#include "music/realtimelists.h"
#include "music/voices.h"
#include "platform/langtexts.h"
#include "platform/random.h"

namespace {

// A rhythm written as words: w h q e s (whole .. 16th), "." dotted, "r" rest,
// a leading "~" tied to the previous note.
void AddRhythm(tCXNoteExList& list, const std::string& words)
{
    std::istringstream in(words);
    std::string word;
    while (in >> word) {
        // The last argument, 7, is also the digit that Marks shows for rests and tie
        // continuations, which are not scored. Rests get pitch 60 here too; SetNoteValue makes
        // them rests.
        auto note = std::make_unique<tCXNoteEx>(60, atNoAccidental, 1, 7);
        note->Tied = word[0] == '~';
        const std::size_t at = note->Tied ? 1 : 0;
        const std::string letters = "shqew";
        // Runs parallel to letters: s is 2, h 5, q 4, e 3, w 6. The letter must be one of these
        // five, since a failed find would index far outside the array.
        const int values[] = {2, 5, 4, 3, 6};
        const int value = values[letters.find(word[at])];
        note->SetNoteValue(value, word.find('.') != std::string::npos ? 1 : 0, word.find('r') != std::string::npos);
        list.Add(std::move(note));
    }
}

// Digits seen in the tests: 5 right, 0 late, 1 early, 4 missed or wrong, 7 not scored. One
// character per note keeps the string aligned with the rhythm.
std::string Marks(const tCXNoteExList& list)
{
    std::string marks;
    for (const tCXNoteEx* note : list)
        marks += std::to_string(note->ColourIndex);
    return marks;
}

std::string Words(const tCXNoteExList& list)
{
    // Indexed by note value, so 1 gives t, a 32nd. AddRhythm has no letter for it, but splitting a
    // 16th produces it.
    const char* names[] = {"w", "t", "s", "e", "q", "h", "w"};
    std::string words;
    for (const tCXNoteEx* note : list) {
        if (!words.empty())
            words += ' ';
        if (note->Tied)
            words += '~';
        words += names[note->NoteValue % 7];
        if (note->Modifier == 1)
            words += '.';
        if (note->Rest)
            words += 'r';
    }
    return words;
}

int TableTicks(const tCXNoteExList& list)
{
    int ticks = 0;
    for (const tCXNoteEx* note : list)
        ticks += note->GetDurationTicks();
    return ticks;
}

struct ClapTime {
    int time;
    // The default lets tests of onsets alone write {500} without a release.
    int release = 0;
};

void SetClaps(tListOfClaps& claps, const std::vector<ClapTime>& times)
{
    claps.Clear();
    for (const auto& t : times) {
        auto clap = std::make_unique<tClap>();
        clap->Time = t.time;
        clap->ReleaseTime = t.release;
        claps.Add(std::move(clap));
    }
}

class ClapScoring : public ::testing::Test {
protected:
    // The member texts is built before this body runs, so the strings are set within its scope.
    // They are short and distinct, so a test can tell from the text which verdict was chosen.
    ClapScoring()
    {
        SetLangText(Rytme::kTxtPerfect, "perfect");
        SetLangText(Rytme::kTxtAlmostPerfect, "almost");
        SetLangText(Rytme::kTxtNotPerfect, "not perfect");
        SetLangText(Rytme::kTxtNotesRight, "%d of %d");
        SetLangText(Rytme::kTxtAllMissed, "all missed");
        SetLangText(Rytme::kTxtWrongLengths, "%d lengths");
        rhythm.ToleranceLevel = 1;
    }
    int Score(const std::string& words, const std::vector<ClapTime>& times)
    {
        notes.Clear();
        AddRhythm(notes, words);
        // Kept as a double so that fractions of a millisecond don't add up; only the stored start
        // is cut to an integer. At 120 bpm a quarter lasts 500 ms.
        double time = 0;
        for (tCXNoteEx* note : notes) {
            RealTime::SetNoteStartMs(*note, static_cast<int>(time));
            time += note->GetDurationMs(120);
        }
        SetClaps(claps, times);
        // A text that scoring would not produce, so a test can tell when ScoreClaps leaves the
        // argument alone.
        text = "untouched";
        return rhythm.ScoreClaps(notes, claps, 120, text);
    }

    LangTexts::ScopedLangTexts texts;
    tClapRhythm rhythm;
    tCXNoteExList notes;
    tListOfClaps claps;
    std::string text;
};

}  // namespace

TEST(RhythmTables, ElementAndBarLengths)
{
    EXPECT_EQ(Rytme::ElementLength(1), 32);
    EXPECT_EQ(Rytme::ElementLength(25), 3);
    EXPECT_EQ(Rytme::ElementLength(32), 12);
    EXPECT_EQ(Rytme::ElementLength(50), 8);
    // Elements are numbered 1 to 50; numbers on either side give length 0.
    EXPECT_EQ(Rytme::ElementLength(0), 0);
    EXPECT_EQ(Rytme::ElementLength(51), 0);
    EXPECT_EQ(Rytme::BarLength(5), 12);
    EXPECT_EQ(Rytme::BarLength(14), 20);
    EXPECT_EQ(Rytme::BarLength(15), 0);
}

TEST(RhythmOptions, CorrectionsClampedAndStrictnessTaken)
{
    struct Case { int corrections, wanted; };
    const Case cases[] = {{0, 1}, {1, 1}, {2, 2}, {5, 5}, {6, 5}, {255, 5}};
    for (const auto& c : cases) {
        // Byte 29 holds the number of corrections, limited to 1..5, and byte 30 the tolerance
        // level.
        std::vector<std::uint8_t> record(53, 0);
        record[29] = static_cast<std::uint8_t>(c.corrections);
        record[30] = 2;
        tBasicRhythm rhythm;
        rhythm.SetOptions(record);
        EXPECT_EQ(rhythm.ChangesWanted, c.wanted) << c.corrections;
        EXPECT_EQ(rhythm.ToleranceLevel, 2);
    }
}

TEST_F(ClapScoring, OnsetScenarios)
{
    // Four quarters at 120 bpm start at 0, 500, 1000, 1500; normal tolerance: 280 ms, exact within 46 ms.
    struct Case {
        const char* name;
        std::vector<ClapTime> claps;
        int score;
        std::string marks;
        std::string text;
    };
    // Loss counts in ten-thousandths per note and is averaged over the notes. 200 ms early loses
    // (200 - 46) / 280 = 5500, over four notes 1375, which leaves 86. A missed note costs 10000,
    // an extra clap half of that: 5000 / 4 = 1250 leaves 87. The stray row adds both kinds: 34 /
    // 280 gives 303 and the extra clap 1250, which leaves 84.
    const std::vector<Case> cases = {
        {"exact", {{0}, {500}, {1030}, {1500}}, 100, "5555", "perfect"},
        {"late by 100", {{0}, {600}, {1000}, {1500}}, 95, "5055", "almost"},      // loss 54 of 280 = 1928
        {"early by 200", {{0}, {300}, {1000}, {1500}}, 86, "5155", "not perfect"},   // 5500 / 4
        {"one missed", {{0}, {500}, {1500}}, 75, "5545", "3 of 4"},
        {"one extra", {{0}, {500}, {1000}, {1250}, {1500}}, 87, "5555", "not perfect"},
        {"all far late", {{5000}, {5001}}, 0, "4444", "all missed"},
        // The early stray clap is nearer than the late clap that was meant:
        // it takes the match and the late clap counts as extra.
        {"stray before a late clap", {{0}, {420}, {600}, {1000}, {1500}}, 84, "5155", "not perfect"},
        // Equally near: the later clap is taken.
        {"tie goes to the later clap", {{0}, {450}, {550}, {1000}, {1500}}, 87, "5055", "not perfect"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Score("q q q q", c.claps), c.score) << c.name;
        EXPECT_EQ(Marks(notes), c.marks) << c.name;
        EXPECT_EQ(text, c.text) << c.name;
    }
}

TEST_F(ClapScoring, ClapMarksAndDeviations)
{
    Score("q q q q", {{0}, {420}, {600}, {1000}, {1500}});
    EXPECT_EQ(rhythm.ExtraClaps(), 1);
    // By clap, the note it was matched to. The clap at 420 is 80 ms from the note at 500 and the
    // one at 600 is 100 ms away, so the third clap is the extra one.
    const int matched[] = {0, 1, -1, 2, 3};
    for (int c = 0; c < 5; ++c) {
        EXPECT_EQ(claps.GetClap(c)->MatchedNote, matched[c]) << c;
        EXPECT_EQ(claps.GetClap(c)->OnsetMark, matched[c] >= 0 ? 3 : 4) << c;
    }
    // Deviations are signed, negative for early.
    EXPECT_EQ(rhythm.NoteResults()[1].OnsetDeviation, -80);
    EXPECT_EQ(rhythm.NoteResults()[1].MatchedClap, 1);

    // A note clapped 400 ms late is capped at the full loss and counts as missed.
    EXPECT_EQ(Score("w w", {{0}, {2400}}), 50);
    EXPECT_EQ(Marks(notes), "54");
    EXPECT_EQ(text, "1 of 2");
    EXPECT_EQ(claps.GetClap(1)->MatchedNote, -1);
    EXPECT_EQ(rhythm.NoteResults()[1].OnsetDeviation, 400);
}

TEST_F(ClapScoring, ToleranceLevels)
{
    // The second note clapped 100 ms late.
    struct Case { int level, score; std::string marks; };
    // Level 0 is the widest. Level 7 scores like level 1.
    const Case cases[] = {{0, 100, "5555"}, {1, 95, "5055"}, {2, 83, "5055"}, {7, 95, "5055"}};
    for (const auto& c : cases) {
        rhythm.ToleranceLevel = c.level;
        EXPECT_EQ(Score("q q q q", {{0}, {600}, {1000}, {1500}}), c.score) << c.level;
        EXPECT_EQ(Marks(notes), c.marks) << c.level;
    }
    // Wide: 700 ms, exact within 116; a clap 116 late is late, with no loss yet.
    rhythm.ToleranceLevel = 0;
    EXPECT_EQ(Score("q q q q", {{0}, {616}, {1000}, {1500}}), 100);
    EXPECT_EQ(Marks(notes), "5055");
}

TEST_F(ClapScoring, RestsAndTiesAreNotScored)
{
    // The rest still takes its 500 ms, so the next clap is due at 1000.
    EXPECT_EQ(Score("q qr q q", {{0}, {1000}, {1500}}), 100);
    EXPECT_EQ(Marks(notes), "5755");
    EXPECT_EQ(Score("q ~q q q", {{0}, {1000}, {1500}}), 100);
    EXPECT_EQ(Marks(notes), "5755");
    EXPECT_EQ(rhythm.NoteResults()[1].MatchedClap, 0);   // the continuation belongs to the first clap
    EXPECT_EQ(Score("~q q", {{0}, {500}}), 100);       // a tied first note is clapped like any other
    EXPECT_EQ(Marks(notes), "55");
}

TEST_F(ClapScoring, NoClapsAndNoNotes)
{
    // The tie follows a rest, so there is nothing to continue and the note is scored as one of its
    // own: 4 and not 7.
    EXPECT_EQ(Score("q qr ~q", {}), 0);
    EXPECT_EQ(Marks(notes), "474");
    EXPECT_EQ(text, "untouched");

    FakeDialogHost host;
    DialogHelpers::ScopedDialogHost scoped(host);
    // With no notes there is nothing to divide the loss by. This case gives 0, an error text and
    // one message box, so the fake host must be installed first.
    EXPECT_EQ(Score("", {{0}}), 0);
    EXPECT_EQ(text, "Error");
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].message, "Error calculating result");
}

TEST_F(ClapScoring, NoteLengths)
{
    rhythm.EvaluateNoteLength = true;
    // Quarters end at 500, 1000, 1500, 2000; middle notes may be held 66 ms
    // longer (46 + 20), the last 126 ms; early limit -100 - 138 - 62 = -300.
    struct Case {
        int secondRelease;   // relative to the end of the second note
        int lastRelease;     // relative to the end of the last note
        // Lengths weigh 30 percent. One wrong length of four is a loss of 2500, of which 750
        // count, leaving 92; two wrong ones cost 1500 and leave 85.
        int score;
        std::string releaseMarks;   // of notes 1 and 3
        std::string text;
    };
    const Case cases[] = {
        {20, 100, 100, "55", "perfect"},
        {66, 126, 100, "55", "perfect"},
        {120, 100, 92, "05", "1 lengths"},      // duration loss 2500, total 750
        {67, 127, 85, "00", "2 lengths"},
        {-300, 0, 100, "55", "perfect"},
        {-301, 0, 92, "15", "1 lengths"},
    };
    for (const auto& c : cases) {
        // The onsets are exact in every row, so any loss comes from the releases. Only notes 1 and
        // 3 vary, one from the middle and the last one, because their late limits differ.
        const int score = Score("q q q q", {{0, 450}, {500, 1000 + c.secondRelease}, {1000, 1450},
                                            {1500, 2000 + c.lastRelease}});
        EXPECT_EQ(score, c.score) << c.secondRelease;
        const std::string marks = std::to_string(rhythm.NoteResults()[1].ReleaseMark) +
                                  std::to_string(rhythm.NoteResults()[3].ReleaseMark);
        EXPECT_EQ(marks, c.releaseMarks) << c.secondRelease;
        EXPECT_EQ(text, c.text) << c.secondRelease;
        // Claps have their own marks, 3 for right and 4 for wrong, just as for onsets.
        EXPECT_EQ(claps.GetClap(1)->ReleaseMark, c.releaseMarks[0] == '5' ? 3 : 4) << c.secondRelease;
    }

    // A tie chain is released at the end of its last note; a note before a rest may be held 126 ms.
    EXPECT_EQ(Score("q ~q qr q", {{0, 1100}, {1500, 2000}}), 100);
    // The chain ends at 1000 and is released at 1100. The result is kept with the last note of the
    // chain, index 1, not with the clapped one.
    EXPECT_EQ(rhythm.NoteResults()[1].ReleaseDeviation, 100);
    EXPECT_EQ(rhythm.NoteResults()[1].ReleaseMark, 5);
    // Onsets fine, lengths poor: the lengths text (817) only when twice the onset loss stays below.
    EXPECT_EQ(Score("q q q q", {{0, 100}, {500, 600}, {1000, 1100}, {1500, 1600}}), 70);
    EXPECT_EQ(text, "4 lengths");
}

TEST(RhythmCorrection, NoPossibleChangeShowsTheBoxAndKeepsTheDestination)
{
    FakeDialogHost host;
    DialogHelpers::ScopedDialogHost scoped(host);
    tCXNoteExList source;
    AddRhythm(source, "qr qr");
    tCXStaffVoice destination(true);
    // Filled beforehand, so that a failed call can be seen to leave it as it was.
    AddRhythm(destination, "h");
    tCorrectionRhythm rhythm;
    rhythm.ChangesWanted = 2;
    EXPECT_FALSE(rhythm.MakeChanges(source, destination));
    EXPECT_EQ(Words(destination), "h");
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].message, "CANTORIX could not make changes\n\rwith the chosen setup!");
}

TEST(RhythmCorrection, ChangeForms)
{
    struct Case {
        const char* source;
        int draw;   // index into the possibilities
        std::string result;
    };
    // "q." offers a rest (kind 0) then a split (kind 1).
    const Case cases[] = {
        {"q.", 0, "q.r"},
        {"q.", 1, "q e"},
        {"q", 1, "e e"},
        {"h", 1, "q q"},
        {"qr ~q s", 1, "qr ~q t t"},   // only the 16th can change
    };
    for (const auto& c : cases) {
        class Fixed final : public Rand::IRandom {
        public:
            explicit Fixed(int v) : value(v) {}
            // Every draw gets the same answer, whatever it is for. Falling back to 0 keeps the
            // result within 0..n-1 when there are fewer choices than value.
            int below(int n) override { return value < n ? value : 0; }
            int value;
        } draws(c.draw);
        Rand::ScopedRandom scoped(draws);
        tCXNoteExList source;
        AddRhythm(source, c.source);
        // The last note is the one that changes in each row, so the mark is put there.
        source.GetNote(source.Count() - 1)->SetFlag(kNoteFlagGenerated, true);
        tCXStaffVoice destination(true);
        tCorrectionRhythm rhythm;
        rhythm.ChangesWanted = 2;
        EXPECT_TRUE(rhythm.MakeChanges(source, destination)) << c.source;
        EXPECT_EQ(Words(destination), c.result) << c.source;
        EXPECT_EQ(rhythm.ChangeCount, 1) << c.source;   // one note: one change though two were wanted
        if (c.draw == 1) {   // split copies lose the generator mark
            EXPECT_FALSE(destination.LastNote()->GetFlag(kNoteFlagGenerated)) << c.source;
        }
        // A change must keep the total length: a dotted quarter split into q e is 840 + 420 = 1260
        // ticks.
        EXPECT_EQ(TableTicks(destination), TableTicks(source)) << c.source;
    }
}

TEST(RhythmCorrection, InvariantsOverManySeeds)
{
    // Holds rests, a tie and dotted notes, but also enough changeable notes that every seed must
    // bring at least one change.
    tCXNoteExList source;
    AddRhythm(source, "q e e q. e h qr e e q ~q e s s q q h e. s w");
    int sourceTicks = 0;
    for (const tCXNoteEx* note : source)
        sourceTicks += note->GetTableDurationTicks();
    for (std::uint32_t seed = 0; seed < 1000; ++seed) {
        Rand::ScopedRandom scoped(seed);
        tCorrectionRhythm rhythm;
        rhythm.ChangesWanted = static_cast<std::uint8_t>(seed % 7);   // 0 and 6 lie outside 1..5
        const int wanted = std::clamp<int>(rhythm.ChangesWanted, 1, 5);
        tCXStaffVoice destination(true);
        ASSERT_TRUE(rhythm.MakeChanges(source, destination)) << seed;
        ASSERT_EQ(rhythm.ChangeCount, rhythm.Changes.size()) << seed;
        ASSERT_GE(rhythm.ChangeCount, 1) << seed;
        ASSERT_LE(rhythm.ChangeCount, wanted) << seed;
        ASSERT_LE(rhythm.ChangeCount, 5) << seed;
        int splits = 0;
        for (std::size_t k = 0; k < rhythm.Changes.size(); ++k) {
            // Changes are listed by rising note index and at least one unchanged note lies between
            // two of them, so an index of 3 can be followed by 5 at the earliest.
            if (k > 0) {   // never two neighbours
                ASSERT_GE(rhythm.Changes[k].NoteIndex, rhythm.Changes[k - 1].NoteIndex + 2) << seed;
            }
            // Kind is 0 for a note turned into a rest and 1 for a split. The sum therefore counts
            // the splits, and each of them adds one note to the destination.
            splits += rhythm.Changes[k].Kind;
        }
        ASSERT_EQ(destination.Count(), source.Count() + splits) << seed;
        int ticks = 0;
        for (const tCXNoteEx* note : destination)
            ticks += note->GetTableDurationTicks();
        ASSERT_EQ(ticks, sourceTicks) << seed;
    }
}

TEST(NotationCompare, Table)
{
    LangTexts::ScopedLangTexts texts;
    SetLangText(Rytme::kTxtPerfect, "perfect");
    SetLangText(Rytme::kTxtNotesRight, "%d of %d");
    struct Case {
        const char* expected;
        const char* answer;
        bool lengths;
        int score;
        std::string marks;
        std::string text;
    };
    // The score is the share of expected events that are right, rounded down: 1 of 3 is 33. Rests
    // in a row form one event, marked on the first with 7 on the others, as a tie chain does. With
    // lengths off, a rest after a note belongs to that note, so a quarter can stand for an eighth
    // and its rest.
    const Case cases[] = {
        {"q q q q", "q q q q", true, 100, "5555", "perfect"},
        {"e er q", "q q", false, 100, "575", "perfect"},   // a quarter for an eighth and its rest
        {"e er q", "q q", true, 33, "445", "1 of 3"},
        {"q ~q q", "h q", true, 100, "575", "perfect"},
        {"q ~q q", "q q q", true, 50, "475", "1 of 2"},    // the extra note falls in the wrong event
        {"q q q q", "q q", true, 50, "5544", "2 of 4"},    // the answer ends early
        {"h", "q q", false, 0, "4", "0 of 1"},             // the extra note makes the event wrong
        {"q q q q", "q e e q q", false, 75, "5455", "3 of 4"},
        {"q q", "qr q", true, 50, "45", "1 of 2"},
        {"qr qr q", "h q", false, 50, "475", "1 of 2"},    // a note for the rests
        {"qr qr q", "hr q", true, 100, "575", "perfect"},  // rests join rests
        {"q", "", true, 0, "4", "0 of 1"},
    };
    for (const auto& c : cases) {
        tCXNoteExList expected;
        tCXNoteExList answer;
        AddRhythm(expected, c.expected);
        AddRhythm(answer, c.answer);
        tNotationRhythm rhythm;
        rhythm.EvaluateNoteLength = c.lengths;
        std::string text;
        EXPECT_EQ(rhythm.CompareNotation(expected, answer, text), c.score) << c.expected << " / " << c.answer;
        // The marks go on the expected notes, so the string has one digit for each of them,
        // however many notes the answer has.
        EXPECT_EQ(Marks(expected), c.marks) << c.expected << " / " << c.answer;
        EXPECT_EQ(text, c.text) << c.expected << " / " << c.answer;
    }
}

TEST(RhythmElements, AdjustTable)
{
    // Bit n stands for element n. The 1 that is shifted has the type of the set, because element
    // numbers reach 50, past the width of an int.
    auto set = [](std::initializer_list<int> list) {
        Rytme::tElementSet s = 0;
        for (int n : list)
            s |= Rytme::tElementSet{1} << n;
        return s;
    };
    auto presets = [](std::initializer_list<int> list) {
        Rytme::tTimeSignatureSet s = 0;
        for (int n : list)
            s |= 1u << n;
        return s;
    };
    struct Case {
        const char* name;
        Rytme::tElementSet elements;
        Rytme::tTimeSignatureSet signatures;
        // The element just switched on, or -1 for none. It decides the two rows with {3, 23} in
        // preset 2: with -1 element 23 is dropped, with 23 it stays and element 4 is added to fill
        // the bar.
        int sender;
        Rytme::tElementSet result;
    };
    // An element must fit into the shortest chosen bar: preset 5 has length 12, so element 1 with
    // length 32 goes even if preset 1 is chosen as well.
    const Case cases[] = {
        {"empty becomes the quarter", 0, presets({1}), -1, set({4})},
        {"3/8 drops the long elements", set({1, 2, 3, 4, 23}), presets({5}), -1, set({3, 4, 23})},
        {"dotted that cannot fill the bar is dropped", set({3, 23}), presets({2}), -1, set({3})},
        {"dotted just switched on gets its filler", set({3, 23}), presets({2}), 23, set({3, 4, 23})},
        {"nothing divides the bar: the quarter", set({1}), presets({10}), -1, set({1, 4})},
        {"a dotted second-set element hides the second set", set({2, 10, 28}), presets({9}), -1, set({2, 4, 10})},
        {"same in a bar the dotted length divides", set({2, 10, 28}), presets({7}), -1, set({2, 10, 28})},
        {"shortest bar and every bar count", set({1, 3}), presets({1, 5}), -1, set({3, 4})},
    };
    for (const auto& c : cases) {
        // A copy, since AdjustRhythmElements changes the set in place and the table is const.
        Rytme::tElementSet elements = c.elements;
        Rytme::AdjustRhythmElements(elements, c.signatures, c.sender);
        EXPECT_EQ(elements, c.result) << c.name;
    }
}

TEST(RhythmSound, LoadsTheSlotChosenByNoteLengths)
{
    // Keeps the paths in call order instead of loading anything, so the test needs no sound files.
    class RecordingCache final : public MidiServices::ISoundCache {
    public:
        std::vector<std::string> clapNames;
        std::vector<std::string> cached;
        void SetClapSoundFileName(const std::string& path) override { clapNames.push_back(path); }
        bool CacheSound(const std::string& path) override
        {
            cached.push_back(path);
            return true;
        }
    } cache;
    // The settings are global, so they are copied here and put back at the end for the tests that
    // follow.
    const tProgramSettingsRec saved = ProgramSettingsRec;
    DataAxs::tFolders folders;
    folders.MediaDir = "/media/";
    DataAxs::ScopedFolders scopedFolders(folders);
    MidiServices::ScopedServices services(nullptr, &cache);
    tCXProfiles profiles;
    ProfilesUnit::SetProfiles(&profiles);

    DataAxs::SetWaveSoundName(ProgramSettingsRec, 0, "Clap.wav");
    DataAxs::SetWaveSoundName(ProgramSettingsRec, 1, "");
    Rytme::LoadRhythmSound();
    profiles.EvaluateNoteLength = true;
    Rytme::LoadRhythmSound();   // slot 1 is empty: nothing happens
    DataAxs::SetWaveSoundName(ProgramSettingsRec, 1, "Long.wav");
    Rytme::LoadRhythmSound();
    // Three calls, two names: the call with an empty slot 1 reached neither method of the cache.
    // The media folder is put in front of the stored file name.
    EXPECT_EQ(cache.clapNames, (std::vector<std::string>{"/media/Clap.wav", "/media/Long.wav"}));
    EXPECT_EQ(cache.cached, cache.clapNames);

    // profiles is a local object, so the global pointer must be cleared before it goes. The checks
    // above are EXPECT and not ASSERT, so a failed one does not skip this cleanup.
    ProfilesUnit::SetProfiles(nullptr);
    ProgramSettingsRec = saved;
}
