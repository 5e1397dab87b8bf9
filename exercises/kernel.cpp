/*
 * Builds and owns the program's long-lived parts: exercises, tone data, song database, cloud sync
 * and title cache. The constructor takes factories for the replaceable parts, publishes several of
 * the objects through global pointers and hooks itself to the MIDI lists; the destructor undoes
 * this, clearing handlers and globals before it frees what they point to. Exercises sit in a list
 * indexed by exercise number, from which SetCurrentExercise picks the one that PauseExercise acts
 * on. MIDI input and microphone switching are passed on to KernelRouting.
 */
#include "exercises/kernel.h"

#include "audio/midiin.h"
#include "audio/midiout.h"
#include "audio/midiplayer.h"
#include "audio/soundfont.h"
#include "core/programsettings.h"
#include "core/resultfilters.h"
#include "core/runvalues.h"
#include "core/settingsaccess.h"
#include "setups/exsetups.h"
#include "courses/titlecache.h"
#include "courses/songdb.h"
#include "exercises/routing.h"
#include "exercises/view.h"
#include "music/tonedata.h"
#include "users/cloudsync.h"

tTalKernel* TalKernel = nullptr;
std::uint8_t NoteIdentificationMode = 0;
// Like the cloud sync and title cache pointers below, this does not own its object: the kernel
// sets it on construction and nulls it on destruction.
tToneDataV6* SavedUserToneData = nullptr;
bool CourseToneDataActive = false;
bool FirstRunOfThisBuild = false;
tCloudSync* CloudSynchronizer = nullptr;
tCourseTitleCache* CourseTitleCache = nullptr;
tExerciseSetupV6* CurrentExSetup = nullptr;

// --- tExerciseList ---

tExerciseList::tExerciseList() { m_items.reserve(15); }

tExerciseList::~tExerciseList() = default;

void tExerciseList::Add(std::unique_ptr<tExerciseBaseClass> exercise) { m_items.push_back(std::move(exercise)); }

// Slot 0 is a placeholder, so 0 and negative numbers give null, as do numbers past the end. A
// valid number can give null too, when its slot has no exercise.
tExerciseBaseClass* tExerciseList::GetExercise(int n) const
{
    if (n <= 0 || n >= Count())
        return nullptr;
    return m_items[static_cast<std::size_t>(n)].get();
}

void tExerciseList::ResetAllExercises(bool clearTimes)
{
    for (int n = 1; n <= 14 && n < Count(); ++n)
        if (tExerciseBaseClass* exercise = GetExercise(n))
            exercise->ResetExercise(clearTimes);
}

// --- tTalKernel ---

tKernelParts DefaultKernelParts()
{
    tKernelParts parts;
    parts.MakeSongDatabase = [] { return std::make_unique<tCXSongDatabase>(); };
    parts.MakeCloudSync = [] { return std::make_unique<tCloudSync>(); };
    parts.MakeCourseTitleCache = [] { return std::make_unique<tCourseTitleCache>(); };
    parts.Exercises = ExerciseFactories();
    parts.Outputs = MIDIOutList();
    parts.Inputs = MIDIInList();
    return parts;
}

tTalKernel::tTalKernel(tKernelParts parts) : m_outputs(parts.Outputs), m_inputs(parts.Inputs)
{
    // Published first, so code that runs during the construction below already finds the kernel,
    // although its members are still being filled.
    TalKernel = this;
    const tExerciseView& view = ExerciseViews::MainView();
    for (int n = 0; n < 15; ++n) {
        m_actions[static_cast<std::size_t>(n)] = view.ExerciseAction(n);
        // Action 0 is stored but not made visible here; numbers 1 to 14 are shown where the view
        // has an action for them.
        if (n > 0 && m_actions[static_cast<std::size_t>(n)])
            m_actions[static_cast<std::size_t>(n)]->SetVisible(true);
    }
    if (parts.MakeSongDatabase)
        m_songDatabase = parts.MakeSongDatabase();
    m_toneData = std::make_unique<tToneDataV6>();
    m_savedUserToneData = std::make_unique<tToneDataV6>();
    // The tone data is in place before FillExerciseList runs the exercise factories.
    SetToneData(m_toneData.get());
    SavedUserToneData = m_savedUserToneData.get();
    CourseToneDataActive = false;
    FirstRunOfThisBuild = DataAxs::IsFirstRunOfBuild();
    if (m_outputs) {
        // These handlers capture this, so they must be removed before the kernel is gone; the
        // destructor does so.
        m_outputs->OnOutputClosed = [this](tMIDIOutList& sender, tMIDIOut& output) { OnMidiOutputClosed(sender, output); };
        m_outputs->OnOutputOpened = [this](tMIDIOutList& sender, tMIDIOut& output) { OnMidiOutputOpened(sender, output); };
    }
    if (m_inputs)
        m_inputs->OnMidiIn = [this](tMIDIInList&, std::uint32_t message) { HandleMidiIn(message); };
    m_exercises = std::make_unique<tExerciseList>();
    FillExerciseList(parts.Exercises);
    m_recentFiles = std::make_unique<tRecentFiles>();
    if (parts.MakeCloudSync)
        m_cloudSync = parts.MakeCloudSync();
    CloudSynchronizer = m_cloudSync.get();
    if (parts.MakeCourseTitleCache)
        m_courseTitleCache = parts.MakeCourseTitleCache();
    CourseTitleCache = m_courseTitleCache.get();
    // The program's one filter starts from its defaults with the kernel.
    ResultFilter() = tResultFilter{};
}

