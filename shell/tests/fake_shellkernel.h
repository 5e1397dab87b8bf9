#pragma once

// A shell kernel without the exercise engine, for tests of the start-up and
// the windows: settings through the data layer, the home screen as the only
// selection, the settings saved on close.

#include <memory>
#include <string>

#include "core/programsettings.h"
#include "core/runvalues.h"
#include "shell/kernel.h"

class tFakeShellKernel final : public IShellKernel {
public:
    tFakeShellKernel() : m_firstRun(DataAxs::IsFirstRunOfBuild()) {}

    bool FirstRunOfThisBuild() const override { return m_firstRun; }
    void ApplyProgramSettings(bool startup, std::int32_t userId) override
    {
        // A record that could not be read leaves the defaults in place; the
        // data layer has said so where that matters.
        (void)DataAxs::LoadProgramSettings(startup ? 1u : static_cast<std::uint32_t>(userId));
        if (!startup)
            m_wizardPrepared = m_firstRun;   // the wizard is due once per build
    }
    bool WizardPrepared() const override { return m_wizardPrepared; }
    bool TeacherFormsCreated() const override { return false; }
    void ApplyUserRights(int) override {}
    void SetSongDatabaseFileName(const std::string& path) override { m_songDatabase = path; }
    const std::string& SongDatabaseFileName() const override { return m_songDatabase; }
    void SelectExercise(int number, bool, bool) override
    {
        if (number == m_current)
            return;
        m_switching = true;
        m_current = 0;   // only the home screen exists here
        m_switching = false;
        (void)number;
    }
    void SetCurrentExercise(int number) override { m_current = number < 0 ? -1 : number; }
    int CurrentExercise() const override { return m_current; }
    bool Switching() const override { return m_switching; }
    bool ConfirmProgramClose(std::int32_t userId) override
    {
        if (userId > 0)
            (void)DataAxs::SaveProgramSettings(static_cast<std::uint32_t>(userId));
        return true;
    }
    void DispatchPlayerEvent(std::intptr_t, std::intptr_t) override {}
    void HandleMicPitches(std::intptr_t, std::intptr_t) override {}
    void HandleMicClap(std::intptr_t) override {}
    void HandleMicLevel(std::intptr_t) override {}

private:
    bool m_firstRun;
    bool m_wizardPrepared = false;
    bool m_switching = false;
    int m_current = -1;
    std::string m_songDatabase;
};

inline std::unique_ptr<IShellKernel> CreateFakeShellKernel()
{
    return std::make_unique<tFakeShellKernel>();
}
