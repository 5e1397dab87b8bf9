// The teacher permissions dialog as the running program opens it from the
// exercise setup window: every box, group and list label carries its text
// and every list its entries, from the main window's menus.

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>

#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/users.h"
#include "setup/permissions.h"
#include "core/userstore.h"
#include "platform/tests/temp_folder.h"
#include "shell/ui/tests/program_script.h"

namespace PermissionsDialogTest {

using namespace ProgramScript;

struct tSeen {
    std::vector<std::string> emptyBoxes;     // visible boxes without a caption
    std::vector<std::string> emptyLabels;    // visible labels that are only ":" or nothing
    std::vector<std::string> emptyGroups;    // visible groups without a title
    std::vector<std::string> emptyLists;     // visible lists without entries or with an empty entry
    int boxes = 0;
    int lists = 0;
    std::string title;
    std::vector<std::string> timeLimits;
};

tSeen Look(QWidget& dialog)
{
    tSeen seen;
    seen.title = dialog.windowTitle().toStdString();
    for (const QCheckBox* box : dialog.findChildren<QCheckBox*>()) {
        if (!box->isVisibleTo(&dialog))
            continue;
        ++seen.boxes;
        if (box->text().trimmed().isEmpty())
            seen.emptyBoxes.push_back(box->objectName().toStdString());
    }
    for (const QLabel* label : dialog.findChildren<QLabel*>()) {
        if (!label->isVisibleTo(&dialog))
            continue;
        const QString text = label->text().trimmed();
        if (text.isEmpty() || text == ":")
            seen.emptyLabels.push_back(label->objectName().toStdString() + "=" + text.toStdString());
    }
    for (const QGroupBox* group : dialog.findChildren<QGroupBox*>())
        if (group->isVisibleTo(&dialog) && group->title().trimmed().isEmpty())
            seen.emptyGroups.push_back(group->objectName().toStdString());
    for (const QComboBox* list : dialog.findChildren<QComboBox*>()) {
        if (!list->isVisibleTo(&dialog))
            continue;
        ++seen.lists;
        bool empty = list->count() == 0;
        for (int i = 0; i < list->count(); ++i)
            empty = empty || list->itemText(i).trimmed().isEmpty();
        if (empty)
            seen.emptyLists.push_back(list->objectName().toStdString());
        if (list->objectName() == "ComboBox_AnswerTimeLimit")
            for (int i = 0; i < list->count(); ++i)
                seen.timeLimits.push_back(list->itemText(i).toStdString());
    }
    return seen;
}

TEST(TeacherPermissions, TheDialogShowsTheMenusTextsAndListsInTheRunningProgram)
{
    TempFolder shared{"permissions_dialog"};
    {
        // The first start makes the system user; the teacher level comes next start.
        ProgramScript::tRun run{shared.Path()};
        ProgramScript::tScript script;
        script.Add("teacher", [] {
            tUserFileList* store = UserFileList();
            if (store == nullptr || store->CurrentUser() == nullptr)
                return false;
            store->CurrentUser()->access = 2;
            store->CurrentUser()->Modified = true;
            EXPECT_TRUE(store->CurrentUser()->Save());
            return true;
        });
        EXPECT_EQ(script.Run(), 0);
    }
    ProgramScript::tRun run{shared.Path()};
    ProgramScript::tScript script;
    // Chord identification shows the answer inputs and options, rhythm
    // imitation the rhythm options.
    const std::pair<const char*, const char*> areas[] = {{"Action_Ex1_ChordID", "permissions_chords"},
                                                         {"Action_Ex4_RhythmImit", "permissions_rhythm"}};
    std::vector<tSeen> seen(std::size(areas));
    std::vector<std::string> missingCaptions;
    // Administration > Log In... sets how users log in: the system settings
    // on their login page (the login itself is the start-up's).
    std::string loginEntryOpened;
    script.Add("Log In...", [] {
        tCantorixMain* main = MainWindow();
        QAction* entry = main != nullptr ? main->findChild<QAction*>("Menub_LoginSettings") : nullptr;
        if (entry == nullptr || !entry->isVisible() || QApplication::activeModalWidget() != nullptr)
            return false;
        Later([entry] { entry->trigger(); });
        return true;
    });
    script.Add("login settings", [&] {
        QWidget* settings = Modal("tSystemadmin");
        if (settings == nullptr)
            return false;
        if (auto* page = settings->findChild<QWidget*>("TabSheet_Login"); page != nullptr && page->isVisible())
            loginEntryOpened = "tSystemadmin/TabSheet_Login";
        Shot(settings, "login_settings");
        Click(settings, "Button_Cancel");
        return true;
    });
    script.Add("captions", [&] {
        tCantorixMain* main = MainWindow();
        if (main == nullptr)
            return false;
        for (const char* name : ExSetupPermissions::kCaptionMenus) {
            if (*name == 0)
                continue;
            const auto* entry = main->findChild<QAction*>(name);
            if (entry == nullptr || entry->text().trimmed().isEmpty())
                missingCaptions.push_back(name);
        }
        return true;
    });
    for (std::size_t a = 0; a < std::size(areas); ++a) {
        const char* action = areas[a].first;
        const char* shot = areas[a].second;
        script.Add(std::string("area ") + action, [action] {
            QAction* area = CommonAction(action);
            if (area == nullptr || MainWindow() == nullptr || QApplication::activeModalWidget() != nullptr)
                return false;
            Later([area] { area->trigger(); });
            return true;
        });
        // A new user's first visit of an area opens the setup window by itself.
        script.Add("exercise setup", [] {
            if (Modal("tExSetupParentForm") != nullptr)
                return true;
            QAction* setup = CommonAction("Action_ExSetup");
            if (setup == nullptr || !setup->isEnabled() || QApplication::activeModalWidget() != nullptr)
                return false;
            Later([setup] { setup->trigger(); });
            return true;
        });
        script.Add("permissions", [] {
            QWidget* form = Modal("tExSetupParentForm");
            if (form == nullptr)
                return false;
            for (QAbstractButton* button : form->findChildren<QAbstractButton*>("Button_Permissions"))
                if (button->isVisible()) {
                    Later([button] { button->click(); });
                    return true;
                }
            return false;
        });
        script.Add("look", [&seen, a, shot] {
            QWidget* dialog = Modal("tExPermissionForm");
            if (dialog == nullptr)
                return false;
            seen[a] = Look(*dialog);
            Shot(dialog, shot);
            if (auto* cancel = dialog->findChild<QAbstractButton*>("Button_Cancel"))
                cancel->click();
            return true;
        });
        script.Add("close setup", [] {
            QWidget* form = Modal("tExSetupParentForm");
            if (form == nullptr)
                return false;
            Click(form, "Button_Ok");
            return true;
        });
    }
    EXPECT_EQ(script.Run(), 0);
    EXPECT_EQ(script.stuck, std::vector<std::string>{});
    // Every caption the dialog takes from the main window is there, for the
    // boxes other areas show too (claps, pitch curve, first tone, text input).
    EXPECT_EQ(missingCaptions, std::vector<std::string>{});
    EXPECT_EQ(loginEntryOpened, "tSystemadmin/TabSheet_Login");
    for (const tSeen& dialog : seen) {
        EXPECT_FALSE(dialog.title.empty());
        EXPECT_GT(dialog.boxes, 5);
        EXPECT_GE(dialog.lists, 6);
        EXPECT_EQ(dialog.emptyBoxes, std::vector<std::string>{});
        EXPECT_EQ(dialog.emptyLabels, std::vector<std::string>{});
        EXPECT_EQ(dialog.emptyGroups, std::vector<std::string>{});
        EXPECT_EQ(dialog.emptyLists, std::vector<std::string>{});
        EXPECT_GT(dialog.timeLimits.size(), 2u) << ::testing::PrintToString(dialog.timeLimits);
    }
}

}  // namespace PermissionsDialogTest
