// The English texts as a person sees them after a full load: the home
// screen, the exercise page with every control shown and the tips window.
// No visible text is empty, an "x" placeholder or a component's own name.

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHelpEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>

#include <cstdlib>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "shell/tests/fake_shellkernel.h"

#include "core/coursestates.h"
#include "core/dialoghelpers.h"
#include "core/programsettings.h"
#include "core/tests/fake_dialog_host.h"
#include "courses/songrefedit.h"
#include "courses/ui/songbrowserform.h"
#include "courses/ui/songeditorform.h"
#include "exercises/ui/controlbutton.h"
#include "instruments/ui/checkradio.h"
#include "platform/langtexts.h"
#include "platform/paths.h"
#include "shell/homeforms.h"
#include "shell/kernel.h"
#include "shell/langassign.h"
#include "shell/langloader.h"
#include "shell/tips.h"
#include "shell/ui/answerpage.h"
#include "shell/ui/cantorixmain.h"
#include "shell/ui/menudialog.h"
#include "shell/ui/qtlangforms.h"
#include "shell/ui/shellwindows.h"
#include "shell/ui/talmaincommon.h"
#include "shell/ui/tests/test_app.h"
#include "shell/ui/tipform.h"

namespace {

// A design caption ("xBegin", "xTip 3"), or the component's name standing in for a text.
bool LooksLikePlaceholder(const QString& text, const QString& objectName)
{
    if (text == "x")
        return true;
    if (text.size() >= 2 && text[0] == 'x' && (text[1].isUpper() || text[1].isDigit() || text[1] == ' '))
        return true;
    QString plain = text;
    plain.remove('&');
    return !objectName.isEmpty() && (plain == objectName || plain == "x" + objectName);
}

// Walks the widgets under a root and collects what a person should not see.
class tTextWalk {
public:
    // Components whose text is set by what runs on the page, with the reason in the caller.
    QStringList SetAtRunTime;
    bool VisibleOnly = true;
    std::vector<std::string> Faults;
    int Texts = 0;   // texts looked at: a walk that saw none proves nothing

    void Walk(QWidget* root)
    {
        QList<QWidget*> widgets = root->findChildren<QWidget*>();
        widgets.prepend(root);
        for (QWidget* w : widgets) {
            if (VisibleOnly && w != root && !w->isVisibleTo(root))
                continue;
            if (SetAtRunTime.contains(w->objectName()))
                continue;
            Check(w);
        }
    }

private:
    void Fault(const QWidget* w, const char* what, const QString& text)
    {
        QString path = w->objectName();
        for (const QWidget* p = w->parentWidget(); p != nullptr && path.size() < 200; p = p->parentWidget())
            if (!p->objectName().isEmpty()) {
                path = p->objectName() + "/" + path;
                break;
            }
        Faults.push_back(path.toStdString() + " (" + w->metaObject()->className() + ") " + what + ": \"" +
                         text.toStdString() + "\"");
    }
    void Text(const QWidget* w, const char* what, const QString& text, bool mayBeEmpty)
    {
        if (!text.isEmpty())
            ++Texts;
        if ((text.isEmpty() && !mayBeEmpty) || (!text.isEmpty() && LooksLikePlaceholder(text, w->objectName())))
            Fault(w, what, text);
    }
    void Check(QWidget* w)
    {
        if (auto* label = qobject_cast<QLabel*>(w)) {
            const bool picture = !label->pixmap().isNull() || label->movie() != nullptr;
            Text(w, "text", label->text(), picture);
        } else if (auto* tool = qobject_cast<QToolButton*>(w)) {
            Text(w, "caption", tool->text(), !tool->icon().isNull() || tool->arrowType() != Qt::NoArrow);
        } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            Text(w, "caption", button->text(), !button->icon().isNull());
        } else if (auto* radio = qobject_cast<TQVCbRbControl*>(w)) {
            Text(w, "caption", radio->Caption(), false);
        } else if (auto* skin = qobject_cast<TzqSkinButton*>(w)) {
            Text(w, "caption", skin->Caption(), false);
        } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
            Text(w, "title", group->title(), false);
        } else if (auto* tabs = qobject_cast<QTabWidget*>(w)) {
            for (int i = 0; i < tabs->count(); ++i)
                Text(w, "tab", tabs->tabText(i), false);
        } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
            for (int i = 0; i < combo->count(); ++i)
                Text(w, "entry", combo->itemText(i), false);
        }
        Text(w, "hint", w->toolTip(), true);
    }
};

