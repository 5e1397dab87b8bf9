/*
 * Turns space bar, Tab and mouse events into questions to the rules object m_rules and carries out
 * the action each one returns. Every input handler follows the same path: it passes the event's
 * facts to m_rules, and Run sends the resulting tap to the main view's clap manager or the
 * resulting cycle step to the tab handler. The input handlers request no repaint themselves;
 * SetAnimation tells the rules that a tap starts or ends and then repaints, and paintEvent asks
 * the rules which picture to show.
 */
#include "exercises/ui/clappad.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>

#include "core/ui/pictures.h"
#include "exercises/exbases.h"
#include "exercises/kernel.h"
#include "exercises/view.h"

using ClapPad::tPadAction;

namespace {

constexpr int kLeft = 8;
constexpr int kTop = 2;
constexpr int kWidth = 40;
constexpr int kHeight = 42;
constexpr int kPictureX = 2;
constexpr int kPictureY = 1;

}  // namespace

tClapControl::tClapControl(QWidget* parent) : QWidget(parent)
{
    setObjectName("ClapPad");
    setGeometry(kLeft, kTop, kWidth, kHeight);
    setFocusPolicy(Qt::StrongFocus);
    // Qt no longer erases the widget before painting, so paintEvent has to fill the whole
    // rectangle before it draws anything else.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_background = Pictures::LoadPicture("Image_BackgroundTop");
    m_pictures = Pictures::LoadImageList("ClapPNGImages");
}

void tClapControl::SetAnimation(bool active)
{
    m_rules.SetAnimation(active);
    update();
}

void tClapControl::SetBackground(const QPixmap& picture)
{
    m_background = picture;
    update();
}

void tClapControl::SetPictures(std::vector<QPixmap> pictures)
{
    m_pictures = std::move(pictures);
    update();
}

bool tClapControl::ClapExerciseCurrent()
{
    // With no kernel or no current exercise the answer is false, since dynamic_cast of a null
    // pointer gives null.
    return TalKernel && dynamic_cast<tClapExercise*>(TalKernel->CurrentExercise()) != nullptr;
}

void tClapControl::Run(tPadAction action)
{
    IViewClapManager* manager = ExerciseViews::MainView().ClapManager;
    switch (action) {
    case tPadAction::TapDown:
        // Without a clap manager the tap is dropped.
        if (manager)
            manager->TapDown(0);
        break;
    case tPadAction::TapUp:
        if (manager)
            manager->TapUp(0);
        break;
    case tPadAction::CycleForward:
    case tPadAction::CycleBackward:
        // The kind is 0 and the start -1 for both directions; only the forward flag differs.
        if (m_tabHandler)
            m_tabHandler(0, action == tPadAction::CycleForward, -1);
        break;
    case tPadAction::None:
        break;
    }
}

bool tClapControl::event(QEvent* event)
{
    // Qt moves the focus on Tab before keyPressEvent would see it.
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            // Qt usually reports Shift+Tab as Key_Backtab; the modifier test covers a Key_Tab that
            // arrives with Shift held.
            const bool shift = key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier);
            Run(m_rules.KeyDown(ClapPad::kKeyTab, shift, key->isAutoRepeat(), ClapExerciseCurrent()));
            key->accept();
            // Returning here keeps QWidget::event from moving the focus, even when the rules
            // answer None.
            return true;
        }
    }
    return QWidget::event(event);
}

void tClapControl::keyPressEvent(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Space) {
        QWidget::keyPressEvent(event);
        return;
    }
    // A held key sends repeated presses and releases, so the auto-repeat flag goes along to let
    // the rules tell them from real ones.
    Run(m_rules.KeyDown(ClapPad::kKeySpace, false, event->isAutoRepeat(), ClapExerciseCurrent()));
    event->accept();
}

void tClapControl::keyReleaseEvent(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Space) {
        QWidget::keyReleaseEvent(event);
        return;
    }
    Run(m_rules.KeyUp(ClapPad::kKeySpace, event->isAutoRepeat()));
    event->accept();
}

void tClapControl::mousePressEvent(QMouseEvent* event)
{
    QWidget::mousePressEvent(event);
    Run(m_rules.MouseDown(ClapExerciseCurrent()));
}

void tClapControl::mouseReleaseEvent(QMouseEvent* event)
{
    QWidget::mouseReleaseEvent(event);
    Run(m_rules.MouseUp(ClapExerciseCurrent()));
}

void tClapControl::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    update();
}

void tClapControl::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    update();
}

void tClapControl::paintEvent(QPaintEvent* event)
{
    (void)event;
    QPainter painter(this);
    // The tile origin is the pad's own position, so the picture runs on seamlessly from the
    // parent's: at 8, 2 the pad's first pixel shows picture pixel 8, 2.
    if (m_background.isNull())
        painter.fillRect(rect(), palette().window());
    else
        painter.drawTiledPixmap(rect(), m_background, QPoint(x(), y()));
    // A negative index turns into a huge unsigned value, so the one size test below rejects it as
    // well as an index past the end.
    const auto index = static_cast<std::size_t>(m_rules.PictureIndex());
    if (index < m_pictures.size())
        painter.drawPixmap(kPictureX, kPictureY, m_pictures[index]);
    if (hasFocus()) {
        // A dotted frame, as the platform's focus rectangle.
        painter.setPen(QPen(palette().color(QPalette::WindowText), 1, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        // A one-pixel pen draws one pixel beyond the rectangle's size, so 40 x 42 is reduced to 39
        // x 41 to keep the right and bottom edges visible.
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}
