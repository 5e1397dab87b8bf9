// The shipped English file loaded into the main forms: nothing fails, and
// no menu entry or action the user sees keeps an empty or placeholder caption.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "core/globaltexts.h"
#include "core/tests/fake_dialog_host.h"
#include "platform/langtexts.h"
#include "platform/paths.h"
#include "shell/langassign.h"
#include "shell/tests/shipped_forms.h"

namespace {

using namespace Language;

// Captions that stay as they are by design, with the reason.
const std::map<std::string, const char*> kByDesign = {
    {"MenuRecentFile1", "shows a recent file's name"},
    {"MenuRecentFile2", "shows a recent file's name"},
    {"MenuRecentFile3", "shows a recent file's name"},
    {"MenuRecentFile4", "shows a recent file's name"},
    {"Menub_ExitCantorix", "hidden: the application menu quits"},
    {"Action_ExCtrl_NewQuestion", "caption from the current exercise's button"},
    {"Action_ExCtrl_RepeatQuestion", "caption from the current exercise's button"},
    {"Action_ExCtrl_Button3", "caption from the current exercise's button"},
    {"Action_ExCtrl_Button4", "caption from the current exercise's button"},
    {"Action_ExCtrl_Stop", "caption from the current exercise's button"},
    {"Action_Highscore", "invisible"},
    {"Action_HelpContext", "the text table gives it a hint only"},
    {"Action_AnswerInput_Guitar", "no text number names it in the text tables"},
    {"Menub_EmailTutor", "a teacher's command, named once the teacher forms exist"},
};

// The entry's index among its menu's entries.
long IndexIn(const MainForms::tMenuRow& entry)
{
    // Counts the entries of one parent in MenuTree order, starting at 0, so the result can be set
    // against a position in the parent's item list. With two entries, a separator and a third
    // entry, the third gets index 2.
    long index = 0;
    for (const MainForms::tMenuRow& row : MainForms::MenuTree()) {
        // Wrapping one side in std::string makes this a comparison of characters, not of pointers.
        // Separators are passed over without advancing the index.
        if (std::string(row.parent) != entry.parent || row.kind == MainForms::tEntryKind::Separator)
            continue;
        // Identity is by address, so the argument must be a reference into MenuTree() itself; a
        // copied row would never match and the result would be -1.
        if (&row == &entry)
            return index;
        ++index;
    }
    return -1;
}

// The empty test has to come first, since front() on an empty string is undefined. Only a
// lower-case 'x' counts, so "xOpen" is a placeholder and "Xylophone" is not.
bool Placeholder(const std::string& caption) { return caption.empty() || caption.front() == 'x'; }

TEST(LangEnglish, ShippedFileFillsTheMainForms)
{
    const std::string path = Paths::ResourcesDir() + "Language/English_US.lan";
    // An assertion, not an expectation: without the file every later check would fail for the same
    // reason.
    ASSERT_TRUE(std::filesystem::exists(path)) << path;

    // The locals are destroyed in reverse order, so the assigner goes before the host and the
    // forms it was given, and the text scopes end last.
    LangTexts::ScopedLangTexts texts;
    GlobalTexts::ScopedGlobalTexts tables;
    ScopedShellTexts shellTables;
    FakeDialogHost dialogs;
    DialogHelpers::ScopedDialogHost dialogScope(dialogs);
    FakeLangForms forms = ShippedMainForms();
    tSilentLanguageHost host;
    tLanguageAssigner assigner(forms, host);

    EXPECT_TRUE(LoadLanguageFile(path, kGroupAll, assigner));
    // Each recorded dialog box becomes a failure of its own, so the log shows what the load
    // complained about.
    for (const auto& box : dialogs.boxes)
        ADD_FAILURE() << box.message << " " << box.details;

    for (const MainForms::tMenuRow& row : MainForms::MenuTree()) {
        if (row.kind == MainForms::tEntryKind::Separator)
            continue;
        // An entry with an action shows the action's caption.
        const bool viaAction = *row.action != '\0';
        const std::string form = viaAction ? "tTalMainCommon" : "tCantorixMain";
        const std::string object = viaAction ? row.action : row.objectName;
        // Both names are looked up because an exception may be listed under the action or under
        // the menu entry, and object holds just one of them.
        if (kByDesign.count(object) || kByDesign.count(row.objectName))
            continue;
        std::string caption = forms.Caption(form, object);
        // Entries renamed through their menu's item list.
        if (!viaAction && *row.parent && Placeholder(caption)) {
            // A placeholder caption can still be covered by the parent's item at the same
            // position. An item whose text equals the entry's object name is not taken as a
            // renaming.
            const auto& items = forms.At("tCantorixMain", row.parent).items;
            for (const auto& item : items)
                if (item.text != row.objectName && &item - items.data() == IndexIn(row))
                    caption = item.text;
        }
        // Both conditions must hold: a digit in the entry's name and "Delay" in its parent's name.
        // A digit alone does not excuse a placeholder.
        bool numbered = false;   // entries the window names by their number
        if (!viaAction && *row.parent)
            numbered = std::string(row.objectName).find_first_of("0123456789") != std::string::npos
                       && std::string(row.parent).find("Delay") != std::string::npos;
        if (!numbered)
            EXPECT_FALSE(Placeholder(caption)) << row.objectName << " (" << object << "): \"" << caption << '"';
    }
    // The loop accepts whatever text is not a placeholder, so a text put on the wrong control
    // would pass it. These fixed values pin some texts to their places.
    EXPECT_EQ(forms.Caption("tCantorixMain", "Menu_Help"), "&Help");
    EXPECT_EQ(forms.Caption("tCantorixMain", "Menu_AnswerInput"), "&Answer Input");
    EXPECT_EQ(forms.ItemText("tCantorixMain", "Menu_AddInterval", 7), "2nd Down");
    EXPECT_EQ(forms.ItemText("tCantorixMain", "Menub_ReplayQuestionLimit", 5), "5 times");
    EXPECT_EQ(forms.Caption("tCantorixMain", "Menub_ViewSpeedbars"), "Toolbars") << "the submenu, not its tempo entry";
    EXPECT_EQ(forms.Caption("tCantorixMain", "Menub_ViewToolSpeed"), "Tempo Toolbar");
    EXPECT_EQ(ShellTexts().TipTexts[10].find("%s"), std::string::npos) << "the support address is filled in";
    EXPECT_EQ(GlobalTexts::Tables().ExerciseNames[2], "Interval Identification");
}

}  // namespace
