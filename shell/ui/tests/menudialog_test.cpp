/*
 * Checks the home screen's dialog by itself: the fixture gives it a training mode, a message queue
 * and a receiver in the main window's place. The tests click, resize, hover or tick the dialog and
 * then read its widgets, or grab them as pictures and look at single pixels. What Begin posts
 * waits in the queue until a test delivers it to the receiver. The dialog is mostly not shown, so
 * sizes and layout steps that a visible window gets by itself are set by hand. Language texts and
 * cursors are shared beyond one dialog, so tests set the ones they need.
 */
#include "shell/ui/menudialog.h"

#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QTest>

#include <algorithm>
#include <cstdlib>

#include <gtest/gtest.h>

#include "core/coursestates.h"
#include "core/globaltexts.h"
#include "core/ui/pictures.h"
#include "instruments/ui/checkradio.h"
#include "instruments/ui/cursors.h"
#include "platform/langtexts.h"
#include "platform/messages.h"
#include "shell/ui/application.h"
#include "shell/ui/cursors.h"
#include "shell/ui/tests/test_app.h"

namespace {

// Keeps the message number and its first parameter in order of arrival, so a test can check both
// what came and how often. The second parameter is dropped.
struct Receiver final : Messages::IMessageReceiver {
    std::vector<std::pair<unsigned, std::intptr_t>> got;
    void HandleMessage(unsigned message, std::intptr_t wParam, std::intptr_t) override { got.emplace_back(message, wParam); }
};

// The order of the members matters: queue, poster, receiver and mode are built before the dialog
// and destroyed after it, so the pointers the dialog holds stay good for its whole life.
class MenuDialogTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Qt needs its application object before the first widget. The dialog is a member of the
        // fixture, so the constructor would be too late for this.
        EnsureTestApplication();
    }
    MenuDialogTest() : poster(queue)
    {
        SetLangText(5264, "Free practice");
        SetLangText(5258, "Begin");
        // The dialog itself is built before this body runs, so it gets its mode and texts here,
        // and RefreshTrainingModes comes last to work from them.
        dialog.SetMode(&mode);
        dialog.resize(1200, 900);
        dialog.RefreshTrainingModes();
    }

    Messages::MessageQueue queue;
    Messages::ScopedMessagePoster poster;
    Receiver main;
    tCXCurrentMode mode;
    tMenuDialog dialog{&main, nullptr};
};

TEST_F(MenuDialogTest, FreePracticeOffersEveryAreaAndBeginPostsTheClickedOne)
{
    // Standard and jazz are missing here: free practice is the third mode and current.
    ASSERT_EQ(dialog.ModeButtons().size(), 3u);
    EXPECT_TRUE(dialog.ModeButtons()[2]->Checked());
    EXPECT_FALSE(dialog.ModeButtons()[0]->isEnabled());
    EXPECT_EQ(dialog.ModeButtons()[1]->y() - dialog.ModeButtons()[0]->y(), 32);
    // Areas are numbered from 1 to 14, and AreaButton takes that number, not an index from 0.
    for (int area = 1; area <= 14; ++area)
        EXPECT_TRUE(dialog.AreaButton(area)->isEnabled()) << area;
    EXPECT_TRUE(dialog.AreaButton(mode.GetCurrentExercise())->isChecked());

    dialog.AreaButton(2)->click();
    EXPECT_TRUE(dialog.AreaButton(2)->isChecked());
    EXPECT_FALSE(dialog.AreaButton(3)->isChecked());
    ASSERT_TRUE(dialog.BeginButton()->isEnabled());
    dialog.BeginButton()->click();
    // Begin posts its message and does not call the receiver, so nothing has arrived before the
    // queue is delivered.
    queue.Deliver();
    ASSERT_EQ(main.got.size(), 1u);
    EXPECT_EQ(main.got[0].first, 1026u);
    // The parameter is the number of the clicked area, 2.
    EXPECT_EQ(main.got[0].second, 2);
}

