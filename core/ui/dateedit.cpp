/*
 * A line edit that keeps two values: the date last set, in m_date, and the text, which the user
 * may change. GetDate parses the text, while SetDate writes both and then notifies.
 */
#include "core/ui/dateedit.h"

#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionFrame>

#include "core/datelocale.h"

TDateTimePicker::TDateTimePicker(QWidget* parent) : QLineEdit(parent), m_date(DateLocale::Now())
{
    resize(186, 21);
    // Shown from the start, so that GetDate of an untouched box reads a date.
    setText(QString::fromStdString(DateLocale::DateToLocalText(m_date)));
}

double TDateTimePicker::GetDate() const
{
    return DateLocale::LocalTextToDate(text().toStdString());
}

void TDateTimePicker::SetDate(double value)
{
    if (value == m_date)
        return;
    // Stored before OnChange runs, so a handler sees the new date, and one that sets the same date
    // again returns at once instead of recursing.
    m_date = value;
    setText(QString::fromStdString(DateLocale::DateToLocalText(value)));
    if (OnChange)
        OnChange(this);
}

QSize TDateTimePicker::minimumSizeHint() const
{
    // Two-digit day and month and a four-digit year, in the locale's order.
    const QString widest = QString::fromStdString(DateLocale::DateToLocalText(DateLocale::EncodeDateTime({2000, 12, 28})));
    QString text = widest;
    // Measures each digit as a zero, plus one spare: a text such as "28.12.2000" is sized as
    // "00.00.00000".
    text.replace(QRegularExpression("[0-9]"), "0");
    const QMargins margins = textMargins();
    QStyleOptionFrame option;
    initStyleOption(&option);
    const int width = fontMetrics().horizontalAdvance(text + "0") + margins.left() + margins.right();
    const QSize content(width, QLineEdit::minimumSizeHint().height());
    return style()->sizeFromContents(QStyle::CT_LineEdit, &option, content, this).expandedTo(QLineEdit::minimumSizeHint());
}

QSize TDateTimePicker::sizeHint() const { return minimumSizeHint().expandedTo(QSize(0, QLineEdit::sizeHint().height())); }
