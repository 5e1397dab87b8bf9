#include "core/ui/dateedit.h"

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
    m_date = value;
    setText(QString::fromStdString(DateLocale::DateToLocalText(value)));
    if (OnChange)
        OnChange(this);
}
