#pragma once

// The exercise kernel: the one controller between the main window and the
// fourteen exercises. It owns the exercise list, the song database object,
// the recent-file list and the controls it moved between forms, creates the
// shared tone definitions and the cloud, course-title and result-filter
// objects, and remembers which exercise is current. Main thread only.
//
// A new exercise type plugs in through the factory table (exercisetable.cpp):
// entry N makes the exercise of number N.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "exercises/exbase.h"

class IViewAction;
class IViewControl;
class tCloudSync;
class tCourseTitleCache;
class tCXSongDatabase;
class tExerciseSetupV6;
class tFileTutor;
class tUserInfo;
class tMIDIIn;
class tMIDIInList;
class tMIDIOut;
class tMIDIOutList;
class tRecentFiles;
class tToneDataV6;
struct tChordResultNameItem;
struct tFileResultV6;

using tExerciseFactory = std::unique_ptr<tExerciseBaseClass> (*)();
using tExerciseFactoryTable = std::array<tExerciseFactory, 15>;   // entry 0 unused

// The classes of the exercise numbers 1..14 (exercisetable.cpp).
const tExerciseFactoryTable& ExerciseFactories();

// Owns the exercises: entry 0 is null, entry N the exercise of number N.
class tExerciseList {
public:
    tExerciseList();
    ~tExerciseList();
    tExerciseList(const tExerciseList&) = delete;
    tExerciseList& operator=(const tExerciseList&) = delete;

    void Add(std::unique_ptr<tExerciseBaseClass> exercise);
    int Count() const { return static_cast<int>(m_items.size()); }
    // Null for entry 0 and outside the list.
    tExerciseBaseClass* GetExercise(int n) const;
    void ResetAllExercises(bool clearTimes);

private:
    std::vector<std::unique_ptr<tExerciseBaseClass>> m_items;
};

// What the kernel makes and binds; tests replace parts of it.
struct tKernelParts {
    std::function<std::unique_ptr<tCXSongDatabase>()> MakeSongDatabase;
    std::function<std::unique_ptr<tCloudSync>()> MakeCloudSync;
    std::function<std::unique_ptr<tCourseTitleCache>()> MakeCourseTitleCache;
    tExerciseFactoryTable Exercises{};
    // The MIDI lists whose notifications the kernel takes; null: none.
    tMIDIOutList* Outputs = nullptr;
    tMIDIInList* Inputs = nullptr;
};
// The real parts and the program's MIDI lists.
tKernelParts DefaultKernelParts();

class tTalKernel {
public:
    explicit tTalKernel(tKernelParts parts = DefaultKernelParts());
    virtual ~tTalKernel();
    tTalKernel(const tTalKernel&) = delete;
    tTalKernel& operator=(const tTalKernel&) = delete;

    // To a form: every child of the exercise panel Panel1, last first, moves
    // onto target and is remembered. Else the remembered controls, first to
    // last, move onto target and are forgotten.
    virtual void MoveExerciseControls(IViewControl* target);
    // The home screen's Panel1 gets target as its parent.
    virtual void MoveHomeScreenPanel(IViewControl* target);

    // Only SelectExercise calls it: negative clears the current exercise.
    void SetCurrentExercise(int n);
    // 1 paused, else 2 running, on the current exercise.
    void PauseExercise(bool pause);
    void OnMidiOutputClosed(tMIDIOutList& sender, tMIDIOut& output);
    void OnMidiOutputOpened(tMIDIOutList& sender, tMIDIOut& output);

    // Routing of MIDI input (filled in with the event routing).
    void HandleMidiIn(std::uint32_t message);
    // The question counter and time limit on the main window (exercise selection).
    void UpdateQuestionCounter();
    // The question tempo on the tempo controls (exercise selection).
    void ApplyTempo(int tempo) { ApplyTempo(tempo, 0); }
    // Mode 1 from the tempo edit, 2 from the up-down itself, 0 otherwise.
    void ApplyTempo(int tempo, int mode);
    // The lesson line of course mode (course mode).
    void UpdateLessonInfo();
    // False when there is no current exercise or its lesson is not complete.
    bool FinishTutorLesson();

    // --- exercise selection (selection.cpp) ---
    // n: 0 the home screen, 1..14 an exercise.
    void SelectExercise(int n, bool loadSetup, bool start);
    void UpdateExerciseControls();
    void UpdateMainCaption(const std::string& text);
    void ApplyQuestionTempo();
    void SetMetronomeVisible(bool visible);
    // Busy is a nesting count: a selection may select inside itself.
    bool IsBusy() const { return m_busyDepth > 0; }

