/*
 * Checks that texts addressed by a form name and an object name land in the right Qt widgets. The
 * first test builds a small form by hand and reads each text back through the same interface and
 * from the widgets. The second looks up a top-level widget that was not registered. The last loads
 * the English language file over the program's main window and collects the texts that still look
 * like placeholders, using the skip list and the two helper functions above it. The fixture gives
 * the tests a QApplication and a fake dialog host that records message boxes.
 */
#include "shell/ui/qtlangforms.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QStringList>
#include <QTabWidget>

#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "shell/tests/fake_shellkernel.h"

#include "core/dialoghelpers.h"
#include "core/tests/fake_dialog_host.h"
#include "platform/paths.h"
#include "shell/kernel.h"
#include "shell/langloader.h"
#include "shell/ui/cantorixmain.h"
#include "shell/ui/shellwindows.h"
#include "shell/ui/talmaincommon.h"
#include "shell/ui/tests/test_app.h"

namespace {

class QtLangForms : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Qt needs a QApplication before the first QWidget is constructed, and the tests create
        // widgets straight away.
        EnsureTestApplication();
    }
    FakeDialogHost host;
    // Holds a reference to host, so it has to stay declared after it: members are built in order
    // and destroyed in reverse, which keeps host alive for as long as it is installed.
    DialogHelpers::ScopedDialogHost dialogs{host};
};

TEST_F(QtLangForms, TextsReachEachKindOfComponent)
{
    QMainWindow form;
    // The form is addressed as "tSomeForm" below, which is this object name with a leading t.
    form.setObjectName("SomeForm");
    QMenu* menu = form.menuBar()->addMenu("xFile");
    menu->setObjectName("Menu_File");
    // The menu and the action that opens it are separate objects, and both carry the name here.
    menu->menuAction()->setObjectName("Menu_File");
    QAction* open = menu->addAction("xOpen");
    open->setObjectName("Menub_Open");
    // The action's data is what ItemTag returns: 7 here and 9 for the unnamed xClose entry.
    open->setData(7);
    menu->addSeparator();
    menu->addAction("xClose")->setData(9);
    auto* central = new QWidget(&form);
    form.setCentralWidget(central);
    auto* label = new QLabel("xLabel", central);
    label->setObjectName("Label_Name");
    auto* combo = new QComboBox(central);
    combo->setObjectName("Combo_Kind");
    combo->addItems({"x0", "x1"});
    auto* group = new QGroupBox("xGroup", central);
    group->setObjectName("Radio_Style");
    new QRadioButton("xA", group);
    new QRadioButton("xB", group);
    auto* tabs = new QTabWidget(central);
    auto* page = new QWidget;
    page->setObjectName("Tab_First");
    tabs->addTab(page, "xFirst");

    tQtLangForms forms;
    EXPECT_FALSE(forms.FormExists("tSomeForm"));
    forms.Register("tSomeForm", &form);
    ASSERT_TRUE(forms.FormExists("tSomeForm"));
    EXPECT_FALSE(forms.HasObject("tSomeForm", "Menub_Missing"));

    // The empty object name stands for the form itself, so its caption becomes the window title "T
    // ".
    for (const char* object : {"", "Menu_File", "Menub_Open", "Label_Name", "Radio_Style", "Tab_First"}) {
        ASSERT_TRUE(forms.HasObject("tSomeForm", object)) << object;
        forms.SetCaption("tSomeForm", object, std::string("T ") + object);
        EXPECT_EQ(forms.Caption("tSomeForm", object), std::string("T ") + object) << object;
    }
    EXPECT_EQ(form.windowTitle(), "T ");
    EXPECT_EQ(menu->title(), "T Menu_File");
    // A page widget has no caption of its own; the text belongs to the tab widget that holds it.
    EXPECT_EQ(tabs->tabText(0), "T Tab_First");

    forms.SetHint("tSomeForm", "Menub_Open", "Opens");
    EXPECT_EQ(open->toolTip(), "Opens");
    EXPECT_EQ(forms.Hint("tSomeForm", "Menub_Open"), "Opens");
    // An object without a tooltip gives an empty hint.
    EXPECT_EQ(forms.Hint("tSomeForm", "Label_Name"), "");

    // A menu's separator counts as an item.
    ASSERT_EQ(forms.ItemCount("tSomeForm", "Menu_File"), 3);
    EXPECT_EQ(forms.ItemTag("tSomeForm", "Menu_File", 0), 7);
    // Index 2, because the separator takes index 1 between xOpen at 0 and xClose at 2.
    EXPECT_EQ(forms.ItemTag("tSomeForm", "Menu_File", 2), 9);
    forms.SetItemText("tSomeForm", "Menu_File", 2, "Close");
    EXPECT_EQ(menu->actions().at(2)->text(), "Close");
    for (const char* list : {"Combo_Kind", "Radio_Style"}) {
        ASSERT_EQ(forms.ItemCount("tSomeForm", list), 2) << list;
        forms.SetItemText("tSomeForm", list, 1, "Second");
        EXPECT_EQ(forms.ItemText("tSomeForm", list, 1), "Second") << list;
        // Both lists have two items, so index 2 is the first one out of range.
        forms.SetItemText("tSomeForm", list, 2, "past the end");   // passed over
    }
    EXPECT_EQ(combo->itemText(1), "Second");
}