class LangWalk : public ::testing::Test {
protected:
    static void SetUpTestSuite() { EnsureTestApplication(); }
    void SetUp() override
    {
        kernel = CreateFakeShellKernel();
        windows.CreateMainCommon();
        windows.CreateForms(*kernel);
        languages = std::make_unique<tQtLanguageTargets>();
        ASSERT_TRUE(Language::LoadLanguageFile(Paths::ResourcesDir() + "Language/English_US.lan", Language::kGroupAll));
        home = qobject_cast<tMenuDialog*>(windows.HomeScreen());
        ASSERT_NE(home, nullptr);
        home->SetMode(&mode);
        home->RefreshTrainingModes();
        home->FormResize();
    }
    void TearDown() override
    {
        languages.reset();
        windows.FreeForms();
    }
    static void Report(const tTextWalk& walk)
    {
        for (const std::string& fault : walk.Faults)
            ADD_FAILURE() << fault;
    }

    FakeDialogHost dialogs;
    DialogHelpers::ScopedDialogHost dialogScope{dialogs};
    LangTexts::ScopedLangTexts texts;
    Language::ScopedShellTexts shellTexts;
    tQtShellWindows windows;
    std::unique_ptr<IShellKernel> kernel;
    std::unique_ptr<tQtLanguageTargets> languages;
    tCXCurrentMode mode;
    tMenuDialog* home = nullptr;
};

// The rows of the table meet the real windows: every form is registered and
// holds every component and entry its rows name.
TEST_F(LangWalk, EveryRowResolvesOnTheProgramsWindows)
{
    for (const Language::tLangControlRow& row : Language::MainControlRows())
        EXPECT_TRUE(languages->Forms().FormExists(row.Form)) << row.Id << " " << row.Form;
    for (const std::string& fault : Language::CheckControlRows(languages->Forms(), Language::MainControlRows()))
        ADD_FAILURE() << fault;
    // The home screen's components are reached while its page shows in the main window.
    ASSERT_NE(home->Panel1()->parentWidget(), home);
    EXPECT_TRUE(languages->Forms().HasObject("tMenuDialog", "Button_Begin"));
}

TEST_F(LangWalk, EnglishReachesEveryTextOfTheHomeScreen)
{
    // Every panel counts, shown or not: the lesson plan's and the teachers' show in other states.
    tTextWalk walk;
    walk.VisibleOnly = false;
    walk.SetAtRunTime = {
        "Label_Info",   // the chosen lesson's description
    };
    walk.Walk(home->Panel1());
    Report(walk);
    EXPECT_GE(walk.Texts, 14 * 2 + 5 + 7);   // areas with hints, teacher rows, headings and labels

    for (const HomeForms::tAreaButton& area : HomeForms::AreaButtons()) {
        auto* button = home->Panel1()->findChild<QToolButton*>(area.name);
        ASSERT_NE(button, nullptr) << area.name;
        EXPECT_EQ(button->text().toStdString(), LangText(area.caption)) << area.name;
        EXPECT_EQ(button->toolTip().toStdString(), LangText(5277)) << area.name;
    }
    EXPECT_EQ(home->BeginButton()->text().toStdString(), LangText(5256));
    EXPECT_FALSE(home->InfoBoardLines.empty());
    for (const std::string& line : home->InfoBoardLines)
        EXPECT_FALSE(LooksLikePlaceholder(QString::fromStdString(line), {})) << line;
}

// Start-up adds the user's full name to the heading; a long name wraps
// inside the board instead of running off it, and the scroller still stops
// at the line it stopped at.
TEST_F(LangWalk, ALongUserNameWrapsInsideTheInfoBoard)
{
    windows.ExtendInfoBoard("");
    const std::vector<std::string> plain = home->InfoBoardLines;
    const int plainStop = home->ScrollStopLine;
    const std::string name = "Anna Studentmaier-Oberhollenzer";
    windows.ExtendInfoBoard(name);
    QFont bold = home->InfoBoard()->font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    std::string heading;
    for (int i = 0; i < home->HeadingLines; ++i) {
        const std::string& line = home->InfoBoardLines[static_cast<std::size_t>(i)];
        EXPECT_LE(metrics.horizontalAdvance(QString::fromStdString(line)), home->InfoBoard()->width() - 40) << line;
        heading += (i > 0 ? " " : "") + line;
    }
    EXPECT_GT(home->HeadingLines, 1);
    EXPECT_EQ(heading, plain.front() + name);   // the plain heading ends in the blank before the name
    const int added = home->HeadingLines - 1;
    EXPECT_EQ(home->ScrollStopLine, plainStop + added);
    EXPECT_EQ(std::vector<std::string>(home->InfoBoardLines.begin() + home->HeadingLines, home->InfoBoardLines.end()),
              std::vector<std::string>(plain.begin() + 1, plain.end()));
    if (const char* shots = std::getenv("CANTORIX_SHOTS")) {
        home->StartInfoBoard();
        home->FirstVisibleLine = 0;
        home->ScrollOffset = 10;
        home->InfoBoard()->grab().save(QString(shots) + "/infoboard.png");
    }
}

