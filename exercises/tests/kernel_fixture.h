/*
 * Drives a real tTalKernel with fakes on every side a test wants to look at, so that a test can
 * act and then compare what was logged, counted or stored. KernelFixture's constructor lays out
 * folders, user, view and global pointers; a test then calls MakeKernel, and only after that can
 * it reach the exercises. Exercises, host and cloud fake write to one log through g_log, which
 * makes their order relative to each other testable. The global pointers aim into the fixture, so
 * its destructor takes the kernel down first and then withdraws them.
 */
#pragma once

// A kernel over recording fakes for the selection, result and course-mode
// tests: exercises that log their states and count items, a selection view
// whose controls are fake actions by name, a host that logs its calls, a
// logged-in user in a scratch data folder.

#include <array>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/datafolder.h"
#include "core/results.h"
#include "setups/exsetups.h"
#include "setups/usersetup.h"
#include "core/users.h"
#include "core/userstore.h"
#include "courses/songdb.h"
#include "courses/titlecache.h"
#include "courses/tutor.h"
#include "courses/tutorwindows.h"
#include "exercises/kernel.h"
#include "exercises/selection.h"
#include "exercises/selectionview.h"
#include "exercises/tests/harness.h"
#include "music/tonedata.h"
#include "music/voicelists.h"
#include "platform/tests/temp_folder.h"
#include "users/cloudsync.h"

namespace kfix {

// Being inline, this is one variable for all sources that include the header. It is null outside a
// fixture's life, and Log then drops the line.
inline std::vector<std::string>* g_log = nullptr;
inline void Log(const std::string& line)
{
    if (g_log)
        g_log->push_back(line);
}

// An exercise with the base's behaviour, its states logged, and item
// counters for the identification exercises.
class StubExercise : public tExerciseBaseClass, public IExerciseItemStatistics {
public:
    // The empty overrides keep a stub silent: notes, repeats, buttons and answer checks leave no
    // trace, so its log lines are state changes alone.
    void SetNoteArticulation(int) override {}
    void OnAutoNewQuestion(TMainTimer&) override {}
    std::unique_ptr<tCXQuestionVoiceList> CreateAnswerVoiceList() override
    {
        return std::make_unique<tCXQuestionVoiceList>(true, 0);
    }
    void CreateVoices() override
    {
        auto voice = std::make_unique<tCXStaffVoice>(true, "answer");
        // The main voice is named before the move, while the local pointer still holds it; Add
        // then takes over the ownership.
        AnswerList()->SetMainVoice(voice.get());
        AnswerList()->Add(std::move(voice));
    }
    void RepeatQuestion() override {}
    void Button3() override {}
    void Button4() override {}
    void CheckAnswer() override {}
    void SetState(int state) override
    {
        // Logged before the base acts, so this line stands ahead of any the base's change brings
        // about. Exercise 2 going to state 1 gives "state 2 1".
        Log("state " + std::to_string(ExerciseNumber) + " " + std::to_string(state));
        tExerciseBaseClass::SetState(state);
    }
    // Poses no question: it counts the call and notes the fixed tempo of the setup held at that
    // moment, which shows a test which setup was in place. Without a setup lastTempoSeen keeps its
    // former value.
    void NewQuestion() override
    {
        ++newQuestions;
        if (Setup())
            Setup()->GetFixedTempo(lastTempoSeen);   // reads the setup it holds
    }

    int BuiltInItemCount() const override { return builtIn; }
    // The index is not checked: i must be 0 to 120, the range of both arrays, and the same i reads
    // an item's asked and right counts.
    int ItemAsked(int i) const override { return asked[static_cast<std::size_t>(i)]; }
    int ItemRight(int i) const override { return right[static_cast<std::size_t>(i)]; }
    std::string ItemName(int i) const override { return "item " + std::to_string(i); }

