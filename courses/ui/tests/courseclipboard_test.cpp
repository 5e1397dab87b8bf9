/*
 * Checks that tQtCourseClipboard writes to and reads from the application's own clipboard; the
 * non-ASCII letter shows that text crosses as UTF-8.
 */
#include "courses/ui/courseclipboard.h"

#include <QApplication>
#include <QClipboard>

#include <gtest/gtest.h>

#include "instruments/ui/tests/offscreen_app.h"

TEST(CourseClipboard, TextGoesThroughTheApplicationClipboard)
{
    tQtCourseClipboard clipboard;
    const std::string text = "[****] K\xC3\xBCrs\n***\n";
    clipboard.SetText(text);
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), text);
    QGuiApplication::clipboard()->setText("pasted");
    EXPECT_EQ(clipboard.GetText(), "pasted");
}
