#pragma once

// The status strip ToolWin_Main at the top of the main window: exercise
// name, icon and practice time, the score column with its progress bar, the
// lesson lines, the results buttons, the time-to-answer and play-limit
// indicators and the metronome group on the right. Its children keep the
// form's component names; the layout is StatusArea::LayoutStatusPanel.

#include <QLabel>
#include <QWidget>

#include <functional>

// A strip label whose text is wider than the label ends in an ellipsis and
// shows the whole text as its hint; text() keeps the whole text.
class QAction;

class tStripLabel final : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
    // What the label draws, and in which font.
    QString ShownText() const;
    QFont ShownFont() const;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

class tStatusStrip final : public QWidget {
    Q_OBJECT
public:
    explicit tStatusStrip(QWidget* parent = nullptr);

    // What the layout reads of the current exercise; unset: nothing armed.
    std::function<bool()> TimeLimitArmed;
    std::function<bool()> ReplayLimitApplies;
    std::function<int()> CurrentExercise;   // 0 the home screen
    // The pass and upgrade levels of the progress bar.
    std::function<std::pair<int, int>()> ProgressLevels;
    std::function<bool()> StoppedLast;       // the last control was Stop
    // The kernel's lesson texts, refreshed after each layout: they follow
    // the exercise and course shown now, and are empty on the home screen.
    std::function<void()> RefreshLessonInfo;

    // Lays out the strip for the current exercise (nothing on the home screen).
    void LayoutStatusPanel();
    void SetMetronomeVisible(bool visible);
    void SetMetronomeBeat(int beat, int beatsPerBar);
    void ShowProgress(int percent);
    void SetExerciseTime(const QString& text);
    // The staff zoom (staff step x 10) in Label_StaffZoom and its hint.
    void ShowStaffZoom(int zoom);
    // The zoom buttons and a drag on the zoom label ask for a zoom here.
    std::function<void(int zoom)> OnZoom;
    std::function<int()> CurrentZoom;
    // The results buttons run these actions and follow their enabled and shown
    // state; the actions are not added to the buttons, so each shortcut stays
    // with the one entry that has it.
    void SetResultsActions(QAction* results, QAction* highScore);
    // Toolb_overview: back to the home screen, the one way home a running
    // course lesson offers besides its own dialogs. Enabled as the action is.
    void SetOverviewAction(QAction* overview);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* Label(const char* name) const;
    QWidget* Child(const char* name) const;
    void Zoom(int zoom);

    int m_zoomDragStart = 0;   // the zoom when the press on the label began; 0 while none
};
