// The microphone wizard's window offscreen: Next walks the pages to Finish,
// which marks the wizard done; closing the window does not; a clap moves the
// green marker.

#include "setup/ui/micwizardform.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFrame>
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

class MicWizardWindow : public ::testing::Test {
protected:
    MicWizardWindow()
    {
        m_saved = ProgramSettingsRec;
        ProgramSettingsRec = tProgramSettingsRec();
        tMicServices s;
        s.StartMicrophone = [](std::uint8_t, std::uint8_t) { return true; };
        s.StopMicrophone = [] {};
        s.InputOwner = [] { return std::uint8_t{0}; };
        s.InputMode = [] { return std::uint8_t{0}; };
        s.SetLevels = [](bool, double) {};
        s.SetClapSensitivity = [](int) {};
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
    QTimer::singleShot(0, [] {
        auto* form = qobject_cast<TMicrophoneWizardForm*>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        auto* next = form->findChild<QPushButton*>("Button_next");
        for (int page = 1; page < kPageCount; ++page) {
            QTest::mouseClick(next, Qt::LeftButton);
            EXPECT_EQ(form->Pages()->currentIndex(), page);
        }
        ActiveWizard()->ShowClap();
        auto* second = form->findChild<QFrame*>("Shape2");
        EXPECT_TRUE(second->styleSheet().contains("117, 234, 104"));
        QTest::mouseClick(next, Qt::LeftButton);
    });
    ShowMicrophoneWizard(profiles);
    EXPECT_EQ(ProgramSettingsRec.Byte(kRecFinished), 1);

    ProgramSettingsRec.SetByte(kRecFinished, 0);
    QTimer::singleShot(0, [] { QApplication::activeModalWidget()->close(); });
    ShowMicrophoneWizard(profiles);
    EXPECT_EQ(ProgramSettingsRec.Byte(kRecFinished), 0);
}

TEST_F(MicWizardWindow, TheDevicePageNeverShowsTheSoundPreferencesAndHelpNamesItsTopic)
{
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
            emit devices->activated(item);
            EXPECT_FALSE(preferences->isVisible()) << item;
        }
        QTest::mouseClick(form->findChild<QPushButton*>("Button_Help"), Qt::LeftButton);
        form->close();
    });
    ShowMicrophoneWizard(profiles);
    SetupDialogUi::Hooks().ShowHelpTopic = nullptr;
    EXPECT_EQ(chosen, (std::vector<std::string>{"Built-in", "USB Mic"}));
    EXPECT_EQ(topic, kHelpContext);
    EXPECT_EQ(ProgramSettingsRec.Byte(kRecFinished), 0);
}

}  // namespace
