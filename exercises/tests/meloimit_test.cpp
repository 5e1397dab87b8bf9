/*
 * Drives a melody imitation exercise beat by beat on a test rig and checks what it has scheduled,
 * shown and scored at chosen beats. A test hands the rig its scripted melodies and options, calls
 * NewQuestion, moves the playback with BeatsTo or Beat, and reads counters such as PlayCount,
 * EndBeat and BarDisplay. Beats count from 0, PlayerEventCount is -1 before the first one, and
 * EndBeat is the beat at which the plays are over and the answer may begin. Tests that need a take
 * call FirstTone after EndBeat and then run on to the bar line that scores it.
 */
#include "exercises/meloimit.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "exercises/tests/realtime_fixture.h"

namespace {

using rtfix::tMelody;
using ImitRig = rtfix::Rig<tExMeloImit>;

// The default tempo of 60 makes a beat last one second, so a 4/4 bar takes 4 s. A replayLimit of 0
// stands for no limit.
rtfix::tOptions Options(bool leadIn, int replayLimit, int tempo = 60)
{
    rtfix::tOptions o;
    o.leadIn = leadIn;
    o.replayLimit = replayLimit;
    o.tempo = tempo;
    return o;
}

TEST(MeloImitPlays, AReplayLimitOfThreePlaysThreeTimesThenRecords)
{
    ImitRig rig(14, {rtfix::Bars(1)}, Options(false, 3));
    rig.ex->NewQuestion();
    // Three plays of one 4/4 bar follow each other without a gap: 3 x 4 = 12.
    EXPECT_EQ(rig.ex->EndBeat, 12);
    std::vector<int> plays;
    std::vector<bool> recording;
    // The beats sit on both sides of the changes: 3 and 4 around the first repeat, 8 on the
    // second, 11 on the last played beat and 12 on EndBeat, where recording starts.
    for (int beat : {3, 4, 8, 11, 12}) {
        rig.BeatsTo(beat);
        plays.push_back(rig.ex->PlayCount());
        recording.push_back(rig.manager.Recording());
    }
    EXPECT_EQ(plays, (std::vector<int>{1, 2, 3, 3, 3}));
    EXPECT_EQ(recording, (std::vector<bool>{false, false, false, false, true}));
}

TEST(MeloImitPlays, WithoutALimitTheMelodyComesAgainAfterThreeSilentBars)
{
    ImitRig rig(14, {rtfix::Bars(1)}, Options(false, 0));
    rig.ex->NewQuestion();
    ASSERT_EQ(rig.ex->EndBeat, 4);
    rig.BeatsTo(14);
    EXPECT_EQ(rig.ex->PlayCount(), 1);
    rig.BeatsTo(15);   // the last beat of the third bar waited
    EXPECT_EQ(rig.ex->PlayCount(), 2);
    // The first play takes beats 0 to 3 and the wait beats 4 to 15. The repeat is scheduled one
    // beat ahead, so it starts at 16 and ends at 16 + 4 = 20.
    EXPECT_EQ(rig.ex->CountInLength, 16);
    EXPECT_EQ(rig.ex->EndBeat, 20);
    rig.BeatsTo(16);
    EXPECT_EQ(rig.ex->BarDisplay, 2);   // the question plays
    // The same wait again: beats 20 to 31 are silent, and the last of them schedules the third
    // play.
    rig.BeatsTo(31);
    EXPECT_EQ(rig.ex->PlayCount(), 3);
    // Nobody sang, and without a time limit waiting alone never scores the question here.
    EXPECT_FALSE(rig.ex->Answered());
}

TEST(MeloImitTimeLimit, TheWaitEndsOnceTheWaitedBarsLastTheLimitAtThePlayersTempo)
{
    struct Case {
        int tempo;
        int bars;   // waited bars when the wait ends (4/4, limit 10 s)
    };
    // A 4/4 bar lasts 4 s at tempo 60, so 10 s are first reached after 3 bars (12 s). At tempo 120
    // it lasts 2 s and 5 bars make exactly 10 s.
    for (const Case& c : {Case{60, 3}, Case{120, 5}}) {
        ImitRig rig(14, {rtfix::Bars(1)}, Options(false, 1, c.tempo));
        rig.ex->TimeLimitOn = true;
        rig.kernel.QuestionTimeLimit = 10;
        rig.ex->NewQuestion();
        ASSERT_EQ(rig.ex->EndBeat, 4);
        int endedAt = -1;
        // The bound stops the loop if the wait never ends; the later of the two expected beats is
        // 4 + 4 x 5 = 24.
        for (int i = 0; i < 60 && endedAt < 0; ++i) {
            // Taken before the beat is delivered, so the number holds whatever ending the question
            // does to the counter.
            const int beat = rig.ex->PlayerEventCount + 1;
            rig.Beat();
            if (rig.ex->Answered())
                endedAt = beat;
        }
        EXPECT_EQ(endedAt, 4 + 4 * c.bars) << "tempo " << c.tempo;
        EXPECT_EQ(rig.ex->AnsweredCount, 1);
    }
}

TEST(MeloImitPlays, WithLimitTwoTheRepetitionRestartsBarDisplayAndNoteIndex)
{
    ImitRig rig(14, {rtfix::Bars(2)}, Options(true, 2));
    rig.ex->NewQuestion();
    const int c = rig.ex->CountInLength;
    ASSERT_GT(c, 0);
    ASSERT_EQ(c % 4, 0);
    // Two plays of 8 beats and the 4 beats between them: 8 + 4 + 8 = 20 after the count-in.
    EXPECT_EQ(rig.ex->EndBeat, c + 20);   // two plays with a metronome bar between
    struct Step {
        int beat;
        int display;
        int note;
        int plays;
    };
    // At c + 8 the metronome bar already counts as the second play, with the display back at 1 and
    // no current note (0). The bars after it repeat the values of the first play.
    const Step steps[] = {{c, 2, 1, 1}, {c + 4, 3, 2, 1}, {c + 8, 1, 0, 2}, {c + 12, 2, 1, 2}, {c + 16, 3, 2, 2}};
    for (const Step& s : steps) {
        rig.BeatsTo(s.beat);
        EXPECT_EQ(rig.ex->BarDisplay, s.display) << "beat " << s.beat;
        EXPECT_EQ(rig.List().CurrentNoteIndex, s.note) << "beat " << s.beat;
        EXPECT_EQ(rig.ex->PlayCount(), s.plays) << "beat " << s.beat;
    }
    rig.BeatsTo(c + 20);
    EXPECT_TRUE(rig.manager.Recording());
}

// Plays a one-bar question, begins the take and runs to its scoring bar line.
void RunTakeToItsEnd(ImitRig& rig, int preparedScheduled)
{
    // Kept before the beats run, because appending the next melody moves EndBeat.
    const int end = rig.ex->EndBeat;
    rig.BeatsTo(end + 1);
    rig.FirstTone();
    rig.BeatsTo(end + 3);
    // On the take's last beat the next melody has been prepared but nothing is scored yet, so an
    // appended bar shows up here, one beat before the score.
    EXPECT_EQ(rig.Scheduled(), preparedScheduled);
    rig.BeatsTo(end + 4);
}

TEST(MeloImitNext, WithoutCountInTheNextMelodyIsAppendedOnlyWhenItsMeterIsEqual)
{
    struct Case {
        int numerator;
        bool appended;
    };
    for (const Case& c : {Case{4, true}, Case{3, false}}) {
        ImitRig rig(14, {rtfix::Bars(1, 4, 67), rtfix::Bars(1, c.numerator, 72)}, Options(false, 0));
        rig.ex->AutoNewQuestion = true;
        rig.ex->AutoNewQuestionRightOnly = false;
        rig.ex->NewQuestion();
        // Question and take fill 4 + 4 = 8 beats. An equal meter adds the next 4/4 bar, giving 12;
        // a 3/4 melody adds nothing and waits for a new playback.
        RunTakeToItsEnd(rig, c.appended ? 12 : 8);
        EXPECT_EQ(rig.ex->AnsweredCount, 1);
        EXPECT_EQ(rig.ex->QuestionVoice()->Item(0)->GetPitch(), 72);
        if (c.appended) {
            EXPECT_EQ(rig.ex->PlayerEventCount, 8);   // the playback runs on
            EXPECT_EQ(rig.ex->CountInLength, 8);
            EXPECT_EQ(rig.ex->EndBeat, 12);
        } else {
            EXPECT_EQ(rig.ex->PlayerEventCount, -1);   // started afresh
            EXPECT_EQ(rig.ex->Meter, rig.List().TimeSignature().Preset());
            EXPECT_EQ(rig.ex->EndBeat, 3);
        }
    }
}

TEST(MeloImitNext, AFailedTakeWithCountInPlaysTheMelodyAgainAndAutoShowShowsIt)
{
    for (bool autoShow : {false, true}) {
        // The two melodies differ in pitch, so a 67 in the question voice after the score proves
        // that the first one was kept.
        ImitRig rig(14, {rtfix::Bars(1, 4, 67), rtfix::Bars(1, 4, 72)}, Options(true, 0));
        ProgramSettingsRec.SetByte(rtfix::kPsAutoShow, autoShow ? 1 : 0);
        rig.ex->AutoNewQuestion = true;
        rig.ex->AutoNewQuestionRightOnly = false;
        rig.ex->NewQuestion();
        const int end = rig.ex->EndBeat;
        rig.BeatsTo(end + 1);
        rig.FirstTone();
        rig.BeatsTo(end + 4);
        EXPECT_EQ(rig.ex->AnsweredCount, 1);
        EXPECT_EQ(rig.script.made, 1);   // no new melody
        EXPECT_EQ(rig.ex->QuestionVoice()->Item(0)->GetPitch(), 67);
        EXPECT_EQ(rig.ex->PlayCount(), 1);
        EXPECT_EQ(rig.ex->BarDisplay, 1);
        EXPECT_GT(rig.ex->EndBeat, end + 4);   // scheduled again on the running playback
        EXPECT_EQ(rig.ex->QuestionVoice()->Visible(), autoShow) << autoShow;
    }
}

TEST(MeloImitNext, AGeneratorBoxDuringTheTakeIsShownOnceAfterTheScore)
{
    tMelody refused;
    refused.refuse = true;
    ImitRig rig(14, {rtfix::Bars(1), refused, rtfix::Bars(1)}, Options(false, 0));
    rig.ex->AutoNewQuestion = true;
    rig.ex->AutoNewQuestionRightOnly = false;
    rig.ex->NewQuestion();
    rig.h.host.boxes.clear();   // the kernel's own start-up notices
    const int end = rig.ex->EndBeat;
    rig.BeatsTo(end + 1);
    rig.FirstTone();
    rig.BeatsTo(end + 3);
    EXPECT_TRUE(rig.h.host.boxes.empty());
    EXPECT_FALSE(rig.ex->NextQuestionScheduled);
    // 4 beats of question and 4 of take; the refused melody adds none.
    EXPECT_EQ(rig.Scheduled(), 8);   // nothing appended
    rig.BeatsTo(end + 4);
    EXPECT_EQ(rig.ex->AnsweredCount, 1);
    ASSERT_EQ(rig.h.host.boxes.size(), 1u);
    EXPECT_EQ(rig.h.host.boxes[0].message, "Error 355 in Makemelody");
    // The first melody, the refused one and the one generated after the score.
    EXPECT_EQ(rig.script.made, 3);   // the next question generated afresh
}

TEST(MeloImitStrip, CaptionsLabelAndHighlightFollowTheQuestion)
{
    for (bool rhythm : {true, false}) {
        // Without rhythm the bars are the notes: two either way.
        ImitRig rig(14, {tMelody{4, {{67, 6}, {69, 6}}, 2}}, Options(false, 0));
        // The last caption comes from this text: its %s is filled with "[1120]" and its first
        // letter becomes a capital.
        SetLangText(1117, "sing %s");
        rig.melody->Record[kMeRhythms] = rhythm ? 1 : 0;
        rig.ex->NewQuestion();
        ASSERT_TRUE(rig.h.view.bars.handler);
        const std::vector<BarStrip::tItem> items = rig.h.view.bars.handler(800, 16);
        EXPECT_EQ(items, rig.ex->PaintBars(800, 16));
        std::vector<std::string> captions;
        bool label = false;
        int firstHighlighted = -1;
        for (const BarStrip::tItem& item : items) {
            if (item.kind == BarStrip::tItemKind::Caption)
                captions.push_back(item.text);
            if (item.kind == BarStrip::tItemKind::TimeSignature)
                label = item.index == rig.List().TimeSignature().Preset();
            if (item.kind == BarStrip::tItemKind::Tile && item.index >= 9 && firstHighlighted < 0)
                firstHighlighted = item.x;
        }
        const std::string bar = rhythm ? " in time" : "";
        EXPECT_EQ(captions, (std::vector<std::string>{"[821]", "bar 1" + bar, "bar 2" + bar, "Sing [1120]"}));
        EXPECT_EQ(label, rhythm);
        EXPECT_EQ(rig.ex->BarDisplay, 2);   // the question started at once
        // The strip has four segments: count-in, two bars and the answer. BarDisplay 2 is the
        // second, which begins one segment width from the left.
        EXPECT_EQ(firstHighlighted, BarStrip::SegmentWidth(800, 4));
    }
}

TEST(MeloImitStop, StoppingShowsTheStripAgainAndResetsThePlayback)
{
    ImitRig rig(14, {rtfix::Bars(2)}, Options(false, 0));
    rig.ex->NewQuestion();
    rig.BeatsTo(5);
    // Hidden by hand, so that a visible strip afterwards can only come from StopQuestion.
    rig.h.view.bars.visible = false;
    rig.ex->StopQuestion(true, false, true);
    EXPECT_TRUE(rig.h.view.bars.visible);
    EXPECT_EQ(rig.ex->BarDisplay, 0);
    EXPECT_EQ(rig.ex->PlayerEventCount, -1);
    EXPECT_FALSE(rig.ex->Continuing);
    EXPECT_FALSE(rig.h.view.control[4].enabled);
    EXPECT_TRUE(rig.h.view.control[0].enabled);
    EXPECT_FALSE(rig.h.view.control[2].enabled);   // nothing answered to hear
}

}  // namespace
