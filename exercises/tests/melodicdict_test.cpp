/*
 * Runs a melodic dictation from question to verdict without a window and checks scores, staves,
 * clicks and messages. The rig fills a setup record, hands it to a new exercise and brings that to
 * state 2. A test then usually calls NewQuestion, fills the edit voice in place of a user and has
 * the answer checked; the scoring test writes its own question instead. Tone data, program
 * settings and language texts are global, so they are set before the calls that depend on them.
 */
#include "exercises/melodicdict.h"

#include <algorithm>
#include <initializer_list>
#include <memory>

#include <gtest/gtest.h>

#include "setups/exsetups.h"
#include "exercises/settingsbytes.h"
#include "exercises/tests/harness.h"
#include "exercises/tests/melodydb_fixture.h"
#include "instruments/editmanager.h"
#include "music/editvoice.h"
#include "music/tonedata.h"
#include "music/voicelists.h"

namespace {

struct Melody {
    bool rhythm = true;
    int low = 55;
    int high = 79;
    bool database = false;
};

// A running melodic dictation on the headless harness.
class DictationRig {
public:
    explicit DictationRig(const Melody& m = {}) : setup(DataAxs::CreateExSetupForExercise(9))
    {
        m_previousToneData = ToneData();
        SetToneData(&toneData);
        melody = DataAxs::AsMelodyExSetup(setup.get());
        melody->QuestionSource = m.database ? 0 : 1;
        melody->Record[kMeRhythms] = m.rhythm ? 1 : 0;
        melody->Record[kMeToneCount] = 6;
        melody->Record[kMeBars] = 2;
        melody->RangeKind = 3;
        melody->Record[kMeRangeLow] = static_cast<std::uint8_t>(m.low);
        melody->Record[kMeRangeHigh] = static_cast<std::uint8_t>(m.high);
        if (m.database) {
            // RootMode 3 takes the song at its stored pitches and the two -1 bounds take the whole
            // voice, so the question is the fixture's melody note for note.
            melody->RootMode = 3;
            melody->SongRefs.Add(tLessonSongReference(kSongId, 1, 0, -1, -1));
        }
        ex = CreateExercise<tExMelodicDict>();
        ex->ExerciseNumber = 9;
        ex->SetMetronomeMenus({&withMetronome, &leadIn, &metronomeShown});
        ex->SetState(1);
        ex->SetAnswerManager(&manager);
        ex->SetExerciseSetup(setup.get());
        ex->SetState(2);
    }
    ~DictationRig()
    {
        // The exercise is destroyed while the rig's tone data is still installed. Left to the
        // member destructors, it would go only after the global pointer had been switched back.
        ex->SetAnswerManager(nullptr);
        ex.reset();
        SetToneData(m_previousToneData);
    }
    // The question's own notes, changed as listed, become the answer.
    void AnswerWithQuestion(std::initializer_list<std::pair<int, int>> pitchChanges = {})
    {
        // Copies are added, so shifting a pitch here leaves the question as it was. A pair is a
        // zero-based note index and a shift in semitones: {1, 1} raises the second note by one.
        // The index must lie within the question's notes.
        tCXEditVoice& edit = *ex->EditVoice();
        edit.Clear();
        for (const tCXNoteEx* note : *ex->QuestionVoice())
            edit.AddNote(tCXNoteEx::CreateCopy(*note));
        for (auto [index, shift] : pitchChanges)
            edit.Item(index)->SetPitch(edit.Item(index)->GetPitch() + shift);
    }

