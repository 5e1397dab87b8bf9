// The system settings window offscreen: a change reaches "Common.da6" on OK
// and not on Cancel, the account is typed in lower case, and Ctrl+A shows the
// advanced boxes while the edit still selects all.

#include "setup/ui/systemsettingsform.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <fstream>
#include <functional>
#include <string>

#include "core/tests/fake_dialog_host.h"
#include "core/tests/user_fixtures.h"
#include "instruments/ui/tests/offscreen_app.h"
#include "platform/langtexts.h"
#include "setup/ui/tests/textrows.h"

namespace {

std::string FileBytes(const std::string& path)
{
    // Binary mode keeps line ends as they are, so two reads can be compared byte for byte; a file
    // that cannot be opened gives an empty string.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Gives each test a fresh settings file with default values in a scratch folder. The members are
// built before the constructor body runs, so the save there already goes to that folder.
class SystemSettingsWindow : public ::testing::Test {
protected:
    SystemSettingsWindow()
    {
        // The advanced state is static and outlives a window, and the Ctrl+A test turns it on, so
        // it is cleared both before and after each test.
        tSystemadmin::HideAdvancedForTests();
        tCommonSettingsRec rec;
        DataAxs::SetCommonDefaults(rec);
        EXPECT_TRUE(DataAxs::SaveCommonSettings(rec, true));
        // Taken after the defaults are saved, so the destructor puts the global record back to
        // that state.
        m_saved = CommonSettingsRec;
        tSystemSettingsServices s = SystemSettingsServices();
        // These two are replaced by functions that do nothing, so pressing OK changes no proxy or
        // cloud choice in the process; the other services stay as they were.
        s.SelectAlternativeCloud = [](bool) {};
        s.SetUseSystemProxy = [](bool) {};
        m_services = std::make_unique<ScopedSystemSettingsServices>(s);
    }
    ~SystemSettingsWindow() override
    {
        CommonSettingsRec = m_saved;
        tSystemadmin::HideAdvancedForTests();
    }

    // Runs the window modally; act plays the user once it shows.
    bool Run(std::function<void(TSystemadminForm&)> act)
    {
        TSystemadminForm form;
        // Queued before exec, but it fires only once exec's event loop runs. act has to close the
        // form, or exec never returns.
        QTimer::singleShot(0, [&] { act(form); });
        return form.exec() == QDialog::Accepted;
    }

    // Declared first and so destroyed last, after the services and the dialog host.
    ScratchDataFolder folder;
    FakeDialogHost host;
    DialogHelpers::ScopedDialogHost dialogs{host};
    LangTexts::ScopedLangTexts texts;

private:
    tCommonSettingsRec m_saved;
    std::unique_ptr<ScopedSystemSettingsServices> m_services;
};

TEST_F(SystemSettingsWindow, ChangesReachTheFileOnlyOnOk)
{
    const std::string before = FileBytes(DataAxs::CommonSettingsPath());
    const auto change = [](TSystemadminForm& form) {
        QRadioButton* cloudLogin = form.findChild<QRadioButton*>("RadioGroup_Authentication_2");
        // A radio button reacts only over its indicator and text, so the click goes near the left
        // edge instead of the centre.
        QTest::mouseClick(cloudLogin, Qt::LeftButton, {}, QPoint(6, cloudLogin->height() / 2));
        // Typed key by key, so the text passes through the edit's input handling, which turns
        // MySchool into myschool.
        QTest::keyClicks(form.findChild<QLineEdit*>("Edit_CloudAccount"), "MySchool");
    };
    EXPECT_FALSE(Run([&](TSystemadminForm& form) {
        change(form);
        QTest::mouseClick(form.findChild<QPushButton*>("Button_Cancel"), Qt::LeftButton);
    }));
    EXPECT_EQ(FileBytes(DataAxs::CommonSettingsPath()), before);

    EXPECT_TRUE(Run([&](TSystemadminForm& form) {
        // Run builds a new form each time, so the change is made again from the stored settings.
        change(form);
        EXPECT_EQ(form.findChild<QLineEdit*>("Edit_CloudAccount")->text(), "myschool");
        // Choosing the cloud login switches this box off.
        EXPECT_FALSE(form.findChild<QCheckBox*>("CheckBox_AllowNewUsers")->isEnabled());
        QTest::mouseClick(form.findChild<QPushButton*>("Button_Ok"), Qt::LeftButton);
    }));
    tCommonSettingsRec stored;
    // Read into a separate record, so the checks see what is in the file and not the form or the
    // global.
    ASSERT_TRUE(DataAxs::LoadCommonSettings(stored));
    EXPECT_EQ(stored.AuthenticationKind, 2);
    EXPECT_EQ(DataAxs::GetDefaultCloudAccount(stored), "myschool");
}

TEST_F(SystemSettingsWindow, CtrlAShowsTheAdvancedBoxesAndStillSelectsAll)
{
    EXPECT_FALSE(Run([](TSystemadminForm& form) {
        auto* proxy = form.findChild<QCheckBox*>("CheckBox_ProxyAutoEnable");
        auto* alternative = form.findChild<QCheckBox*>("CheckBox_AlternativeCloudURL");
        EXPECT_FALSE(proxy->isVisible());
        QLineEdit* edit = form.findChild<QLineEdit*>("Edit_CloudAccount");
        edit->setFocus();
        QTest::keyClicks(edit, "abc");
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        EXPECT_TRUE(proxy->isVisible());
        EXPECT_TRUE(alternative->isVisible());
        // The shortcut must not swallow the key: the edit still has to select its three letters.
        EXPECT_EQ(edit->selectedText(), "abc");
        form.reject();
    }));
}

}  // namespace

TEST_F(SystemSettingsWindow, EveryTextRowReachesItsControl)
{
    using TextRows::tRow;
    // A row ties a text number to the control that shows it, with an optional pattern around the
    // text and a page index: 6422 with "%1:" appears with a colon, and PageControl1 has one row
    // for each of tabs 0 to 2.
    const tRow rows[] = {
        {6400, ""}, {90, "Button_Ok"}, {93, "Button_Cancel"}, {80, "Button_Help"},
        {9667, "PageControl1", "%1", 0}, {6426, "PageControl1", "%1", 1}, {9661, "PageControl1", "%1", 2},
        {4185, "RadioGroup_Authentication"}, {4190, "CheckBox_AllowNewUsers"}, {6422, "Label_CloudAccount", "%1:"},
        {6417, "CheckBox_ProxyAutoEnable"}, {6420, "CheckBox_AlternativeCloudURL"}, {6436, "Label_DataFiles"},
        {9662, "RadioButton_UseDefault"}, {9663, "RadioButton_UseSpecific"},
        {5110, "Button_BrowseSharedFolder", "%1"}, {9664, "Label_DeleteResults"}, {9665, "Button_Delete"},
        {9666, "Button_SaveDefaultSettings"},
    };
    // The texts and services are in place before the form is built, so it can pick them up from
    // the start.
    TextRows::SetTexts(texts.Texts(), rows);
    tSystemSettingsServices s = SystemSettingsServices();
    s.IsServerInstallation = [] { return true; };
    s.DataPath = [] { return std::string("/srv/cantorix/"); };
    s.UsesDefaultPath = [] { return true; };
    // Replaces the fixture's services until the end of this test and is destroyed before them.
    ScopedSystemSettingsServices server(s);
    TSystemadminForm form;
    form.Reload();
    TextRows::Expect(form, rows);
}
