#pragma once

// What the shell asks of the exercise kernel. The program's kernel answers
// through this interface; until the exercise engine is part of the build, a
// stand-in does what start-up and shutdown need (settings, the home-screen
// selection, the close check). Main thread.

#include <cstdint>
#include <memory>
#include <string>

class IShellKernel {
public:
    virtual ~IShellKernel() = default;
    // Set by the constructor: the build number stored in the settings store differs.
    virtual bool FirstRunOfThisBuild() const = 0;
    // Start-up form: the machine-wide settings record (key 1). Normal form:
    // the logged-in user's record. Throws when the record could not be read.
    virtual void ApplyProgramSettings(bool startup, std::int32_t userId) = 0;
    // True once the normal form has prepared the configuration wizard.
    virtual bool WizardPrepared() const = 0;
    virtual void ApplyUserRights(int accessLevel) = 0;
    // True once the user's rights created the teacher windows.
    virtual bool TeacherFormsCreated() const = 0;
    // The recent-course entries of the menus from the kernel's recent files.
    virtual void UpdateCourseMenus() {}
    virtual void SetSongDatabaseFileName(const std::string& path) = 0;
    virtual const std::string& SongDatabaseFileName() const = 0;
    virtual void SelectExercise(int number, bool applyUserSetup, bool activate) = 0;
    virtual void SetCurrentExercise(int number) = 0;
    virtual int CurrentExercise() const = 0;   // 0 the home screen, -1 none
    virtual bool Switching() const = 0;        // inside SelectExercise
    // The main window's close check; false keeps the program open.
    virtual bool ConfirmProgramClose(std::int32_t userId) = 0;
    // Message handlers (main thread).
    virtual void DispatchPlayerEvent(std::intptr_t event, std::intptr_t clock) = 0;
    virtual void HandleMicPitches(std::intptr_t slot, std::intptr_t time) = 0;
    virtual void HandleMicClap(std::intptr_t time) = 0;
    virtual void HandleMicLevel(std::intptr_t level) = 0;
};
