// The configuration wizard's window offscreen: a first start walks three
// pages to Finish and stores the choices; Cancel stores none; the sound page
// has already taken the built-in font.

#include "setup/ui/configwizardform.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <memory>
#include <string>

#include "core/programsettings.h"
#include "core/users.h"
#include "instruments/ui/tests/offscreen_app.h"
#include "music/profiles.h"
#include "platform/langtexts.h"
#include "setup/tests/fake_midiout.h"

namespace {

using namespace ConfigWiz;

// Gives the wizard a known starting point. Program settings, device name and font name are
// globals, so the constructor saves them and the destructor puts them back; the services hand out
// the fixture's own outputs, user and profiles.
class ConfigWizardWindow : public ::testing::Test {
protected:
    ConfigWizardWindow()
    {
        // The three globals have to be copied before the lines below overwrite them.
        m_saved = ProgramSettingsRec;
        m_savedName = Midi::PitchOutputDeviceName();
        m_savedFont = Midi::DefaultSoundFontName();
        ProgramSettingsRec = BuiltInProgramSettings();
        // Begins with the piano as answer input, so a later change to the guitar, or its absence
        // after Cancel, can be seen.
        ProgramSettingsRec.SetWord(kRecAnswerInputs + 2, kInputPiano);
        // With no device name stored, the wizard opens on the sound page; the Cancel test sets a
        // name and starts on the instrument page instead.
        Midi::PitchOutputDeviceName().clear();
        Midi::DefaultSoundFontName() = "FluidR3 GM Cantorix";
        // Two devices, of which the second bears the default font's name. The sound page is
        // expected to pick that one and not simply the first.
        outputs.AddDevice(std::make_unique<FakeOut>(0, "Midi Through", false));
        outputs.AddDevice(std::make_unique<FakeOut>(1, "FluidR3 GM Cantorix", false));
        ResetForTests();
        tConfigServices s;
        s.Outputs = [this] { return &outputs; };
        s.User = [this] { return &user; };
        s.Profiles = [this] { return &profiles; };
        s.ServerAdministrator = [] { return false; };
        // The two recorders replace the effects outside the settings: the last staff font asked
        // for, and the number of times the user was saved.
        s.SetStaffMusicFont = [this](int font) { staffFont = font; };
        s.SaveUser = [this] { ++saves; };
        // The services stay installed as long as this object lives. Their lambdas capture the
        // fixture, so they must not be used after it is gone.
        m_services = std::make_unique<ScopedConfigServices>(s);
        InstallConfigWizardForm();
        // The ampersand marks the keyboard shortcut in a Qt button text.
        texts.Texts().Set(5112, "&Next >");   // as the loader makes it
        texts.Texts().Set(5115, "Finish");
    }
    ~ConfigWizardWindow() override
    {
        // The services go first, while the members they refer to still exist; after that the
        // wizard's state is reset and the saved globals are restored.
        m_services.reset();
        ResetForTests();
        ProgramSettingsRec = m_saved;
        Midi::PitchOutputDeviceName() = m_savedName;
        Midi::DefaultSoundFontName() = m_savedFont;
    }

