#pragma once

// The answer-button panels over Qt: a push button per framed button with
// its rounded frame behind it, both placed on the panel's parent (panel
// under frames under buttons), and the panel widgets that make and free
// them as the rules do and paint the captions, lines and slots beneath.
// Main thread only.

#include <memory>
#include <vector>

#include <QPushButton>
#include <QWidget>

#include "instruments/answerbuttons.h"
#include "instruments/chordquality.h"
#include "instruments/multichoice.h"
#include "instruments/ui/framedinstrument.h"

// The band behind a button: a rounded rectangle filled with the frame colour.
class tButtonFrameWidget : public QWidget {
public:
    tButtonFrameWidget(const tFramedButton& button, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const tFramedButton& m_button;
};

class tFramedButtonWidget : public QPushButton, public IFramedButtonView {
public:
    // The rules must outlive the widget; the panel's Tab handler decides
    // whether Tab stays with the buttons.
    tFramedButtonWidget(tFramedButton& button, const tCXLimitedInstrument& panel, QWidget* parent);
    ~tFramedButtonWidget() override;

    tFramedButton& Button() const { return m_button; }
    tButtonFrameWidget& Frame() const { return *m_frame; }
    // Moves button and frame to another parent, frame below the button.
    void SetHostParent(QWidget* parent);

    // IFramedButtonView
    void ButtonChanged(tFramedButton& button) override;
    void TakeFocus(tFramedButton& button) override;

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    tFramedButton& m_button;
    const tCXLimitedInstrument& m_panel;
    std::unique_ptr<tButtonFrameWidget> m_frame;
};

// The panel: owns the rules and one button widget per rules button.
class tButtonPanelWidget : public tFramedInstrumentWidget {
public:
    tButtonPanelWidget(std::unique_ptr<tCXButtonControlInstrument> rules, QWidget* parent);
    ~tButtonPanelWidget() override;

    tCXButtonControlInstrument& Panel() const { return static_cast<tCXButtonControlInstrument&>(Control()); }
    // nullptr outside the panel's buttons.
    tFramedButtonWidget* ButtonWidget(int index) const;
    // The buttons follow, also for a panel that was never shown.
    void setVisible(bool visible) override;

protected:
    void PaintInterior(QPainter& painter, const QRect& rect) override;
    void moveEvent(QMoveEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void SyncButtons();

    std::vector<std::unique_ptr<tFramedButtonWidget>> m_widgets;
    bool m_syncingBounds = false;
};

class tMultipleChoiceWidget : public tButtonPanelWidget {
public:
    // 13-pixel font, frame thickness 3, spacing 10.
    explicit tMultipleChoiceWidget(QWidget* parent = nullptr);
    tCXMultipleChoiceInstrument& Choices() const { return static_cast<tCXMultipleChoiceInstrument&>(Control()); }

protected:
    void PaintInterior(QPainter& painter, const QRect& rect) override;
};

class tChordQualityWidget : public tButtonPanelWidget {
public:
    // Frame thickness 6, spacing 10.
    explicit tChordQualityWidget(QWidget* parent = nullptr);
    tCXChordQualityInstrument& Qualities() const { return static_cast<tCXChordQualityInstrument&>(Control()); }
};
