#pragma once

// The exercise setup window: toolbars for the answer input, the compact
// list and the chord items, the page of the shown exercise in Panel_Upper,
// and a status strip with the exercise name, OK and Cancel. It is the
// window of tExSetupParentObject (IExSetupWindow); in lesson mode the page
// goes to the course editor's panel through ILessonPageHost.

#include <QDialog>

#include "setup/exsetup.h"
#include "setup/setupdialog_common.h"

class QAction;
class QLabel;
class QStackedWidget;
class QToolBar;
class tChordOps;
class tMelodyOps;
class tRytmeOps;

// The course editor's side of lesson mode.
class ILessonPageHost {
public:
    virtual ~ILessonPageHost() = default;
    // Takes the page container into the course editor's right-hand panel.
    virtual void TakePage(QWidget& page) = 0;
};

class tExSetupParentForm : public QDialog, public IExSetupWindow {
public:
    tExSetupParentForm(tExSetupParentObject& object, ISetupDialogs& dialogs, QWidget* parent = nullptr);
    ~tExSetupParentForm() override;

    void SetLessonHost(ILessonPageHost* host) { m_lessonHost = host; }
    // The main window's exercise-setup action: Execute, then TakeEditedSetup on OK.
    bool Execute(int exercise, const tToneDataV6& toneData, const std::string& caption, const tExerciseSetupV6& setups);

    // IExSetupWindow
    void EmbedPage(int pageKind, bool lessonMode) override;
    bool RunModal() override;

    tChordOps& ChordPageWidget() const { return *m_chordPage; }
    tRytmeOps& RhythmPageWidget() const { return *m_rhythmPage; }
    tMelodyOps& MelodyPageWidget() const { return *m_melodyPage; }
    QAction* CompactListAction() const { return m_compactList; }
    QWidget* CurrentPage() const;

private:
    void Refresh();
    void AnswerInputChosen();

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
    QLabel* m_exerciseName = nullptr;
};