    LangTexts::ScopedLangTexts texts;
    tMIDIOutList outputs;
    tBaseUser user;
    tCXProfiles profiles;
    int staffFont = 0, saves = 0;

private:
    tProgramSettingsRec m_saved;
    std::string m_savedName, m_savedFont;
    std::unique_ptr<ScopedConfigServices> m_services;
};

// Finds the window while its modal loop is running. The cast gives null if no modal window is open
// or if it is of another class.
TConfigWizardForm* OpenForm() { return qobject_cast<TConfigWizardForm*>(QApplication::activeModalWidget()); }

TEST_F(ConfigWizardWindow, FinishOnTheThirdPageStoresTheChoices)
{
    RunStartupWizard();
    // ShowStartupWizard blocks until the window closes, so the clicks are queued beforehand. The
    // timer fires once the window's own event loop runs, and the window is then the active modal
    // widget.
    QTimer::singleShot(0, [this] {
        TConfigWizardForm* form = OpenForm();
        ASSERT_NE(form, nullptr);
        auto* next = form->findChild<QPushButton*>("Button_Next");
        auto* invitation = form->findChild<QLabel*>("Label6");
        // The sound page comes first, with no page before it, hence the disabled Previous button.
        EXPECT_EQ(form->Pages()->currentWidget(), form->PageOf(wpSound));
        EXPECT_TRUE(invitation->isVisible());
        EXPECT_FALSE(form->findChild<QPushButton*>("Button_Previous")->isEnabled());
        EXPECT_EQ(form->findChild<QComboBox*>("ComboBox_MidiOutDevice")->currentText(), "FluidR3 GM Cantorix");
        QTest::mouseClick(next, Qt::LeftButton);
        EXPECT_EQ(form->Pages()->currentWidget(), form->PageOf(wpInstrument));
        EXPECT_FALSE(invitation->isVisible());
        auto* tunings = form->findChild<QComboBox*>("ComboBox_StringTunings");
        auto* lefthanded = form->findChild<QCheckBox*>("CheckBox_Lefthanded");
        // Tunings and the left-handed box belong to string instruments, so they stay off until
        // SpeedButton2 is chosen.
        EXPECT_FALSE(tunings->isEnabled());
        EXPECT_FALSE(lefthanded->isVisible());
        QTest::mouseClick(form->findChild<QToolButton*>("SpeedButton2"), Qt::LeftButton);
        EXPECT_TRUE(tunings->isEnabled());
        EXPECT_TRUE(lefthanded->isVisible());
        EXPECT_EQ(tunings->count(), 14);
        QTest::mouseClick(next, Qt::LeftButton);
        EXPECT_EQ(form->Pages()->currentWidget(), form->PageOf(wpVocalRange));
        // On the last page the same button changes its text, and the next click on it ends the
        // wizard.
        EXPECT_EQ(next->text(), "Finish");
        auto* notation = form->findChild<QComboBox*>("ComboBox_NotationStyle");
        // Setting the index in code does not emit activated, which Qt sends for a user's choice,
        // so the signal is emitted by hand.
        notation->setCurrentIndex(1);
        emit notation->activated(1);
        QTest::mouseClick(next, Qt::LeftButton);
    });
    // Returns after the queued clicks have closed the window; true stands for Finish. The stored
    // values are checked from here on.
    EXPECT_TRUE(ShowStartupWizard());
    EXPECT_EQ(ProgramSettingsRec.Byte(kRecPreferredInstrument), icStrings);
    EXPECT_EQ(ProgramSettingsRec.Word(kRecAnswerInputs + 2), kInputGuitar);
    EXPECT_NE(ProgramSettingsRec.Longword(kRecOptionBits) & kJazzNotationBit, 0u);
    // Entry 1 of the notation box shows up twice: as the jazz bit in the options and as staff font
    // 2, where the recorder began at 0.
    EXPECT_EQ(staffFont, 2);
    EXPECT_EQ(saves, 1);
}

TEST_F(ConfigWizardWindow, CancelStoresNoChoiceButKeepsTheDevice)
{
    Midi::PitchOutputDeviceName() = "Midi Through";
    RunStartupWizard();
    // Copied after the wizard's start, so anything the start itself changes is not mistaken for a
    // choice that Cancel let through.
    const tProgramSettingsRec before = ProgramSettingsRec;
    QTimer::singleShot(0, [] {
        TConfigWizardForm* form = OpenForm();
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->Pages()->currentWidget(), form->PageOf(wpInstrument));
        // Makes a choice that would be stored by Finish; without it, Cancel would have nothing to
        // discard.
        QTest::mouseClick(form->findChild<QToolButton*>("SpeedButton1"), Qt::LeftButton);
        QTest::mouseClick(form->findChild<QPushButton*>("Button_Cancel"), Qt::LeftButton);
    });
    EXPECT_FALSE(ShowStartupWizard());
    EXPECT_EQ(ProgramSettingsRec.Byte(kRecPreferredInstrument), icNotChosen);
    EXPECT_EQ(ProgramSettingsRec.Word(kRecAnswerInputs + 2), kInputPiano);
    EXPECT_EQ(ProgramSettingsRec.Longword(kRecOptionBits), before.Longword(kRecOptionBits));
    // Cancel must not save the user either, and the device name set above has to survive.
    EXPECT_EQ(saves, 0);
    EXPECT_EQ(Midi::PitchOutputDeviceName(), "Midi Through");
}

// The language rows of the window: each id reaches the control it names, in
// its form, so a language file fills the same controls.
TEST_F(ConfigWizardWindow, EveryRowReachesItsControl)
{
    // One text id and the place where it must appear. The item index matters just for combo boxes,
    // whose entries take a text each.
    struct Row {
        int id;
        const char* object;
        const char* format;   // %1 the text
        int item = -1;        // a combo box entry
    };
    // A format of "%1:" means that the form adds the colon: id 3728 must appear as "T3728:". Ids
    // 197 and 198 fill entries 0 and 1 of the same box.
    const Row rows[] = {
        {5124, "Label6", "%1"},          {5132, "Label2", "%1"},         {137, "Button_Play", "%1"},
        {152, "Label_Latency", "%1"},    {183, "Label_Low", "%1"},       {182, "Label_High", "%1"},
        {5126, "Label1", "%1"},          {5127, "SpeedButton1", "%1"},   {5128, "SpeedButton2", "%1"},
        {5129, "SpeedButton3", "%1"},    {3728, "Label7", "%1:"},        {3750, "CheckBox_Lefthanded", "%1"},
        {196, "GroupBox_NotationStyle", "%1"}, {197, "ComboBox_NotationStyle", "%1", 0},
        {198, "ComboBox_NotationStyle", "%1", 1}, {93, "Button_Cancel", "%1"}, {5113, "Button_Previous", "%1"},
        {108, "Label24", "%1:"},         {4800, "Label_VoiceRange", "%1:"}, {1746, "Button_EditCustomRange", "%1"},
    };
    // Each text is made from its own id, so a control that received the wrong row shows which one.
    // They are set before the form is built.
    for (const Row& row : rows)
        texts.Texts().Set(row.id, "T" + std::to_string(row.id));
    texts.Texts().Set(5120, "T5120");
    RunStartupWizard();
    // The form is built directly on the wizard and not opened modally, so its controls can be read
    // without a timer.
    tConfigWizard& wizard = *ConfigWiz::ConfigWizard();
    wizard.Show();
    TConfigWizardForm form(wizard);
    EXPECT_EQ(form.windowTitle(), "T5120");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.object);
        auto* target = form.findChild<QWidget*>(row.object);
        ASSERT_NE(target, nullptr);
        const QString expected = QString(row.format).arg("T" + QString::number(row.id));
        // The property to read depends on the kind of control. QAbstractButton covers push
        // buttons, tool buttons and check boxes alike; a control of any other kind is reported as
        // a failure.
        if (auto* combo = qobject_cast<QComboBox*>(target))
            EXPECT_EQ(combo->itemText(row.item), expected);
        else if (auto* label = qobject_cast<QLabel*>(target))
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
