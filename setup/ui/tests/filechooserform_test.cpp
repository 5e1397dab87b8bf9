// The chooser's window offscreen: a click on an entry and OK return its
// path, Cancel returns nothing; the controls follow the chooser's state; the
// layout keeps its alignments at every size.

#include "setup/ui/filechooserform.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <functional>
#include <string>

#include "instruments/ui/tests/offscreen_app.h"
#include "setup/filechooserlayout.h"
#include "setup/tests/filechooser_fakes.h"

namespace {

// Runs body on the chooser window once its modal loop has started.
void WhenShown(std::function<void(TFileChooserForm&)> body)
{
    // The zero-delay timer fires only when an event loop runs, so WhenShown must be called before
    // the chooser call that blocks in its modal loop. The lambda holds its own copy of body
    // because WhenShown has returned by then.
    QTimer::singleShot(0, [body] {
        auto* form = qobject_cast<TFileChooserForm*>(QApplication::activeModalWidget());
        // A failed ASSERT leaves only this lambda, not the test. The test body goes on once the
        // chooser call returns.
        ASSERT_NE(form, nullptr);
        body(*form);
    });
}

// Finds a control by object name. A missing one is recorded as a failure but still returned as
// null, because ASSERT cannot be used in a function that returns a value.
template <class W>
W* Child(QWidget& form, const char* name)
{
    W* w = form.findChild<W*>(name);
    EXPECT_NE(w, nullptr) << name;
    return w;
}

void ClickRow(TFileChooserForm& form, int row)
{
    // visualItemRect gives viewport coordinates, so the click goes to the viewport and not to the
    // list itself. The row must exist.
    QTreeWidget* list = form.List();
    const QRect rect = list->visualItemRect(list->topLevelItem(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
}

class FileChooserWindow : public ::testing::Test {
protected:
    FileChooserWindow()
    {
        // The two files give the setup list exactly two rows, so row 1 is second.tal in the tests
        // that click by number.
        ChooserWorld::Write(world.user + "first.tal", "");
        ChooserWorld::Write(world.user + "second.tal", "");
        InstallFileChooserForms();
    }
    ChooserWorld world;
};

TEST_F(FileChooserWindow, ClickedSetupFileIsReturnedAfterOk)
{
    WhenShown([](TFileChooserForm& form) {
        ASSERT_EQ(form.List()->topLevelItemCount(), 2);
        EXPECT_TRUE(form.List()->isHeaderHidden()) << "setup files are a plain list";
        QPushButton* ok = Child<QPushButton>(form, "Button_Ok");
        // Nothing is chosen yet, so OK must be disabled. The click on row 1 has to enable it,
        // because a disabled button ignores the mouse and the modal loop would stay open.
        EXPECT_FALSE(ok->isEnabled());
        ClickRow(form, 1);
        EXPECT_TRUE(ok->isEnabled());
        QTest::mouseClick(ok, Qt::LeftButton);
    });
    std::string path;
    ASSERT_TRUE(FileChList::ChooseExSetupFile(path));
    EXPECT_EQ(path, world.user + "second.tal");
}

TEST_F(FileChooserWindow, CancelReturnsNothingAndKeepsThePath)
{
    WhenShown([](TFileChooserForm& form) {
        ClickRow(form, 0);
        QTest::mouseClick(Child<QPushButton>(form, "Button_Cancel"), Qt::LeftButton);
    });
    // A non-empty start value makes a write to path on Cancel visible; an empty string could hide
    // one that cleared it.
    std::string path = "unchanged";
    EXPECT_FALSE(FileChList::ChooseExSetupFile(path));
    EXPECT_EQ(path, "unchanged");
}

TEST_F(FileChooserWindow, CourseModeShowsColumnsAndTheSavedSize)
{
    // The width has to be in the settings before the chooser opens. It is read back from column 0
    // in the window and again from the settings after OK.
    ProgramSettingsRec.SetSmallInt(kPsChooserColumns, 180);
    WhenShown([](TFileChooserForm& form) {
        EXPECT_FALSE(form.List()->isHeaderHidden());
        ASSERT_EQ(form.List()->topLevelItemCount(), 2);
        EXPECT_EQ(form.List()->topLevelItem(0)->text(0), "Alpha");
        EXPECT_EQ(form.List()->topLevelItem(1)->text(1), "b.tut");
        EXPECT_EQ(form.List()->columnWidth(0), 180);
        EXPECT_EQ(form.size(), QSize(500, 300));
        EXPECT_EQ(Child<QComboBox>(form, "ComboBox_DefaultFolders")->currentIndex(), 0);
        QLineEdit* edit = Child<QLineEdit>(form, "Edit_Filename");
        EXPECT_TRUE(edit->isVisible());
        // No row is clicked here: a typed name alone must enable OK. "Lesson" comes back with the
        // .tut ending and the $$COMMON$$ folder token in front, not as a full disk path.
        QTest::keyClicks(edit, "Lesson");
        EXPECT_TRUE(Child<QPushButton>(form, "Button_Ok")->isEnabled());
        // The window opens at 500 wide, so a stored width of 620 after OK proves that the size at
        // closing was saved.
        form.resize(620, 380);
        QTest::mouseClick(Child<QPushButton>(form, "Button_Ok"), Qt::LeftButton);
    });
    std::string path;
    ASSERT_TRUE(FileChList::ChooseCourseToSave(path));
    EXPECT_EQ(path, "$$COMMON$$/Lesson.tut");
    EXPECT_EQ(ProgramSettingsRec.WindowRect(kFileChooserRectSlot).Width(), 620);
    EXPECT_EQ(ProgramSettingsRec.SmallInt(kPsChooserColumns), 180);
}

// A long file name is shown whole, not cut at the column's default width.
TEST_F(FileChooserWindow, CourseFileNamesAreShownWhole)
{
    const std::string longName = "Cantorix Standard Course for Advanced Choir Singers.tut";
    world.AddCourse(world.common, longName, {"Long", "Ann", "", 3});
    // Set only when the long name is found. Without it the test would pass with no width checked
    // if the row were absent.
    bool checked = false;
    WhenShown([&](TFileChooserForm& form) {
        QTreeWidget* list = form.List();
        for (int row = 0; row < list->topLevelItemCount(); ++row) {
            const QString name = list->topLevelItem(row)->text(1);
            if (name.toStdString() != longName)
                continue;
            // Measured with the list's own font, so the limit follows whichever font the test
            // machine supplies.
            const int needed = list->fontMetrics().horizontalAdvance(name);
            EXPECT_GE(list->columnWidth(1), needed);
            checked = true;
        }
        QTest::mouseClick(Child<QPushButton>(form, "Button_Cancel"), Qt::LeftButton);
    });
    std::string path;
    (void)FileChList::ChooseCourseToSave(path);
    EXPECT_TRUE(checked);
}

TEST(FileChooserLayout, ControlsStayAlignedAndApartAtEverySize)
{
    using FileChooserLayout::tBox;
    // Boxes of zero width never overlap, which lets hidden controls stay in the list. The
    // comparisons are strict, so two boxes that merely share an edge, a.Right() equal to b.X,
    // count as apart.
    const auto overlap = [](const tBox& a, const tBox& b) {
        return a.W > 0 && b.W > 0 && a.X < b.Right() && b.X < a.Right() && a.Y < b.Bottom() && b.Y < a.Bottom();
    };
    struct Case {
        int w, h;
        bool save;
    };
    for (const Case k : {Case{420, 230, true}, Case{100, 50, true}, Case{800, 600, false}, Case{1200, 400, true}}) {
        const auto l = FileChooserLayout::Layout(k.w, k.h, k.save, 60, 90);
        // The expected edges start from the width after the minimum is applied: a window asked for
        // below kFileChooserMinWidth must be laid out as if it had that width.
        const int w = std::max(k.w, kFileChooserMinWidth);
        EXPECT_EQ(l.Ok.Right(), w - FileChooserLayout::kMargin);
        EXPECT_EQ(l.Cancel.Right(), l.Ok.X - 8);
        EXPECT_EQ(l.Browse.Right(), w - 14);
        EXPECT_EQ(l.Path.Right(), l.Browse.X - 4);
        EXPECT_EQ(l.Help.X, l.List.X) << "Help sits at the list's left edge";
        EXPECT_EQ(l.ToolBar.Right(), l.List.Right());
        EXPECT_GT(l.List.H, 40) << k.w << "x" << k.h;
        const tBox boxes[] = {l.GoToLabel, l.Folders, l.ToolBar, l.List, l.FileNameLabel, l.FileName,
                              l.Path, l.Browse, l.Help, l.Cancel, l.Ok};
        // Starting j at i + 1 tests each pair once: 11 boxes give 55 pairs for each window size.
        for (std::size_t i = 0; i < std::size(boxes); ++i)
            for (std::size_t j = i + 1; j < std::size(boxes); ++j)
                EXPECT_FALSE(overlap(boxes[i], boxes[j])) << i << " and " << j << " at " << k.w << "x" << k.h;
        // The name field has a width only when saving. In the 800 x 600 case it is 0, so the
        // overlap test above skips it.
        EXPECT_EQ(l.FileName.W > 0, k.save);
    }
}

}  // namespace