TEST_F(QtLangForms, TopLevelFormsAreFoundWhileTheyLive)
{
    // The name is given to the constructor and Register is not called, so the form must be found
    // by its object name at each query.
    tQtLangForms forms({"tLoose"});
    EXPECT_FALSE(forms.FormExists("tLoose"));
    {
        QWidget loose;
        loose.setObjectName("Loose");
        EXPECT_TRUE(forms.FormExists("tLoose"));
    }
    // The widget was destroyed at the end of the block, so a pointer remembered from the
    // successful lookup would dangle here.
    EXPECT_FALSE(forms.FormExists("tLoose"));
}

// Captions no language text sets at start-up: the exercise controls take
// their exercise's texts, the guitar input the string instrument's name, the
// tutor's mail waits for the teacher forms; the others keep the form's own.
const QStringList kSetElsewhere = {
    "Action_ExCtrl_NewQuestion", "Action_ExCtrl_RepeatQuestion", "Action_ExCtrl_Button3", "Action_ExCtrl_Button4",
    "Action_ExCtrl_Stop", "Menub_Newquestion", "Menub_Playquestion", "Menub_Playselected", "Menub_Answer",
    "Menub_Stop", "Action_AnswerInput_Guitar", "Menub_AnswerGuitar", "Menub_EmailTutor", "Action_Highscore",
    "Menub_HighScore", "Action_HelpContext", "Menub_Contexthelp", "Menub_ExitCantorix",
};

// Entries the window fills at run time (recent files, delays, tunings from
// the profiles).
bool FilledAtRunTime(const QString& name)
{
    // Prefixes rather than whole names, so that numbered entries such as MenuRecentFile1 match
    // too.
    for (const char* prefix : {"MenuRecentFile", "MenubSpin_", "Menub_GuitarTuning"})
        if (name.startsWith(QLatin1String(prefix)))
            return true;
    return false;
}

// What a person sees of the main window must not be a placeholder.
void ExpectNoPlaceholder(const QString& what, const QString& text, std::vector<std::string>& faults)
{
    // A leading lower-case x marks a text not yet replaced, as in "xOpen"; an empty text counts as
    // a fault as well. The comparison is case-sensitive.
    if (text.isEmpty() || text.startsWith('x'))
        faults.push_back(what.toStdString() + ": \"" + text.toStdString() + "\"");
}

TEST_F(QtLangForms, EnglishReachesEveryVisibleTextOfTheMainWindow)
{
    // The folder is joined without a slash, so ResourcesDir() has to end in one.
    const std::string file = Paths::ResourcesDir() + "Language/English_US.lan";
    tQtShellWindows windows;
    std::unique_ptr<IShellKernel> kernel = CreateFakeShellKernel();
    windows.CreateMainCommon();
    windows.CreateForms(*kernel);
    tQtLanguageTargets languages;
    host.boxes.clear();   // the fake kernel's settings store is not made here
    ASSERT_TRUE(Language::LoadLanguageFile(file, Language::kGroupAll)) << file;
    // The list was emptied just before loading, so a box found here was raised by the load.
    for (const auto& box : host.boxes)
        ADD_FAILURE() << "box: " << box.message;

    std::vector<std::string> faults;
    for (QMenu* menu : windows.MainWindow()->findChildren<QMenu*>())
        for (QAction* action : menu->actions()) {
            // Separators have no text and would be reported as empty; hidden entries are not seen
            // by the user.
            if (action->isSeparator() || !action->isVisible() || kSetElsewhere.contains(action->objectName()) ||
                FilledAtRunTime(action->objectName()))
                continue;
            const QString name = menu->objectName() + "/" + action->objectName();
            ExpectNoPlaceholder(name, action->text(), faults);
        }
    for (QAction* action : windows.MainCommon()->findChildren<QAction*>()) {
        if (action->isSeparator() || !action->isVisible() || kSetElsewhere.contains(action->objectName()))
            continue;
        ExpectNoPlaceholder(action->objectName(), action->text(), faults);
        // A missing status tip is allowed; only one that is present must be translated.
        if (!action->statusTip().isEmpty())
            ExpectNoPlaceholder(action->objectName() + " hint", action->statusTip(), faults);
    }
    // Faults are gathered first and reported one by one, so a single run names them all instead of
    // stopping at the first.
    for (const std::string& fault : faults)
        ADD_FAILURE() << fault;
    EXPECT_FALSE(windows.MainWindow()->windowTitle().startsWith('x'));
}

}  // namespace
