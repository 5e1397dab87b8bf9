// The main rows against the main window's own tables: every component a row
// or a special branch names exists, so loading a file never ends at an index
// error on the shipped forms.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <unistd.h>

#include "core/globaltexts.h"
#include "core/tests/fake_dialog_host.h"
#include "platform/langtexts.h"

#include "shell/homeforms.h"
#include "shell/langassign.h"
#include "shell/langloader.h"
#include "shell/tests/shipped_forms.h"

namespace {

using namespace Language;

// The main forms and the home screen.
FakeLangForms ShippedForms()
{
    FakeLangForms forms = ShippedMainForms();
    for (const HomeForms::tAreaButton& button : HomeForms::AreaButtons())
        forms.Add("tMenuDialog", button.name);
    for (const HomeForms::tTeacherRow& row : HomeForms::TeacherRows()) {
        forms.Add("tMenuDialog", row.button);
        forms.Add("tMenuDialog", row.label);
    }
    for (const char* name : HomeForms::TextComponents())
        forms.Add("tMenuDialog", name);
    return forms;
}

TEST(LangRows, MainRowsResolveOnTheShippedForms)
{
    const FakeLangForms forms = ShippedForms();
    // A row on a form that is not made would never be written.
    for (const tLangControlRow& row : MainControlRows())
        EXPECT_TRUE(forms.FormExists(row.Form)) << row.Id << " " << row.Form;
    for (const std::string& fault : CheckControlRows(forms, MainControlRows()))
        ADD_FAILURE() << fault;
    for (const char* object : {"Action_DeleteSelfResults", "Action_ViewToolb_Extra"})
        EXPECT_TRUE(forms.HasObject("tTalMainCommon", object)) << object;
    for (const char* object : {"Menu_AnswerInput", "MenubSpin_AutoReplayDelay", "MenubSpin_AutoNewDelay",
                               "Menub_AutoNewQuestion", "Menub_ReplayQuestion", "Menub_EmailTutor",
                               "Menub_ReplayQuestionLimit", "Menub_AnswerTimeLimit", "Menu_AddInterval",
                               "Menub_GuitarTunings"})
        EXPECT_TRUE(forms.HasObject("tCantorixMain", object)) << object;
}

TEST(LangRows, AFullLoadOfMainIdsRunsOnTheShippedForms)
{
    FakeLangForms forms = ShippedForms();
    class Host final : public tSilentLanguageHost {
    public:
        bool TeacherFormsCreated() const override { return true; }
    } host;
    tLanguageAssigner assigner(forms, host);
    for (const tIdRange& range : MainIds())
        for (int id = range.First; id <= range.Last; ++id)
            EXPECT_NO_THROW(assigner.AssignMainText(id, "T" + std::to_string(id))) << id;
    EXPECT_NO_THROW(assigner.RefreshDerivedTexts());
    EXPECT_EQ(forms.At("tCantorixMain", "Menu_File").caption, "T5");
    EXPECT_EQ(forms.At("tTalMainCommon", "Action_Ex1_ChordID").caption, "T200");
    // The home screen's area buttons share the actions' texts and all take the disabled hint.
    for (const HomeForms::tAreaButton& button : HomeForms::AreaButtons()) {
        EXPECT_EQ(forms.At("tMenuDialog", button.name).caption, "T" + std::to_string(button.caption)) << button.name;
        EXPECT_EQ(forms.At("tMenuDialog", button.name).hint, "T5277") << button.name;
    }
    for (const HomeForms::tTeacherRow& row : HomeForms::TeacherRows())
        EXPECT_EQ(forms.At("tMenuDialog", row.label).caption, "T" + std::to_string(row.caption)) << row.label;
    for (const auto& [object, text] : {std::pair{"Label_TrainingMode", "T5252"}, std::pair{"Button_Begin", "T5256"},
                                       std::pair{"Label_ExerciseArea", "T5254"}, std::pair{"Label_Lessons", "T5257"},
                                       std::pair{"Label_LessonInfo", "T5258"}, std::pair{"Label_Group", "T5259"},
                                       std::pair{"Label_WhatExerciseToChoose", "T5268"}})
        EXPECT_EQ(forms.At("tMenuDialog", object).caption, text) << object;
}

// Every text of every form, "form.object" -> caption, hint and items.
std::map<std::string, std::string> Snapshot(const FakeLangForms& forms)
{
    std::map<std::string, std::string> all;
    for (const auto& [form, components] : forms.forms)
        for (const auto& [object, c] : components) {
            std::string value = c.caption + "|" + c.hint + "|" + std::to_string(c.width);
            for (const FakeLangForms::Item& item : c.items)
                value += "|" + item.text;
            all[form + "." + object] = value;
        }
    return all;
}

// The dialogs' groups own no control of the main forms: loading them, with
// their dialogs made, leaves every text of the main window, the common form
// and the home screen as the main load put it.
TEST(LangRows, DialogGroupsChangeNoControlOfTheMainForms)
{
    LangTexts::ScopedLangTexts texts;
    GlobalTexts::ScopedGlobalTexts tables;
    ScopedShellTexts shellTables;
    FakeDialogHost dialogs;
    DialogHelpers::ScopedDialogHost dialogScope{dialogs};
    class Host final : public tSilentLanguageHost {
    public:
        bool SettingsFormCreated() const override { return true; }
        bool MicWizardCreated() const override { return true; }
        bool TeacherFormsCreated() const override { return true; }
        bool ConfigWizardCreated() const override { return true; }
    } host;
    FakeLangForms forms = ShippedForms();
    tLanguageAssigner assigner(forms, host);

    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("langrows_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    auto write = [&](const std::string& name, const std::string& prefix) {
        const std::string path = (folder / name).string();
        std::ofstream out(path, std::ios::binary);
        for (const auto ranges : {MainIds(), ProgramSettingsIds(), MicWizardIds(), TeacherFormsIds()})
            for (const tIdRange& r : ranges)
                for (int id = r.First; id <= r.Last; ++id)
                    out << id << "=" << prefix << id << "\n";
        return path;
    };
    ASSERT_TRUE(LoadLanguageFile(write("A.lan", "A"), kGroupMain, assigner));
    const std::map<std::string, std::string> main = Snapshot(forms);
    ASSERT_EQ(main.at("tMenuDialog.Button_Begin").substr(0, 6), "A5256|");

    const std::string second = write("B.lan", "B");
    for (const std::uint8_t mask : {kGroupProgramSettings, kGroupMicWizard, kGroupTeacherForms}) {
        ASSERT_TRUE(LoadLanguageFile(second, mask, assigner)) << int(mask);
        const std::map<std::string, std::string> after = Snapshot(forms);
        for (const auto& [object, value] : main)
            EXPECT_EQ(after.at(object), value) << "mask " << int(mask) << ": " << object;
    }
    // The loads did run: the dialogs' own texts are the second file's.
    EXPECT_EQ(LangText(199), "B199");
    EXPECT_EQ(LangText(5602), "B5602");
    EXPECT_EQ(LangText(6113), "B6113");
    for (const auto& box : dialogs.boxes)
        ADD_FAILURE() << "box: " << box.message << " " << box.details;
    std::filesystem::remove_all(folder);
}

}  // namespace
