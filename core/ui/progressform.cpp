/*
 * Builds a fixed-size window without a close button and drives its bar in two modes: ShowText
 * makes it a marquee and SetRange gives it a measured range. ShowText resets the range, so a range
 * has to be set again after each new text.
 */
#include "core/ui/progressform.h"

#include <algorithm>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>

#include "core/dialoghelpers.h"
#include "platform/langtexts.h"

tProgressForm::tProgressForm(QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setWindowTitle(QStringLiteral("     "));
    setFixedSize(240, 75);

    m_label = new QLabel(QStringLiteral("Calculating user stats"), this);
    m_label->setGeometry(10, 1, 224, 39);
    m_label->setWordWrap(true);
    m_label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    m_bar = new QProgressBar(this);
    m_bar->setGeometry(10, 39, 217, 16);
    m_bar->setTextVisible(false);
    m_bar->setRange(0, 100);
    m_bar->setValue(0);

    // Runs last because it writes to m_label.
    FormCreate();
}

void tProgressForm::FormCreate()
{
    // Before a language file is read the text is empty; keep the design text.
    const std::string& text = LangText(DialogHelpers::kTxtProgressCaption);
    if (!text.empty())
        m_label->setText(QString::fromStdString(text));
}

void tProgressForm::ShowText(const QString& text)
{
    m_label->setText(text);
    m_bar->setRange(0, 0);   // marquee
    if (!m_placed) {
        CentreOnScreen();
        m_placed = true;
    }
    show();
    raise();
    // Lets the window paint while the caller keeps the main thread busy; other pending events are
    // delivered too, so their handlers can run inside this call.
    QCoreApplication::processEvents();
}

void tProgressForm::SetRange(int maximum, int position)
{
    // A range of 0..0 would turn the bar back into a marquee.
    const int top = std::max(maximum, 1);
    m_bar->setRange(0, top);
    // SetRange(0, 0) thus gives 0..1 at 0, and SetRange(9, 12) stops at 9.
    m_bar->setValue(std::clamp(position, 0, top));
}

void tProgressForm::CentreOnScreen()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    move(area.center() - QPoint(width() / 2, height() / 2));
}
