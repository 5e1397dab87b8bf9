#pragma once

// The visible main window: menus built from the menu table and mirroring
// the common form's actions, the status strip, the place for the exercise
// page or the home screen, the key preview, dropped files and the window
// messages that the other threads post to it.

#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "platform/messages.h"
#include "shell/mainforms.h"

class IShellKernel;
class QAbstractButton;
class QKeyEvent;
class QMenu;
class QToolBar;
class tStatusStrip;
class tTalMainCommon;
struct tWindowRect;

class tCantorixMain final : public QMainWindow, public Messages::IMessageReceiver {
    Q_OBJECT
public:
    tCantorixMain(tTalMainCommon& common, IShellKernel& kernel, QWidget* parent = nullptr);
    ~tCantorixMain() override;

    // The visible entry (menu item, submenu action) of that name; nullptr when none.
    QAction* Entry(const std::string& objectName) const;
    QMenu* Menu(const std::string& objectName) const;
    // The area that shows the exercise page or the home screen's panel.
    QWidget* PageArea() const { return m_pageArea; }
    tStatusStrip* StatusStrip() const { return m_strip; }
    void ShowPage(QWidget* page);
    // Files from the command line, a drop or "open with": the first one counts.
    void OpenFiles(const std::vector<std::string>& files);

    // The exercise takes notes: the note-entry toolbar shows while its tool
    // window is switched on.
    void SetNoteInput(bool on);
    void UpdateNoteToolbar();
    bool DeveloperKeys = false;
    // Called when a close request was accepted.
    std::function<void()> OnClosed;

    void HandleMessage(unsigned message, std::intptr_t wParam, std::intptr_t lParam) override;

    // Where the window opens for stored bounds on these screens (available
    // areas, the primary first): high enough for every area's first answer
    // inputs when the screen has the room.
    MainForms::tRect PlacedBounds(const tWindowRect& stored, std::span<const MainForms::tRect> screens) const;
    int LeastHeight() const;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QToolBar* m_noteBar = nullptr;
    bool m_noteInput = false;
    void BuildMenus();
    void ConnectMainWindow();
    void AddGeneratedEntries();
    QAction* Mirror(QAction* source, const std::string& objectName, QMenu* menu);
    void CreateStatusStrip();
    void FormShow();
    // The window's own keys; true when the key was used up.
    bool KeyDown(int key, Qt::KeyboardModifiers modifiers, bool autoRepeat);
    void KeyUp(int key);
    // The comparison's shown A or B button that Alt with its letter answers, or null.
    QAbstractButton* AnswerButtonOfKey(const QKeyEvent& key) const;
    // Clicks on the status strip's score, lesson and developer's size labels.
    void StatusLabelClick(const QString& label);
    // The application gained (true) or lost the user's attention.
    void AttentionChanged(bool attended);

    tTalMainCommon& m_common;
    IShellKernel& m_kernel;
    QWidget* m_pageArea = nullptr;
    tStatusStrip* m_strip = nullptr;
    QWidget* m_page = nullptr;
    bool m_shownOnce = false;
    bool m_pausedForAttention = false;   // the running exercise paused when the user left
    int m_debugSizeTag = 0;
    // The key event last handled and where it arrived first.
    const QEvent* m_keyEvent = nullptr;
    QPointer<QWidget> m_keyReceiver;
    std::map<std::string, QAction*> m_entries;
    std::map<std::string, QMenu*> m_menus;
};