// A later load in another language reaches the home screen as it reaches the main window.
TEST_F(LangWalk, ALanguageSwitchReachesTheHomeScreen)
{
    const std::string path = ::testing::TempDir() + "langwalk_other.lan";
    {
        FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("400=Intervalle erkennen\n5256=Los\n5252=Trainingsart\n5277=Nicht im Kurs\n"
                   "5210=Willkommen\n17=Kurseditor\n",
                   f);
        std::fclose(f);
    }
    ASSERT_TRUE(Language::LoadLanguageFile(path, Language::kGroupAll));
    QWidget* page = home->Panel1();
    EXPECT_EQ(page->findChild<QToolButton*>("SpeedButton9")->text(), "Intervalle erkennen");
    EXPECT_EQ(page->findChild<QToolButton*>("SpeedButton9")->toolTip(), "Nicht im Kurs");
    EXPECT_EQ(home->BeginButton()->text(), "Los");
    auto* heading = page->findChild<QLabel*>("Label_TrainingMode");
    EXPECT_EQ(heading->text(), "Trainingsart");
    EXPECT_GE(heading->width(), heading->sizeHint().width()) << "the heading takes its new text's size";
    EXPECT_EQ(page->findChild<QLabel*>("Label_CourseEditor")->text(), "Kurseditor");
    ASSERT_FALSE(home->InfoBoardLines.empty());
    EXPECT_EQ(home->InfoBoardLines.front(), "Willkommen");
    // The main window follows the same load.
    EXPECT_EQ(windows.MainCommon()->Action("Action_Ex2_IntvID")->text(), "Intervalle erkennen");
    std::remove(path.c_str());
}

TEST_F(LangWalk, EnglishReachesEveryVisibleTextOfTheExercisePageWithEveryControlOn)
{
    QWidget* page = windows.MainCommon()->Panel1();
    ASSERT_NE(page, nullptr);
    page->resize(1000, 700);
    tQtAnswerPage controls(*page);
    using AnswerArea::tControl;
    for (int c = 0; c <= static_cast<int>(tControl::ControlButtons); ++c)
        controls.SetVisible(static_cast<tControl>(c), true);
    for (int i = 0; i < 5; ++i)
        if (QWidget* button = page->findChild<QWidget*>(QString("ExCtrlButton%1").arg(i)))
            button->show();
    page->show();

    tTextWalk walk;
    walk.SetAtRunTime = {
        // the running exercise's question, its second line and its five buttons' captions
        "Label_Info", "Label_info2", "ExCtrlButton0", "ExCtrlButton1", "ExCtrlButton2", "ExCtrlButton3",
        "ExCtrlButton4",
    };
    walk.Walk(page);
    Report(walk);
    std::cout << "exercise page: " << walk.Texts << " texts\n";
    EXPECT_GE(walk.Texts, 2);   // the A and B buttons at least
}

struct tQuietSongs final : ISongPlayback {
    void Stop() override {}
    void PrepareForSongs(int) override {}
    void SetTempo(int, int) override {}
    void PlayVoiceList(tCXVoiceListEdit&, int, int) override {}
};