    // Members are destroyed in reverse order, so the harness outlives all that follows it. The
    // exercise stands last because it is given pointers to the setup, the manager and the actions
    // above.
    ExerciseHarness harness;
    tToneDataV6 toneData;
    std::unique_ptr<tExSetupBase> setup;
    tMelodyExSetupV6* melody = nullptr;
    tCXEditVoiceManager manager;
    FakeAction withMetronome{"Menub_PlayWithmetronome"};
    FakeAction leadIn{"Menub_PlayLeadIn"};
    FakeAction metronomeShown{"Action_MetronomeVisible"};
    std::unique_ptr<tExMelodicDict> ex;

private:
    tToneDataV6* m_previousToneData = nullptr;
};

// Replaces the notes of the voice. A pair is a pitch and a note value, where 3 is an eighth and 4
// a quarter.
void Fill(tCXStaffVoice& voice, std::initializer_list<std::pair<int, int>> notes)
{
    voice.Clear();
    for (auto [pitch, value] : notes) {
        auto note = std::make_unique<tCXNoteEx>(pitch, atNoAccidental, 1, 7);
        note->SetNoteValue(value, 0, false);
        voice.AddNote(std::move(note));
    }
}

TEST(MelodicDictation, PitchesAndRhythmsGiveTheScore)
{
    DictationRig rig;
    SetLangText(238, "%d of %d pitches, %d rhythms");
    SetLangText(1810, "%d of %d pitches");
    tExMelodicDict& ex = *rig.ex;
    Fill(*ex.QuestionVoice(), {{60, 4}, {62, 4}, {64, 4}, {65, 4}, {67, 4}, {69, 4}, {71, 4}, {72, 4}});
    struct Case {
        bool rhythm;
        std::initializer_list<std::pair<int, int>> answer;
        int score;
        const char* text;
        bool right;
    };
    // Seven of the eight notes are judged. In the first case the last two pitches and the last
    // note value differ, which leaves 5 pitches and 6 rhythms: 11 of 14 is 78.57, cut to 78.
    // Without rhythm only the pitches count: 6 of 7 is 85.7, cut to 85.
    const Case cases[] = {
        // First tone given: n = 7, P = 6 - 1, R = 7 - 1.
        {true, {{60, 4}, {62, 4}, {64, 4}, {65, 4}, {67, 4}, {69, 4}, {70, 4}, {73, 3}}, 78,
         "5 of 7 pitches, 6 rhythms", false},
        {true, {{60, 4}, {62, 4}, {64, 4}, {65, 4}, {67, 4}, {69, 4}, {71, 4}, {72, 4}}, 100, "[230]", true},
        {false, {{60, 4}, {62, 4}, {64, 4}, {66, 4}, {67, 4}, {69, 4}, {71, 4}, {72, 4}}, 85, "6 of 7 pitches", false},
    };
    ex.SetShowFirstTone(true);
    for (const auto& c : cases) {
        ex.RhythmQuestion = c.rhythm;
        Fill(*ex.EditVoice(), c.answer);
        ex.EvaluateAnswer();
        EXPECT_EQ(ex.LastScore, c.score) << c.text;
        EXPECT_EQ(ex.ResultText, c.text);
        EXPECT_EQ(ex.LastAnswerRight, c.right) << c.text;
        if (!c.right)
            EXPECT_EQ(ex.EditVoice()->Item(0)->ColourIndex, 7);   // the given tone is not judged
    }
}

TEST(MelodicDictation, AMelodyWithoutMeterHasNoRhythm)
{
    for (bool rhythm : {true, false}) {
        DictationRig rig({.rhythm = rhythm});
        rig.ex->NewQuestion();
        ASSERT_TRUE(rig.ex->QuestionPosed());
        const tCXVoiceListEdit& list = *rig.ex->EditList();
        EXPECT_EQ(list.TimeSignature().Preset(), rhythm ? 4 : 15);
        EXPECT_EQ(rig.ex->RhythmQuestion, rhythm);
        EXPECT_EQ(rig.ex->EditVoice()->InputMask(), rhythm ? 254 : 129);
        EXPECT_EQ(rig.ex->HasOption(kObMetronome), rhythm);
        EXPECT_EQ(rig.withMetronome.visible, rhythm);
        EXPECT_EQ(rig.leadIn.visible, rhythm);
        EXPECT_EQ(rig.ex->AnswerManagerKind, 2);
    }
}

TEST(MelodicDictation, RepeatsUseTheLeadInAndMetronomeSwitches)
{
    for (bool rhythm : {true, false}) {
        DictationRig rig({.rhythm = rhythm});
        rig.ex->NewQuestion();
        // Both switches are set again in each pass, because a pass ends with the metronome switch
        // on and the next one has to start with it off.
        ProgramSettingsRec.SetByte(kPsPlayLeadIn, 1);
        ProgramSettingsRec.SetByte(kPsPlayWithMetronome, 0);
        tCXMidiPlayer& player = rig.harness.player;
        // The flag picks the switch that counts: true goes by the lead-in switch, here 1, and
        // false by the metronome switch, here 0. A melody without rhythm gets no clicks from
        // either.
        rig.ex->PreparePlayer(kPlayRepeat, true);
        EXPECT_EQ(player.ClicksWritten(), rhythm);   // the lead-in switch before the count-in
        EXPECT_EQ(player.PlayStyle(), rhythm ? 1 : 0);
        rig.ex->PreparePlayer(kPlayRepeat, false);
        EXPECT_FALSE(player.ClicksWritten());        // the play-with-metronome switch after it
        ProgramSettingsRec.SetByte(kPsPlayWithMetronome, 1);
        rig.ex->PreparePlayer(kPlayNewQuestion, false);
        EXPECT_EQ(player.ClicksWritten(), rhythm);
    }
}

TEST(MelodicDictation, AMelodyWithoutPitchesIsNotPosed)
{
    DictationRig rig({.low = 61, .high = 61});   // no scale tone fits
    rig.ex->NewQuestion();
    EXPECT_FALSE(rig.ex->QuestionPosed());
    EXPECT_EQ(rig.ex->PlayCount(), 0);
    EXPECT_TRUE(rig.ex->WinState().Buttons[0].Enabled);
}

TEST(MelodicDictation, AWrongAnswerShowsTheMelodyOnItsOwnStaff)
{
    // Generated: the staff below the answer's.
    {
        DictationRig rig;
        rig.ex->NewQuestion();
        ASSERT_TRUE(rig.ex->QuestionPosed());
        rig.AnswerWithQuestion({{1, 1}});
        rig.ex->CheckAnswer();
        EXPECT_FALSE(rig.ex->LastAnswerRight);
        EXPECT_EQ(rig.ex->EditVoice()->StaffIndex(), 0);
        EXPECT_EQ(rig.ex->QuestionVoice()->StaffIndex(), 1);
        EXPECT_EQ(rig.ex->EditList()->System().Count(), 2);
        EXPECT_TRUE(rig.ex->QuestionVoice()->Visible());
    }
    // From the song database: a stave inserted below the answer's.
    {
        // The song and its lookup are built before the rig, so they outlive the exercise and are
        // in place when NewQuestion needs the song.
        Song song;
        FakeLookup lookup(song);
        DictationRig rig({.database = true});
        rig.ex->NewQuestion();
        ASSERT_TRUE(rig.ex->QuestionPosed());
        ASSERT_EQ(rig.ex->QuestionVoice()->Count(), 8);
        // The count is taken before the check, so the test asks for one stave more than the
        // question came with, not for a fixed total.
        const int staves = rig.ex->EditList()->System().Count();
        rig.AnswerWithQuestion({{0, 2}});
        rig.ex->CheckAnswer();
        EXPECT_EQ(rig.ex->QuestionVoice()->StaffIndex(), rig.ex->EditVoice()->StaffIndex() + 1);
        EXPECT_EQ(rig.ex->EditList()->System().Count(), staves + 1);
        EXPECT_TRUE(rig.ex->QuestionVoice()->Visible());
    }
    // A right answer adds no staff.
    {
        DictationRig rig;
        rig.ex->NewQuestion();
        rig.AnswerWithQuestion();
        rig.ex->CheckAnswer();
        EXPECT_TRUE(rig.ex->LastAnswerRight);
        EXPECT_EQ(rig.ex->EditList()->System().Count(), 1);
    }
}

TEST(MelodicDictation, TheEnteredMelodySoundsWithTheOtherProfile)
{
    DictationRig rig;
    rig.ex->NewQuestion();
    // While the answer is open, kind 1 belongs to the entered voice. After the check the question
    // voice gets it, which is why the update is called a second time.
    rig.ex->UpdateActiveVoice();
    EXPECT_EQ(rig.ex->QuestionVoice()->Kind, 0);
    EXPECT_EQ(rig.ex->EditVoice()->Kind, 1);
    rig.AnswerWithQuestion();
    rig.ex->CheckAnswer();
    rig.ex->UpdateActiveVoice();
    EXPECT_EQ(rig.ex->QuestionVoice()->Kind, 1);
}

TEST(MelodicDictation, TheIntroductionKeepsTheMainResultVoice)
{
    DictationRig rig;
    // The addresses are taken before the switch, so the test can tell a restored voice from a new
    // one with equal content. The main edit voice must stay alive during the introduction, as it
    // is read through this pointer.
    tCXStaffVoice* result = rig.ex->ResultVoice();
    tCXEditVoice* edit = rig.ex->EditVoice();
    rig.ex->SetShowSolution(true);
    EXPECT_EQ(rig.ex->AsideVoice, result);
    EXPECT_NE(rig.ex->EditVoice(), edit);   // the introduction's own voices
    EXPECT_TRUE(rig.ex->EditVoice()->Sorted());   // cursor mode off
    EXPECT_FALSE(edit->Sorted());
    rig.ex->SetShowSolution(false);
    EXPECT_EQ(rig.ex->ResultVoice(), result);
    EXPECT_EQ(rig.ex->EditVoice(), edit);
    EXPECT_EQ(rig.ex->AsideVoice, nullptr);
}

TEST(MelodicDictation, AScaleToneOnABlackLetterIsReportedOnce)
{
    DictationRig rig;
    rig.melody->ScaleSource = 2;
    tChordItem tones{};
    for (int pitch : {60, 61, 64, 67})
        tones.tones[tones.count++].pitch = static_cast<std::int8_t>(pitch);
    rig.melody->Scale = tones;
    // The scale was changed after the rig had handed the setup over, so it is handed over again
    // before the question is made.
    rig.ex->SetExerciseSetup(rig.setup.get());
    rig.ex->NewQuestion();
    const auto& boxes = rig.harness.host.boxes;
    EXPECT_EQ(std::count_if(boxes.begin(), boxes.end(),
                            [](const auto& box) { return box.message == "Error 355 in Makemelody"; }),
              1);
}

}  // namespace
