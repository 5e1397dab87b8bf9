#pragma once

// The program's own start-up and shutdown steps over the services of the
// lower layers, the windows (IShellWindows) and the kernel. Main thread.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/instancelock.h"
#include "platform/messages.h"
#include "shell/kernel.h"
#include "shell/shellwindows.h"
#include "shell/startup.h"
#include "users/cloudsync.h"   // WM_STARTCLOUDSYNC

class tCXAudioOutput;
class tAudioInputApi;
class tClassList;
class tCXProfiles;
class tOSregAccess;
class tServerSettings;
class tTemporarlyResults;
class tResultsJournal;
class tUserFileListV61;
class tUserFilteredList;
class tDataUserStoreServices;
class TTimerThread;
class tCXMidiPlayer;

// Whether the keyboard gives full access to every control; Linux desktops
// always do.
extern bool FullKeyboardAccess;

// WM_STARTCLOUDSYNC and WM_STARTUPDATECHECK, posted to the common form.
inline constexpr unsigned WM_SHOWSTARTPAGE = 1025;
inline constexpr unsigned WM_STARTUPDATECHECK = 1027;


class tProgramSteps final : public Startup::IStartupSteps, public Login::ILoginUi {
public:
    using tKernelMaker = std::function<std::unique_ptr<IShellKernel>()>;
    // The login user's name (short or full); AdminRights::GetLoginUserName by default.
    using tUserNameReader = std::function<bool(std::string& name, bool fullName)>;

    tProgramSteps(IShellWindows& windows, tKernelMaker makeKernel);
    ~tProgramSteps() override;

    void SetUserNameReader(tUserNameReader reader) { m_readUserName = std::move(reader); }
    // Called before (done false) and after each step after the forms; for timing.
    using tStepObserver = std::function<void(Startup::InitStep step, bool done)>;
    void SetStepObserver(tStepObserver observer) { m_observer = std::move(observer); }
    // The same for each step before the forms.
    using tStartStepObserver = std::function<void(Startup::StartStep step, bool done)>;
    void SetStartStepObserver(tStartStepObserver observer) { m_startObserver = std::move(observer); }

    // Startup::IStartupSteps
    void InitModules() override;
    void SetApplicationTitle(const std::string& title) override;
    void Run(Startup::StartStep step) override;
    void CreateForms() override;
    void Run(Startup::InitStep step) override;
    Login::tStartupLoginResult RunStartupLogin() override;
    void RestoreDefaultSettings() override;
    std::string SettingsFilePath() const override;
    bool HasCurrentUser() const override;
    bool Terminated() const override { return m_windows.Terminated(); }
    void Terminate() override { m_windows.Terminate(); }
    void RunEventLoop() override { m_windows.RunEventLoop(); }
    void Run(Startup::ShutStep step) override;
    bool FirstRunOfThisBuild() const override;

    // Login::ILoginUi
    bool ShiftAndControlDown() override { return m_windows.ShiftAndControlDown(); }
    void HideSplash() override { m_windows.HideSplash(); }
    void ShowLoginDialog() override;

    IShellKernel* Kernel() const { return m_kernel.get(); }
    const std::string& Title() const { return m_title; }

private:
    void RunInitStep(Startup::InitStep step);
    void RunStartStep(Startup::StartStep step);
    void LoadCursors();
    void ApplyMachineSettings();
    void CreateUserLists();
    void CheckLocaleServer();
    void DeleteCourseCopies();
    void LoadAutosave();
    void RunConfigWizard();
    void AutoUpdateReminder();
    void FreeListsAndKernel();
    void FreeServices();
    void TakeInstanceLock();
    void WarnSecondCopy();
    bool UserHas(int option) const;

    IShellWindows& m_windows;
    tKernelMaker m_makeKernel;
    tUserNameReader m_readUserName;
    tStepObserver m_observer;
    tStartStepObserver m_startObserver;
    std::string m_title;

    std::unique_ptr<tOSregAccess> m_settingsStore;
    std::unique_ptr<tServerSettings> m_serverSettings;
    std::unique_ptr<InstanceLock::tProgramInstanceLock> m_instanceLock;
    std::optional<InstanceLock::tHolder> m_otherCopy;   // the copy that holds the folder
    bool m_secondCopyEnds = false;
    std::unique_ptr<tCXAudioOutput> m_audioOutput;
    std::unique_ptr<tAudioInputApi> m_audioInput;
    std::unique_ptr<TTimerThread> m_timerThread;
    std::unique_ptr<tCXProfiles> m_profiles;
    std::unique_ptr<tCXMidiPlayer> m_player;
    bool m_midiStarted = false;
    std::unique_ptr<IShellKernel> m_kernel;
    bool m_firstRun = false;

    // The current user's result statistics, computed once the home screen
    // shows: it shows none of them.
    class tDeferredStatistics final : public Messages::IMessageReceiver {
    public:
        ~tDeferredStatistics() override;
        void Post();
        void HandleMessage(unsigned message, std::intptr_t wParam, std::intptr_t lParam) override;
    };
    tDeferredStatistics m_deferredStatistics;

    std::unique_ptr<tTemporarlyResults> m_temporaryResults;
    std::unique_ptr<tResultsJournal> m_resultsJournal;
    std::unique_ptr<tUserFileListV61> m_users;
    std::unique_ptr<tDataUserStoreServices> m_storeServices;
    std::unique_ptr<tUserFilteredList> m_filteredUsers;
    std::unique_ptr<tClassList> m_classes;
};
