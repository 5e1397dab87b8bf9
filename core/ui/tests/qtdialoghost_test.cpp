/*
 * Tests the Qt dialog host, its progress window and the widget placement routines against real
 * widgets on the offscreen platform. Most dialogs are only built and then inspected, so nothing
 * blocks; the one box that runs is answered by a timer from inside its event loop. The application
 * is created by a global environment before the first test and destroyed after the last.
 */
#include "core/ui/qtdialoghost.h"

#include <cstdlib>

#include <QApplication>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include <gtest/gtest.h>

#include "core/ui/placement.h"
#include "core/ui/progressform.h"
#include "platform/langtexts.h"

using namespace DialogHelpers;

namespace {

class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        static int argc = 1;
        static char name[] = "core_ui_tests";
        static char* argv[] = {name, nullptr};
        // Built here rather than during static initialisation, after the platform is chosen. argc
        // and argv are static because QApplication refers to them as long as it lives.
        m_app = std::make_unique<QApplication>(argc, argv);
    }
    // Destroys the application while the test program is still running, not during static
    // destruction.
    void TearDown() override { m_app.reset(); }

private:
    std::unique_ptr<QApplication> m_app;
};

// The initialiser registers the environment before main runs the tests; the variable only gives
// that call a place. GoogleTest takes ownership of the object, so it is not deleted here.
const auto* const g_env = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

std::string S(const QString& text) { return text.toStdString(); }

}  // namespace

