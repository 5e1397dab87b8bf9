#pragma once

// The home screen: training modes, the info board, the fourteen exercise
// areas or a lesson plan's groups and lessons, Begin, and the teachers'
// shortcuts. Its Panel1 moves into the main window while no exercise runs;
// the decisions are the home-screen manager's.

#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/languages.h"
#include "shell/homescreen.h"

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QTimer;
class QToolButton;
class TQVCbRbHost;
class TQVRadioButton;
class tTalMainCommon;
class tInfoBoard;
namespace Messages {
class IMessageReceiver;
}

class tMenuDialog final : public QWidget {
    Q_OBJECT
public:
    // Begin posts to mainForm; the area actions are the common form's.
    tMenuDialog(Messages::IMessageReceiver* mainForm, tTalMainCommon* common, QWidget* parent = nullptr);
    ~tMenuDialog() override;

    QWidget* Panel1() const { return m_panel1; }
    tHomeScreenManager& Manager() { return *m_manager; }
    QToolButton* AreaButton(int area) const { return area >= 1 && area <= 14 ? m_areaButtons[area - 1] : nullptr; }
    QPushButton* BeginButton() const { return m_begin; }
    const std::vector<TQVRadioButton*>& ModeButtons() const { return m_modeButtons; }
    QWidget* InfoBoard() const;
    QTimer* Scroller() const { return m_scroller; }
    int ScrollerTag() const { return m_scrollerTag; }

    // The current user's modes, rebuilt.
    void RefreshTrainingModes();
    void SetMode(tCXCurrentMode* mode) { m_manager->SetMode(mode); }
    void UpdateTeacherPanel(bool teacherWindows, int effectiveAccess);
    // The teacher panel for the logged-in user and the kernel's teacher windows.
    void UpdateTeacherPanel();
    void FormResize();
    // The display font: headings at 16 points, the lesson labels bold, the
    // help link and the info board in its family.
    void ApplyFonts(const QFont& font);
    void BuildInfoBoardLines(std::vector<std::string>& entries);
    void StartInfoBoard();
    void AppendToFirstLine(const std::string& text);
    // A row of the lesson list, numbered by its place.
    void AddLessonRow(int area, const std::string& name);
    // The hover code of the control under the mouse.
    void Hover(int code);
    // One step of the info board's 100 ms timer.
    void ScrollerTick();
    // Where the board's text comes to rest: the stop line, or a line later
    // when the text would otherwise run under the help link.
    int RestLine() const;

    // The help link opens the page of the form's help context.
    std::function<void(int)> ShowHelpTopic = OSCommon::ShowHelpTopic;

    std::vector<std::string> InfoBoardLines;
    std::vector<std::string> HoverLines;
    int ScrollStopLine = 0;
    int FirstVisibleLine = 0;
    int ScrollOffset = 0;
    int LineHeight = 10;
    // Lines the bold heading takes: a long user name wraps it.
    int HeadingLines = 1;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class tBegin;
    void ShowHelpLink();
    int m_linkTop = 0;
    friend class tInfoBoard;
    void CreateControls();
    void BuildModeButtons(const tTrainingModeList& modes);
    void ShowExerciseAreas(std::uint16_t mask, int defaultArea);
    void ShowLessonGroups(int group, int lesson);
    void ShowLessons(int group, int lesson);
    void ShowLessonInfo(const std::string& text);
    void AreaClicked(int area);
    void NextAssignmentClicked(int row);
    int BoardWidth() const;

    Messages::IMessageReceiver* m_mainForm;
    tTalMainCommon* m_common;
    std::unique_ptr<tBegin> m_beginState;
    std::unique_ptr<IHomeScreenServices> m_services;
    std::unique_ptr<tHomeScreenManager> m_manager;
    QWidget* m_panel1 = nullptr;
    QWidget* m_box = nullptr;
    QLabel* m_logo = nullptr;
    QLabel* m_labelModes = nullptr;
    QWidget* m_modePanel = nullptr;
    QToolButton* m_openSetup = nullptr;
    QToolButton* m_loadTutor = nullptr;
    tInfoBoard* m_board = nullptr;
    QLabel* m_helpLink = nullptr;
    QLabel* m_labelAreas = nullptr;
    QWidget* m_areaPanel = nullptr;
    QWidget* m_lessonPanel = nullptr;
    QComboBox* m_groups = nullptr;
    QListWidget* m_lessons = nullptr;
    QLabel* m_lessonInfo = nullptr;
    QPushButton* m_begin = nullptr;
    QWidget* m_teacherPanel = nullptr;
    QTimer* m_scroller = nullptr;
    int m_scrollerTag = 0;
    TQVCbRbHost* m_host = nullptr;
    std::array<QToolButton*, 14> m_areaButtons{};
    std::vector<TQVRadioButton*> m_modeButtons;
    std::vector<QToolButton*> m_nextAssignmentButtons;
    bool m_updating = false;
    bool m_paintErrorShown = false;
};
