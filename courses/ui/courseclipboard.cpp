/*
 * Moves text between UTF-8 strings and Qt's clipboard; with no clipboard object, reading gives an
 * empty string and writing does nothing.
 */
#include "courses/ui/courseclipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QString>

std::string tQtCourseClipboard::GetText()
{
    const QClipboard* clipboard = QGuiApplication::clipboard();
    return clipboard ? clipboard->text().toStdString() : std::string();
}

void tQtCourseClipboard::SetText(const std::string& text)
{
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setText(QString::fromStdString(text));
}