// An ordinary checkable button goes off when it is clicked again. The state is checked after each
// of two clicks, because a toggling button would be off after the first and on again after the
// second.
TEST_F(MenuDialogTest, ASecondClickOnTheChosenAreaKeepsItAndBegin)
{
    const int chosen = mode.GetCurrentExercise();
    ASSERT_TRUE(dialog.AreaButton(chosen)->isChecked());
    for (int clicks = 0; clicks < 2; ++clicks) {
        dialog.AreaButton(chosen)->click();
        EXPECT_TRUE(dialog.AreaButton(chosen)->isChecked()) << clicks;
        EXPECT_TRUE(dialog.BeginButton()->isEnabled()) << clicks;
    }
    EXPECT_EQ(mode.GetCurrentExercise(), chosen);
}

TEST_F(MenuDialogTest, PageBoxFollowsTheClientSize)
{
    dialog.resize(1280, 1024);
    // A window that is not shown gets no resize events from Qt, so the panel is sized by hand and
    // FormResize is called directly.
    dialog.Panel1()->resize(1280, 1024);
    dialog.FormResize();
    QWidget* box = dialog.Panel1()->findChild<QWidget*>("PaintBox_Backgroundbox");
    ASSERT_NE(box, nullptr);
    // Centred with whole numbers: a box 1000 wide would stand at (1280 - 1000) / 2 = 140.
    EXPECT_EQ(box->x(), (1280 - box->width()) / 2);
    EXPECT_GE(box->y(), 80);
    QWidget* begin = dialog.BeginButton();
    // Begin is placed from the box's corner, not the dialog's, so it has to move along when the
    // box is centred anew.
    EXPECT_EQ(begin->x(), box->x() + 805);
    EXPECT_EQ(begin->y(), box->y() + 545);
}

TEST_F(MenuDialogTest, TeacherPanelCoversAStillBoard)
{
    dialog.UpdateTeacherPanel(true, 2);
    QWidget* panel = dialog.Panel1()->findChild<QWidget*>("Panel_Teacher");
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->isHidden());
    EXPECT_EQ(panel->geometry(), dialog.InfoBoard()->geometry());
    EXPECT_EQ(dialog.ScrollerTag(), 2);
    // The position is noted once the panel is up; twenty ticks by hand must then leave both line
    // and offset where they are.
    const int first = dialog.FirstVisibleLine;
    const int offset = dialog.ScrollOffset;
    for (int i = 0; i < 20; ++i)
        dialog.ScrollerTick();
    EXPECT_EQ(dialog.FirstVisibleLine, first);
    EXPECT_EQ(dialog.ScrollOffset, offset);
    EXPECT_FALSE(dialog.Scroller()->isActive());
    dialog.UpdateTeacherPanel(true, 1);
    EXPECT_TRUE(panel->isHidden());
}

TEST_F(MenuDialogTest, HoveredAreaSevenIconIsHigher)
{
    // Area 7 is entry 6 of the list, so at least seven pictures are needed; without them there is
    // nothing to measure.
    const std::vector<QPixmap> icons = Pictures::LoadImageList("MenudlgPngImages");
    if (icons.size() < 7)
        GTEST_SKIP() << "no area pictures";
    // Hovers the area, then searches the top 40 rows of the painted board for the first pixel that
    // is not white. -1 means the board stayed empty there.
    auto firstInkRow = [&](int area) {
        dialog.Hover(area);
        const QImage image = dialog.InfoBoard()->grab().toImage();
        for (int y = 0; y < 40; ++y)
            for (int x = 20; x < 120; ++x)
                if (image.pixelColor(x, y) != QColor(Qt::white))
                    return y;
        return -1;
    };
    // Each icon's own first ink row, then the board's.
    auto ownRow = [&](int area) {
        const QImage icon = icons[static_cast<std::size_t>(area - 1)].toImage();
        for (int y = 0; y < icon.height(); ++y)
            for (int x = 0; x < icon.width(); ++x)
                if (qAlpha(icon.pixel(x, y)) > 0 && QColor(icon.pixel(x, y)) != QColor(Qt::white))
                    return y;
        return -1;
    };
    // Taking off the icon's own empty rows leaves the height at which it is drawn: 6 for area 7
    // against 10 for area 2, so 4 pixels higher.
    EXPECT_EQ(firstInkRow(7) - ownRow(7), 6);
    EXPECT_EQ(firstInkRow(2) - ownRow(2), 10);
}