TEST(QtDialogHost, FilterConversion)
{
    struct Case { const char* in; const char* out; };
    // Rows cover a single pair, several patterns with a space after the semicolon, two pairs, a
    // description without patterns, and an empty filter, which gives no filter at all.
    const Case cases[] = {
        {"Cantorix 6.1|*.tut", "Cantorix 6.1 (*.tut)"},
        {"MusicXML|*.xml; *.mxl", "MusicXML (*.xml *.mxl)"},
        {"Text|*.txt|All|*.*", "Text (*.txt);;All (*.*)"},
        {"Lonely description", "Lonely description (*)"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(S(QtDialogHost::ToQtFilter(c.in)), c.out) << c.in;
}

TEST(QtDialogHost, FileDialogFollowsRequest)
{
    FileDialogRequest save;
    save.save = true;
    // Without ofOverwritePrompt the dialog must carry DontConfirmOverwrite; adding the flag
    // further down must remove it.
    save.options = ofPathMustExist;   // no overwrite prompt
    save.filter = "Cantorix 6.1|*.tut";
    save.defaultExt = "tut";
    save.initialFolder = "/tmp";
    save.fileName = "lesson.tut";
    save.title = "Save course";
    const auto s = QtDialogHost::BuildFileDialog(save, nullptr);
    EXPECT_EQ(s->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(s->defaultSuffix(), "tut");
    EXPECT_EQ(s->nameFilters(), QStringList{"Cantorix 6.1 (*.tut)"});
    EXPECT_TRUE(s->testOption(QFileDialog::DontConfirmOverwrite));
    EXPECT_EQ(s->directory().absolutePath(), "/tmp");
    EXPECT_EQ(s->windowTitle(), "Save course");

    save.options |= ofOverwritePrompt;
    EXPECT_FALSE(QtDialogHost::BuildFileDialog(save, nullptr)->testOption(QFileDialog::DontConfirmOverwrite));

    FileDialogRequest open;
    // save stays at its default here, and the accept mode checked below shows that this means an
    // open dialog.
    open.multiSelect = true;
    open.filter = "MusicXML|*.xml; *.mxl";
    const auto o = QtDialogHost::BuildFileDialog(open, nullptr);
    EXPECT_EQ(o->acceptMode(), QFileDialog::AcceptOpen);
    EXPECT_EQ(o->fileMode(), QFileDialog::ExistingFiles);
    open.multiSelect = false;
    EXPECT_EQ(QtDialogHost::BuildFileDialog(open, nullptr)->fileMode(), QFileDialog::ExistingFile);
}

TEST(QtDialogHost, MessageBoxButtonsIconAndTexts)
{
    struct Case { int flags; QMessageBox::StandardButtons buttons; QMessageBox::Icon icon; QMessageBox::StandardButton def; };
    // 52 is 0x34: button set 4, icon 0x30 and default index 0. The last row asks for index 7 among
    // two buttons, which falls back to OK, and sets no icon bits.
    const Case cases[] = {
        {52, QMessageBox::Yes | QMessageBox::No, QMessageBox::Warning, QMessageBox::Yes},
        {mbIconInformation, QMessageBox::Ok, QMessageBox::Information, QMessageBox::Ok},
        {mbRetryCancel | mbIconError, QMessageBox::Retry | QMessageBox::Cancel, QMessageBox::Critical, QMessageBox::Retry},
        {mbYesNoCancel | mbIconQuestion | mbDefButton2, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
         QMessageBox::Question, QMessageBox::No},
        {mbOkCancel | 0x700, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::NoIcon, QMessageBox::Ok},
    };
    for (const auto& c : cases) {
        const auto box = QtDialogHost::BuildMessageBox("Heading", "More", c.flags, nullptr);
        EXPECT_EQ(box->standardButtons(), c.buttons) << c.flags;
        EXPECT_EQ(box->icon(), c.icon) << c.flags;
        // Checked before standardButton is called with it, so a missing default button ends the
        // test with a clear message.
        ASSERT_NE(box->defaultButton(), nullptr) << c.flags;
        EXPECT_EQ(box->standardButton(box->defaultButton()), c.def) << c.flags;
        EXPECT_EQ(box->text(), "Heading");
        EXPECT_EQ(box->informativeText(), "More");
    }
}

TEST(QtDialogHost, BoxShowsArrowAndRestoresCallersCursor)
{
    QtDialogHost host;
    // Stands for a caller that is busy and has set its own cursor; it must be on top again after
    // the box closes.
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    // Starts with a shape neither side uses, so the arrow seen later can only have been read while
    // the box was open.
    Qt::CursorShape during = Qt::BlankCursor;
    // Runs inside the box's own event loop, once it is up.
    QTimer::singleShot(0, [&during] {
        during = QApplication::overrideCursor()->shape();
        // The host does not hand out the box it runs, so it is found among the top-level windows.
        // The click ends exec; without it the call below would wait forever.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible())
                box->button(QMessageBox::No)->click();
    });
    // Blocks until the timer has clicked No, so the shape in during is set once it returns.
    EXPECT_EQ(host.MessageBox("Overwrite?", "", 52), idNo);
    EXPECT_EQ(during, Qt::ArrowCursor);
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    // Pops the wait cursor pushed above, so later tests start with an empty stack.
    QApplication::restoreOverrideCursor();
}

TEST(QtDialogHost, ProgressWindowGeometryAndMarquee)
{
    LangTexts::ScopedLangTexts texts;
    // This caption is loaded when the form is created, but ShowProgressText replaces it at once,
    // which the label check below confirms.
    SetLangText(kTxtProgressCaption, "Computing statistics");
    QtDialogHost host;
    EXPECT_EQ(host.ProgressForm(), nullptr);
    host.ShowProgressText("Importing songs");
    tProgressForm* form = host.ProgressForm();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->size(), QSize(240, 75));
    EXPECT_EQ(form->windowTitle(), "     ");
    EXPECT_TRUE(form->windowFlags() & Qt::WindowStaysOnTopHint);
    // The window has a title bar but no close button, so the user cannot dismiss it during the
    // work.
    EXPECT_FALSE(form->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_EQ(form->Label()->geometry(), QRect(10, 1, 224, 39));
    EXPECT_TRUE(form->Label()->wordWrap());
    EXPECT_EQ(form->Bar()->geometry(), QRect(10, 39, 217, 16));
    EXPECT_EQ(form->Label()->text(), "Importing songs");
    EXPECT_EQ(form->Bar()->maximum(), 0);   // marquee
    EXPECT_EQ(form->Bar()->minimum(), 0);

    host.SetProgress(9, 4);
    EXPECT_EQ(form->Bar()->maximum(), 9);
    EXPECT_EQ(form->Bar()->value(), 4);
    host.SetProgress(0, 0);   // one user: a range of 0 must not fall back to the marquee
    EXPECT_GT(form->Bar()->maximum(), 0);
    host.HideProgress();
    EXPECT_FALSE(form->isVisible());
    host.ShowProgressText("Again");
    EXPECT_EQ(host.ProgressForm(), form);   // a single window
    // The new text has put the bar back to 0..0, although a range was set before.
    EXPECT_EQ(form->Bar()->maximum(), 0);
    host.HideProgress();
}

TEST(QtDialogHost, ProgressWindowTakesLanguageTextAtCreation)
{
    LangTexts::ScopedLangTexts texts;
    // Each form here is a temporary that lives to the end of its statement. The first is made
    // while the language text is empty and keeps the built-in caption; the second picks up the
    // text set in between.
    EXPECT_EQ(S(tProgressForm().Label()->text()), "Calculating user stats");
    SetLangText(kTxtProgressCaption, "Computing statistics");
    EXPECT_EQ(S(tProgressForm().Label()->text()), "Computing statistics");
}

TEST(WidgetPlacement, RoutinesMoveRealWidgets)
{
    QWidget form;
    auto* ok = new QPushButton("OK", &form);
    auto* cancel = new QPushButton("Cancel", &form);
    ok->setGeometry(100, 50, 60, 25);
    cancel->setGeometry(170, 50, 80, 25);
    WidgetPlacement a(*ok), b(*cancel);
    SwapControlsHorizontally(a, b);
    // The pair keeps its outer edges and its gap of 10: cancel moves to 100, and ok goes to 100 +
    // 80 + 10 = 190, ending at 250 as cancel did before.
    EXPECT_EQ(cancel->geometry(), QRect(100, 50, 80, 25));
    EXPECT_EQ(ok->geometry(), QRect(190, 50, 60, 25));
}

TEST(WidgetPlacement, PanelTakesOverChildren)
{
    QWidget form;
    auto* row = new QHBoxLayout(&form);
    auto* container = new QWidget;
    row->addWidget(container);
    container->setGeometry(5, 6, 200, 100);
    auto* label = new QLabel("x", container);
    // Relative to the container, so the layout may move or resize the container on show without
    // changing it; the panel adds 4 to the left: 10 becomes 14.
    label->setGeometry(10, 20, 50, 15);
    auto* hiddenChild = new QLabel("h", container);
    // Hidden explicitly, so the move must not make it visible with the rest.
    hiddenChild->hide();
    form.show();

    QWidget* panel = ReplaceWithPanel(*container);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(label->parentWidget(), panel);
    EXPECT_EQ(label->geometry(), QRect(14, 20, 50, 15));
    EXPECT_FALSE(container->isVisible());
    EXPECT_TRUE(panel->isVisible());
    EXPECT_TRUE(hiddenChild->isHidden());
    // The panel sits in the container's old slot, and the container has left the layout
    // altogether.
    EXPECT_EQ(row->indexOf(panel), 0);
    EXPECT_EQ(row->indexOf(container), -1);
}

TEST(WidgetPlacement, TabWidgetPageMovesOntoPanel)
{
    QWidget form;
    auto* tabs = new QTabWidget(&form);
    tabs->setGeometry(0, 0, 300, 200);
    auto* page = new QWidget;
    auto* field = new QLabel("field", page);
    tabs->addTab(page, "Only");
    form.show();
    QWidget* panel = ReplaceWithPanel(*tabs);
    // The page moves as a whole: its parent becomes the panel, while the label inside stays a
    // child of the page.
    EXPECT_EQ(page->parentWidget(), panel);
    EXPECT_EQ(field->parentWidget(), page);
    EXPECT_TRUE(page->isVisible());
    // Giving the page a new parent also takes it out of the tab widget, which ends up without
    // tabs.
    EXPECT_EQ(tabs->count(), 0);
}
