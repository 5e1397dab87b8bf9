#include "courses/ui/courseclipboard.h"

#include <QApplication>
#include <QClipboard>

#include <cstdlib>

#include <gtest/gtest.h>

namespace {

QApplication& App()
{
    static int argc = 1;
    static char name[] = "courses_ui_tests";
    static char* argv[] = {name, nullptr};
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static QApplication* app = new QApplication(argc, argv);   // lives to the end of the process
    return *app;
}

}  // namespace

TEST(CourseClipboard, TextGoesThroughTheApplicationClipboard)
{
    (void)App();
    tQtCourseClipboard clipboard;
    const std::string text = "[****] K\xC3\xBCrs\n***\n";
    clipboard.SetText(text);
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), text);
    QGuiApplication::clipboard()->setText("pasted");
    EXPECT_EQ(clipboard.GetText(), "pasted");
}
