#include "exercises/intervalsing.h"

#include <gtest/gtest.h>

#include "exercises/tests/intervalsam_player.h"
#include "exercises/tests/toneid_fixture.h"
#include "music/voices.h"

namespace {

constexpr int kMajorThirdDown = 29;
constexpr int kMajorThirdUp = 5;

// The pitches an exercise schedules for one play reason.
std::vector<int> ScheduledPitches(tExIntervalSing& ex, int reason)
{
    KeepingPlayer keeping;
    ex.ScheduleVoices(reason);
    return keeping.NoteOns();
}

class ScopedNoteIdMode {
public:
    explicit ScopedNoteIdMode(int mode) : m_previous(NoteIdentificationMode)
    {
        NoteIdentificationMode = static_cast<std::uint8_t>(mode);
    }
    ~ScopedNoteIdMode() { NoteIdentificationMode = m_previous; }

private:
    std::uint8_t m_previous;
};

// A question of the item on root 60.
void AskOnRoot60(ToneIdRig<tExIntervalSing>& rig)
{
    for (int i = 0; i < 300 && !(rig.Ex().QuestionPosed() && rig.Ex().CurrentRoot == 60); ++i)
        rig.Ex().NewQuestion();
    ASSERT_EQ(rig.Ex().CurrentRoot, 60);
}

std::vector<int> Pitches(const tCXVoice* voice)
{
    std::vector<int> pitches;
    for (int i = 0; i < voice->Count(); ++i)
        pitches.push_back(voice->Item(i)->GetPitch());
    return pitches;
}

TEST(IntervalSing, DescendingThirdPlaysOnlyItsUpperToneUntilChecked)
{
    ToneIdRig<tExIntervalSing> rig(12, {kMajorThirdDown}, 48, 72);
    tExIntervalSing& ex = rig.Ex();
    AskOnRoot60(rig);
    EXPECT_EQ(Pitches(ex.QuestionVoice()), (std::vector<int>{60, 64}));
    EXPECT_EQ(ex.ReferenceToneIndex, 1);
    EXPECT_EQ(ex.TargetToneIndex(), 0);
    EXPECT_EQ(ScheduledPitches(ex, kPlayNewQuestion), (std::vector<int>{64}));
    EXPECT_EQ(ScheduledPitches(ex, kPlayRepeat), (std::vector<int>{64}));

    ScopedNoteIdMode mode(1);
    rig.Enter({48});
    ex.OnAnswerManagerEvent(rig.manager, mcAnswerChanged);
    ASSERT_TRUE(ex.Answered());
    EXPECT_EQ(Pitches(ex.EditVoice()), (std::vector<int>{52, 48}));
    EXPECT_TRUE(ex.LastAnswerRight);
    EXPECT_EQ(ex.IdentifyAnswer(), kMajorThirdDown);
    ex.SetNoteArticulation(0);   // tone by tone, not as written
    std::vector<int> both = ScheduledPitches(ex, kPlayRepeat);
    std::sort(both.begin(), both.end());
    EXPECT_EQ(both, (std::vector<int>{60, 64}));
}

TEST(IntervalSing, SungToneIsJudgedAgainstTheTarget)
{
    struct Case {
        int mode;
        int sung;
        std::vector<int> answer;   // after the reference was put in
        bool right;
    };
    const Case cases[] = {
        {1, 48, {52, 48}, true},    // an octave low: the reference follows
        {1, 66, {64, 66}, false},   // a tritone above the target: the reference stays
        {1, 72, {76, 72}, true},    // an octave high
        {1, 127, {64, 127}, false},  // a reference six octaves up would leave MIDI: it stays
        {0, 48, {64, 48}, false},   // absolute: only the target's own pitch counts
        {0, 60, {64, 60}, true},
    };
    for (const Case& c : cases) {
        ToneIdRig<tExIntervalSing> rig(12, {kMajorThirdDown}, 48, 72);
        AskOnRoot60(rig);
        ScopedNoteIdMode mode(c.mode);
        rig.Enter({c.sung});
        rig.Ex().OnAnswerManagerEvent(rig.manager, mcAnswerChanged);
        EXPECT_EQ(Pitches(rig.Ex().EditVoice()), c.answer) << "sung " << c.sung << " mode " << c.mode;
        EXPECT_EQ(rig.Ex().LastAnswerRight, c.right) << "sung " << c.sung << " mode " << c.mode;
    }
}

// With the reference shown as the first tone, a tone sung an octave off
// takes the reference along where octaves do not count, as a reference put
// in before a lone sung tone does; the shown tone stays given until then.
TEST(IntervalSing, ShownReferenceFollowsTheSungOctave)
{
    struct Case {
        int mode;
        int sung;
        std::vector<int> answer;
        bool right;
    };
    const Case cases[] = {
        {1, 48, {52, 48}, true},
        {1, 72, {76, 72}, true},
        {1, 60, {64, 60}, true},
        {1, 49, {52, 49}, false},   // a semitone off in the lower octave
        {0, 48, {64, 48}, false},
        {0, 60, {64, 60}, true},
    };
    for (const Case& c : cases) {
        ToneIdRig<tExIntervalSing> rig(12, {kMajorThirdDown}, 48, 72);
        tExIntervalSing& ex = rig.Ex();
        AskOnRoot60(rig);
        ScopedNoteIdMode mode(c.mode);
        ex.SetShowFirstTone(true);
        ASSERT_EQ(Pitches(ex.EditVoice()), (std::vector<int>{64})) << "the reference is shown";
        ex.EditVoice()->AddNote(std::make_unique<tCXNoteEx>(c.sung, atNoAccidental, -1, 7));
        ex.OnAnswerManagerEvent(rig.manager, mcNoteInserted);
        ASSERT_EQ(ex.EditVoice()->Count(), 2) << "the sung tone joins the shown reference, mode " << c.mode;
        EXPECT_TRUE(ex.EditVoice()->Item(0)->IsPreselected());
        ex.CheckAnswer();
        ASSERT_TRUE(ex.Answered());
        EXPECT_EQ(Pitches(ex.EditVoice()), c.answer) << "sung " << c.sung << " mode " << c.mode;
        EXPECT_EQ(ex.LastAnswerRight, c.right) << "sung " << c.sung << " mode " << c.mode;
    }
}

TEST(IntervalSing, ReferenceOctaveAndSungPairs)
{
    const std::pair<int, int> octaves[] = {{0, 0}, {6, 0}, {-6, 0}, {7, 1}, {17, 1}, {18, 2}, {19, 2}, {-7, -1}, {-12, -1}, {-19, -2}};
    for (const auto& [d, k] : octaves)
        EXPECT_EQ(IntervalSing::ReferenceOctave(d), k) << "d=" << d;

    struct Case {
        std::vector<int> answer;
        int target;
        int mode;
        bool right;
    };
    const std::vector<int> question{60, 64};
    const Case cases[] = {
        {{52, 48}, 0, 1, true},
        {{53, 49}, 0, 1, false},   // the size is right, the pitch class is not
        {{64, 60}, 0, 0, true},
        {{64, 60}, 0, 2, false},   // relative mode never counts
        {{48}, 0, 1, true},
        {{48}, 0, 0, false},
        {{60, 64}, 1, 1, true},
        {{60, 65}, 1, 1, false},
        {{60, 64, 67}, 1, 1, false},
        {{}, 1, 1, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IntervalSing::SungTonesRight(question, c.answer, c.target, c.mode, 0), c.right)
            << "answer size " << c.answer.size() << " mode " << c.mode;
    // A single tone does not count while the first tone is shown.
    EXPECT_FALSE(IntervalSing::SungTonesRight(question, {48}, 0, 1, 1));
}

TEST(IntervalSing, StatusLineNamesTheIntervalAndTheReference)
{
    {
        ToneIdRig<tExIntervalSing> rig(12, {kMajorThirdDown}, 48, 72);
        SetLangText(456, "down %s from %s");
        AskOnRoot60(rig);
        EXPECT_EQ(rig.Ex().StatusLine(), "down " + rig.Ex().Item(kMajorThirdDown).Name + " from E");
    }
    {
        ToneIdRig<tExIntervalSing> rig(12, {kMajorThirdUp}, 48, 72);
        SetLangText(455, "up %s from %s");
        AskOnRoot60(rig);
        EXPECT_EQ(rig.Ex().StatusLine(), "up " + rig.Ex().Item(kMajorThirdUp).Name + " from C");
    }
}

TEST(IntervalSing, SetupAndItemsAsTheExerciseWantsThem)
{
    ToneIdRig<tExIntervalSing> rig(12, {kMajorThirdUp, kMajorThirdDown}, 48, 72, 1 << pcHarmonic);
    tExIntervalSing& ex = rig.Ex();
    EXPECT_EQ(rig.chords->Record[kChPlayModes], 1 << pcAscending);
    tWindowOptionBlock block{};
    rig.chords->GetControlFlags(block);
    EXPECT_EQ(block[9], 1);   // any octave
    EXPECT_EQ(ex.BuiltInItemCount(), 37);
    ASSERT_FALSE(ex.QuestionBag.empty());
    for (const tQuestionPair& pair : ex.QuestionBag)
        EXPECT_EQ(pair.Choice, pair.Item > 25 ? pcDescending : pcAscending) << int(pair.Item);
}

TEST(IntervalSing, ShortRootWindowWidensToAnOctave)
{
    ToneIdRig<tExIntervalSing> rig(12, {kMajorThirdUp});
    tExIntervalSing& ex = rig.Ex();
    ex.EditList()->SetPlayType(pcAscending);
    int low = 60;
    int high = 65;
    ex.WidenRootWindow(low, high);
    EXPECT_EQ(low, 53);
    EXPECT_EQ(high, 65);
    ex.EditList()->SetPlayType(pcDescending);
    low = 60;
    high = 65;
    ex.WidenRootWindow(low, high);
    EXPECT_EQ(low, 60);
    EXPECT_EQ(high, 72);
    low = 40;
    high = 60;   // already an octave or more
    ex.WidenRootWindow(low, high);
    EXPECT_EQ(low, 40);
    EXPECT_EQ(high, 60);
}

}  // namespace

namespace {

std::string Spelled(const tCXNoteEx& note)
{
    return std::to_string(note.GetPitch()) + " step " + std::to_string(note.LetterStep) + " accidental " +
           std::to_string(static_cast<int>(note.SpellingAccidental().GetType()));
}

}  // namespace

// An octave on a flat reference (Bb, Eb, Ab) keeps both tones' letter and
// flat, up and down, in the question and in the sung answer, also when the
// tone is sung an octave off and the reference follows it (any octave).
TEST(IntervalSing, OctavesOnFlatReferencesKeepTheirFlat)
{
    constexpr int kOctaveUp = 13;
    constexpr int kOctaveDown = 37;
    int asked = 0;
    for (const int shift : {0, -12, 12})
        for (const int item : {kOctaveUp, kOctaveDown})
            for (const int root : {58, 63, 56, 51}) {
                ToneIdRig<tExIntervalSing> rig(12, {item}, 48, 72);
                tExIntervalSing& ex = rig.Ex();
                for (int i = 0; i < 400 && !(ex.QuestionPosed() && ex.CurrentRoot == root); ++i)
                    ex.NewQuestion();
                if (ex.CurrentRoot != root)
                    continue;   // the window gives no such root for this direction
                SCOPED_TRACE("item " + std::to_string(item) + " root " + std::to_string(root) + " sung " +
                             std::to_string(shift) + " off");
                ++asked;
                const tCXStaffVoice& question = *ex.QuestionVoice();
                ASSERT_EQ(question.Count(), 2);
                EXPECT_EQ(question.Item(0)->LetterStep, question.Item(1)->LetterStep)
                    << Spelled(*question.Item(0)) << " / " << Spelled(*question.Item(1));
                EXPECT_EQ(question.Item(0)->SpellingAccidental().GetType(),
                          question.Item(1)->SpellingAccidental().GetType())
                    << Spelled(*question.Item(0)) << " / " << Spelled(*question.Item(1));
                ScopedNoteIdMode mode(shift == 0 ? 0 : 1);
                rig.Enter({question.Item(ex.TargetToneIndex())->GetPitch() + shift});
                ex.OnAnswerManagerEvent(rig.manager, mcAnswerChanged);
                ASSERT_TRUE(ex.Answered());
                EXPECT_TRUE(ex.LastAnswerRight);
                const tCXStaffVoice& answer = *ex.EditVoice();
                ASSERT_EQ(answer.Count(), 2);
                EXPECT_EQ(answer.Item(0)->LetterStep, answer.Item(1)->LetterStep)
                    << Spelled(*answer.Item(0)) << " / " << Spelled(*answer.Item(1));
                for (int i = 0; i < 2; ++i)
                    EXPECT_EQ(answer.Item(i)->SpellingAccidental().GetType(), atFlat) << Spelled(*answer.Item(i));
            }
    EXPECT_GE(asked, 18);
}