// Some texts are loaded with their colon: a label adds none of its own.
TEST_F(LangWalk, SongWindowLabelsCarryOneColon)
{
    ASSERT_EQ(LangText(1967), "Composer:");   // as the loader leaves it
    tQuietSongs player;
    tSongDatabaseForm browser(nullptr, nullptr, &player);
    TMDSongEditorForm editor(nullptr, &player);
    int composers = 0;
    for (QWidget* window : std::initializer_list<QWidget*>{&browser, &editor})
        for (const QLabel* label : window->findChildren<QLabel*>()) {
            EXPECT_FALSE(label->text().contains("::")) << label->objectName().toStdString() << " "
                                                       << label->text().toStdString();
            if (label->objectName().contains("Composer")) {
                ++composers;
                EXPECT_EQ(label->text().toStdString(), "Composer:");
            }
        }
    EXPECT_EQ(composers, 2);
    if (const char* shots = std::getenv("CANTORIX_SHOTS")) {
        browser.resize(760, 560);
        browser.grab().save(QString(shots) + "/songbrowser_english.png");
        editor.grab().save(QString(shots) + "/songeditor_english.png");
    }
}

TEST_F(LangWalk, EnglishReachesEveryVisibleTextOfTheTipsWindow)
{
    const std::uint32_t saved = ProgramSettingsRec.Longword(kPsTipsMask);
    ProgramSettingsRec.SetLongword(kPsTipsMask, 0xFFFFFFFF);
    for (int tip = 0; tip < 13; ++tip) {
        const bool question = tip == 11;   // the one tip that asks
        bool shown = false;
        QTimer::singleShot(0, [&] {
            tTipform* form = tTipform::Instance();
            ASSERT_NE(form, nullptr);
            shown = form->isVisible();
            tTextWalk walk;
            walk.Walk(form);
            EXPECT_GE(walk.Texts, 2) << "tip " << tip;   // the text and a button
            for (const std::string& fault : walk.Faults)
                ADD_FAILURE() << "tip " << tip << ": " << fault;
            const QString text = form->TextLabel()->text();
            EXPECT_FALSE(text.contains("%s") || text.contains("%d")) << "tip " << tip << ": " << text.toStdString();
            form->CancelButton()->click();
        });
        (void)Tips::ShowTip(tip, question, true);
        EXPECT_TRUE(shown) << "tip " << tip;
    }
    ProgramSettingsRec.SetLongword(kPsTipsMask, saved);
}

// Every caption, hint and entry of the program's windows, by object.
std::map<std::string, std::string> WindowTexts(std::initializer_list<QObject*> roots)
{
    std::map<std::string, std::string> all;
    int n = 0;
    for (QObject* root : roots)
        for (QObject* o : root->findChildren<QObject*>()) {
            std::string key = o->objectName().toStdString() + "#" + std::to_string(n++);
            QString value;
            if (auto* action = qobject_cast<QAction*>(o))
                value = action->text() + "|" + action->toolTip() + "|" + action->statusTip();
            else if (auto* label = qobject_cast<QLabel*>(o))
                value = label->text();
            else if (auto* button = qobject_cast<QAbstractButton*>(o))
                value = button->text();
            else if (auto* menu = qobject_cast<QMenu*>(o))
                value = menu->title();
            else if (auto* widget = qobject_cast<QWidget*>(o))
                value = widget->windowTitle();
            if (auto* widget = qobject_cast<QWidget*>(o))
                value += "|" + widget->toolTip();
            all[key] = value.toStdString();
        }
    return all;
}

// The dialogs' groups reach no control of the main window, the common form
// or the home screen, also with their dialogs made.
TEST_F(LangWalk, DialogGroupsChangeNoControlOfTheMainWindows)
{
    const std::string path = ::testing::TempDir() + "langwalk_groups.lan";
    {
        FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        for (const auto ranges : {Language::MainIds(), Language::ProgramSettingsIds(), Language::MicWizardIds(),
                                  Language::TeacherFormsIds()})
            for (const Language::tIdRange& r : ranges)
                for (int id = r.First; id <= r.Last; ++id)
                    std::fprintf(f, "%d=B%d\n", id, id);
        std::fclose(f);
    }
    const auto before = WindowTexts({windows.MainWindow(), windows.MainCommon(), home->Panel1()});
    for (const std::uint8_t mask : {Language::kGroupProgramSettings, Language::kGroupTeacherForms}) {
        ASSERT_TRUE(Language::LoadLanguageFile(path, mask));
        const auto after = WindowTexts({windows.MainWindow(), windows.MainCommon(), home->Panel1()});
        ASSERT_EQ(after.size(), before.size());
        for (const auto& [object, text] : before)
            EXPECT_EQ(after.at(object), text) << "mask " << int(mask) << ": " << object;
    }
    EXPECT_EQ(LangText(199), "B199") << "the settings dialog's texts are kept from every load";
    std::remove(path.c_str());
}

}  // namespace
