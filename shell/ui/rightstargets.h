#pragma once

// The access level's rights reach the real windows: menu entries and
// actions shown or hidden, the program's title, and the recent-course
// entries of the File menu. Installed for the program's run. Main thread.

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "exercises/rights.h"
#include "shell/ui/qtaction.h"

class QAction;
class tQtShellWindows;

class tQtRightsTargets final : public IRightsTargets {
public:
    explicit tQtRightsTargets(tQtShellWindows& windows);
    ~tQtRightsTargets() override;
    tQtRightsTargets(const tQtRightsTargets&) = delete;
    tQtRightsTargets& operator=(const tQtRightsTargets&) = delete;

    // The teacher windows are made when they open, so every step counts as
    // done and nothing is made ahead.
    bool FormExists(int step) const override { (void)step; return true; }
    void CreateForm(int step) override { (void)step; }
    void ProcessMessages() override;
    void LoadAllUsers() override;
    void SetApplicationTitle(const std::string& title) override;
    IViewAction* Item(std::string_view name) override;
    IRecentMenuItem* RecentItem(bool editor, int index) override;
    IViewAction* RecentSeparator(bool editor) override;
    void OpenCourseFromMenu(IRecentMenuItem& item) override;

private:
    QAction* Find(std::string_view name) const;

    tQtShellWindows& m_windows;
    tQtActionWrappers m_actions;
    std::map<QAction*, std::unique_ptr<IRecentMenuItem>> m_recent;
};
