#pragma once

// The exercise setup window: its menu, toolbars for the answer input, the
// compact list and the chord items, the page of the shown exercise in
// Panel_Upper, and a status strip with the exercise name, OK and Cancel. It
// is the window of tExSetupParentObject (IExSetupWindow); in lesson mode the
// page goes to the course editor's panel through ILessonPageHost.

#include <array>
#include <cstdint>
#include <vector>

#include <QDialog>
#include <QScrollArea>

#include "platform/messages.h"
#include "setup/exsetup.h"
#include "setup/setupdialog_common.h"

class QAction;
class QLabel;
class QMenu;
class QMenuBar;
class QStackedWidget;
class QToolBar;
class tCXSong;
class tCXSongDatabase;
class tChordOps;
class tMelodyOps;
class tRytmeOps;

// The course editor's side of lesson mode.
class ILessonPageHost {
public:
    virtual ~ILessonPageHost() = default;
    // Takes the page container into the course editor's right-hand panel.
    virtual void TakePage(QWidget& page) = 0;
    // The right-hand panel shows a page (an exercise is chosen).
    virtual void ShowPanel(bool visible) = 0;
    // The course editor's instrument toolbar carries the answer-input buttons.
    virtual void ShowInstrumentToolbar(bool visible) = 0;
    // The song references of the edited course's lessons to the song.
    virtual int CountSongUsage(const tCXSong& song) = 0;
    // The songs of ids in source come into the edited course's own song database.
    virtual void CopySongs(const std::vector<std::int64_t>& ids, const tCXSongDatabase& source) = 0;
};

namespace ExSetupParent {
// Posted to the window after each page change: Deselect All (Ctrl+D) works
// only while the chord-items menu is shown.
constexpr unsigned WM_SYNCCHORDMENU = 1026;
}  // namespace ExSetupParent

// The option pages inside the window: as large as the page wants, scrolling
// only where the screen is shorter than the page.
class tPageScroller final : public QScrollArea {
public:
    explicit tPageScroller(QWidget* parent) : QScrollArea(parent)
    {
        setWidgetResizable(true);
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    // The page shown: the stack's current one.
    QWidget* Page() const;
    static constexpr int kMinimumPageHeight = 200;
};

class tExSetupParentForm : public QDialog, public IExSetupWindow, public Messages::IMessageReceiver {
public:
    tExSetupParentForm(tExSetupParentObject& object, ISetupDialogs& dialogs, QWidget* parent = nullptr);
    ~tExSetupParentForm() override;

    void SetLessonHost(ILessonPageHost* host) { m_lessonHost = host; }
    // The main window's exercise-setup action: Execute, then TakeEditedSetup on OK.
    bool Execute(int exercise, const tToneDataV6& toneData, const std::string& caption, const tExerciseSetupV6& setups);

    // IExSetupWindow
    void EmbedPage(int pageKind, bool lessonMode) override;
    bool RunModal() override;
    void PageShown() override { Refresh(); }
    // Messages::IMessageReceiver
    void HandleMessage(unsigned message, std::intptr_t wParam, std::intptr_t lParam) override;

    tChordOps& ChordPageWidget() const { return *m_chordPage; }
    tRytmeOps& RhythmPageWidget() const { return *m_rhythmPage; }
    tMelodyOps& MelodyPageWidget() const { return *m_melodyPage; }
    QAction* CompactListAction() const { return m_compactList; }
    QAction* DeselectAllAction() const { return m_deselectAll; }
    QAction* LockToolbarsAction() const { return m_lockToolbars; }
    QAction* HelpAction() const { return m_help; }
    QAction* ExerciseAction(int exercise) const { return m_exerciseActions[static_cast<std::size_t>(exercise - 1)]; }
    QMenu* ChordItemsMenu() const { return m_chordItemsMenu; }
    QWidget* CurrentPage() const;

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void BuildMenu();
    void Refresh();
    // The song-reference editors' call-backs for the shown page and the mode.
    void ConnectSongRefEditors();
    void AnswerInputChosen();
    void PlaceWindow();
    // The tallest the window may be on its screen, frame included.
    int ScreenHeightLimit() const;

    tExSetupParentObject& m_object;
    ILessonPageHost* m_lessonHost = nullptr;
    QStackedWidget* m_pages = nullptr;
    tChordOps* m_chordPage = nullptr;
    tRytmeOps* m_rhythmPage = nullptr;
    tMelodyOps* m_melodyPage = nullptr;
    QToolBar* m_instrumentBar = nullptr;
    QToolBar* m_chordItemsBar = nullptr;
    QAction* m_staff = nullptr;
    QAction* m_piano = nullptr;
    QAction* m_guitar = nullptr;
    QAction* m_compactList = nullptr;
    QAction* m_selectAll = nullptr;
    QAction* m_deselectAll = nullptr;
    QAction* m_lockToolbars = nullptr;
    QAction* m_help = nullptr;
    QAction* m_viewInputsSeparator = nullptr;
    QAction* m_viewCompactSeparator = nullptr;
    std::array<QAction*, 14> m_exerciseActions{};
    QMenuBar* m_menu = nullptr;
    QMenu* m_chordItemsMenu = nullptr;
    QWidget* m_status = nullptr;
    QLabel* m_exerciseName = nullptr;
};
