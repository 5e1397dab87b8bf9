/*
 * Checks the main window's command handlers against a fake host. Each test sets the host's fields,
 * calls a handler and compares the ordered list of logged calls, the stored check marks or the
 * bytes of the global settings record. The fixture gives every test built-in settings and puts the
 * old ones back afterwards. Some host methods only store their value, so an empty call list alone
 * does not show that nothing was set.
 */
#include "shell/actionhandlers.h"

#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/programsettings.h"
#include "exercises/settingsbytes.h"

namespace {

using namespace ActionHandlers;

// Records the calls as words; answers from its fields.
class FakeHost final : public IActionHost {
public:
    // Order matters in the comparisons. Tests that call handlers several times clear the list in
    // between where they compare it whole.
    std::vector<std::string> calls;
    // By default exercise 2 is current, the kernel is idle, no course runs and the teacher forms
    // exist.
    bool busy = false, current = true, course = false, teacher = true, hasResults = false, lessonComplete = false;
    int number = 2;
    std::uint32_t options = 0;
    std::map<tInput, bool> inputs;
    tReply reply = tReply::Yes;
    std::string setupFile = "/home/u/Setups/CustomAutosave.tal";
    std::set<std::string> files;
    std::string proposed;
    // Left empty, it stands for a file dialog that the user cancelled.
    std::string chooserAnswer;
    std::string ownCourse;
    bool metroDisplay = false, metroSound = false, playerSound = false;
    bool midiChecked = false, remoteChecked = false;
    // Differs from the sets the tests expect, 8 and 136, so a handler that never sets the controls
    // is noticed.
    std::uint16_t windowControls = 0xFFFF;
    bool tipAnswer = true;
    bool editorChecked = true;
    bool editorOpen = false, setupOk = true, editedToneData = false, editedSetup = false, setupModified = false;

