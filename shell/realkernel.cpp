// The shell's kernel over the exercise engine.
#include "shell/realkernel.h"

#include <exception>
#include <string>

#include "core/coursestates.h"
#include "core/datafolder.h"
#include "core/languages.h"
#include "core/programsettings.h"
#include "core/resultsjournal.h"
#include "core/userstore.h"
#include "courses/songdb.h"
#include "courses/standardcourse.h"
#include "core/runvalues.h"
#include "exercises/kernel.h"
#include "exercises/melodydb.h"
#include "exercises/programsettings_apply.h"
#include "exercises/rights.h"
#include "exercises/routing.h"
#include "setup/configwizard.h"
#include "users/cloudsync.h"

namespace {

class tRealKernel final : public IShellKernel {
public:
    // The kernel asks the settings store once (the question marks this build
    // as run); its answer is kept in the global.
    explicit tRealKernel(std::function<void()> beforeSelect)
        : m_beforeSelect(std::move(beforeSelect)), m_firstRun(::FirstRunOfThisBuild)
    {
        // Melody questions from the song database find their songs through it.
        if (tCXSongDatabase* songs = m_kernel.SongDatabase()) {
            m_songLookup = std::make_unique<SongSource::tDatabaseLookup>(*songs);
            SongSource::SetLookup(m_songLookup.get());
        }
        // The users' course states find courses and their titles through the course store.
        m_courseLookup = std::make_unique<tCourseLookup>([this] { return m_kernel.LanguageName; }, ::CourseTitleCache);
        CourseStates::SetCourseLookup(m_courseLookup.get());
    }
    ~tRealKernel() override
    {
        CourseStates::SetCourseLookup(nullptr);
        if (m_songLookup)
            SongSource::SetLookup(nullptr);
    }

    tTalKernel& Engine() { return m_kernel; }

    bool FirstRunOfThisBuild() const override { return m_firstRun; }
    void ApplyProgramSettings(bool startup, std::int32_t userId) override
    {
        // A record that could not be read leaves the defaults in place; the
        // data layer has said so where that matters.
        (void)DataAxs::LoadProgramSettings(startup ? 1u : static_cast<std::uint32_t>(userId));
        // The start-up form only needs the language; the devices follow the user's record.
        KernelSettings::ApplyProgramSettings(m_kernel, startup, false);
        // The help pages of the stored language; a language without them keeps the folder found before.
        OSCommon::FindHelpFolder(ProgramSettingsRec.Text(kPsLanguageName, kPsLanguageNameHigh),
                                 DataAxs::Folders().LanguageDir, OSCommon::HelpFolder);
        if (!startup) {
            // Due while a choice is missing: no output device, or no answer instrument.
            ConfigWiz::RunStartupWizard();
            m_wizardPrepared = ConfigWiz::ConfigWizard() != nullptr && ConfigWiz::ConfigWizard()->PageCount() > 0;
        }
    }
    bool WizardPrepared() const override { return m_wizardPrepared; }
    void ApplyUserRights(int accessLevel) override
    {
        const tUserFileList* store = UserFileList();
        const tUserInfo* user = store != nullptr ? store->CurrentUser() : nullptr;
        KernelRights::ApplyUserRights(m_kernel, accessLevel, user != nullptr && user->HasOption(uoAllowEditChords),
                                      ::CloudSynchronizer != nullptr && ::CloudSynchronizer->IsActive());
    }
    bool TeacherFormsCreated() const override { return m_kernel.TeacherFormsCreated; }
    void UpdateCourseMenus() override { KernelRights::UpdateCourseMenus(m_kernel, m_kernel.RecentFiles()); }
    void SetSongDatabaseFileName(const std::string& path) override
    {
        m_songDatabase = path;
        if (tCXSongDatabase* songs = m_kernel.SongDatabase())
            songs->Path = path;
    }
    const std::string& SongDatabaseFileName() const override { return m_songDatabase; }
    void SelectExercise(int number, bool applyUserSetup, bool activate) override
    {
        if (m_beforeSelect) {
            auto run = std::move(m_beforeSelect);
            m_beforeSelect = nullptr;
            run();
        }
        m_kernel.SelectExercise(number, applyUserSetup, activate);
    }
    void SetCurrentExercise(int number) override { m_kernel.SetCurrentExercise(number); }
    int CurrentExercise() const override { return m_kernel.CurrentExerciseNumber(); }
    bool Switching() const override { return m_kernel.IsBusy(); }
    bool ConfirmProgramClose(std::int32_t userId) override
    {
        if (!m_kernel.ConfirmProgramClose())
            return false;
        // The results were stored or dropped as the user chose: none is pending.
        if (tResultsJournal* journal = ActiveResultsJournal())
            journal->Discard();
        if (userId > 0)
            (void)DataAxs::SaveProgramSettings(static_cast<std::uint32_t>(userId));
        return true;
    }
    void DispatchPlayerEvent(std::intptr_t event, std::intptr_t clock) override
    {
        KernelRouting::DispatchPlayerEvent(m_kernel, event, clock);
    }
    void HandleMicPitches(std::intptr_t slot, std::intptr_t time) override
    {
        KernelRouting::HandleMicPitches(m_kernel, slot, time);
    }
    void HandleMicClap(std::intptr_t time) override { KernelRouting::HandleMicClap(m_kernel, time); }
    void HandleMicLevel(std::intptr_t level) override { KernelRouting::HandleMicLevel(m_kernel, level); }

private:
    std::function<void()> m_beforeSelect;
    tTalKernel m_kernel;
    bool m_firstRun;
    bool m_wizardPrepared = false;
    std::string m_songDatabase;
    std::unique_ptr<SongSource::tDatabaseLookup> m_songLookup;
    std::unique_ptr<tCourseLookup> m_courseLookup;
};

}  // namespace

std::unique_ptr<IShellKernel> CreateRealKernel(std::function<void()> beforeSelect)
{
    return std::make_unique<tRealKernel>(std::move(beforeSelect));
}

tTalKernel* EngineOf(IShellKernel& kernel)
{
    auto* real = dynamic_cast<tRealKernel*>(&kernel);
    return real != nullptr ? &real->Engine() : nullptr;
}