    // --- results (saveresults.cpp); masks hold bit N for exercise N ---
    static constexpr std::uint16_t kAllExercises = 0x7FFE;
    bool FindExercisesWithResults(std::uint16_t mask, std::uint16_t& found) const;
    void SaveExerciseResults(std::uint16_t mask, bool course, bool temporary);
    // Writes what exercise n has pending (or that nothing is) to the
    // program's results journal, when there is one.
    void JournalExerciseResult(int n);

    // --- setups, course mode and program close (coursemode.cpp) ---
    bool ConfirmSaveExerciseSetup();
    bool LoadExerciseSetupFile(const std::string& fileName, bool force);
    void ApplyStoredSetup();
    bool SaveExerciseSetupAs(const std::string& fileName);
    bool OpenTutorCourse(tFileTutor& course, const std::string& fileName);
    bool OpenUserCourse(tUserInfo& user);
    void SetCourseMode(bool enable, bool skip = false);
    bool UpdateAreaActions();
    void ApplyTutorLesson();
    void ResetExerciseLessons();
    bool ConfirmProgramClose();

    // Microphone on or off for the current exercise (event routing).
    void SwitchMicrophone(bool on, bool quiet);
    // Bit N: the microphone wizard was left unfinished for exercise N, so the
    // exercise's own start no longer asks for it (the user's switch still does).
    std::uint16_t MicrophoneDeclined = 0;

    tExerciseBaseClass* CurrentExercise() const { return m_currentExercise; }
    int CurrentExerciseNumber() const { return m_currentNumber; }
    tExerciseList& ExerciseList() { return *m_exercises; }
    tCXSongDatabase* SongDatabase() const { return m_songDatabase.get(); }
    tRecentFiles& RecentFiles() { return *m_recentFiles; }
    IViewAction* ExerciseAction(int n) const { return n >= 0 && n < 15 ? m_actions[static_cast<std::size_t>(n)] : nullptr; }
    const std::vector<IViewControl*>& MovedControls() const { return m_movedControls; }

    bool CourseMode = false;
    bool CourseEditorOpen = false;
    bool Busy = false;
    std::int32_t ControlRefreshCount = 0;
    bool SettingsDialogOpen = false;
    bool TeacherFormsCreated = false;
    bool SetupEdited = false;
    // The user's tone-structure definitions changed since the last save of Chord.da6.
    bool ToneDataChanged = false;
    std::string SetupFileName;
    bool MayEditChords = false;
    bool TeacherRights = false;
    bool CourseEditingAllowed = false;
    std::uint8_t QuestionTimeLimit = 0;   // seconds
    std::string LanguageName;

private:
    void FillExerciseList(const tExerciseFactoryTable& factories);
    void SaveExerciseResult(int n, bool course, bool temporary);
    // The header and items of exercise n's result as its counters stand.
    void FillExerciseResult(const tExerciseBaseClass& exercise, int n, bool course, tFileResultV6& header,
                            std::vector<tChordResultNameItem>& items);
    void ApplySelectionControls(int n, int old);
    tExerciseSetupV6* UserSetup() const;

    std::int32_t m_busyDepth = 0;
    std::unique_ptr<tExerciseSetupV6> m_ownedSetup;

    tExerciseBaseClass* m_currentExercise = nullptr;
    std::int32_t m_currentNumber = -1;
    std::vector<IViewControl*> m_movedControls;   // not owned
    std::unique_ptr<tCXSongDatabase> m_songDatabase;
    std::unique_ptr<tExerciseList> m_exercises;
    std::array<IViewAction*, 15> m_actions{};
    std::unique_ptr<tRecentFiles> m_recentFiles;
    std::unique_ptr<tToneDataV6> m_toneData;
    std::unique_ptr<tToneDataV6> m_savedUserToneData;
    std::unique_ptr<tCloudSync> m_cloudSync;
    std::unique_ptr<tCourseTitleCache> m_courseTitleCache;
    tMIDIOutList* m_outputs;
    tMIDIInList* m_inputs;
};

// The one kernel; set while it exists.
extern tTalKernel* TalKernel;

// How entered tones are compared with the question, program-wide: 0 absolute
// pitch, 1 any octave, 2 relative to the first tone. Set by the exercise
// controls (a setup's preset or the user's choice) and the note-identification
// menu; read by every exercise that scores tones.
extern std::uint8_t NoteIdentificationMode;

// The kernel's globals; null (false) while no kernel exists. ToneData()
// (music/tonedata.h) is the kernel's active tone data.
extern tToneDataV6* SavedUserToneData;
extern bool CourseToneDataActive;
extern bool FirstRunOfThisBuild;
extern tCloudSync* CloudSynchronizer;
extern tCourseTitleCache* CourseTitleCache;
// The exercise setup in use: the current user's own object (never freed by
// the kernel) or one loaded from a file, which the kernel owns.
extern tExerciseSetupV6* CurrentExSetup;
// The result filter is ResultFilter() of core/resultfilters.h.