    // At 0 the exercise reports no built-in items; a test that fills asked and right also sets
    // this.
    int builtIn = 0;
    std::array<int, 121> asked{};
    std::array<int, 121> right{};
    int newQuestions = 0;
    int lastTempoSeen = 0;
};


// A plain function, so its address can serve as a tExerciseFactory and as MakeKernel's default.
inline std::unique_ptr<tExerciseBaseClass> MakeStub() { return CreateExercise<StubExercise>(); }

class FakeHintLabel final : public IViewHintLabel {
public:
    std::string Caption() const override { return caption; }
    void SetCaption(const std::string& text) override { caption = text; }
    std::string Hint() const override { return hint; }
    void SetHint(const std::string& text) override { hint = text; }
    // Five units for each character make fitting a matter of arithmetic: 200 characters fill the
    // default width of 1000. A test that wants a text too long lowers width.
    int TextWidth(const std::string& text) const override { return static_cast<int>(text.size()) * 5; }
    int Width() const override { return width; }
    std::string caption;
    std::string hint;
    int width = 1000;
};

// Logs the calls the selection tests follow; counts every other call by name.
class FakeSelectionHost final : public IViewSelectionHost {
public:
    void SetSelectionInProgress(bool on) override { Count("SetSelectionInProgress", on); }
    void NotifyAnswerTimeUp(int exercise) override { Count("NotifyAnswerTimeUp", exercise); }
    // Goes to the shared log and not to the counters, because its place among the exercises' state
    // lines can then be checked.
    void SetupAnswerManagers() override { Log("answer managers"); }
    void RefreshTrainingModes() override { Count("RefreshTrainingModes"); }
    void HomeScreenResize() override { Count("HomeScreenResize"); }
    void UpdateNextAssignment() override { Count("UpdateNextAssignment"); }
    void LayoutStatusPanel(int stage) override { Count("LayoutStatusPanel", stage); }
    // Keeps the last setting for each index. An index that was never set has no entry, which
    // differs from one that was hidden.
    void ShowToolWindow(int index, bool show) override { toolWindows[index] = show; }
    void UpdateClefMenu(int mode) override { Count("UpdateClefMenu", mode); }
    void ShowNoteInputTools(bool show) override { Count("ShowNoteInputTools", show); }
    std::string ApplicationTitle() const override { return "Cantorix"; }
    void SetMainCaption(const std::string& text) override { caption = text; }
    void SetStaffZoom(int zoom) override { Count("SetStaffZoom", zoom); }
    void SetPlayToneOnClick(bool on) override { Count("SetPlayToneOnClick", on); }
    void SetShowFirstTone(bool on) override { Count("SetShowFirstTone", on); }
    void SetShowClaps(bool on) override { Count("SetShowClaps", on); }
    void SetShowPitchCurve(bool on) override { Count("SetShowPitchCurve", on); }
    void SetPlayFirstTone(bool on) override { Count("SetPlayFirstTone", on); }
    void SetAutoAnswer(int value) override { Count("SetAutoAnswer", value); }
    void SetEvaluateNoteLength(bool on) override { Count("SetEvaluateNoteLength", on); }
    void SetToneNamingChoice(int value) override { Count("SetToneNamingChoice", value); }
    void SetReplayQuestionLimit(int limit) override { Count("SetReplayQuestionLimit", limit); }
    // Only the switch is recorded; the second argument is dropped, as it is in SetTempoEdit.
    void SetAutoNewQuestion(bool on, int) override { Count("SetAutoNewQuestion", on); }
    void SetAutoNewQuestionDelay(int seconds) override { Count("SetAutoNewQuestionDelay", seconds); }
    void SetAutoReplayQuestion(bool on) override { Count("SetAutoReplayQuestion", on); }
    void SetAutoReplayDelay(int seconds) override { Count("SetAutoReplayDelay", seconds); }
    void SetAnswerTimeLimit(int seconds) override { timeLimit = seconds; }
    void SetNoteArticulation(int value) override { articulation = value; }
    void ApplyMidiInputState() override { Count("ApplyMidiInputState"); }
    // The set is stored as an int, so a test should cast its expected value the same way before
    // comparing.
    void SetWindowControls(std::uint32_t set) override { Count("SetWindowControls", static_cast<int>(set)); }
    // Keeps each position in call order, so repeated or passing values show up, unlike the counted
    // calls that keep only the last.
    void SetTempoPosition(int tempo) override { tempoPositions.push_back(tempo); }
    void SetTempoEdit(bool readOnly, std::uint32_t) override { Count("SetTempoEdit", readOnly); }
    void ShowTip(int tip) override { Count("ShowTip", tip); }
    bool TipsEnabled() const override { return false; }
    void StopStopwatchTimer() override { Log("stopwatch stopped"); }
    void ShowPlainMessage(const std::string& text) override { messages.push_back(text); }
    std::string caption;
    std::vector<int> tempoPositions;
    // Starts at -1 so that a limit of 0 set by the code can be told from no call at all.
    int timeLimit = -1;
    int articulation = 0;
    std::map<int, bool> toolWindows;
    std::vector<std::string> messages;
    // How often each other method ran, and its last (first) argument.
    std::map<std::string, int> calls;
    std::map<std::string, int> lastValue;

private:
    // A new name starts from zero, since the map value-initialises its entry. Methods without an
    // argument store 0 in lastValue, and so does a switch turned off, so whether a method ran must
    // be read from calls.
    void Count(const std::string& name, int value = 0)
    {
        ++calls[name];
        lastValue[name] = value;
    }
};

// Every control the selection switches, as a fake action of its name.
inline const std::vector<std::string>& ControlNames()
{
    // Built on the first call and kept for the rest of the program, so the returned reference
    // stays valid. A control added to the selection needs its name here, or the view has no action
    // for it and A() throws.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> list{
            "Action_ExSetup", "Action_Tutor_Open", "Action_TutorEdit", "TBXSeparatorItem32", "Menub_ReplayQuestionLimit",
            "Menub_ReplayQuestion", "Menub_RecordWithMetronome", "Menub_PlayWithmetronome", "Menub_EvaluateNoteLength",
            "Menub_AutoShowRhythm", "Menub_NoteIdentification", "Menub_NoteIDRelative", "Menub_NoteIDAbsolute",
            "Menub_NoteIDAnyoctave", "Menub_Autoanswer", "Menub_Tonenaming", "Menub_NoteArticulation",
            "Menub_PlayToneOnClick", "Menub_ShowKeySignature", "Menub_Showkeyname", "Menub_ShowFirstTone",
            "Menub_ShowClaps", "Menub_ShowPitchCurve", "Menub_PlayFirstTone", "Menu_AddInterval", "Action_Clef_Double",
            "Action_Clef_Single", "Action_Clef_G", "Action_Clef_G8vb", "Action_Clef_F", "Action_Clef_C",
            "Action_Clef_Text", "Action_Note_MouseAccidentals", "Action_MIDIremote", "Action_ResetResults",
            "Menu_Control", "Menu_AnswerInput", "Menub_Speed", "Menub_AutoNewQuestion", "Menub_AnswerTimeLimit",
            "ToolWin_Main", "TBXSeparatorItem23", "Menu_Exercises", "Action_AnswerInput_Buttons",
            "Action_AnswerInput_Piano", "Action_AnswerInput_Guitar", "Action_AnswerInput_Staff",
            "Action_AnswerInput_Solfege", "Action_AnswerInput_Text", "Action_AnswerInput_MidiIn", "Action_TempoChange",
            "UpDown_Tempo", "Action_MetronomeVisible", "Action_MetronomeSound", "Action_SaveExSetup",
            "Action_LoadExSetup", "Action_SaveAsExSetup", "Action_UsersStatistics", "Action_Tutor_LessonInfo"};
        return list;
    }();
    return names;
}

