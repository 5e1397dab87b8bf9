/*
 * Stateless helpers that read switches from the program settings record, turn the player's
 * contents and event values into beats, and drive the main view's timers, metronome box and clap
 * pad. The view is looked up again on each call. A timer, box or pad that is null is passed over,
 * so callers need no test of their own.
 */
#include "exercises/rhythmplay.h"

#include "audio/midiplayer.h"
#include "core/maintimer.h"
#include "core/programsettings.h"
#include "exercises/exbase.h"
#include "exercises/settingsbytes.h"
#include "exercises/view.h"
#include "instruments/clapmanager.h"
#include "music/voices.h"

namespace RhythmPlay {

namespace {

constexpr std::size_t kPsAutoShowRhythm = 2208;
constexpr int kRoleNotes = 0;
constexpr int kRolePercussion = 3;

bool SettingOn(std::size_t offset) { return ProgramSettingsRec.Byte(offset) != 0; }

}  // namespace

bool LeadIn() { return SettingOn(kPsPlayLeadIn); }
bool PlayWithMetronome() { return SettingOn(kPsPlayWithMetronome); }
bool RecordWithMetronomeSetting() { return SettingOn(kPsRecordWithMetronome); }
bool AutoShowRhythm() { return SettingOn(kPsAutoShowRhythm); }

int BeatsSoFar(const tCXMidiPlayer& player, const tTimeSignature& signature)
{
    const int beat = signature.BeatTicks();
    return beat > 0 ? player.GetLengthInUnits(beat) : 0;
}

int ProfileRole(const tCXStaffVoice& voice)
{
    return voice.Kind == 3 || voice.Kind == 4 ? kRolePercussion : kRoleNotes;
}

bool IsFirstBeat(int value) { return value == 1; }

// In a bar of three beats the value 3 matches. The lower bound rejects 0 and negative values such
// as kPlaybackEnd. In a bar of one beat the value 1 is first and last at once.
bool IsLastBeat(int value, const tTimeSignature& signature)
{
    return value >= 1 && value == signature.Numerator();
}

// The cast gives null when another kind of answer manager is in use, so callers must test the
// result.
tCXClapManager* ClapManagerOf(const tExerciseBaseClass& exercise)
{
    return dynamic_cast<tCXClapManager*>(exercise.AnswerManager());
}

void SetDisplayState(tCXStaffVoice& voice, int state)
{
    for (tCXNoteEx* note : voice)
        note->ColourIndex = static_cast<std::uint8_t>(state);
}

void StopTimer(TMainTimer* timer)
{
    if (timer)
        timer->SetEnabled(false);
}

void StartTimer(TMainTimer* timer)
{
    if (timer)
        timer->SetEnabled(true);
}

// A failed answer starts the timer only while AutoNewQuestionRightOnly is off; without
// AutoNewQuestion nothing starts.
void StartAutoNewQuestion(const tExerciseBaseClass& exercise, bool passed)
{
    if (exercise.AutoNewQuestion && (passed || !exercise.AutoNewQuestionRightOnly))
        StartTimer(ExerciseViews::MainView().AutoNewQuestTimer);
}

void RepaintMetronome()
{
    if (IViewPaintBox* box = ExerciseViews::MainView().PaintBox_Metronome)
        box->Repaint();
}

bool ClapPadFocused()
{
    const IViewClapPad* pad = ExerciseViews::MainView().ClapPad;
    return pad && pad->Focused();
}

void FocusClapPad()
{
    if (IViewClapPad* pad = ExerciseViews::MainView().ClapPad)
        pad->SetFocus();
}

}  // namespace RhythmPlay
