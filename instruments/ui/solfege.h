#pragma once

// The solfege keyboard over Qt: its framed buttons live on the keyboard's
// parent (frame, outline, button from bottom to top) and follow the rules
// in instruments/solfege.h; the keyboard paints its interior and prompt.

#include <memory>
#include <vector>

#include <QWidget>

#include "instruments/solfege.h"
#include "instruments/ui/answerbuttons.h"
#include "instruments/ui/framedinstrument.h"

// The second relation of a button: an outline over its frame.
class tSolfegeOutlineWidget : public QWidget {
public:
    tSolfegeOutlineWidget(const tSolfegeButton& button, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const tSolfegeButton& m_button;
};

class tSolfegeButtonWidget : public tFramedButtonWidget {
public:
    tSolfegeButtonWidget(tSolfegeButton& button, const tCXLimitedInstrument& keyboard, QWidget* parent);
    ~tSolfegeButtonWidget() override;

    tSolfegeOutlineWidget& Outline() const { return *m_outline; }
    void Rehost(QWidget* parent);
    void ButtonChanged(tFramedButton& button) override;

protected:
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    tSolfegeButton& m_solfege;
    std::unique_ptr<tSolfegeOutlineWidget> m_outline;
};

class tSolfegeWidget : public tFramedInstrumentWidget {
public:
    explicit tSolfegeWidget(QWidget* parent = nullptr);
    ~tSolfegeWidget() override;

    tCXSolfegeKeyboard& Keyboard() const { return static_cast<tCXSolfegeKeyboard&>(Control()); }
    tSolfegeButtonWidget* ButtonWidget(int index) const;
    void setVisible(bool visible) override;

protected:
    void PaintInterior(QPainter& painter, const QRect& rect) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void SyncButtons();

    std::vector<std::unique_ptr<tSolfegeButtonWidget>> m_widgets;
};