class KernelFixture : public ::testing::Test {
protected:
    KernelFixture()
    {
        // Set before anything else is built, so lines logged during the set-up are kept too.
        g_log = &log;
        // The folders must exist before the user store is made on them. Names are appended to dir
        // without a separator, so dir has to end with one.
        std::filesystem::create_directories(dir + "Data/Results");
        std::filesystem::create_directories(dir + "Data/Users");
        // Starts from the folders in force and changes just these three, leaving the others as
        // they were.
        DataAxs::tFolders folders = DataAxs::Folders();
        folders.SharedDataDir = dir;
        folders.CommonDir = dir + "Common/";
        folders.LanguageDir = dir + "Language/";
        std::filesystem::create_directories(folders.CommonDir);
        m_folders = std::make_unique<DataAxs::ScopedFolders>(folders);
        DataAxs::InstallUserExerciseSetups();
        store = std::make_unique<tUserFileListV61>(dir + "Data/");
        SetUserFileList(store.get());
        // The store owns the user; the raw pointer kept here is good only until the destructor
        // resets the store.
        user = store->AddUser(std::make_unique<tUserInfo>(7));
        store->SetCurrentUser(user);
        for (const std::string& name : ControlNames()) {
            auto action = std::make_unique<FakeAction>(name);
            // The view gets a plain pointer before the action moves into the map, which owns it.
            // Moving the unique_ptr does not move the action, so the pointer stays valid.
            view.Controls[name] = action.get();
            actions[name] = std::move(action);
        }
        view.Host = &host;
        view.MainClient = &mainClient;
        view.CommonForm = &commonForm;
        view.MenuDialog = &menuDialog;
        view.Label_ExerciseName = &exerciseName;
        view.Label_ReplayLimit = &replayLimit;
        view.Label_TimeToAnswer = &timeToAnswer;
        view.Label_LessonInfo1 = &lessonInfo1;
        view.Label_LessonInfo2 = &lessonInfo2;
        ExerciseViews::SetSelectionView(&view);
        // The course and the result list are shared by the whole process, so what an earlier test
        // left in them has to go before this one starts.
        Tutor().Clear();
        Tutor().OwnDefinitions.reset();
        TutorDialogs::SetWindows(&tutorWindows);
        ResultFileList().Clear();
        // Not the fixture's user: a test that wants results kept for that user sets UserId to his
        // id itself.
        ResultFileList().UserId = -1;
    }
    ~KernelFixture() override
    {
        // The kernel goes first, while view, store, folders and log are still there for its
        // destructor to use. The reset does nothing when the test never called MakeKernel.
        kernel.reset();
        ExerciseViews::SetSelectionView(nullptr);
        Tutor().Clear();
        Tutor().OwnDefinitions.reset();
        TutorDialogs::SetWindows(nullptr);
        // Withdrawn before the store is destroyed, so the global pointer is at no time left on a
        // dead object.
        SetUserFileList(nullptr);
        store.reset();
        m_folders.reset();
        ResultFileList().Clear();
        // Cleared late, so lines from the kernel's destruction still arrive; the log vector itself
        // dies with the members after this body.
        g_log = nullptr;
    }

