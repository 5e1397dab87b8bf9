#pragma once

// The four assignment routines over the text tables, and the refresh of the
// texts made from other texts. Controls are reached through ILangForms;
// what lies elsewhere (exercises, answer instruments, the dialogs' own text
// fields, the home screen's board) through ILanguageHost. Main thread.
//
// Start-up: implement ILangForms over the forms (register a form once it
// holds the components its rows name; CheckControlRows lists what is
// missing), make one tLanguageAssigner, InstallLanguageTargets(&it), then
// LoadLanguageFile(ConfiguredLanguageFile(folder, name, used), kGroupAll).

#include <array>
#include <string>
#include <span>
#include <string_view>
#include <vector>

#include "shell/langforms.h"
#include "shell/langloader.h"
#include "shell/langtables.h"

namespace Language {

// What the assigner writes outside the forms and the text registry. Every
// host implements it; tSilentLanguageHost is the host without windows.
class ILanguageHost {
public:
    virtual ~ILanguageHost() = default;

    virtual bool SettingsFormCreated() const = 0;
    virtual bool MicWizardCreated() const = 0;
    virtual bool TeacherFormsCreated() const = 0;
    virtual bool ConfigWizardCreated() const = 0;

    // A text of exercise 1..14 (button caption, window-state text or text
    // field, see tExerciseTextKind); an exercise that does not exist is passed over.
    virtual void SetExerciseText(int exercise, tExerciseTextKind kind, int index, const std::string& text) = 0;
    // The prompt of the common form's answer instrument ("MultipleChoice" ...), at most 255 bytes.
    virtual void SetAnswerInstrumentName(std::string_view instrument, const std::string& text) = 0;
    // Text fields of the dialogs, by id (104, 5605 formatted, 5606 ...; the chord page's 2100 ...).
    virtual void SetDialogTextField(int id, const std::string& text) = 0;
    virtual int MicWizardPageCount() const = 0;
    // Refresh: the home screen's board; exercise action texts to the setup
    // window's and the user list's actions.
    virtual void RebuildInfoBoard() = 0;
    virtual void SetExerciseActionTexts(int exercise, const std::string& caption, const std::string& hint) = 0;
};

// No windows: nothing outside the text registry takes a text.
class tSilentLanguageHost : public ILanguageHost {
public:
    bool SettingsFormCreated() const override { return false; }
    bool MicWizardCreated() const override { return false; }
    bool TeacherFormsCreated() const override { return false; }
    bool ConfigWizardCreated() const override { return false; }
    void SetExerciseText(int, tExerciseTextKind, int, const std::string&) override {}
    void SetAnswerInstrumentName(std::string_view, const std::string&) override {}
    void SetDialogTextField(int, const std::string&) override {}
    int MicWizardPageCount() const override { return 0; }
    void RebuildInfoBoard() override {}
    void SetExerciseActionTexts(int, const std::string&, const std::string&) override {}
};

// A title of a result or user-list column.
constexpr int kColumnCount = 12;

// Tables of the shell and of the windows that have no home of their own yet.
struct tShellTextTables {
    tShellTextTables();
    std::array<std::string, 13> TipTexts;
    std::array<std::string, 11> TxtTable5210;      // home screen board: heading, ten paragraphs
    std::array<std::string, kColumnCount> ResultColumnTitles;
    std::array<std::string, kColumnCount> UserListColumnTitles;
    std::array<std::string, 6> TxtTable4130;       // user kinds
    std::array<std::string, 7> TxtTable3286;       // staff voice names
    std::array<std::string, 2> TxtTable3001;
    std::array<std::string, 4> TxtTable4705;       // remote-control page
    std::array<std::string, 3> TxtTable4709;
};
tShellTextTables& ShellTexts();
// Fresh tables for the object's lifetime. For tests.
class ScopedShellTexts {
public:
    ScopedShellTexts();
    ~ScopedShellTexts();
    ScopedShellTexts(const ScopedShellTexts&) = delete;
    ScopedShellTexts& operator=(const ScopedShellTexts&) = delete;

private:
    tShellTextTables m_tables;
    tShellTextTables* m_previous;
};

class tLanguageAssigner final : public ILanguageTargets {
public:
    tLanguageAssigner(ILangForms& forms, ILanguageHost& host) : m_forms(forms), m_host(host) {}

    bool SettingsFormCreated() const override { return m_host.SettingsFormCreated(); }
    bool MicWizardCreated() const override { return m_host.MicWizardCreated(); }
    bool TeacherFormsCreated() const override { return m_host.TeacherFormsCreated(); }

    void AssignMainText(int id, const std::string& text) override;
    void AssignProgramSettingsText(int id, const std::string& text) override;
    void AssignMicWizardText(int id, const std::string& text) override;
    void AssignTeacherFormsText(int id, const std::string& text) override;
    void RefreshDerivedTexts() override;

    // Applies the rows of id, in order, under their forms' conditions;
    // throws ELanguageAssignError for a component or entry a registered form lacks.
    void ApplyRows(std::span<const tLangControlRow> rows, int id, const std::string& text);

private:
    bool FormWritable(std::string_view form) const;
    void ApplyRow(const tLangControlRow& row, const std::string& text);
    void MainVariables(int id, const std::string& text);
    void MainObjects(int id, const std::string& text);
    bool MainSpecial(int id, const std::string& text);
    void RefreshMenus();

    ILangForms& m_forms;
    ILanguageHost& m_host;
};

// Faults of rows against the registered forms: a missing form component or
// list entry, one line each. Empty when every row resolves.
std::vector<std::string> CheckControlRows(const ILangForms& forms, std::span<const tLangControlRow> rows);

}  // namespace Language
