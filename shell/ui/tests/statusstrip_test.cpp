#include "shell/ui/statusstrip.h"

#include <QAction>
#include <QApplication>
#include <QHelpEvent>
#include <QTest>
#include <QToolButton>
#include <QToolTip>

#include <gtest/gtest.h>

#include "shell/ui/tests/test_app.h"

namespace {

// A course lesson's goal is a sentence wider than the strip's middle column:
// it ends in an ellipsis within the label and its hint tells all of it.
TEST(StatusStrip, ALessonGoalWiderThanItsColumnEndsInAnEllipsisAndHintsTheWhole)
{
    EnsureTestApplication();
    tStatusStrip strip;
    strip.resize(1050, 75);
    strip.show();
    auto* goal = strip.findChild<tStripLabel*>("Label_LessonInfo2");
    ASSERT_NE(goal, nullptr);

    const QString sentence = "Answer 10 questions correctly, plus 5 extra, to complete this lesson.";
    goal->setText(sentence);
    const QString shown = goal->ShownText();
    EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
    EXPECT_LE(QFontMetrics(goal->ShownFont()).horizontalAdvance(shown), goal->contentsRect().width());
    EXPECT_TRUE(sentence.startsWith(shown.left(shown.size() - 1)));
    EXPECT_EQ(goal->text(), sentence);

    QHelpEvent hint(QEvent::ToolTip, QPoint(4, 4), goal->mapToGlobal(QPoint(4, 4)));
    QApplication::sendEvent(goal, &hint);
    EXPECT_EQ(QToolTip::text(), sentence);
    QToolTip::hideText();

    goal->setText("Answer 3.");   // fits: shown as it is
    EXPECT_EQ(goal->ShownText(), "Answer 3.");
}

// On a screen 1440 pixels wide the goal of a lesson with extra questions is
// shown whole, set smaller, not cut before its end.
TEST(StatusStrip, ALessonGoalIsShownWholeOnAWideScreen)
{
    EnsureTestApplication();
    tStatusStrip strip;
    strip.CurrentExercise = [] { return 1; };
    strip.resize(1440, 75);
    strip.show();
    strip.LayoutStatusPanel();
    auto* goal = strip.findChild<tStripLabel*>("Label_LessonInfo2");
    ASSERT_NE(goal, nullptr);
    QFont small = goal->font();
    small.setPointSizeF(small.pointSizeF() - 1);   // as the program sets it
    goal->setFont(small);
    for (const QString sentence : {QStringLiteral("Answer 10 questions correctly, plus 20 extra, to complete this lesson."),
                                   QStringLiteral("Answer 30 questions correctly, plus 120 extra, to complete this lesson.")}) {
        goal->setText(sentence);
        EXPECT_EQ(goal->ShownText(), sentence) << "label " << goal->contentsRect().width() << " wide";
        EXPECT_LE(QFontMetrics(goal->ShownFont()).horizontalAdvance(sentence), goal->contentsRect().width());
        EXPECT_GE(goal->ShownFont().pointSizeF(), 6.0);
    }
}

// The longest area name is set a little smaller and shown whole, not cut.
TEST(StatusStrip, TheLongestAreaNameIsShownWhole)
{
    EnsureTestApplication();
    tStatusStrip strip;
    strip.CurrentExercise = [] { return 7; };
    strip.resize(1050, 75);
    strip.show();
    strip.LayoutStatusPanel();
    auto* name = strip.findChild<tStripLabel*>("Label_ExerciseName");
    ASSERT_NE(name, nullptr);
    name->setText("Chord Inversion Identification");
    EXPECT_EQ(name->ShownText(), name->text());
    EXPECT_LE(QFontMetrics(name->ShownFont()).horizontalAdvance(name->text()), name->contentsRect().width());
    EXPECT_TRUE(name->ShownFont().bold());
}

// The results button runs the results action and follows its state; the
// action is not put on the button, so its shortcut is not doubled.
TEST(StatusStrip, TheResultsButtonRunsTheResultsActionAndFollowsIt)
{
    EnsureTestApplication();
    tStatusStrip strip;
    strip.resize(1050, 75);
    strip.show();
    QAction results("Results");
    results.setShortcut(QKeySequence("Ctrl+R"));
    results.setEnabled(false);
    QAction highScore("High score");
    highScore.setVisible(false);
    int ran = 0;
    QObject::connect(&results, &QAction::triggered, [&ran] { ++ran; });
    strip.SetResultsActions(&results, &highScore);

    auto* button = strip.findChild<QToolButton*>("Toolb_Statistic");
    auto* high = strip.findChild<QToolButton*>("Toolb_HighScore");
    ASSERT_NE(button, nullptr);
    ASSERT_NE(high, nullptr);
    EXPECT_FALSE(button->icon().isNull());
    EXPECT_FALSE(button->isEnabled());
    EXPECT_TRUE(high->isHidden());
    results.setEnabled(true);
    EXPECT_TRUE(button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(ran, 1);
    EXPECT_TRUE(button->actions().isEmpty());
}

// The keys belong to the exercise: while a rhythm question plays and its own
// buttons are disabled, Space must not press a strip button that took the
// focus (the home button went back to the home screen).
TEST(StatusStrip, ItsButtonsTakeNoKeyboardFocus)
{
    EnsureTestApplication();
    tStatusStrip strip;
    QAction results("Results");
    QAction highScore("High score");
    QAction overview("Home");
    strip.SetResultsActions(&results, &highScore);
    strip.SetOverviewAction(&overview);
    const QList<QToolButton*> buttons = strip.findChildren<QToolButton*>();
    ASSERT_GE(buttons.size(), 3);
    for (const QToolButton* button : buttons)
        EXPECT_EQ(button->focusPolicy(), Qt::NoFocus) << button->objectName().toStdString();
}

}  // namespace