    // Every exercise from factory; realExercise (1..14) is the program's own.
    void MakeKernel(tExerciseFactory factory = &MakeStub, int realExercise = 0)
    {
        tKernelParts parts;
        parts.MakeSongDatabase = [] { return std::make_unique<tCXSongDatabase>(); };
        // The plain pointer is saved before ownership passes on, so a test can reach the fake
        // through cloud, but no longer than its new owner keeps it.
        parts.MakeCloudSync = [this] {
            auto sync = std::make_unique<RecordingCloud>();
            cloud = sync.get();
            return sync;
        };
        parts.MakeCourseTitleCache = [] { return std::make_unique<tCourseTitleCache>(); };
        // Fills slot 0 as well, then at most one slot is replaced: with realExercise 2 only
        // Exercises[2] becomes the program's own, and 0 leaves stubs everywhere.
        parts.Exercises.fill(factory);
        if (realExercise > 0) {
            const auto real = static_cast<std::size_t>(realExercise);
            parts.Exercises[real] = ExerciseFactories()[real];
        }
        kernel = std::make_unique<tTalKernel>(std::move(parts));
        kernel->SetupFileName = std::string(DataAxs::kCustomAutosaveName);
        // Needs the finished kernel, because the user's setup is built against its song database.
        CurrentExSetup = DataAxs::UserExerciseSetup(*user, kernel->SongDatabase());
        // Emptied so that boxes[0] is the first box the test itself causes.
        harness.host.boxes.clear();   // the start-up's settings-store notice
    }
    // The user's own-choice course, a file of the scratch folder (made
    // empty when missing, unless it is to be missing).
    void ChooseCourse(const std::string& name, bool exists = true)
    {
        const std::string file = dir + name;
        // A file already there is left alone, since opening it with "wb" would empty it. A course
        // from WriteCourse can therefore be chosen afterwards by the same name.
        if (exists && !std::filesystem::exists(file))
            if (std::FILE* made = std::fopen(file.c_str(), "wb"))
                std::fclose(made);
        user->CurrentMode.SetCourseFileOf(file, 3, 0);
        user->CurrentMode.SelectState(3, 0);
    }
    // The cast is unchecked: n must be a slot that MakeKernel filled with a StubExercise, so
    // neither 0, which holds no exercise, nor the number passed as realExercise.
    StubExercise& Ex(int n) { return *static_cast<StubExercise*>(kernel->ExerciseList().GetExercise(n)); }
    // Throws std::out_of_range for a name that ControlNames does not list.
    FakeAction& A(const std::string& name) { return *actions.at(name); }
    // Gives exercise n answered questions, as if it ran.
    void Train(int n, int answered, int scoreSum, double start = 46000.25)
    {
        // Written straight into the fields, so no state changes and nothing is logged. The score
        // is a sum and not an average: Train(2, 4, 300) stands for four answers averaging 75.
        Ex(n).FirstStart = start;
        Ex(n).AnsweredCount = answered;
        Ex(n).ScoreSum = scoreSum;
    }

