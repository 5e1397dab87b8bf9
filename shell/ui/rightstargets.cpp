/*
 * Gives the kernel's rights code access to Qt actions by name. Constructing the object registers
 * it with KernelRights, and destroying it clears the registration. Find resolves a name, Item
 * wraps the action found, and RecentItem wraps it in a cached entry whose click goes back into
 * KernelRights. OpenCourseFromMenu takes such an entry and passes its action to the common form's
 * handler.
 */
#include "shell/ui/rightstargets.h"

#include <QAction>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>

#include "core/userstore.h"
#include "exercises/kernel.h"
#include "shell/ui/cantorixmain.h"
#include "shell/ui/qtaction.h"
#include "shell/ui/shellwindows.h"
#include "shell/ui/talmaincommon.h"

namespace {

// The File menu's recent-course entries, numbered from 1.
class tQtRecentItem final : public IRecentMenuItem {
public:
    tQtRecentItem(QAction* action, int tag) : m_action(action), m_tag(tag) {}
    int Tag() const override { return m_tag; }
    void SetVisible(bool on) override
    {
        if (m_action)
            m_action->setVisible(on);
    }
    void SetEnabled(bool on) override
    {
        if (m_action)
            m_action->setEnabled(on);
    }
    void SetCaption(const std::string& text) override
    {
        if (m_action)
            m_action->setText(QString::fromStdString(text));
    }
    void SetHint(const std::string& text) override
    {
        if (m_action)
            m_action->setToolTip(QString::fromStdString(text));
    }
    std::string Hint() const override { return m_action ? m_action->toolTip().toStdString() : std::string(); }
    QAction* Action() const { return m_action; }

private:
    // Turns null when Qt deletes the action, so a later setter call does nothing and Hint returns
    // an empty string.
    QPointer<QAction> m_action;
    int m_tag;
};

}  // namespace

tQtRightsTargets::tQtRightsTargets(tQtShellWindows& windows) : m_windows(windows) { KernelRights::SetTargets(this); }

tQtRightsTargets::~tQtRightsTargets() { KernelRights::SetTargets(nullptr); }

void tQtRightsTargets::ProcessMessages() { QCoreApplication::processEvents(); }

void tQtRightsTargets::LoadAllUsers()
{
    // The cast gives null both without a store and for a store of another class; loading is
    // skipped in either case.
    if (auto* store = dynamic_cast<tUserFileListV61*>(UserFileList()))
        store->LoadAllUsers();
}

void tQtRightsTargets::SetApplicationTitle(const std::string& title)
{
    qApp->setProperty("cxApplicationTitle", QString::fromStdString(title));   // see tQtShellWindows
}

QAction* tQtRightsTargets::Find(std::string_view name) const
{
    const std::string key(name);
    // An action of the common form carries its menu entries with it.
    if (tTalMainCommon* common = m_windows.MainCommon())
        if (QAction* action = common->Action(key))
            return action;
    if (tCantorixMain* main = m_windows.MainWindow())
        return main->Entry(key);
    return nullptr;
}

IViewAction* tQtRightsTargets::Item(std::string_view name)
{
    return m_actions.For(Find(name));
}

IRecentMenuItem* tQtRightsTargets::RecentItem(bool editor, int index)
{
    // The course editor's recent entries belong to its own window.
    if (editor || index < 0 || index > 3)
        return nullptr;
    // Indexes 0 to 3 map to names ending in 1 to 4: index 2 looks up MenuRecentFile3 and makes an
    // entry with tag 3.
    QAction* action = Find("MenuRecentFile" + std::to_string(index + 1));
    if (action == nullptr)
        return nullptr;
    // One entry per action. Without this cache each call would connect another click handler, and
    // one click would then run several times.
    auto& slot = m_recent[action];
    if (!slot) {
        auto item = std::make_unique<tQtRecentItem>(action, index + 1);
        tQtRecentItem* raw = item.get();
        QObject::connect(action, &QAction::triggered, action, [raw] {
            if (TalKernel != nullptr)
                KernelRights::RecentCourseClick(*TalKernel, *raw, TalKernel->RecentFiles());
        });
        slot = std::move(item);
    }
    return slot.get();
}

IViewAction* tQtRightsTargets::RecentSeparator(bool editor) { return editor ? nullptr : Item("TBXSeparatorItem2"); }

void tQtRightsTargets::OpenCourseFromMenu(IRecentMenuItem& item)
{
    // The cast is unchecked: item must be a tQtRecentItem, as the entries from RecentItem are.
    if (tTalMainCommon* common = m_windows.MainCommon())
        (void)common->RunHandler("Action_Tutor_OpenExecute", static_cast<tQtRecentItem&>(item).Action());
}