    void Log(std::string s) { calls.push_back(std::move(s)); }
    bool Busy() const override { return busy; }
    bool ExerciseCurrent() const override { return current; }
    // Number 0 stands for the home screen, whatever the number field holds.
    int CurrentExerciseNumber() const override { return current ? number : 0; }
    bool CourseMode() const override { return course; }
    bool TeacherFormsCreated() const override { return teacher; }
    // The two flags are not logged, so the tests do not pin what the handlers pass for them.
    void SelectExercise(int n, bool, bool) override { Log("select " + std::to_string(n)); }
    void PostShowStartPage() override { Log("post 1025"); }
    void PauseExercise(bool pause) override { Log(pause ? "pause" : "resume"); }
    bool FinishTutorLesson() override { Log("finish lesson"); return true; }
    bool ExerciseHasResults() const override { return hasResults; }
    void SaveCurrentExerciseResults(bool c) override { Log(c ? "save course" : "save"); }
    void ApplyTutorLesson() override { Log("apply lesson"); }
    void ApplyStoredSetup() override { Log("apply setup"); }
    void SetMetronomeVisible(bool v) override { Log(v ? "metronome shown" : "metronome hidden"); }
    // Stored apart from metroSound, which is only the check mark: the tests tell the player's
    // sound and its mark from each other.
    void SetMetronomeSound(bool on) override { playerSound = on; }
    bool ConfirmSaveExerciseSetup() override { return true; }
    void SaveExerciseSetupAs(const std::string& path) override { Log("save setup " + path); }
    std::string SetupFileName() const override { return setupFile; }
    void EnableMidiInput(int n) override { Log("midi on " + std::to_string(n)); }
    void DisableMidiInputs() override { Log("midi off"); }
    bool LessonComplete() const override { return lessonComplete; }
    void NewQuestion() override { Log("new"); }
    void RepeatQuestion() override { Log("repeat"); }
    void Button3() override { Log("button3"); }
    void Button4() override { Log("button4"); }
    void StopQuestion() override { Log("stop"); }
    void ResetExercise(bool clear) override { Log(clear ? "reset full" : "reset"); }
    void ResetScoreFactor() override { Log("factor 1"); }
    // Takes a bit number, not a mask: option 14 is set with 1u << 14. The number must stay below
    // 32.
    bool HasOption(int bit) const override { return (options >> bit) & 1u; }
    void SetStaffLayoutMode(int mode) override { Log("clef " + std::to_string(mode)); }
    void SetPlayChoice(int c) override { Log("play " + std::to_string(c)); }
    void UndoAnswer() override { Log("undo"); }
    void SetTipControl(bool on) override { Log(on ? "tip on" : "tip off"); }
    bool InputChecked(tInput i) const override
    {
        // An input that no test has set counts as unchecked, and asking does not add it to the
        // map.
        const auto it = inputs.find(i);
        return it != inputs.end() && it->second;
    }
    void SetInputChecked(tInput i, bool on) override { inputs[i] = on; }
    void SetMidiActionsChecked(bool m, bool r) override
    {
        midiChecked = m;
        remoteChecked = r;
    }
    void SetMetronomeChecked(bool d, bool s) override
    {
        metroDisplay = d;
        metroSound = s;
    }
    void SetWindowControls(std::uint16_t set) override { windowControls = set; }
    void ShowToolWindow(int n, bool show) override { Log("tool " + std::to_string(n) + (show ? " on" : " off")); }
    void SetMouseAccidentals(bool) override {}
    void StopQuestionTimers() override { Log("timers stopped"); }
    tReply AskResetResults() override
    {
        Log("ask");
        return reply;
    }
    bool FileExists(const std::string& path) const override { return files.count(path) > 0; }
    bool IsAutosaveFile(const std::string& path) const override { return path.ends_with("CustomAutosave.tal"); }
    std::string SetupFolder() const override { return "/home/u/Setups"; }
    std::string ChooseSetupFileToSave(const std::string& p) override
    {
        // Keeps what the handler proposed. The course chooser below uses the same two fields.
        proposed = p;
        return chooserAnswer;
    }
    std::string ChooseCourseToPublish(const std::string& p) override
    {
        proposed = p;
        return chooserAnswer;
    }
    void PublishCourse(const std::string& path) override { Log("publish " + path); }
    std::string OwnChoiceCourse() const override { return ownCourse; }
    void ShowHelpTopic(int topic) override { Log("help " + std::to_string(topic)); }
    bool ShowTip(int tip) override
    {
        Log("tip " + std::to_string(tip));
        return tipAnswer;
    }
    void SetCourseEditing(bool on) override { Log(on ? "editing" : "not editing"); }
    void OpenCourseEditor(int n) override { Log("editor " + std::to_string(n)); }
    bool CloseCourseEditor() override { return true; }
    void SetCourseEditorChecked(bool on) override { editorChecked = on; }
    bool CourseEditorOpen() const override { return editorOpen; }
    bool EditExerciseSetup(bool& toneData, bool& setup) override
    {
        Log("setup window");
        // Both flags are filled even when the window reports a cancel, so a handler that reads
        // them without checking the result is caught.
        toneData = editedToneData;
        setup = editedSetup;
        return setupOk;
    }
    void MarkToneDataChanged() override { Log("tone data changed"); }
    bool SetupModified() const override { return setupModified; }
    void MarkSetupModified() override
    {
        // Changes the answer of SetupModified as well, so the handler has to decide about the
        // caption before it makes this call.
        setupModified = true;
        Log("modified");
    }
    void ShowSetupChangedCaption() override { Log("caption"); }
    void SetSaveSetupEnabled(bool on) override { Log(on ? "save on" : "save off"); }
    void UpdateExerciseControls() override { Log("controls"); }
};

using Calls = std::vector<std::string>;

// Shared by all tests here. The handlers keep working on this host, so it is declared before them
// and destroyed after them.
class HandlersTest : public ::testing::Test {
protected:
    // The record is a global. It is copied before the built-in values replace it, and the
    // destructor restores it, so that no test sees another's settings.
    HandlersTest() : m_saved(ProgramSettingsRec) { ProgramSettingsRec = BuiltInProgramSettings(); }
    ~HandlersTest() override { ProgramSettingsRec = m_saved; }
    FakeHost host;
    tActionHandlers handlers{host};
    tProgramSettingsRec m_saved;
};

TEST_F(HandlersTest, ControlCommandsDoNothingOnTheHomeScreen)
{
    host.current = false;
    // The loop ends with tag 4, the stop command, so the last check also shows that an ignored
    // stop does not raise the flag.
    for (int tag = 0; tag <= 4; ++tag)
        handlers.ExerciseControl(tag);
    handlers.Undo();
    EXPECT_TRUE(host.calls.empty());
    EXPECT_FALSE(handlers.LastControlWasStop());
}

TEST_F(HandlersTest, ControlCommandsByTagAndTheStopFlag)
{
    // The tags are the commands' numbers; the stop flag must be up after tag 4 and down after each
    // of the others.
    const std::pair<int, const char*> cases[] = {{0, "new"}, {1, "repeat"}, {2, "button3"}, {3, "button4"}, {4, "stop"}};
    for (const auto& [tag, call] : cases) {
        host.calls.clear();
        handlers.ExerciseControl(tag);
        EXPECT_EQ(host.calls, Calls{call}) << tag;
        EXPECT_EQ(handlers.LastControlWasStop(), tag == 4) << tag;
    }
    host.calls.clear();
    // A tag outside 0 to 4 is ignored.
    handlers.ExerciseControl(7);
    EXPECT_TRUE(host.calls.empty());
    // With the lesson complete, the command for a new question finishes the lesson instead of
    // asking one.
    host.lessonComplete = true;
    handlers.ExerciseControl(0);
    EXPECT_EQ(host.calls, Calls{"finish lesson"});
}

TEST_F(HandlersTest, AreaChoiceIsIgnoredWhileTheKernelSwitches)
{
    handlers.SelectArea(2);
    // Only the first choice may appear in the log; the one made while busy is dropped, not queued.
    host.busy = true;
    handlers.SelectArea(3);
    EXPECT_EQ(host.calls, Calls{"select 2"});
}

TEST_F(HandlersTest, SaveWithTheAutosaveSetupProposesTheSetupFolderWithoutAName)
{
    // The proposal ends in a slash because the autosave file's name must not be offered. The
    // chooser's empty answer cancels, yet the exercise still has to be resumed.
    handlers.SaveSetup();
    EXPECT_EQ(host.proposed, "/home/u/Setups/");
    EXPECT_EQ(host.calls, (Calls{"pause", "resume"}));   // cancelled

    // This path is not among the existing files, so the handler asks again, proposes the old path
    // and saves under the chosen one.
    host.setupFile = "/home/u/Mine/scales.tal";   // deleted meanwhile
    host.chooserAnswer = "/home/u/Mine/new.tal";
    host.calls.clear();
    handlers.SaveSetup();
    EXPECT_EQ(host.proposed, "/home/u/Mine/scales.tal");
    EXPECT_EQ(host.calls, (Calls{"pause", "save setup /home/u/Mine/new.tal", "resume"}));

    // Once the file exists it is overwritten directly: no dialog opens, so there is no pause
    // either.
    host.files.insert(host.setupFile);
    host.calls.clear();
    handlers.SaveSetup();
    EXPECT_EQ(host.calls, Calls{"save setup /home/u/Mine/scales.tal"});
}

TEST_F(HandlersTest, ResetResults)
{
    struct Case {
        bool course, results;
        tReply reply;
        Calls want;
    };
    // In a course the results are saved without asking, so the reply No has no effect; with no
    // results nothing is asked, so Cancel has none. Saving comes before the full reset, and what
    // is applied last is the lesson in a course and the stored setup otherwise.
    const Case cases[] = {
        {true, true, tReply::No, {"save course", "factor 1", "reset full", "apply lesson"}},
        {false, true, tReply::Yes, {"ask", "save", "factor 1", "reset full", "apply setup"}},
        {false, true, tReply::No, {"ask", "factor 1", "reset full", "apply setup"}},
        {false, true, tReply::Cancel, {"ask"}},
        {false, false, tReply::Cancel, {"factor 1", "reset full", "apply setup"}},
    };
    for (const Case& c : cases) {
        host.calls.clear();
        host.course = c.course;
        host.hasResults = c.results;
        host.reply = c.reply;
        handlers.ResetResults();
        EXPECT_EQ(host.calls, c.want);
    }
}

TEST_F(HandlersTest, MetronomeKeepsDisplayOrSoundOnAfterAClick)
{
    // Display and sound may not both be off after a click, so switching one off while the other is
    // off switches the other on.
    ProgramSettingsRec.SetByte(kPsMetronomeShown, 1);
    ProgramSettingsRec.SetByte(kPsMetronomeAudible, 0);
    handlers.MetronomeDisplay(true);   // hide while silent: the sound comes on
    EXPECT_EQ(ProgramSettingsRec.Byte(kPsMetronomeShown), 0);
    EXPECT_EQ(ProgramSettingsRec.Byte(kPsMetronomeAudible), 1);
    EXPECT_TRUE(host.playerSound);
    EXPECT_FALSE(host.metroDisplay);
    EXPECT_TRUE(host.metroSound);

    handlers.MetronomeSound(true);   // silence while hidden: the display comes on
    EXPECT_EQ(ProgramSettingsRec.Byte(kPsMetronomeShown), 1);
    EXPECT_EQ(ProgramSettingsRec.Byte(kPsMetronomeAudible), 0);
    EXPECT_FALSE(host.playerSound);

    // The kernel's calls change only the check marks (and the visibility).
    ProgramSettingsRec.SetByte(kPsMetronomeShown, 0);
    host.metroDisplay = true;
    host.playerSound = true;
    handlers.MetronomeDisplay(false);
    handlers.MetronomeSound(false);
    EXPECT_EQ(ProgramSettingsRec.Byte(kPsMetronomeShown), 0);
    EXPECT_EQ(ProgramSettingsRec.Byte(kPsMetronomeAudible), 0);
    EXPECT_FALSE(host.metroDisplay);
    EXPECT_TRUE(host.playerSound);
}

TEST_F(HandlersTest, MicrophoneAndMidiKeyboardExcludeEachOtherInOption14)
{
    // The exercise number decides where the answer inputs are stored: the word at offset 26, twice
    // 13, is checked below.
    host.number = 13;
    host.options = 1u << 14;
    // The staff stays checked throughout and accounts for the 8 in the expected sets; the
    // microphone adds 128.
    host.inputs[tInput::Staff] = true;
    host.inputs[tInput::Microphone] = true;
    handlers.MidiInput(true, 1);   // MIDI on: microphone off
    EXPECT_TRUE(host.midiChecked);
    EXPECT_FALSE(host.inputs[tInput::Microphone]);
    EXPECT_EQ(host.windowControls, 8);
    EXPECT_EQ(ProgramSettingsRec.Word(kPsAnswerInputFlags + 26), 8);

    // The mark is set before the call, as a click on the action would do, because the handler
    // works from the marks it finds.
    host.inputs[tInput::Microphone] = true;
    handlers.AnswerInput(true);   // microphone on: MIDI off
    EXPECT_EQ(ProgramSettingsRec.Byte(kPsMidiAnswerInput), 0);
    EXPECT_FALSE(host.midiChecked);
    EXPECT_EQ(host.windowControls, 8 | 128);
    EXPECT_EQ(host.calls.back(), "midi off");

    // Without the option both stay on.
    host.options = 0;
    handlers.MidiInput(true, 1);
    EXPECT_TRUE(host.inputs[tInput::Microphone]);
    EXPECT_EQ(host.calls.back(), "midi on 13");
    // The byte was 1 and has to stay 1: this call applies the state without flipping it.
    handlers.MidiInput(false, 1);   // no Sender: nothing toggles
    EXPECT_EQ(ProgramSettingsRec.Byte(kPsMidiAnswerInput), 1);
}

TEST_F(HandlersTest, ClefSlots)
{
    // These numbers have no clef choice; 0 is the home screen, for which the host must also report
    // no current exercise.
    for (int area : {0, 4, 5, 6, 11}) {
        host.number = area;
        host.current = area != 0;
        host.calls.clear();
        handlers.Clef(3);
        EXPECT_TRUE(host.calls.empty()) << area;
    }
    host.current = true;
    // The three areas share slot 1. Each passes its own number as the mode, so every round must
    // overwrite the value before.
    for (int area : {9, 13, 14}) {
        host.number = area;
        handlers.Clef(area);
        EXPECT_EQ(ProgramSettingsRec.Byte(kPsStaffLayoutModes + 1), area);
    }
    // Area 10 has slot 2 to itself; slot 1 must still hold the 14 of the loop's last round.
    host.number = 10;
    handlers.Clef(2);
    EXPECT_EQ(ProgramSettingsRec.Byte(kPsStaffLayoutModes + 2), 2);
    EXPECT_EQ(ProgramSettingsRec.Byte(kPsStaffLayoutModes + 1), 14);
}

TEST_F(HandlersTest, CourseEditorAsAStudentStaysUnchecked)
{
    // The mark starts as true, as if the click had already set it, and the handler has to take it
    // back when there are no teacher forms.
    host.teacher = false;
    host.current = false;
    handlers.CourseEditor(true, false, nullptr);
    EXPECT_FALSE(host.editorChecked);
    EXPECT_TRUE(host.calls.empty());

    // Still without a current exercise, so the editor opens with number 0. Editing is switched on
    // and the question timers are stopped before it opens.
    host.teacher = true;
    host.editorChecked = true;
    handlers.CourseEditor(true, false, nullptr);
    EXPECT_EQ(host.calls, (Calls{"editing", "timers stopped", "editor 0"}));
}

TEST_F(HandlersTest, PublishProposesNoCourseFromTheCloudCache)
{
    // A course inside the cloud cache folder must not be offered, so the proposal is empty; the
    // chooser's empty answer then cancels.
    host.ownCourse = "/home/u/Cantorix/$$CLOUDCACHE$$/c1.tut";
    handlers.PublishCourse();
    EXPECT_EQ(host.proposed, "");
    // An ordinary own course is proposed, but the one chosen in the dialog is published.
    host.ownCourse = "/home/u/Courses/c1.tut";
    host.chooserAnswer = "/home/u/Courses/c2.tut";
    handlers.PublishCourse();
    EXPECT_EQ(host.proposed, "/home/u/Courses/c1.tut");
    EXPECT_EQ(host.calls.back(), "publish /home/u/Courses/c2.tut");
}

TEST_F(HandlersTest, HelpTipToolWindowsAndPlayStyle)
{
    // Exercise 2 and the home screen have their own topics. Comparing 2 with 10003 and 14 with
    // 10063 shows that the topic is not the number plus a fixed amount.
    handlers.Help();
    host.current = false;
    handlers.Help();
    EXPECT_EQ(host.calls, (Calls{"help 10003", "help 10019"}));
    EXPECT_EQ(HelpTopic(14), 10063);

    host.current = true;
    host.calls.clear();
    // A tip that returns false switches the tip control off.
    host.tipAnswer = false;
    handlers.TipButton();
    EXPECT_EQ(host.calls, (Calls{"tip 6", "tip off"}));

    host.calls.clear();
    handlers.ToolWindow(3);
    // The sum is 289, the byte read in the next check. It is read after the call, so the expected
    // word follows the new state whatever the built-in value was.
    EXPECT_EQ(ToolWindowShownByte(3), 223u + 66u);
    EXPECT_EQ(host.calls, Calls{"tool 3 " + std::string(ProgramSettingsRec.Byte(289) ? "on" : "off")});

    host.calls.clear();
    // Ignored, as option 4 is not set yet; only the second call may reach the log.
    handlers.PlayStyle(1);
    host.options = 1u << 4;
    handlers.PlayStyle(2);
    EXPECT_EQ(host.calls, Calls{"play 2"});
}

// Only a change marks the setup and resets the exercise; the caption says
// "changed" once, and never for the autosave file.
TEST_F(HandlersTest, ExerciseSetupAppliesOnlyWhatTheWindowChanged)
{
    struct Case {
        bool ok, toneData, setup, modified;
        const char* file;
        Calls calls;
    };
    // The cases keep pointers into this string, so it must outlive them.
    const std::string named = "/home/u/Setups/Mine.tal";
    // In order: cancelled with both flags raised, accepted without a change, setup changed, tone
    // data changed in a setup already modified, and the autosave file. Only the third shows the
    // caption. Each ends in resume, the cancelled one included.
    const Case cases[] = {
        {false, true, true, false, named.c_str(), {"pause", "setup window", "resume"}},
        {true, false, false, false, named.c_str(), {"pause", "setup window", "save off", "controls", "resume"}},
        {true, false, true, false, named.c_str(),
         {"pause", "setup window", "caption", "modified", "reset", "apply setup", "save on", "controls", "resume"}},
        {true, true, false, true, named.c_str(),
         {"pause", "setup window", "tone data changed", "modified", "reset", "apply setup", "save on", "controls", "resume"}},
        {true, false, true, false, "/home/u/Setups/CustomAutosave.tal",
         {"pause", "setup window", "modified", "reset", "apply setup", "save on", "controls", "resume"}},
    };
    for (const Case& c : cases) {
        host.calls.clear();
        host.setupOk = c.ok;
        host.editedToneData = c.toneData;
        host.editedSetup = c.setup;
        // Set anew in every round, because the handler's marking changes the host's field.
        host.setupModified = c.modified;
        host.setupFile = c.file;
        handlers.ExerciseSetup();
        // The printed flags and file name identify the failing case.
        EXPECT_EQ(host.calls, c.calls) << c.ok << c.toneData << c.setup << c.modified << c.file;
    }
}

TEST_F(HandlersTest, ExerciseSetupIsClosedToCoursesAndTheCourseEditor)
{
    // Each condition is tried alone: the course is switched off again before the editor counts as
    // open. Neither call may even pause the exercise.
    host.course = true;
    handlers.ExerciseSetup();
    host.course = false;
    host.editorOpen = true;
    handlers.ExerciseSetup();
    EXPECT_TRUE(host.calls.empty());
}

}  // namespace
