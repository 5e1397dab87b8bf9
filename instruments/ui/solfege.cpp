/*
 * Puts a solfege keyboard model on screen as sibling widgets: a tSolfegeButtonWidget for each
 * model button, with an outline widget beneath it. The model reports a changed set of buttons
 * through OnButtonsChanged, and SyncButtons brings m_widgets in line. ButtonChanged places a
 * button's outline from the model's frame rectangle. Because the buttons live on the keyboard's
 * parent, a change of parent has to be passed on to them, and showing or hiding is passed to the
 * model.
 */
#include "instruments/ui/solfege.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPainter>

#include "instruments/ui/instrumentgraphics.h"

using InstrumentGraphics::ToQColor;

// ---- outline ----

tSolfegeOutlineWidget::tSolfegeOutlineWidget(const tSolfegeButton& button, QWidget* parent)
    : QWidget(parent), m_button(button)
{
    // The outline lies over the frame, and mouse events pass through it to what is below.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void tSolfegeOutlineWidget::paintEvent(QPaintEvent*)
{
    if (m_button.OutlineWidth() <= 0)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int w = m_button.OutlineWidth();
    p.setPen(QPen(ToQColor(m_button.OutlineColor()), w));
    p.setBrush(Qt::NoBrush);
    const int corner = std::max(2, m_button.FrameThickness() * 2);
    // The pen is centred on its path, so the rectangle shrinks by half the width: a 4 pixel
    // outline moves in by 2 and is not clipped.
    p.drawRoundedRect(QRectF(rect()).adjusted(w / 2.0, w / 2.0, -w / 2.0, -w / 2.0), corner, corner);
}

// ---- button ----

tSolfegeButtonWidget::tSolfegeButtonWidget(tSolfegeButton& button, const tCXLimitedInstrument& keyboard,
                                           QWidget* parent)
    : tFramedButtonWidget(button, keyboard, parent), m_solfege(button),
      m_outline(std::make_unique<tSolfegeOutlineWidget>(button, parent))
{
    // A virtual call from the base constructor would not reach this class's override, so the
    // outline is placed here, once it exists.
    ButtonChanged(button);
}

tSolfegeButtonWidget::~tSolfegeButtonWidget() = default;

void tSolfegeButtonWidget::Rehost(QWidget* parent)
{
    m_outline->setParent(parent);
    SetHostParent(parent);
}

void tSolfegeButtonWidget::ButtonChanged(tFramedButton& button)
{
    tFramedButtonWidget::ButtonChanged(button);
    if (!m_outline)
        return;
    const tRect r = button.FrameRect();
    m_outline->setGeometry(r.Left, r.Top, r.Width(), r.Height());
    // Without a parent the outline would open as a window of its own.
    m_outline->setVisible(parentWidget() && button.Visible() && m_solfege.OutlineWidth() > 0);
    // stackUnder works between siblings, so outline and button must share a parent, which Rehost
    // sees to.
    m_outline->stackUnder(this);
    m_outline->update();
}

void tSolfegeButtonWidget::keyReleaseEvent(QKeyEvent* event)
{
    // A held key sends repeated releases; the model hears only of the real one.
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat())
        m_solfege.KeyUp(vkSpace, 0);
    tFramedButtonWidget::keyReleaseEvent(event);
}

// ---- keyboard ----

tSolfegeWidget::tSolfegeWidget(QWidget* parent) : tFramedInstrumentWidget(std::make_unique<tCXSolfegeKeyboard>(), parent)
{
    Keyboard().OnButtonsChanged = [this] { SyncButtons(); };
}

tSolfegeWidget::~tSolfegeWidget()
{
    // Callback and widgets go before the base class frees the model, to whose buttons the widgets
    // hold references.
    Keyboard().OnButtonsChanged = nullptr;
    m_widgets.clear();
}

tSolfegeButtonWidget* tSolfegeWidget::ButtonWidget(int index) const
{
    if (index < 0 || index >= static_cast<int>(m_widgets.size()))
        return nullptr;
    return m_widgets[static_cast<std::size_t>(index)].get();
}

void tSolfegeWidget::SyncButtons()
{
    // Keeps the leading widgets whose model buttons are unchanged and rebuilds the rest. If A, B,
    // C becomes A, D, then keep is 1, the widgets of B and C are destroyed and one for D is made.
    tCXSolfegeKeyboard& keys = Keyboard();
    std::size_t keep = 0;
    while (keep < m_widgets.size() && static_cast<int>(keep) < keys.Count()
           && &m_widgets[keep]->Button() == keys.GetButton(static_cast<int>(keep)))
        ++keep;
    m_widgets.resize(keep);
    for (int i = static_cast<int>(keep); i < keys.Count(); ++i)
        m_widgets.push_back(std::make_unique<tSolfegeButtonWidget>(*keys.GetButton(i), keys, parentWidget()));
}

void tSolfegeWidget::PaintInterior(QPainter& painter, const QRect& rect)
{
    tFramedInstrumentWidget::PaintInterior(painter, rect);
    DrawPrompt(painter, rect.left() + 5, rect.top() + 1);   // in the interior, below the frame
}

void tSolfegeWidget::changeEvent(QEvent* event)
{
    tFramedInstrumentWidget::changeEvent(event);
    if (event->type() == QEvent::ParentChange)
        for (const auto& w : m_widgets)
            w->Rehost(parentWidget());
}

void tSolfegeWidget::setVisible(bool visible)
{
    tFramedInstrumentWidget::setVisible(visible);
    Keyboard().SetVisible(visible);
}

void tSolfegeWidget::showEvent(QShowEvent* event)
{
    tFramedInstrumentWidget::showEvent(event);
    // Shown or hidden together with a parent, the widget gets these events without a call to
    // setVisible, so the model is told here too.
    Keyboard().SetVisible(true);
}

void tSolfegeWidget::hideEvent(QHideEvent* event)
{
    tFramedInstrumentWidget::hideEvent(event);
    Keyboard().SetVisible(false);
}
