#pragma once

// The language host over the exercise kernel: the dialog flags it keeps and
// the texts of its exercises. The shell's start-up makes one and hands it to
// tLanguageAssigner. Main thread.

#include <map>
#include <string>
#include <utility>

#include "shell/langassign.h"

class tTalKernel;

namespace Language {

class tKernelLanguageHost : public tSilentLanguageHost {
public:
    explicit tKernelLanguageHost(tTalKernel& kernel) : m_kernel(kernel) {}

    bool TeacherFormsCreated() const override;
    bool SettingsFormCreated() const override { return SettingsForm; }
    bool MicWizardCreated() const override { return MicWizard; }
    bool ConfigWizardCreated() const override { return ConfigWizard; }

    // Buttons 0..4, the second info text and the window state's further
    // texts 2 and 3 go to the exercise; the other texts wait here until
    // their exercises read them.
    void SetExerciseText(int exercise, tExerciseTextKind kind, int index, const std::string& text) override;
    // Texts of an exercise that has no place for them yet; empty when none.
    const std::string& PendingText(int exercise, tExerciseTextKind kind, int index) const;

    // Set by the dialogs when they are created.
    bool SettingsForm = false;
    bool MicWizard = false;
    bool ConfigWizard = false;

private:
    tTalKernel& m_kernel;
    std::map<std::pair<int, int>, std::string> m_pending;   // (exercise, kind * 10000 + index)
};

}  // namespace Language