// The help link shows the program's hand, also one installed after the
// window was made (the start-up loads the cursor pictures late).
TEST_F(MenuDialogTest, HelpLinkTakesTheProgramsHandOnEntry)
{
    auto* link = dialog.findChild<QLabel*>("Label_WhatExerciseToChoose");
    ASSERT_NE(link, nullptr);
    // The cursor table is shared with the rest of the program, so the present hand is kept and put
    // back once the link's new cursor has been copied.
    const QCursor previous = InstrumentCursors::CursorFor(Cursors::crHandPoint);
    EXPECT_EQ(link->cursor().shape(), previous.shape());
    QPixmap picture(32, 32);
    picture.fill(Qt::red);
    InstrumentCursors::RegisterCursor(Cursors::crHandPoint, QCursor(picture, 9, 4));
    // No mouse is moved in the test, so the entry is sent by hand. The unusual hot spot 9, 4 then
    // tells the new hand from the old.
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(link, &enter);
    const QCursor shown = link->cursor();
    InstrumentCursors::RegisterCursor(Cursors::crHandPoint, previous);
    EXPECT_EQ(shown.shape(), Qt::BitmapCursor);
    EXPECT_EQ(shown.hotSpot(), QPoint(9, 4));
}

// An area's hint says why it is not offered: it shows only while the area is disabled.
TEST_F(MenuDialogTest, AreaHintShowsOnlyWhileTheAreaIsDisabled)
{
    QToolButton* button = dialog.AreaButton(5);
    button->setToolTip("Not part of the course");
    dialog.show();
    auto hintShown = [&] {
        QToolTip::hideText();
        const QPoint at(10, 10);
        QHelpEvent event(QEvent::ToolTip, at, button->mapToGlobal(at));
        QApplication::sendEvent(button, &event);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    // The enabled case goes first: Qt takes a hint down after a short delay, so one left from the
    // disabled case could still be visible and pass for a new one.
    ASSERT_TRUE(button->isEnabled());
    EXPECT_EQ(hintShown(), "");
    button->setEnabled(false);
    EXPECT_EQ(hintShown(), "Not part of the course");
    QToolTip::hideText();
}

// Each band behind a group of areas carries its caption at its right edge.
TEST_F(MenuDialogTest, EachAreaBandCarriesItsCaption)
{
    for (int id = 5245; id <= 5248; ++id)
        SetLangText(id, "Group");
    QWidget* background = dialog.Panel1()->findChild<QWidget*>("PaintBox_ExerciseBackground");
    ASSERT_NE(background, nullptr);
    const QImage image = background->grab().toImage();
    // Band tops: 14 above the first button of the interval, chord, rhythm and melody groups.
    for (const int top : {0, 113 - 14, 239 - 14, 364 - 14}) {
        // The tops come to 0, 99, 225 and 350. The band's own colour is taken near its left edge,
        // and any other colour counts as ink.
        const QColor band = image.pixelColor(5, top + 2);
        int ink = 0;
        for (int y = top + 1; y < top + 14; ++y)
            for (int x = image.width() - 60; x < image.width() - 5; ++x)
                ink += image.pixelColor(x, y) != band;
        EXPECT_GT(ink, 10) << "band at " << top;
        // Nothing right of the 5-pixel margin.
        for (int y = top + 1; y < top + 14; ++y)
            for (int x = image.width() - 4; x < image.width(); ++x)
                EXPECT_EQ(image.pixelColor(x, y), band) << x << "," << y;
    }
}

TEST_F(MenuDialogTest, HelpLinkOpensTheHomeScreensHelpPage)
{
    std::vector<int> topics;
    dialog.ShowHelpTopic = [&](int topic) { topics.push_back(topic); };
    auto* link = dialog.findChild<QLabel*>("Label_WhatExerciseToChoose");
    ASSERT_NE(link, nullptr);
    link->setText("Which exercise?");
    // The label takes the size of its new text, so the click at 3, 3 lands inside it.
    link->adjustSize();
    QTest::mouseClick(link, Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_EQ(topics, std::vector<int>{10019});
}

// Hovering shows wrapped lines before the board has started, and for a
// teacher it never starts: the lines must not overlap.
TEST_F(MenuDialogTest, HoverLinesStandApartBeforeTheBoardStarts)
{
    // Measured on a fresh dialog, without starting the board. The sample has capitals and
    // descenders, so its box is about as tall as a line gets.
    const QFontMetrics metrics(dialog.InfoBoard()->font());
    EXPECT_GE(dialog.LineHeight, metrics.boundingRect("XygHq").height());
}

TEST_F(MenuDialogTest, DisplayFontReachesHeadingsLessonLabelsLinkAndBoard)
{
    QFont font("DejaVu Serif");
    font.setPointSize(13);
    dialog.ApplyFonts(font);
    QWidget* page = dialog.Panel1();
    struct Case {
        const char* name;
        int pointSize;   // 0: as it was
        bool bold;
    };
    // The two headings are 3 points larger than the display font, 13 + 3 = 16; the others take its
    // 13 as it is.
    for (const Case& c : {Case{"Label_TrainingMode", 16, false}, Case{"Label_ExerciseArea", 16, false},
                          Case{"Label_Group", 13, true}, Case{"Label_Lessons", 13, true},
                          Case{"Label_LessonInfo", 13, true}, Case{"Label_Info", 13, false},
                          Case{"ListBox_LessonItems", 13, false}, Case{"ComboBox_LessonGroups", 13, false},
                          Case{"PaintBox_InfoBoard", 13, false}}) {
        QWidget* w = page->findChild<QWidget*>(c.name);
        ASSERT_NE(w, nullptr) << c.name;
        EXPECT_EQ(w->font().family(), font.family()) << c.name;
        EXPECT_EQ(w->font().pointSize(), c.pointSize) << c.name;
        EXPECT_EQ(w->font().bold(), c.bold) << c.name;
    }
    // The help link takes only the family: it stays underlined.
    auto* link = page->findChild<QLabel*>("Label_WhatExerciseToChoose");
    EXPECT_EQ(link->font().family(), font.family());
    EXPECT_TRUE(link->font().underline());
}

// Lesson rows are numbered from 1, the numbers right-aligned at 18 pixels,
// the area's icon and the name after them.
TEST_F(MenuDialogTest, LessonRowsAreNumberedFromOneRightAlignedAt18)
{
    auto* list = dialog.Panel1()->findChild<QListWidget*>("ListBox_LessonItems");
    ASSERT_NE(list, nullptr);
    // Ten rows, so that the last one has a number of two digits to compare with the first.
    for (int i = 0; i < 10; ++i)
        dialog.AddLessonRow(2, "Lesson");
    list->resize(250, 400);
    list->parentWidget()->show();
    dialog.show();
    // Item positions are normally worked out later; this forces them now, before the picture and
    // the rectangles are taken.
    list->doItemsLayout();
    const QImage image = list->viewport()->grab().toImage();
    const QColor base = image.pixelColor(1, 1);
    // Goes through the first 20 columns of a row and gives the first and last that hold ink,
    // counted from the row's left edge. One differing pixel is enough for a column, and a row
    // without ink gives -1 for both.
    auto inkColumns = [&](int row) {
        const QRect r = list->visualItemRect(list->item(row));
        int first = -1;
        int last = -1;
        for (int x = r.left(); x < r.left() + 20; ++x)
            for (int y = r.top(); y <= r.bottom(); ++y)
                if (image.pixelColor(x, y) != base) {
                    first = first < 0 ? x - r.left() : first;
                    last = x - r.left();
                    break;
                }
        return std::pair{first, last};
    };
    const auto [oneLeft, oneRight] = inkColumns(0);
    const auto [tenLeft, tenRight] = inkColumns(9);
    EXPECT_LE(oneRight, 18);
    // The lower bound also catches a row without a number, whose result would be -1.
    EXPECT_GE(oneRight, 15);
    EXPECT_NEAR(tenRight, oneRight, 1) << "both end at the same column";
    EXPECT_LT(tenLeft, oneLeft) << "\"10\" is wider than \"1\"";
    EXPECT_EQ(list->item(0)->text(), "Lesson") << "the number is drawn, not part of the name";
}

}  // namespace

// The board's last paragraphs come to rest above the help link: its text
// and the link never share a line.
TEST_F(MenuDialogTest, TheBoardAtRestEndsAboveTheHelpLink)
{
    auto* link = dialog.findChild<QLabel*>("Label_WhatExerciseToChoose");
    ASSERT_NE(link, nullptr);
    link->setText("Which exercise should I choose?");
    QFont font = dialog.font();
    font.setPointSize(12);   // a display font as large as users choose
    // Font and layout are settled before the lines are built, so the lines belong to the sizes
    // that are measured below.
    dialog.ApplyFonts(font);
    dialog.FormResize();
    // The place in the list is the paragraph's number, and the ones not named here stay empty.
    std::vector<std::string> entries(11);
    entries[1] = "Welcome to Cantorix";
    entries[2] = "Cantorix trains your ear with fourteen kinds of exercises.";
    entries[8] = "To begin, choose a training mode and an exercise area, then click Begin.";
    entries[9] = "Or click Open Course to follow a course of your choice lesson by lesson.";
    entries[10] = "Press F1 at any time to read the help for the window you are in.";
    dialog.BuildInfoBoardLines(entries);
    dialog.StartInfoBoard();
    // Ticks by hand, without waiting for the timer. The limit keeps a board that never comes to
    // rest from hanging the test; the check after the loop reports it.
    for (int i = 0; i < 20000 && dialog.Scroller()->isActive(); ++i)
        dialog.ScrollerTick();
    EXPECT_FALSE(dialog.Scroller()->isActive());
    EXPECT_GE(dialog.FirstVisibleLine, dialog.ScrollStopLine);
    EXPECT_FALSE(link->isHidden());
    const QWidget* board = dialog.InfoBoard();
    const int rows = static_cast<int>(dialog.InfoBoardLines.size()) - dialog.FirstVisibleLine;
    const int textBottom = board->y() + rows * dialog.LineHeight;
    EXPECT_LE(textBottom, link->y()) << rows << " rows of " << dialog.LineHeight;
    EXPECT_LE(link->y() + link->sizeHint().height(), board->y() + board->height());
    // Paragraph 8 starts the board at rest: none of its lines scrolled away.
    ASSERT_LT(dialog.FirstVisibleLine, static_cast<int>(dialog.InfoBoardLines.size()));
    // The check before keeps this start inside the list. Blank lines ahead of the paragraph are
    // skipped, so the first line with text has to be the one that begins paragraph 8.
    const auto first = std::find_if(dialog.InfoBoardLines.begin() + dialog.FirstVisibleLine, dialog.InfoBoardLines.end(),
                                    [](const std::string& line) { return !line.empty(); });
    ASSERT_NE(first, dialog.InfoBoardLines.end());
    EXPECT_EQ(first->rfind("To begin", 0), 0u) << *first;
}
