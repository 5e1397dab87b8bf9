#include "shell/programsteps.h"

#include <cmath>
#include <ctime>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "audio/audioinput.h"
#include "audio/audiooutput.h"
#include "audio/midiin.h"
#include "audio/midiplayer.h"
#include "audio/musicbridge.h"
#include "audio/soundfont.h"
#include "exercises/kernel.h"
#include "setup/configwizard.h"
#include "users/asynchttp.h"
#include "users/cloudsync.h"
#include "core/adminrights.h"
#include "core/classes.h"
#include "core/commonoptions.h"
#include "core/datafolder.h"
#include "core/instancelock.h"
#include "core/dialoghelpers.h"
#include "core/osfiles.h"
#include "core/programsettings.h"
#include "core/regaccess.h"
#include "core/results.h"
#include "core/resultsjournal.h"
#include "setups/usersetup.h"
#include "core/sysinfo.h"
#include "core/timerthread.h"
#include "core/userlists.h"
#include "core/users.h"
#include "core/userservices.h"
#include "platform/audiodevice.h"
#include "platform/files.h"
#include "platform/format.h"
#include "platform/langtexts.h"
#include "core/userstore.h"
#include "music/profiles.h"
#include "music/tonenaming.h"
#include "shell/langloader.h"
#include "users/cloudapi.h"
#include "shell/updatereminder.h"

bool FullKeyboardAccess = false;

namespace {

using Startup::InitStep;
using Startup::ShutStep;
using Startup::StartStep;

constexpr struct {
    int number;
    const char* name;
} kCursors[] = {{7, "CrosshairNote"}, {-21, "Handpointxp"}, {9, "RUBBER"}, {10, "SPEAKER"}, {11, "Tiesml"}};

constexpr int kTxtRunningHere = 9134;       // folder, process id
constexpr int kTxtRunningElsewhere = 9135;  // folder, computer
constexpr int kTxtRunning = 9136;           // folder
constexpr int kTxtRunningQuestion = 9137;

std::string DataDir()
{
    return DataAxs::Folders().SharedDataDir + "Data/";
}

// The user's interface language, all groups, through the installed routines;
// a language without its file falls back to English_US and is stored so.
void LoadUserLanguage()
{
    const std::string name = ProgramSettingsRec.Text(kPsLanguageName, kPsLanguageNameHigh);
    std::string used;
    const std::string file = Language::ConfiguredLanguageFile(DataAxs::Folders().LanguageDir, name, used);
    if (used != name)
        ProgramSettingsRec.SetText(kPsLanguageName, kPsLanguageNameHigh, used);
    (void)Language::LoadLanguageFile(file, Language::kGroupAll);
}

tUserInfo* CurrentUser()
{
    tUserFileList* store = UserFileList();
    return store ? store->CurrentUser() : nullptr;
}

// Removes the files of the folder whose names start with prefix and end in ".tut".
void DeleteMatching(const std::string& folder, const std::string& prefix)
{
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(prefix, 0) == 0 && name.size() >= prefix.size() + 4 &&
            name.compare(name.size() - 4, 4, ".tut") == 0)
            std::filesystem::remove(entry.path(), ec);
    }
}

}  // namespace

tProgramSteps::tProgramSteps(IShellWindows& windows, tKernelMaker makeKernel)
    : m_windows(windows), m_makeKernel(std::move(makeKernel)), m_readUserName(AdminRights::GetLoginUserName)
{
}

tProgramSteps::~tProgramSteps()
{
    if (m_resultsJournal && ActiveResultsJournal() == m_resultsJournal.get())
        SetActiveResultsJournal(nullptr);
}

namespace {
constexpr unsigned WM_LOADUSERSTATISTICS = 1290;
}

tProgramSteps::tDeferredStatistics::~tDeferredStatistics() { Messages::Poster().Discard(this); }

void tProgramSteps::tDeferredStatistics::Post() { (void)Messages::PostMessage(this, WM_LOADUSERSTATISTICS); }

void tProgramSteps::tDeferredStatistics::HandleMessage(unsigned message, std::intptr_t wParam, std::intptr_t)
{
    // Posted before the main window was shown: passed on behind the events
    // its showing queues (the exposure, then the paint that asks for), so
    // that the window is drawn first.
    if (message == WM_LOADUSERSTATISTICS && wParam < 3) {
        (void)Messages::PostMessage(this, WM_LOADUSERSTATISTICS, wParam + 1);
        return;
    }
    tUserFileList* store = UserFileList();
    tUserInfo* user = store ? store->CurrentUser() : nullptr;
    // A window that needed them may have computed them already.
    if (message == WM_LOADUSERSTATISTICS && user && !user->ResultSummary.Loaded)
        store->LoadUserResults(user, true);
}

