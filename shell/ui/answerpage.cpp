#include "shell/ui/answerpage.h"

#include <QWidget>

#include <algorithm>

#include "instruments/ui/answerbuttons.h"
#include "instruments/ui/guitar.h"
#include "instruments/ui/piano.h"
#include "instruments/ui/solfege.h"

using AnswerArea::tControl;

const char* tQtAnswerPage::ObjectName(tControl c)
{
    switch (c) {
    case tControl::ClapPad: return "ClapControl";
    case tControl::InfoLine2: return "Label_info2";
    case tControl::TipButton: return "SpeedButton_tip";
    case tControl::ButtonA: return "ButtonA";
    case tControl::ButtonB: return "ButtonB";
    case tControl::ShapeA: return "ShapeA";
    case tControl::ShapeB: return "ShapeB";
    case tControl::Bars: return "PaintBox_Bars";
    case tControl::Staff: return "Staff";
    case tControl::ChordQuality: return "ChordQuality";
    case tControl::Guitar: return "Guitar";
    case tControl::Piano: return "Piano";
    case tControl::AnswerButtons: return "MultipleChoice";
    case tControl::Solfege: return "SolfegeKeyboard";
    case tControl::TextAnswer: return "TextInstrument";
    case tControl::InfoIcon: return "Paintbox_InfoIcon";
    case tControl::InfoLabel: return "Label_Info";
    case tControl::ControlButtons: return "ExCtrlButtons";
    }
    return "";
}

QWidget* tQtAnswerPage::Widget(tControl c) const
{
    return m_page.findChild<QWidget*>(QString::fromLatin1(ObjectName(c)));
}

int tQtAnswerPage::ClientWidth() const { return m_page.width(); }
int tQtAnswerPage::ClientHeight() const { return m_page.height(); }

bool tQtAnswerPage::Visible(tControl c) const
{
    const QWidget* w = Widget(c);
    return w != nullptr && !w->isHidden();
}

void tQtAnswerPage::SetVisible(tControl c, bool on)
{
    if (QWidget* w = Widget(c))
        w->setVisible(on);
}

int tQtAnswerPage::Width(tControl c) const
{
    const QWidget* w = Widget(c);
    return w != nullptr ? w->width() : 0;
}

int tQtAnswerPage::Height(tControl c) const
{
    const QWidget* w = Widget(c);
    if (w == nullptr)
        return 0;
    // Panels that size themselves by their width.
    if (w->hasHeightForWidth())
        return w->heightForWidth(w->width());
    return w->height();
}

void tQtAnswerPage::SetLeft(tControl c, int left)
{
    if (QWidget* w = Widget(c))
        w->move(left, w->y());
}

void tQtAnswerPage::SetTop(tControl c, int top)
{
    if (QWidget* w = Widget(c))
        w->move(w->x(), top);
}

void tQtAnswerPage::SetWidth(tControl c, int width)
{
    if (QWidget* w = Widget(c))
        w->resize(width, w->height());
}

void tQtAnswerPage::SetHeight(tControl c, int height)
{
    if (QWidget* w = Widget(c))
        w->resize(w->width(), height);
}

void tQtAnswerPage::SetFretBoardHeight(int height)
{
    // The guitar widget is as high as its fret board and the 15 of its frame.
    SetHeight(tControl::Guitar, height + 15);
}

AnswerArea::tPianoBounds tQtAnswerPage::PianoBounds() const
{
    const auto* piano = dynamic_cast<const tPianoWidget*>(Widget(tControl::Piano));
    if (piano == nullptr)
        return {};
    return {piano->Piano().GetCompactHeight(), piano->Piano().GetFullHeight(), piano->Piano().GetFullWidth()};
}

int tQtAnswerPage::StringCount() const
{
    const auto* guitar = dynamic_cast<const tGuitarWidget*>(Widget(tControl::Guitar));
    return guitar != nullptr ? guitar->Guitar().StringCount() : DefaultStringCount;
}

void tQtAnswerPage::Focus(tControl c, int index)
{
    // The control buttons lie on the page one by one, ExCtrlButton0 to 4.
    if (c == tControl::ControlButtons) {
        if (auto* button = m_page.findChild<QWidget*>(QString("ExCtrlButton%1").arg(std::max(0, index))))
            button->setFocus(Qt::TabFocusReason);
        return;
    }
    QWidget* w = Widget(c);
    if (w == nullptr)
        return;
    // The button instruments know which of their buttons has that index.
    if (auto* choices = dynamic_cast<tMultipleChoiceWidget*>(w); choices != nullptr && c == tControl::AnswerButtons) {
        choices->Choices().FocusButton(std::max(0, index));
        return;
    }
    if (auto* qualities = dynamic_cast<tChordQualityWidget*>(w); qualities != nullptr && c == tControl::ChordQuality) {
        qualities->Qualities().FocusButton(std::max(0, index));
        return;
    }
    if (auto* keys = dynamic_cast<tSolfegeWidget*>(w); keys != nullptr && c == tControl::Solfege) {
        keys->Keyboard().FocusButton(std::max(0, index));
        return;
    }
    // The control buttons: their button of that index.
    const QList<QWidget*> buttons = w->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    QWidget* target = w;
    if (index >= 0 && index < buttons.size() && buttons[index]->focusPolicy() != Qt::NoFocus)
        target = buttons[index];
    target->setFocus(Qt::TabFocusReason);
}

void tQtAnswerPage::RepaintInfoIcon()
{
    if (QWidget* w = Widget(tControl::InfoIcon))
        w->update();
}
