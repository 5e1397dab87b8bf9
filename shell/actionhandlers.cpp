/*
 * Turns the main window's commands into calls on the host interface and keeps the lasting choices
 * as bytes and words in ProgramSettingsRec. A typical handler checks the program's state, changes
 * the setting, then hands the resulting state to the host, so that check marks and windows follow
 * the record. Two pairs of handlers call each other: MIDI answer input and the microphone give way
 * to one another where an exercise has kObMicOrMidi, and the metronome keeps its display or its
 * sound on. In both pairs hasSender tells a user's toggle from a mere refresh.
 */
#include "shell/actionhandlers.h"

#include "core/programsettings.h"
#include "exercises/exbase.h"
#include "exercises/settingsbytes.h"

namespace ActionHandlers {

namespace {

// Exercises with the same slot share one stored clef: 9, 13 and 14 all have slot 2, so a clef
// chosen in one of them overwrites the byte of the others.
constexpr std::array<int, 15> kClefSlots = {0, 1, 1, 1, 0, 0, 0, 1, 1, 2, 3, 0, 1, 2, 2};
constexpr std::array<int, 15> kHelpTopics = {10019, 10003, 10003, 10002, 10069, 10007, 10009, 10003,
                                             10003, 10006, 10005, 10008, 10004, 10062, 10063};
constexpr int kTipPageTip = 6;

bool Flag(std::size_t offset) { return ProgramSettingsRec.Byte(offset) != 0; }
// Any non-zero byte counts as on and becomes 0, so after the first toggle the byte is 0 or 1.
void Toggle(std::size_t offset) { ProgramSettingsRec.SetByte(offset, Flag(offset) ? 0 : 1); }

std::string WithSlash(std::string folder)
{
    // The empty test comes first because back() on an empty string is undefined; an empty folder
    // becomes "/".
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder;
}

}  // namespace

int ClefSlot(int exercise)
{
    return exercise >= 0 && exercise < 15 ? kClefSlots[static_cast<std::size_t>(exercise)] : 0;
}

int HelpTopic(int exercise)
{
    return exercise >= 0 && exercise < 15 ? kHelpTopics[static_cast<std::size_t>(exercise)] : kHelpTopics[0];
}

std::size_t ToolWindowShownByte(int n)
{
    // The flag is the last byte of the window's record, hence size - 1. The index is not checked
    // here; ToolWindow does that before it calls.
    return kPsToolWindows + kPsToolWindowSize * static_cast<std::size_t>(n) + (kPsToolWindowSize - 1);
}

// The values are stored in the settings word of an exercise and passed to SetWindowControls, so
// changing one would change the meaning of saved settings. The sequence skips 64.
std::uint16_t InputBit(tInput input)
{
    switch (input) {
    case tInput::Buttons: return 1;
    case tInput::Piano: return 2;
    case tInput::Guitar: return 4;
    case tInput::Staff: return 8;
    case tInput::Solfege: return 16;
    case tInput::Text: return 32;
    case tInput::Microphone: return 128;
    }
    return 0;
}

void tActionHandlers::SelectArea(int tag)
{
    if (!m_host.Busy())
        m_host.SelectExercise(tag, true, true);
}

void tActionHandlers::Overview()
{
    // From the event loop, so that the caller's action has finished.
    m_host.PostShowStartPage();
}

void tActionHandlers::ExerciseControl(int tag)
{
    if (!m_host.ExerciseCurrent())
        return;
    // Set before the command runs, so host code called from it already sees the new value. Any
    // other tag clears it; without a current exercise the old value stays.
    m_lastControlWasStop = tag == kStop;
    switch (tag) {
    case kNewQuestion:
        // A completed lesson turns the new-question command into the end of the lesson, and no
        // further question is asked.
        if (m_host.LessonComplete())
            (void)m_host.FinishTutorLesson();
        else
            m_host.NewQuestion();
        break;
    case kRepeat: m_host.RepeatQuestion(); break;
    case kButton3: m_host.Button3(); break;
    case kButton4: m_host.Button4(); break;
    case kStop: m_host.StopQuestion(); break;
    default: break;
    }
}

void tActionHandlers::Undo()
{
    if (m_host.ExerciseCurrent())
        m_host.UndoAnswer();
}

void tActionHandlers::Clef(int tag)
{
    if (!m_host.ExerciseCurrent())
        return;
    const int slot = ClefSlot(m_host.CurrentExerciseNumber());
    if (slot <= 0)
        return;
    // Slots count from 1 and bytes from 0: exercise 10 has slot 3 and writes the byte at
    // kPsStaffLayoutModes + 2. Slot 0 has returned above, as it would address the byte before the
    // first mode.
    ProgramSettingsRec.SetByte(kPsStaffLayoutModes + static_cast<std::size_t>(slot - 1), static_cast<std::uint8_t>(tag));
    m_host.SetStaffLayoutMode(tag);
}

void tActionHandlers::PlayStyle(int tag)
{
    if (m_host.ExerciseCurrent() && m_host.HasOption(kObPlayStyles))
        m_host.SetPlayChoice(tag);
}

void tActionHandlers::MidiInput(bool hasSender, int tag)
{
    // Without a sender nothing is toggled; the rest only brings check marks and MIDI inputs in
    // line with the stored flags.
    if (hasSender && tag == 1)
        Toggle(kPsMidiAnswerInput);
    else if (hasSender && tag == 2)
        Toggle(kPsMidiRemote);
    const bool midiIn = Flag(kPsMidiAnswerInput);
    const bool remote = Flag(kPsMidiRemote);
    m_host.SetMidiActionsChecked(midiIn, remote);
    // MIDI answers replace the microphone. Its check mark goes first, since AnswerInput collects
    // the set from the check marks, and false keeps AnswerInput from switching MIDI off again in
    // return.
    if (midiIn && m_host.ExerciseCurrent() && m_host.HasOption(kObMicOrMidi) &&
        m_host.InputChecked(tInput::Microphone)) {
        m_host.SetInputChecked(tInput::Microphone, false);
        AnswerInput(false);
    }
    // Both functions need the MIDI inputs, so they are closed only when answer input and remote
    // are both off.
    if (midiIn || remote)
        m_host.EnableMidiInput(m_host.CurrentExerciseNumber());
    else
        m_host.DisableMidiInputs();
}

void tActionHandlers::AnswerInput(bool hasSender)
{
    std::uint16_t set = 0;
    for (tInput input : {tInput::Buttons, tInput::Piano, tInput::Guitar, tInput::Staff, tInput::Solfege,
                         tInput::Text, tInput::Microphone})
        if (m_host.InputChecked(input))
            set |= InputBit(input);
    const int n = m_host.CurrentExerciseNumber();
    // One 16-bit word per exercise, so exercise 3 is stored 6 bytes after the start. Numbers
    // outside 0..14 are not stored, which protects the bytes around the table.
    if (n >= 0 && n < 15)
        ProgramSettingsRec.SetWord(kPsAnswerInputFlags + 2 * static_cast<std::size_t>(n), set);
    // The user has just changed the inputs and the microphone is among them, so here MIDI gives
    // way. The byte is cleared before MidiInput runs; MidiInput then finds it off, leaves the
    // microphone checked and does not call back.
    if (hasSender && (set & InputBit(tInput::Microphone)) && m_host.ExerciseCurrent() &&
        m_host.HasOption(kObMicOrMidi) && Flag(kPsMidiAnswerInput)) {
        ProgramSettingsRec.SetByte(kPsMidiAnswerInput, 0);
        MidiInput(false, 0);
    }
    if (m_host.ExerciseCurrent())
        m_host.SetWindowControls(set);
}

void tActionHandlers::MetronomeDisplay(bool hasSender)
{
    if (hasSender)
        Toggle(kPsMetronomeShown);
    m_host.SetMetronomeChecked(Flag(kPsMetronomeShown), Flag(kPsMetronomeAudible));
    m_host.SetMetronomeVisible(Flag(kPsMetronomeShown));
    // Hiding the display while the sound is off would leave no metronome at all, so the sound is
    // switched on. From shown 1, audible 0 the toggle gives 0, 0; MetronomeSound makes it 0, 1,
    // and its own test then fails, which ends the mutual calls.
    if (hasSender && !Flag(kPsMetronomeShown) && !Flag(kPsMetronomeAudible))
        MetronomeSound(true);
}

void tActionHandlers::MetronomeSound(bool hasSender)
{
    if (hasSender) {
        Toggle(kPsMetronomeAudible);
        m_host.SetMetronomeSound(Flag(kPsMetronomeAudible));
    }
    m_host.SetMetronomeChecked(Flag(kPsMetronomeShown), Flag(kPsMetronomeAudible));
    // The mirror case: muting a hidden metronome brings the display back.
    if (hasSender && !Flag(kPsMetronomeShown) && !Flag(kPsMetronomeAudible))
        MetronomeDisplay(true);
}

void tActionHandlers::ToolWindow(int n)
{
    // An index outside the table would make Toggle flip an unrelated settings byte.
    if (n < 0 || n >= kPsToolWindowCount)
        return;
    const std::size_t byte = ToolWindowShownByte(n);
    Toggle(byte);
    m_host.ShowToolWindow(n, Flag(byte));
}

void tActionHandlers::LockToolbars(bool checked)
{
    ProgramSettingsRec.SetByte(kPsToolbarsLocked, checked ? 1 : 0);
}

void tActionHandlers::MouseAccidentals(bool checked)
{
    ProgramSettingsRec.SetByte(kPsMouseAccidentals, checked ? 1 : 0);
    m_host.SetMouseAccidentals(checked);
}

void tActionHandlers::ResetResults()
{
    if (!m_host.ExerciseCurrent())
        return;
    if (m_host.ExerciseHasResults()) {
        // Courses save without asking. Otherwise Cancel leaves everything as it was, and No goes
        // on to the reset without saving.
        const tReply reply = m_host.CourseMode() ? tReply::Yes : m_host.AskResetResults();
        if (reply == tReply::Cancel)
            return;
        if (reply == tReply::Yes)
            m_host.SaveCurrentExerciseResults(m_host.CourseMode());
    }
    // The results have to be saved before this point, because the reset follows. Afterwards the
    // lesson or the stored setup is applied again to the freshly reset exercise.
    m_host.ResetScoreFactor();
    m_host.ResetExercise(true);
    if (m_host.CourseMode())
        m_host.ApplyTutorLesson();
    else
        m_host.ApplyStoredSetup();
}

void tActionHandlers::ExerciseSetup()
{
    if (m_host.CourseMode() || m_host.CourseEditorOpen())
        return;
    // Paused only after the early return, so that the resume at the end always has its partner,
    // also when the dialog is cancelled.
    m_host.PauseExercise(true);
    bool toneData = false;
    bool setup = false;
    if (m_host.EditExerciseSetup(toneData, setup)) {
        if (toneData)
            m_host.MarkToneDataChanged();
        if (toneData || setup) {
            // Tested before MarkSetupModified, so the caption is marked on the first change only
            // and not again on later ones. An autosave file gets no mark.
            if (!m_host.SetupModified() && !m_host.IsAutosaveFile(m_host.SetupFileName()))
                m_host.ShowSetupChangedCaption();
            m_host.MarkSetupModified();
            m_host.ResetExercise(false);
            m_host.ApplyStoredSetup();
        }
        m_host.SetSaveSetupEnabled(m_host.SetupModified());
        m_host.UpdateExerciseControls();
    }
    m_host.PauseExercise(false);
}

void tActionHandlers::SaveSetup()
{
    const std::string file = m_host.SetupFileName();
    // A setup that lives in the autosave file, or whose file no longer exists, has no place to be
    // saved to, so the user is asked for one.
    if (!m_host.IsAutosaveFile(file) && m_host.FileExists(file))
        m_host.SaveExerciseSetupAs(file);
    else
        SaveSetupAs();
}

void tActionHandlers::SaveSetupAs()
{
    m_host.PauseExercise(true);
    const std::string file = m_host.SetupFileName();
    std::string folder;
    std::string name;
    // For an autosave file the name stays empty, so the chooser is offered the setup folder alone
    // and not the internal file name.
    if (m_host.IsAutosaveFile(file)) {
        folder = m_host.SetupFolder();
    } else {
        const std::size_t slash = file.rfind('/');
        folder = slash == std::string::npos ? std::string() : file.substr(0, slash);
        name = slash == std::string::npos ? file : file.substr(slash + 1);
        // A path without a folder, or with its only slash at the front, falls back to the setup
        // folder; WithSlash would otherwise turn it into the root.
        if (folder.empty())
            folder = m_host.SetupFolder();
    }
    const std::string chosen = m_host.ChooseSetupFileToSave(WithSlash(folder) + name);
    if (!chosen.empty())
        m_host.SaveExerciseSetupAs(chosen);
    m_host.PauseExercise(false);
}

void tActionHandlers::CourseEditor(bool checked, bool stopEnabled, const std::function<void()>& stop)
{
    if (m_host.ExerciseCurrent())
        m_host.SelectExercise(0, true, true);
    if (m_host.CourseMode())
        return;
    if (stopEnabled && stop)
        stop();
    // The action has already toggled its own check mark, so a refusal here has to clear it
    // explicitly.
    if (!m_host.TeacherFormsCreated() || !m_host.ConfirmSaveExerciseSetup()) {
        m_host.SetCourseEditorChecked(false);
        return;
    }
    if (checked) {
        m_host.SetCourseEditing(true);
        m_host.StopQuestionTimers();
        m_host.OpenCourseEditor(m_host.CurrentExerciseNumber());
    } else if (m_host.CloseCourseEditor()) {
        m_host.SetCourseEditing(false);
    } else {
        // The editor did not close, so the check mark the action has just removed is put back and
        // course editing stays on.
        m_host.SetCourseEditorChecked(true);
    }
}

void tActionHandlers::PublishCourse()
{
    std::string proposed = m_host.OwnChoiceCourse();
    // A course path in the cloud cache is not offered as a proposal; the chooser then starts with
    // an empty path.
    if (proposed.find("$$CLOUDCACHE$$/") != std::string::npos)
        proposed.clear();
    const std::string chosen = m_host.ChooseCourseToPublish(proposed);
    if (!chosen.empty())
        m_host.PublishCourse(chosen);
}

void tActionHandlers::Help()
{
    m_host.ShowHelpTopic(HelpTopic(m_host.CurrentExerciseNumber()));
}

void tActionHandlers::TipButton()
{
    const bool on = m_host.ShowTip(kTipPageTip);
    if (m_host.ExerciseCurrent())
        m_host.SetTipControl(on);
}

}  // namespace ActionHandlers
