#pragma once

// The exercise page's controls behind AnswerArea::IAnswerPage: each control
// is the page's child of the form's component name; a control the page does
// not hold counts as absent (no size, nothing to place).

#include "shell/answerarea.h"

class QWidget;

class tQtAnswerPage final : public AnswerArea::IAnswerPage {
public:
    explicit tQtAnswerPage(QWidget& page) : m_page(page) {}

    static const char* ObjectName(AnswerArea::tControl c);
    QWidget* Widget(AnswerArea::tControl c) const;

    int ClientWidth() const override;
    int ClientHeight() const override;
    bool Visible(AnswerArea::tControl c) const override;
    void SetVisible(AnswerArea::tControl c, bool on) override;
    int Width(AnswerArea::tControl c) const override;
    int Height(AnswerArea::tControl c) const override;
    void SetLeft(AnswerArea::tControl c, int left) override;
    void SetTop(AnswerArea::tControl c, int top) override;
    void SetWidth(AnswerArea::tControl c, int width) override;
    void SetHeight(AnswerArea::tControl c, int height) override;
    void SetFretBoardHeight(int height) override;
    AnswerArea::tPianoBounds PianoBounds() const override;
    int StringCount() const override;
    void Focus(AnswerArea::tControl c, int index) override;
    void RepaintInfoIcon() override;

    // Strings of the string instrument when the page has no guitar widget.
    int DefaultStringCount = 6;

private:
    QWidget& m_page;
};