void tProgramSteps::InitModules()
{
    DataAxs::InstallUserExerciseSetups();
    m_windows.InitModules();
}

void tProgramSteps::SetApplicationTitle(const std::string& title)
{
    m_title = title;
    m_windows.SetApplicationTitle(title);
}

void tProgramSteps::Run(StartStep step)
{
    if (m_startObserver)
        m_startObserver(step, false);
    RunStartStep(step);
    if (m_startObserver)
        m_startObserver(step, true);
}

void tProgramSteps::RunStartStep(StartStep step)
{
    switch (step) {
    case StartStep::CreateSplashForm:
        m_windows.CreateSplashForm();
        break;
    case StartStep::StoreVersion:
        ProgramVersionMajor = 6;
        ProgramVersionMinor = 2;
        ProgramBuild = 656;
        break;
    case StartStep::CreateSettingsStore:
        m_settingsStore = std::make_unique<tOSregAccess>();
        SetOSregAccess(m_settingsStore.get());
        break;
    case StartStep::InitBundleFolders:
        DataAxs::InitBundleFolders();
        break;
    case StartStep::CreateServerSettings:
        m_serverSettings = std::make_unique<tServerSettings>();
        (void)m_serverSettings->Load();
        break;
    case StartStep::InitDataLocation:
        DataAxs::InitDataLocation();
        if (!m_windows.Terminated())
            TakeInstanceLock();
        break;
    case StartStep::SetTitle:
        SetApplicationTitle("Cantorix");
        break;
    case StartStep::CreateAudio:
        m_audioOutput = tCXAudioOutput::Create();
        SetAudioOutput(m_audioOutput.get());
        m_audioInput = std::make_unique<tAudioInput>();
        AudioInput = m_audioInput.get();
        break;
    case StartStep::ResetFileError:
        OSCommon::LastFileError = 0;
        break;
    case StartStep::ReadKeyboardAccess:
        FullKeyboardAccess = true;   // every control takes the focus by keyboard here
        break;
    case StartStep::StartTimerThread:
        m_timerThread = std::make_unique<TTimerThread>();
        TimerThread = m_timerThread.get();
        if (!m_timerThread->Start())
            throw std::runtime_error("The timer thread could not be started.");
        break;
    case StartStep::CreateToneNaming:
        (void)ToneNaming();
        break;
    case StartStep::SetFontResolution:
        break;   // the windows scale the music font themselves
    case StartStep::StartMidi:
        // The null audio system stands for a machine without sound: the
        // synthesizer then opens no driver of its own either.
        Midi::StartMidi(DataAxs::Folders().ExeDir, DataAxs::Folders().ResourcesDir,
                        m_serverSettings->GetDefaultDataPath(),
                        AudioDevice::Backend().Name() == "null" ? tSoundFonts::kNoAudioDriver : "");
        m_midiStarted = true;
        break;
    case StartStep::CreateProfilesAndPlayer:
        m_profiles = std::make_unique<tCXProfiles>();
        ProfilesUnit::SetProfiles(m_profiles.get());
        m_player = std::make_unique<tCXMidiPlayer>(m_profiles.get(), MIDIOutList());
        CXMidiPlayer = m_player.get();
        // The profiles' program changes, the clap sample and the note-by-note silencing reach the outputs.
        Audio::InstallMusicServices();
        break;
    case StartStep::CreateMainCommon:
        m_windows.CreateMainCommon();
        break;
    case StartStep::CreateKernel:
        m_kernel = m_makeKernel();
        m_firstRun = m_kernel->FirstRunOfThisBuild();
        break;
    }
}

// The folder's lock is taken as soon as the folder is known; a copy that
// finds it held asks once the language is loaded (WarnSecondCopy).
void tProgramSteps::TakeInstanceLock()
{
    m_instanceLock = std::make_unique<InstanceLock::tProgramInstanceLock>(DataAxs::Folders().SharedDataDir);
    if (m_instanceLock->HeldHere()) {
        InstanceLock::SetProgramLock(m_instanceLock.get());
        return;
    }
    // A folder that takes no lock file leaves nothing to compare with.
    if (m_instanceLock->State() == InstanceLock::tProgramInstanceLock::tState::HeldByOther)
        m_otherCopy = m_instanceLock->Holder();
    m_instanceLock.reset();
}

