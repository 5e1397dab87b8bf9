#pragma once

// The forms around the kernel: the teacher and administration forms made
// when a user who needs them logs in, the rights and menus of an access
// level, and the recent-course menus. Main thread only.

#include <cstdint>
#include <string>
#include <string_view>

class IViewAction;
class tRecentFiles;
class tTalKernel;

// A menu item of the recent-course menus.
class IRecentMenuItem {
public:
    virtual ~IRecentMenuItem() = default;
    virtual int Tag() const = 0;
    virtual void SetVisible(bool on) = 0;
    virtual void SetEnabled(bool on) = 0;
    virtual void SetCaption(const std::string& text) = 0;
    virtual void SetHint(const std::string& text) = 0;
    virtual std::string Hint() const = 0;
};

// The windows the rights operations change. Every host implements them;
// tSilentRightsTargets stands in while no windows exist.
class IRightsTargets {
public:
    virtual ~IRightsTargets() = default;
    // Creates teacher form step 1..7; throws with the reason on failure.
    // False: the step's form exists already.
    virtual bool FormExists(int step) const = 0;
    virtual void CreateForm(int step) = 0;
    virtual void ProcessMessages() = 0;
    virtual void LoadAllUsers() = 0;
    virtual void SetApplicationTitle(const std::string& title) = 0;
    // A main-window menu item or common-form action by its component name; null when absent.
    virtual IViewAction* Item(std::string_view name) = 0;
    // MenuRecentFile1..4 of the main window (editor false) or the course editor.
    virtual IRecentMenuItem* RecentItem(bool editor, int index) = 0;
    virtual IViewAction* RecentSeparator(bool editor) = 0;
    // The common form's course opening with the menu item as sender.
    virtual void OpenCourseFromMenu(IRecentMenuItem& item) = 0;
};

// The targets before any window exists: creating a form does nothing.
class tSilentRightsTargets : public IRightsTargets {
public:
    bool FormExists(int) const override { return false; }
    void CreateForm(int) override {}
    void ProcessMessages() override {}
    void LoadAllUsers() override {}
    void SetApplicationTitle(const std::string&) override {}
    IViewAction* Item(std::string_view) override { return nullptr; }
    IRecentMenuItem* RecentItem(bool, int) override { return nullptr; }
    IViewAction* RecentSeparator(bool) override { return nullptr; }
    void OpenCourseFromMenu(IRecentMenuItem&) override {}
};

namespace KernelRights {

IRightsTargets& Targets();
void SetTargets(IRightsTargets* targets);   // null: the silent ones

// The failure captions of the seven creation steps.
std::string_view StepCaption(int step);
// Creates the teacher forms once; a step that failed before runs again,
// the others are not made twice.
void CreateTeacherForms(tTalKernel& kernel);
// Applies an access level: rights, title and menus. mayEditChordsOption:
// the level-1 user has uoAllowEditChords; cloudActive: cloud sync is on.
void ApplyUserRights(tTalKernel& kernel, int level, bool mayEditChordsOption, bool cloudActive);
// Fills the recent-course menus from the files.
void UpdateCourseMenus(tTalKernel& kernel, const tRecentFiles& files);
// A click on a recent-course item: back to the home screen, open the course
// of the item's Hint, refill the menus.
void RecentCourseClick(tTalKernel& kernel, IRecentMenuItem& item, const tRecentFiles& files);

}  // namespace KernelRights