    // Writes a course file of the scratch folder: one group of one lesson
    // (named "L<area>") per area in areas, by area or as a lesson plan; with
    // own definitions (custom chord 28 "Mine", which a chord lesson selects)
    // when asked.
    void WriteCourse(const std::string& name, std::uint8_t grouping, std::initializer_list<int> areas,
                     bool ownDefinitions = false)
    {
        tFileTutor course;
        course.Header.Title = "Course";
        course.SetGrouping(grouping);
        for (int area : areas) {
            // Grouping 2 puts all lessons in list 0, under one group named after the first area.
            // Otherwise each area uses its own list: areas {2, 7} give one group in list 2 and one
            // in list 7.
            tTutorGroupList& list = course.GetGroupList(grouping == 2 ? 0 : area);
            if (grouping != 2 || list.Count() == 0)
                list.Add(std::make_unique<tLessonGroup>("Group " + std::to_string(area), list.Count(),
                                                        static_cast<std::uint8_t>(grouping == 2 ? 0 : area)));
            // The last group of the list is the lesson's group: the one just added, or group 0 in
            // a lesson plan.
            auto lesson = std::make_unique<tTutorLesson>(area, list.Count() - 1);
            lesson->Name = "L" + std::to_string(area);
            lesson->RequiredCount = 10;
            // The chord setup is null for lessons of other areas, which keep their default setup
            // even with own definitions.
            if (tChordExSetupV6* chord = DataAxs::AsChordExSetup(lesson->Setup.get()); chord && ownDefinitions) {
                chord->ItemList = {28};
                chord->Select(28, true);
            }
            // A failed assertion leaves only this function, before the file is written; the
            // calling test runs on with the failure recorded.
            ASSERT_TRUE(course.AddLesson(lesson));
        }
        tToneDataV6 definitions;
        if (ownDefinitions) {
            // Slot 28 must match the item the chord lesson selects above, so that the lesson
            // refers to a definition its own file brings along.
            tChordDefinition custom;
            custom.name = "Mine";
            custom.chord.count = 3;
            (void)definitions.GetList(3)->SetDefinition(28, custom);
        }
        ASSERT_TRUE(course.SaveToFile(dir + name, definitions));
    }

    // The course windows as the test scripts them.
    class ScriptedTutorWindows final : public ITutorWindows {
    public:
        // Without a script the intro is accepted and the end of a lesson answers false, so a test
        // scripts only the window it is about.
        bool ShowIntro() override { return intro ? intro() : true; }
        bool ShowEndOfLesson(int, int) override { return endOfLesson ? endOfLesson() : false; }
        bool CloseCourseEditor() override { return closeEditor; }
        std::function<bool()> intro;
        std::function<bool()> endOfLesson;
        bool closeEditor = true;
    };

    // Replaces both calls without running the base's versions; the shared log shows where they
    // fall among the state changes.
    class RecordingCloud final : public tCloudSync {
    public:
        void UploadResults() override { Log("upload"); }
        void SyncBeforeExit() override { Log("sync before exit"); }
    };

    std::vector<std::string> log;
    ExerciseHarness harness;
    TempFolder temp{"kernel"};
    // Members are initialised in the order they are declared, so temp has to stay above dir.
    const std::string dir = temp.Path();
    std::unique_ptr<DataAxs::ScopedFolders> m_folders;
    std::unique_ptr<tUserFileListV61> store;
    tUserInfo* user = nullptr;
    std::map<std::string, std::unique_ptr<FakeAction>> actions;
    tSelectionView view;
    FakeSelectionHost host;
    FakeControl mainClient{"main", false};
    FakeControl commonForm{"common", true};
    FakeControl menuDialog{"menu", true};
    FakeHintLabel exerciseName, replayLimit, timeToAnswer, lessonInfo1, lessonInfo2;
    // Null until the kernel's parts have made the cloud fake; not owned here.
    RecordingCloud* cloud = nullptr;
    ScriptedTutorWindows tutorWindows;
    std::unique_ptr<tTalKernel> kernel;
};

}  // namespace kfix