// A second copy on the same data folder would rewrite the profiles, settings
// and results the first one holds: it warns, and ends unless the person
// starts it all the same (then without the lock, which the first keeps).
void tProgramSteps::WarnSecondCopy()
{
    if (!m_otherCopy)
        return;
    const InstanceLock::tHolder holder = *m_otherCopy;
    m_otherCopy.reset();
    const std::string& folder = DataAxs::Folders().SharedDataDir;
    std::string message;
    if (holder.pid != 0 && (holder.host.empty() || holder.host == InstanceLock::HostName()))
        message = Fmt::SafeFormat(LangText(kTxtRunningHere), {folder, holder.pid});
    else if (!holder.host.empty())
        message = Fmt::SafeFormat(LangText(kTxtRunningElsewhere), {folder, holder.host});
    else
        message = Fmt::SafeFormat(LangText(kTxtRunning), {folder});
    m_windows.HideSplash();
    const int answer = DialogHelpers::ShowAppMessageBox(message, LangText(kTxtRunningQuestion),
                                                        DialogHelpers::mbYesNoWarning | DialogHelpers::mbDefButton2);
    if (answer != DialogHelpers::idYes) {
        m_secondCopyEnds = true;
        m_windows.Terminate();
    }
}

void tProgramSteps::CreateForms()
{
    m_windows.CreateForms(*m_kernel);
}

void tProgramSteps::Run(InitStep step)
{
    // A second copy that was not to start reads and writes nothing more.
    if (m_secondCopyEnds)
        return;
    if (m_observer)
        m_observer(step, false);
    RunInitStep(step);
    if (m_observer)
        m_observer(step, true);
}

void tProgramSteps::RunInitStep(InitStep step)
{
    switch (step) {
    case InitStep::CreateTemporaryResults:
        m_temporaryResults = std::make_unique<tTemporarlyResults>();
        // This run journals its results from its first scored answer; those
        // of a program that ended without closing are stored once the users
        // are known (ImportOldUsers).
        m_resultsJournal = std::make_unique<tResultsJournal>(DataDir() + "Results/");
        SetActiveResultsJournal(m_resultsJournal.get());
        break;
    case InitStep::LoadCursors:
        LoadCursors();
        break;
    case InitStep::LoadButtonGlyphs:
        m_windows.LoadButtonGlyphs();
        break;
    case InitStep::ConnectFormActions:
        break;   // the setup window, overview and results window make their glyphs and connect their actions when they open
    case InitStep::ConnectToolWindows:
        m_windows.ConnectToolWindows();
        break;
    case InitStep::SetCaptionAndSeed:
        m_windows.SetMainCaption(m_title);   // the random source seeds itself from the system
        break;
    case InitStep::ReadLoginUserName:
        if (!m_readUserName(OSUserShortName, false))
            OSUserShortName.clear();
        if (!m_readUserName(OSUserFullName, true))
            OSUserFullName.clear();
        break;
    case InitStep::ApplyMachineSettings:
        ApplyMachineSettings();
        WarnSecondCopy();   // its texts come with the language
        break;
    case InitStep::PrepareTempFolder:
        DataAxs::InitTempFolder();
        break;
    case InitStep::SetSongDatabaseName:
        m_kernel->SetSongDatabaseFileName(DataDir() + "SongDatabase/" + "songdatabase.db");
        break;
    case InitStep::CreateUserLists:
        CreateUserLists();
        break;
    case InitStep::ImportOldUsers:
        if (std::filesystem::exists(DataDir() + "Users.da6"))
            (void)m_users->ImportV6Users();
        // The results of a program on this data folder that ended without
        // closing go to their users' files before anyone loads them; a
        // journal never makes a file for a user the folder does not have.
        (void)tResultsJournal::RecoverAbandoned(DataDir() + "Results/", [this](std::int32_t id) {
            return m_users && Files::IsRegularFile(m_users->GetUserFileName(id));   // the user's profile
        });
        break;
    case InitStep::LoadClassList:
        m_classes = std::make_unique<tClassList>(DataDir());
        SetClassList(m_classes.get());
        (void)m_classes->LoadFromFile();
        break;
    case InitStep::LoadCommonOptions:
        (void)DataAxs::LoadCommonSettings(CommonSettingsRec);
        OSCommon::UseSystemProxy = DataAxs::HasCommonOption(CommonSettingsRec, kCommonOptionSystemProxy);
        break;
    case InitStep::CheckLocaleServer:
        CheckLocaleServer();
        break;
    case InitStep::SelectCloudServer:
        // The address is a build setting: a shared settings file that any
        // local user may write never chooses where passwords are sent.
        CloudApi::InstallAlternativeHook();
        if (DataAxs::HasCommonOption(CommonSettingsRec, kCommonOptionAlternativeCloud))
            CloudApi::SelectAlternative(true);
        break;
    case InitStep::DeleteCourseCopies:
        DeleteCourseCopies();
        break;
    case InitStep::Login:
        break;   // RunStartupLogin
    case InitStep::EnsureExerciseSetup:
        CurrentUser()->EnsureExerciseSetup(nullptr);
        // The home screen lists the user's course states: a course the teacher
        // assigned since the last start must be among them before it is built.
        CurrentUser()->CheckCourseStates(!UserFileList()->IsCloudSyncActive());
        break;
    case InitStep::ApplyUserRights: {
        const int access = CurrentUser()->GetEffectiveAccess();
        Editions::ApplyAccessLevel(access);
        m_kernel->ApplyUserRights(access);
        break;
    }
    case InitStep::LoadAutosave:
        LoadAutosave();
        break;
    case InitStep::ApplyUserSettings:
        m_kernel->ApplyProgramSettings(false, CurrentUser()->userID);
        LoadUserLanguage();
        break;
    case InitStep::FixFormButtons:
        break;   // Qt lays buttons out itself
    case InitStep::LoadUserResults:
        UserFileList()->LoadUserResults(CurrentUser(), false);   // class names and courses now
        m_deferredStatistics.Post();
        break;
    case InitStep::ExtendInfoBoard:
        m_windows.ExtendInfoBoard(CurrentUser()->GetFullName());
        break;
    case InitStep::ShowMainWindow:
        m_windows.ShowMainWindow();
        // Before the wizard, which offers the outputs there are, and in the user's language.
        Midi::TellWhenNoOutput();
        break;
    case InitStep::RunConfigWizard:
        RunConfigWizard();
        break;
    case InitStep::AutoUpdateReminder:
        if (!UserHas(uoAutoCheckForUpdates))
            AutoUpdateReminder();
        break;
    case InitStep::AppMenu:
        break;   // the application menu exists only on older Mac systems
    case InitStep::CreateTutor:
        break;   // the program's course (Tutor()) is made on first use
    case InitStep::FillCourseMenus:
        m_kernel->UpdateCourseMenus();   // the recent-course entries connect themselves as they are filled
        break;
    case InitStep::SelectHomeScreen:
        m_kernel->SelectExercise(0, true, true);
        break;
    case InitStep::StartInfoScrolling:
        if (!m_kernel->TeacherFormsCreated())
            m_windows.StartInfoBoard();
        break;
    case InitStep::CheckCourseStates:
        break;   // with the exercise setup, before the home screen lists the states
    case InitStep::PostCloudSync:
        if (CloudSynchronizer != nullptr)
            CloudSynchronizer->PostDeferredSync();
        break;
    case InitStep::PostUpdateCheck:
        if (UserHas(uoAutoCheckForUpdates))
            (void)Messages::PostMessage(m_windows.MainCommonReceiver(), WM_STARTUPDATECHECK);
        break;
    }
}

