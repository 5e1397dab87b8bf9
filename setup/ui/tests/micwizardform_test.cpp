// The microphone wizard's window offscreen: Next walks the pages to Finish,
// which marks the wizard done; closing the window does not; a clap moves the
// green marker.

#include "setup/ui/micwizardform.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>

#include "core/programsettings.h"
#include "instruments/ui/tests/offscreen_app.h"
#include "music/profiles.h"
#include "platform/langtexts.h"
#include "setup/ui/setupdialog_common.h"

namespace {

using namespace MicWizard;

// Runs the wizard without audio hardware: stub services stand in for the microphone, and the
// global settings record is swapped for a default one and put back afterwards.
class MicWizardWindow : public ::testing::Test {
protected:
    MicWizardWindow()
    {
        // The record must be copied before it is reset, since the destructor restores this copy
        // for whatever test runs next in the process.
        m_saved = ProgramSettingsRec;
        ProgramSettingsRec = tProgramSettingsRec();
        tMicServices s;
        // The stub reports a successful start without opening a device.
        s.StartMicrophone = [](std::uint8_t, std::uint8_t) { return true; };
        s.StopMicrophone = [] {};
        s.InputOwner = [] { return std::uint8_t{0}; };
        s.InputMode = [] { return std::uint8_t{0}; };
        s.SetLevels = [](bool, double) {};
        s.SetClapSensitivity = [](int) {};
        // Kept as a member so that the stubs stay installed for the whole test and not just for
        // the constructor.
        m_services = std::make_unique<ScopedMicServices>(s);
        InstallMicrophoneWizardForm();
    }
    ~MicWizardWindow() override { ProgramSettingsRec = m_saved; }

