#pragma once

// The exercise engine's views (exercises/view.h, exercises/selectionview.h)
// over the common form, the main window and the home screen. Made over the
// common form before the kernel; the main window completes it once it exists.
// Installs both views while it lives. Main thread.

#include <QPointer>
#include <QWidget>

#include <map>
#include <memory>
#include <vector>

#include "exercises/selectionview.h"
#include "exercises/view.h"
#include "shell/ui/qtaction.h"

class QAction;
class tCantorixMain;
class tMenuDialog;
class tStatusStrip;
class tTalMainCommon;

class tQtExerciseView {
public:
    explicit tQtExerciseView(tTalMainCommon& common);
    ~tQtExerciseView();
    tQtExerciseView(const tQtExerciseView&) = delete;
    tQtExerciseView& operator=(const tQtExerciseView&) = delete;

    // The main window, the home-screen form and its panel (any may be null).
    void AttachMainWindow(tCantorixMain* main, QWidget* menuDialog, QWidget* homePanel);

    tExerciseView View;
    tSelectionView Selection;

    // The adapter of a widget (made on first use; the same one after).
    IViewControl* Control(QWidget* widget);
    QWidget* Widget(const IViewControl* control) const;
    tCantorixMain* MainWindow() const { return m_main; }
    tTalMainCommon& Common() const { return m_common; }
    // The main window's status strip; null before the window exists.
    tStatusStrip* Strip() const;
    // The home screen; null before it exists.
    tMenuDialog* Home() const;
    // The exercise staff's zoom (staff step x 10), kept as the user's value of the shown exercise.
    void SetStaffZoom(int zoom);

private:
    IViewAction* Action(QAction* action);
    IViewAction* Action(const char* objectName);

    tTalMainCommon& m_common;
    QPointer<tCantorixMain> m_main;
    QPointer<tMenuDialog> m_home;
    tQtActionWrappers m_actions;
    std::unique_ptr<tQtWidgetAction> m_strip;
    std::map<QWidget*, std::unique_ptr<IViewControl>> m_controls;
    std::vector<std::unique_ptr<IViewLabel>> m_labels;
    std::vector<std::unique_ptr<IViewHintLabel>> m_hintLabels;
    std::unique_ptr<IViewStaff> m_staff;
    std::unique_ptr<IViewClapManager> m_clapManager;
    std::unique_ptr<IViewPitchManager> m_pitchManager;
    std::unique_ptr<IViewRhythmCorrectionManager> m_correctionManager;
    std::unique_ptr<IViewTextInstrument> m_textInstrument;
    std::unique_ptr<IViewClapPad> m_clapPad;
    std::unique_ptr<IViewPaintBox> m_bars;
    std::vector<std::unique_ptr<IViewAnswerButton>> m_answerButtons;
    std::vector<std::unique_ptr<IViewShape>> m_shapes;
    std::vector<std::unique_ptr<IViewSkinButton>> m_buttons;
    std::vector<std::unique_ptr<TMainTimer>> m_timers;
    std::unique_ptr<IViewCommonForm> m_commonForm;
    std::unique_ptr<IViewSelectionHost> m_host;
};