void tProgramSteps::LoadCursors()
{
    std::string missing;
    for (const auto& c : kCursors)
        if (!m_windows.LoadCursorResource(c.number, c.name))
            missing += missing.empty() ? c.name : std::string(", ") + c.name;
    if (!missing.empty())
        throw std::runtime_error("Cursor not found: " + missing);
}

void tProgramSteps::ApplyMachineSettings()
{
    // The default window rectangles are computed for this screen at the first load.
    int width = 0;
    int height = 0;
    if (m_windows.PrimaryScreenSize(width, height))
        DataAxs::SetScreenSize(width, height);
    m_kernel->ApplyProgramSettings(true, 1);
}

void tProgramSteps::CreateUserLists()
{
    ResultFileList().Clear();
    m_users = std::make_unique<tUserFileListV61>(DataDir());
    m_storeServices = std::make_unique<tDataUserStoreServices>(m_users.get());
    m_users->Services = m_storeServices.get();
    SetUserFileList(m_users.get());
    m_filteredUsers = std::make_unique<tUserFilteredList>();
}

void tProgramSteps::CheckLocaleServer()
{
    if (!m_firstRun || Startup::LocaleCountry(Startup::SystemLocale()) != "CN")
        return;
    DataAxs::SetCommonOption(CommonSettingsRec, kCommonOptionAlternativeCloud, true);
    (void)DataAxs::SaveCommonSettings(CommonSettingsRec, false);
}

void tProgramSteps::DeleteCourseCopies()
{
    if (!m_firstRun)
        return;
    DeleteMatching(DataAxs::Folders().CommonDir, "Jzztut_");
    DeleteMatching(DataAxs::Folders().CommonDir, "Stdtut_");
}

