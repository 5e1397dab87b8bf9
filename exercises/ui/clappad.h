#pragma once

// The on-screen clap pad (tClapControl): a small focusable control of the
// main window's button bar. The space bar and any mouse button tap on the
// clap manager while a clap exercise is current; the pad shows a lamp that
// alternates with each tap, and a focus frame. Tab and Shift+Tab go to the
// tab handler, which the main window binds to its answer-input cycling.
// Main thread only.

#include <functional>
#include <vector>

#include <QPixmap>
#include <QWidget>

#include "exercises/clappad.h"

class tClapControl : public QWidget {
    Q_OBJECT

public:
    // Kind, forward, start (as CycleAnswerInput takes them).
    using tTabHandler = std::function<void(int kind, bool forward, int start)>;

    // Bounds 8, 2, 40, 42; takes the focus by Tab and click; loads the
    // background and the clap pictures of the program's resources.
    explicit tClapControl(QWidget* parent = nullptr);

    // The clap manager's tap event: true when a tap starts, false when it ends.
    void SetAnimation(bool active);
    void SetTabHandler(tTabHandler handler) { m_tabHandler = std::move(handler); }
    // The main window's top background, drawn at (-Left, -Top).
    void SetBackground(const QPixmap& picture);
    // Lamp 0, lamp 1, idle.
    void SetPictures(std::vector<QPixmap> pictures);

    const tClapPadRules& Rules() const { return m_rules; }

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void Run(ClapPad::tPadAction action);
    static bool ClapExerciseCurrent();

    tClapPadRules m_rules;
    tTabHandler m_tabHandler;
    QPixmap m_background;
    std::vector<QPixmap> m_pictures;
};