tTalKernel::~tTalKernel()
{
    // The player and the MIDI lists outlive the kernel: nothing of theirs
    // may reach a freed exercise or window afterwards.
    if (CXMidiPlayer) {
        CXMidiPlayer->Stop();
        CXMidiPlayer->SetNotifyWindow(nullptr);
    }
    if (m_outputs) {
        m_outputs->OnOutputClosed = nullptr;
        m_outputs->OnOutputOpened = nullptr;
    }
    if (m_inputs)
        m_inputs->OnMidiIn = nullptr;
    // The plain pointers go first, so none is left pointing at an exercise, cache or sync object
    // while that object is being freed.
    m_currentExercise = nullptr;
    CurrentExSetup = nullptr;
    CourseTitleCache = nullptr;
    m_courseTitleCache.reset();
    CloudSynchronizer = nullptr;
    m_cloudSync.reset();
    m_exercises.reset();
    // Forgets the pointers only; the controls themselves are not owned here.
    m_movedControls.clear();
    m_recentFiles.reset();
    m_songDatabase.reset();
    // Cleared before the object is freed, and after the exercises are gone.
    SetToneData(nullptr);
    m_toneData.reset();
    SavedUserToneData = nullptr;
    m_savedUserToneData.reset();
    // A kernel constructed later has already put itself here, and its pointer must survive this
    // one's end.
    if (TalKernel == this)
        TalKernel = nullptr;
}

void tTalKernel::FillExerciseList(const tExerciseFactoryTable& factories)
{
    // The empty slot 0 makes list index and exercise number equal. A missing factory also adds a
    // null slot below, so the numbers after it do not shift.
    m_exercises->Add(nullptr);
    for (int n = 1; n <= 14; ++n) {
        const tExerciseFactory make = factories[static_cast<std::size_t>(n)];
        std::unique_ptr<tExerciseBaseClass> exercise = make ? make() : nullptr;
        if (exercise)
            exercise->ExerciseNumber = static_cast<std::uint8_t>(n);
        m_exercises->Add(std::move(exercise));
    }
}

void tTalKernel::SetCurrentExercise(int n)
{
    // Choosing the current number again does nothing. A number without an exercise is still
    // recorded, with a null current exercise.
    if (n == m_currentNumber)
        return;
    m_currentNumber = n;
    m_currentExercise = n < 0 ? nullptr : m_exercises->GetExercise(n);
}

void tTalKernel::PauseExercise(bool pause)
{
    // State 1 pauses and state 2 resumes; without a current exercise the call has no effect.
    if (m_currentExercise)
        m_currentExercise->SetState(pause ? 1 : 2);
}

// A form as target takes over the panel's controls, and they are remembered. Any other target,
// null included, becomes the parent of the remembered controls, and the list is emptied so that a
// second call moves nothing.
void tTalKernel::MoveExerciseControls(IViewControl* target)
{
    IViewControl* panel = ExerciseViews::MainView().Panel1;
    if (target && target->IsForm()) {
        if (!panel)
            return;
        // The loop ends because SetParent takes the child out of the panel and so lowers
        // ChildCount. Taking the last child each time avoids an index that shifts.
        while (panel->ChildCount() > 0) {
            IViewControl* child = panel->Child(panel->ChildCount() - 1);
            child->SetParent(target);
            m_movedControls.push_back(child);
        }
        return;
    }
    for (IViewControl* control : m_movedControls)
        control->SetParent(target);
    m_movedControls.clear();
}

void tTalKernel::MoveHomeScreenPanel(IViewControl* target)
{
    if (IViewControl* panel = ExerciseViews::MainView().MenuDialog_Panel1)
        panel->SetParent(target);
}

void tTalKernel::OnMidiOutputClosed(tMIDIOutList& sender, tMIDIOut& output)
{
    (void)sender;
    (void)output;
}

void tTalKernel::OnMidiOutputOpened(tMIDIOutList& sender, tMIDIOut& output)
{
    (void)sender;
    (void)output;
    // An output opened before the view knows the main window (the devices of
    // the user's settings at start-up) keeps the receiver the window set
    // itself; a null one would lose every player event.
    if (CXMidiPlayer && ExerciseViews::MainView().CantorixMain)
        CXMidiPlayer->SetNotifyWindow(ExerciseViews::MainView().CantorixMain);
    // Applied on each opening, whether or not a player exists, so the delay from the settings is
    // in force for the newly opened output.
    MIDIPlayer::SetSyncOffset(DataAxs::GetSyncroDelay(ProgramSettingsRec.DeviceBlock(), 0));
}

// Event routing of MIDI input.
void tTalKernel::HandleMidiIn(std::uint32_t message) { KernelRouting::HandleMidiIn(*this, message); }

// Exercise selection is in selection.cpp, results in saveresults.cpp,
// setups, course mode and lessons in coursemode.cpp.

// Event routing of the microphone.
void tTalKernel::SwitchMicrophone(bool on, bool quiet) { KernelRouting::SwitchMicrophone(*this, on, quiet); }