Login::tStartupLoginResult tProgramSteps::RunStartupLogin()
{
    if (m_secondCopyEnds)
        return Login::tStartupLoginResult::Cancelled;
    return Login::StartupLogin(*this);
}

void tProgramSteps::ShowLoginDialog()
{
    if (m_windows.ShowLoginDialog())
        m_windows.Terminate();
}

void tProgramSteps::LoadAutosave()
{
    const std::string path = DataAxs::GetCustomAutosavePath();
    if (path.empty() || !std::filesystem::exists(path))
        return;
    tUserInfo* user = CurrentUser();
    tExerciseSetupV6* setup = DataAxs::UserExerciseSetup(*user, nullptr);
    std::error_code ec;
    if (setup == nullptr || !setup->LoadFromFile(path, true)) {
        // Kept aside rather than lost, and not offered again.
        std::filesystem::rename(path, path + ".bad", ec);
        return;
    }
    // Only a saved user makes the autosave file redundant.
    if (user->Save())
        std::filesystem::remove(path, ec);
}

void tProgramSteps::RestoreDefaultSettings()
{
    ProgramSettingsRec = DefaultProgramSettings;
}

std::string tProgramSteps::SettingsFilePath() const
{
    return DataDir() + "Setting.da6";
}

bool tProgramSteps::HasCurrentUser() const
{
    return CurrentUser() != nullptr;
}

bool tProgramSteps::FirstRunOfThisBuild() const
{
    return m_firstRun;
}

bool tProgramSteps::UserHas(int option) const
{
    const tUserInfo* user = CurrentUser();
    return user && user->HasOption(static_cast<tUserOption>(option));
}

void tProgramSteps::RunConfigWizard()
{
    if (!m_kernel->WizardPrepared())
        return;
    const bool ok = ConfigWiz::ShowStartupWizard();
    if (ok || m_firstRun)
        (void)DataAxs::SaveProgramSettings(static_cast<std::uint32_t>(CurrentUser()->userID));
}

void tProgramSteps::AutoUpdateReminder()
{
    UpdateReminder::AutoUpdateCheck(m_firstRun, DataAxs::Folders().ExeDir + "cantorix", std::time(nullptr));
}

void tProgramSteps::Run(ShutStep step)
{
    switch (step) {
    case ShutStep::GiveBackHomePanel:
        m_windows.GiveBackHomePanel();
        break;
    case ShutStep::CloseAudioInput:
        if (m_audioInput)
            m_audioInput->Close();
        break;
    case ShutStep::FreeCurrentExSetup:
        break;   // the setup in use is always the user's own
    case ShutStep::FreeListsAndKernel:
        FreeListsAndKernel();
        break;
    case ShutStep::OpenSettingsStoreFile:
        if (m_settingsStore)
            (void)m_settingsStore->SetFilePermissions();
        break;
    case ShutStep::FreeServices:
        FreeServices();
        break;
    case ShutStep::StopTimerThread:
        if (m_timerThread)
            m_timerThread->Terminate();   // joins the thread
        TimerThread = nullptr;
        m_timerThread.reset();
        break;
    case ShutStep::FreePlayerAndProfiles:
        CXMidiPlayer = nullptr;
        m_player.reset();
        Audio::UninstallMusicServices();
        if (m_midiStarted)
            Midi::ShutdownMidi();
        m_midiStarted = false;
        ProfilesUnit::SetProfiles(nullptr);
        m_profiles.reset();
        break;
    }
}

void tProgramSteps::FreeListsAndKernel()
{
    m_filteredUsers.reset();
    SetUserFileList(nullptr);
    m_users.reset();
    m_storeServices.reset();
    SetClassList(nullptr);
    m_classes.reset();
    ResultFileList().Clear();
    m_temporaryResults.reset();
    // Replies that arrive from now on are dropped; the requests end with the kernel.
    AsyncHTTP::SetTerminating(true);
    m_windows.FreeForms();   // the forms reach the kernel; they go first
    m_kernel.reset();
    // A journal still holding results (the program ended without its close) stays for the next start.
    SetActiveResultsJournal(nullptr);
    m_resultsJournal.reset();
    AsyncHTTP::Shutdown();
}

void tProgramSteps::FreeServices()
{
    m_instanceLock.reset();   // the folder is free for the next copy
    m_serverSettings.reset();
    SetOSregAccess(nullptr);
    m_settingsStore.reset();
    SetAudioOutput(nullptr);
    m_audioOutput.reset();
    AudioInput = nullptr;
    m_audioInput.reset();
}