    LangTexts::ScopedLangTexts texts;
    tCXProfiles profiles;

private:
    tProgramSettingsRec m_saved;
    std::unique_ptr<ScopedMicServices> m_services;
};

TEST_F(MicWizardWindow, FinishMarksTheWizardDoneAndClosingDoesNot)
{
    // Queued before ShowMicrophoneWizard, which blocks in its modal loop until the steps in the
    // lambda end the wizard.
    QTimer::singleShot(0, [] {
        auto* form = qobject_cast<TMicrophoneWizardForm*>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        auto* next = form->findChild<QPushButton*>("Button_next");
        // kPageCount - 1 clicks lead from page 0 to the last page. The further click on the same
        // button after the loop is the one that finishes.
        for (int page = 1; page < kPageCount; ++page) {
            QTest::mouseClick(next, Qt::LeftButton);
            EXPECT_EQ(form->Pages()->currentIndex(), page);
        }
        // The clap is reported to the running wizard by hand, as no sound comes in. The marker's
        // colour is read from its style sheet.
        ActiveWizard()->ShowClap();
        auto* second = form->findChild<QFrame*>("Shape2");
        EXPECT_TRUE(second->styleSheet().contains("117, 234, 104"));
        QTest::mouseClick(next, Qt::LeftButton);
    });
    ShowMicrophoneWizard(profiles);
    EXPECT_EQ(ProgramSettingsRec.Byte(kRecFinished), 1);

    // The first run left a 1 here. Without the reset, the check after closing the window could not
    // tell the two runs apart.
    ProgramSettingsRec.SetByte(kRecFinished, 0);
    QTimer::singleShot(0, [] { QApplication::activeModalWidget()->close(); });
    ShowMicrophoneWizard(profiles);
    EXPECT_EQ(ProgramSettingsRec.Byte(kRecFinished), 0);
}

TEST_F(MicWizardWindow, TheDevicePageNeverShowsTheSoundPreferencesAndHelpNamesItsTopic)
{
    // A copy of the fixture's stubs with only the device functions replaced, so starting and
    // stopping the microphone still do nothing.
    tMicServices s = MicServices();
    std::vector<std::string> chosen;
    s.InputDevices = [] { return std::vector<std::string>{"Built-in", "USB Mic"}; };
    s.SelectedInputDevice = [] { return std::string("USB Mic"); };
    s.SelectInputDevice = [&](const std::string& name) { chosen.push_back(name); };
    ScopedMicServices scoped(s);
    int topic = 0;
    SetupDialogUi::Hooks().ShowHelpTopic = [&](int t) { topic = t; };
    QTimer::singleShot(0, [&] {
        auto* form = qobject_cast<TMicrophoneWizardForm*>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        QTest::mouseClick(form->findChild<QPushButton*>("Button_next"), Qt::LeftButton);
        auto* devices = form->findChild<QComboBox*>("ComboBox_AudioInputDevices");
        auto* preferences = form->findChild<QPushButton*>("Button_ControlPanel");
        ASSERT_NE(preferences, nullptr);
        EXPECT_EQ(devices->currentText(), "USB Mic");
        for (int item : {0, 1}) {
            devices->setCurrentIndex(item);
            // QComboBox emits activated only for a user's choice, not for setCurrentIndex, so the
            // signal is sent by hand to reach the code that selects the device.
            emit devices->activated(item);
            EXPECT_FALSE(preferences->isVisible()) << item;
        }
        QTest::mouseClick(form->findChild<QPushButton*>("Button_Help"), Qt::LeftButton);
        // Closing on the second page is not finishing, so the finished mark must still be 0 at the
        // end.
        form->close();
    });
    ShowMicrophoneWizard(profiles);
    // The hook is global and refers to the local variable topic, so it is cleared before that
    // variable goes out of scope.
    SetupDialogUi::Hooks().ShowHelpTopic = nullptr;
    // Exactly two entries, in loop order: showing the current device "USB Mic" on opening must not
    // itself count as a selection.
    EXPECT_EQ(chosen, (std::vector<std::string>{"Built-in", "USB Mic"}));
    EXPECT_EQ(topic, kHelpContext);
    EXPECT_EQ(ProgramSettingsRec.Byte(kRecFinished), 0);
}

// The language rows of the window: each id reaches the control it names, in
// its form, so a language file fills the same controls.
TEST_F(MicWizardWindow, EveryRowReachesItsControl)
{
    struct Row {
        int id;
        const char* object;
        const char* format;   // %1 the text
    };
    // An id may feed more than one control: 5617, 183 and 182 each appear twice. Each row is
    // checked separately, so one filled control cannot hide an empty one.
    const Row rows[] = {
        {5604, "Label5", "%1"},    {5609, "Label21", "%1"},   {5612, "Button_ControlPanel", "%1..."},
        {5615, "Label26", "%1"},   {5616, "Label27", "%1"},   {5617, "GroupBox2", "%1"},
        {5617, "GroupBox1", "%1"}, {5618, "Label8", "%1"},    {5619, "CheckBox_Lowrange", "%1"},
        {5628, "Label31", "%1"},   {5629, "Label32", "%1"},   {5630, "Label12", "%1"},
        {5631, "Label13", "%1"},   {5633, "Label33", "%1"},   {5634, "Label34", "%1"},
        {5635, "Label11", "%1"},   {183, "Label15", "%1"},    {183, "Label16", "%1"},
        {182, "Label17", "%1"},    {182, "Label18", "%1"},    {80, "Button_Help", "%1"},
        {5113, "Button_Back", "%1"},
    };
    // Each text carries its own id, so a mix-up shows in the failure message. Id 5612 becomes
    // "T5612" and must appear as "T5612..." on its button.
    for (const Row& row : rows)
        texts.Texts().Set(row.id, "T" + std::to_string(row.id));
    texts.Texts().Set(5600, "T5600");
    texts.Texts().Set(5605, "T5605 %d");
    for (int id : {5606, 5607, 5610, 5611})
        texts.Texts().Set(id, "T" + std::to_string(id));
    // The texts are set before the wizard and the form are built, as nothing later in the test
    // asks the form to read them again.
    tMicrophoneWizard wizard(profiles);
    wizard.Prepare();
    TMicrophoneWizardForm form(wizard);
    EXPECT_EQ(form.windowTitle(), "T5600");
    // The %d in text 5605 is filled in with 5, and the three texts are joined with an empty line
    // between them.
    EXPECT_EQ(form.findChild<QLabel*>("Label20")->text(), "T5605 5\n\nT5606\n\nT5607");
    EXPECT_EQ(form.findChild<QLabel*>("Label4")->text(), "T5610\n\nT5611");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.object);
        auto* target = form.findChild<QWidget*>(row.object);
        ASSERT_NE(target, nullptr);
        const QString expected = QString(row.format).arg("T" + QString::number(row.id));
        // Push buttons and check boxes both pass through QAbstractButton. A control of another
        // kind fails the test and is not silently skipped.
        if (auto* label = qobject_cast<QLabel*>(target))
            EXPECT_EQ(label->text(), expected);
        else if (auto* button = qobject_cast<QAbstractButton*>(target))
            EXPECT_EQ(button->text(), expected);
        else if (auto* box = qobject_cast<QGroupBox*>(target))
            EXPECT_EQ(box->title(), expected);
        else
            ADD_FAILURE() << "no text property";
    }
}

}  // namespace

namespace {

// The strip at the window's left edge is the input level meter, on every
// page: it follows the levels the input reports and falls back slowly.
TEST_F(MicWizardWindow, TheStripAtTheLeftIsTheLevelMeter)
{
    tMicrophoneWizard wizard(profiles);
    wizard.Prepare();
    TMicrophoneWizardForm form(wizard);
    form.show();
    auto* meter = form.findChild<QProgressBar*>("ProgressBar1");
    ASSERT_NE(meter, nullptr);
    EXPECT_EQ(meter->orientation(), Qt::Vertical);
    EXPECT_EQ(meter->maximum(), 120);
    // The meter must end before the page area begins, so changing the page cannot cover it.
    EXPECT_LT(meter->geometry().right(), form.Pages()->geometry().left());
    EXPECT_GT(meter->height(), form.height() / 2);
    struct Step {
        int level;
        int shown;
    };
    // The order matters, since what is shown may depend on the level before: 70 is reached at
    // once, the small drop to 66 is shown in full, and 200 stops at the maximum of 120.
    const Step steps[] = {{70, 70}, {66, 66}, {200, 120}};
    for (int page = 0; page < kPageCount; ++page) {
        EXPECT_TRUE(meter->isVisible()) << page;
        for (const Step& s : steps) {
            wizard.SetMeter(s.level);
            EXPECT_EQ(meter->value(), s.shown) << "page " << page << " level " << s.level;
        }
        // The meter stands at 120 here. The zero and the page change must bring it down far enough
        // for the first step on the next page to show exactly 70.
        wizard.SetMeter(0);
        wizard.Next();
    }
}

}  // namespace
