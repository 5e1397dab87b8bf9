#pragma once

// ILangForms over the Qt forms: a form is registered under the class name
// the text tables use ("tCantorixMain"), its components are found by object
// name among its children. Actions come before widgets of the same name (a
// menu and its menu action share one). Main thread.

#include <QPointer>

#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "shell/langassign.h"
#include "shell/langkernel.h"
#include "shell/langforms.h"

class QObject;

class tQtLangForms final : public Language::ILangForms {
public:
    // Forms that are found, while they exist, as the top-level widget whose
    // object name is the form name without its "t" ("CantorixMain").
    explicit tQtLangForms(std::initializer_list<std::string_view> topLevelForms = {});

    // The form the tables call form; nullptr removes it.
    void Register(std::string_view form, QObject* widget);

    bool FormExists(std::string_view form) const override;
    bool HasObject(std::string_view form, std::string_view object) const override;
    void SetCaption(std::string_view form, std::string_view object, const std::string& text) override;
    std::string Caption(std::string_view form, std::string_view object) const override;
    void SetHint(std::string_view form, std::string_view object, const std::string& text) override;
    std::string Hint(std::string_view form, std::string_view object) const override;
    int ItemCount(std::string_view form, std::string_view object) const override;
    void SetItemText(std::string_view form, std::string_view object, int index, const std::string& text) override;
    std::string ItemText(std::string_view form, std::string_view object, int index) const override;
    int ItemTag(std::string_view form, std::string_view object, int index) const override;
    int TextWidth(std::string_view form, std::string_view object, const std::string& text) const override;
    void SetWidth(std::string_view form, std::string_view object, int width) override;

private:
    QObject* Form(std::string_view form) const;
    QObject* Object(std::string_view form, std::string_view object) const;

    std::map<std::string, QPointer<QObject>, std::less<>> m_forms;
    std::vector<std::string> m_topLevelForms;
};

// The language host of the running program: the exercises' texts go to
// the kernel while one exists.
class tProgramLanguageHost final : public Language::ILanguageHost {
public:
    bool TeacherFormsCreated() const override;
    bool SettingsFormCreated() const override;
    // The wizard reads its texts by number when it opens: they are kept from every load.
    bool MicWizardCreated() const override { return true; }
    // The wizard is made for each run and reads its texts by number: no form to write to.
    bool ConfigWizardCreated() const override { return false; }
    void SetExerciseText(int exercise, Language::tExerciseTextKind kind, int index, const std::string& text) override;
    // The grey prompt inside the common form's instrument of that name.
    void SetAnswerInstrumentName(std::string_view instrument, const std::string& text) override;
    // The dialogs read their fields by number when they open (the wizard
    // formats its page count itself): nothing is kept here.
    void SetDialogTextField(int, const std::string&) override {}
    int MicWizardPageCount() const override { return 0; }
    // The home screen's board from the page texts just loaded, and its labels resized.
    void RebuildInfoBoard() override;
    // The exercise actions of an open setup window or user list; new ones take
    // their names from the exercise names.
    void SetExerciseActionTexts(int exercise, const std::string& caption, const std::string& hint) override;

private:
    Language::tKernelLanguageHost* Kernel();

    std::unique_ptr<Language::tKernelLanguageHost> m_kernelHost;
    const void* m_kernel = nullptr;
};

// The program's text assignment over the main forms and the home screen, installed for
// LoadLanguageFile while the object lives.
class tQtLanguageTargets {
public:
    tQtLanguageTargets();
    ~tQtLanguageTargets();
    tQtLanguageTargets(const tQtLanguageTargets&) = delete;
    tQtLanguageTargets& operator=(const tQtLanguageTargets&) = delete;

    tQtLangForms& Forms() { return m_forms; }

private:
    tQtLangForms m_forms;
    tProgramLanguageHost m_host;
    Language::tLanguageAssigner m_assigner;
};
