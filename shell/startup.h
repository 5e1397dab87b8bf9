#pragma once

// The spine of the program: the order in which the services start, the
// forms are made, users and settings load around the login, the event loop
// runs and everything is freed again. The order lives here; what each step
// does lives behind IStartupSteps (the program's own steps, or a recording
// fake in tests). Main thread only.

#include <string>
#include <string_view>

#include "users/login.h"

namespace Startup {

// ProgramStartup, in order; the numbers are the order of the steps.
enum class StartStep {
    CreateSplashForm = 1,
    StoreVersion = 2,
    CreateSettingsStore = 3,
    InitBundleFolders = 4,
    CreateServerSettings = 5,
    InitDataLocation = 6,   // may terminate the application (data files refused)
    SetTitle = 8,
    CreateAudio = 9,
    ResetFileError = 10,
    ReadKeyboardAccess = 11,
    StartTimerThread = 12,
    CreateToneNaming = 13,
    SetFontResolution = 14,
    StartMidi = 15,
    CreateProfilesAndPlayer = 16,
    CreateMainCommon = 17,
    CreateKernel = 18,
};

// InitAfterForms, in order.
enum class InitStep {
    CreateTemporaryResults = 1,
    LoadCursors = 2,   // guarded
    LoadButtonGlyphs = 3,
    ConnectFormActions = 4,
    ConnectToolWindows = 5,
    SetCaptionAndSeed = 6,
    ReadLoginUserName = 7,
    ApplyMachineSettings = 8,
    PrepareTempFolder = 9,
    SetSongDatabaseName = 10,
    CreateUserLists = 11,
    ImportOldUsers = 12,
    LoadClassList = 13,
    LoadCommonOptions = 14,
    CheckLocaleServer = 15,
    SelectCloudServer = 16,
    DeleteCourseCopies = 17,
    Login = 18,   // guarded by the login itself
    EnsureExerciseSetup = 19,
    ApplyUserRights = 20,
    LoadAutosave = 21,
    ApplyUserSettings = 22,   // guarded; defaults on failure
    FixFormButtons = 23,
    LoadUserResults = 24,
    ExtendInfoBoard = 25,
    ShowMainWindow = 26,
    RunConfigWizard = 27,
    AutoUpdateReminder = 28,
    AppMenu = 29,
    CreateTutor = 30,
    FillCourseMenus = 31,
    SelectHomeScreen = 32,
    StartInfoScrolling = 33,
    CheckCourseStates = 34,
    PostCloudSync = 35,
    PostUpdateCheck = 36,
};

// ProgramShutdown, in order. The timer thread stops before the MIDI player,
// its only client, is freed, so that no call-back runs into a freed player.
enum class ShutStep {
    GiveBackHomePanel = 1,
    CloseAudioInput = 2,
    FreeCurrentExSetup = 3,
    FreeListsAndKernel = 4,
    OpenSettingsStoreFile = 5,   // first run of the build only
    FreeServices = 6,            // settings, server settings, audio output and input
    StopTimerThread = 7,
    FreePlayerAndProfiles = 8,   // MIDI player, profiles, a running update check
};

// Fixed English headlines of the boxes.
inline constexpr std::string_view kErrorStarting = "Error starting Cantorix";
inline constexpr std::string_view kErrorCursors = "Error loading cursors and image resources";
inline constexpr std::string_view kErrorLogin = "Error during login";
inline constexpr std::string_view kErrorSettings = "Error loading settings";

// What the start-up order needs. A step reports failure by throwing; the
// order decides whether that ends the start-up or is reported and passed.
class IStartupSteps {
public:
    virtual ~IStartupSteps() = default;
    virtual void InitModules() = 0;                  // before anything else
    virtual void SetApplicationTitle(const std::string& title) = 0;
    virtual void Run(StartStep step) = 0;
    virtual void CreateForms() = 0;
    virtual void Run(InitStep step) = 0;
    virtual Login::tStartupLoginResult RunStartupLogin() = 0;
    virtual void RestoreDefaultSettings() = 0;      // after step 22 failed
    virtual std::string SettingsFilePath() const = 0;
    virtual bool HasCurrentUser() const = 0;
    virtual bool Terminated() const = 0;
    virtual void Terminate() = 0;
    virtual void RunEventLoop() = 0;
    virtual void Run(ShutStep step) = 0;
    virtual bool FirstRunOfThisBuild() const = 0;
};

// The main body: modules, title, start-up, forms, InitAfterForms, event
// loop, shutdown. Returns the exit status: 0, or 1 when the services could
// not start or the login failed with nobody logged in.
int ProgramMain(IStartupSteps& steps);
// False when the application was terminated before the services were
// complete, or a service failed to start ("Error starting Cantorix").
bool ProgramStartup(IStartupSteps& steps);
// False when the start-up ended before the event loop: the login left
// nobody logged in or terminated the application. failed is raised when
// the login ended in an error.
bool InitAfterForms(IStartupSteps& steps, bool& failed);
void ProgramShutdown(IStartupSteps& steps, bool startupOk);

// The country of a POSIX locale value: the charset (".") and modifier ("@")
// are cut first, then the part after the first "_" up to the next one:
// "zh_CN.UTF-8" gives "CN", "de" gives "".
std::string LocaleCountry(std::string_view locale);
// The locale as LC_ALL, LC_MESSAGES or LANG gives it, first one set.
std::string SystemLocale();

}  // namespace Startup
