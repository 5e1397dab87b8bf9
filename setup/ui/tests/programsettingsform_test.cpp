// The program settings window offscreen: a changed control reaches the
// record on OK and not on Cancel; the remote page edits the selected code.

#include "setup/ui/programsettingsform.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <functional>

#include "audio/midiin.h"
#include "instruments/ui/tests/offscreen_app.h"
#include "music/profiles.h"
#include "platform/langtexts.h"
#include "setup/ui/tests/textrows.h"

namespace {

// Supplies stub services and a local settings record, so no test here touches the program's global
// record. Run opens the real modal dialog; tests that need no modal loop build the form directly.
class ProgramSettingsWindow : public ::testing::Test {
protected:
    ProgramSettingsWindow()
    {
        tProgramSettingsServices s;
        s.LanguageFiles = [] { return std::vector<std::string>{"English_US.lan"}; };
        s.WaveFiles = [] { return std::vector<std::string>{"Correct.wav"}; };
        s.AudioOutputVolume = [] { return 85; };
        s.SetRemoteAction = [](bool) {};
        m_services = std::make_unique<ScopedProgramSettingsServices>(s);
        rec.SetByte(kPsPassMark, 90);
        rec.SetWord(2348, 800);
        rec.SetByte(1152, 1);
        // Channel 16 is the "*" entry of the remote list and sits in the low five bits of the
        // code. One step up wraps it to 0, which is shown as channel 1.
        rec.SetLongword(kPsRemoteControl, Midi::PackRemoteCode(16, 0, true, 36));
    }

    // Opens the dialog, lets act work on it and returns true for OK and false for Cancel or
    // reject. act must close the dialog, or this call never returns. A page of -1 asks for the
    // page that was last open.
    bool Run(std::function<void(TProgramSettingsForm&)> act, int page = 0)
    {
        // act is copied into the lambda, which runs later from inside the modal loop that
        // ShowProgramSettings starts.
        QTimer::singleShot(0, [act] {
            auto* form = qobject_cast<TProgramSettingsForm*>(QApplication::activeModalWidget());
            ASSERT_NE(form, nullptr);
            act(*form);
        });
        return ShowProgramSettings(profiles, rec, page, nullptr);
    }

    LangTexts::ScopedLangTexts texts;
    tCXProfiles profiles;
    tProgramSettingsRec rec;

private:
    std::unique_ptr<ScopedProgramSettingsServices> m_services;
};

TEST_F(ProgramSettingsWindow, ChangedControlsReachTheRecordOnlyOnOk)
{
    // Both runs make the same edits through this one function, so the button pressed at the end is
    // the only difference between them.
    const auto change = [](TProgramSettingsForm& form) {
        form.findChild<QSlider*>("TrackBar1")->setValue(0);
        form.findChild<QSpinBox*>("Edit14")->setValue(91);
        // The remote page must be the current one before isVisible is asked, because a control on
        // a tab that is not shown counts as invisible.
        form.Pages()->setCurrentIndex(4);
        QTreeWidget* list = form.findChild<QTreeWidget*>("CheckListBox1");
        // The up-downs edit the selected line, so a line has to be chosen before the channel can
        // be stepped.
        list->setCurrentItem(list->topLevelItem(0));
        auto* channel = form.findChild<QSpinBox*>("UpDown_RemoteChannel");
        EXPECT_TRUE(channel->isVisible());
        EXPECT_EQ(list->topLevelItem(0)->text(1), "*");
        channel->stepUp();
        EXPECT_EQ(list->topLevelItem(0)->text(1), "1") << "\"*\" wraps to channel 1";
    };
    // The whole record is compared after Cancel, so a stray write to a setting that no control
    // here touches would show as well.
    const tProgramSettingsRec before = rec;
    EXPECT_FALSE(Run([&](TProgramSettingsForm& form) {
        change(form);
        QTest::mouseClick(form.findChild<QPushButton*>("Button_Cancel"), Qt::LeftButton);
    }));
    EXPECT_EQ(rec, before);

    EXPECT_TRUE(Run([&](TProgramSettingsForm& form) {
        change(form);
        QTest::mouseClick(form.findChild<QPushButton*>("Button_Ok"), Qt::LeftButton);
    }));
    // The slider position and the stored byte differ: position 0 is stored as 3.
    EXPECT_EQ(rec.Byte(2200), 3);
    EXPECT_EQ(rec.Byte(kPsPassMark), 91);
    EXPECT_EQ(rec.Byte(kPsDowngradeLevel), 45);
    // The low five bits held 16 for "*" before the edit; the single step up has turned them into
    // 0.
    EXPECT_EQ(rec.Longword(kPsRemoteControl) & 0x1F, 0u);
}

// The latency fields are there, hidden, 0..127 in steps of 5; a shared
// percussion output follows the pitch field, and OK stores what was typed.
TEST_F(ProgramSettingsWindow, TheLatencyFieldsFollowEachOtherAndReachTheRecord)
{
    rec.SetByte(1156, 1);   // percussion output same as pitch
    rec.SetWord(kPsBufferFrames, 256);
    // Both delays start at -1, which stands for automatic. The field must show the number worked
    // out from the buffer instead: 256 / 6 + 4 is 42 + 4 = 46.
    rec.SetSmallInt(kPsSyncroDelays, -1);
    rec.SetSmallInt(kPsSyncroDelays + 2, -1);
    EXPECT_TRUE(Run([](TProgramSettingsForm& form) {
        auto* pitch = form.findChild<QSpinBox*>("Edit_PitchLatency");
        auto* percussion = form.findChild<QSpinBox*>("Edit_PercussionLatency");
        ASSERT_NE(pitch, nullptr);
        ASSERT_NE(percussion, nullptr);
        // The fields exist without being shown. setValue works on a hidden spin box, so the link
        // between the two and the storing on OK can still be tested.
        EXPECT_TRUE(pitch->isHidden());
        EXPECT_EQ(pitch->maximum(), 127);
        EXPECT_EQ(pitch->singleStep(), 5);
        EXPECT_EQ(pitch->value(), 256 / 6 + 4) << "the automatic latency as a number";
        EXPECT_FALSE(percussion->isEnabled()) << "a shared output has one latency";
        pitch->setValue(70);
        EXPECT_EQ(percussion->value(), 70);
        QTest::mouseClick(form.findChild<QPushButton*>("Button_Ok"), Qt::LeftButton);
    }, 2));
    // The two delays lie side by side, two bytes each, pitch first and percussion second. Both
    // hold 70 although only the pitch field was changed.
    EXPECT_EQ(rec.SmallInt(kPsSyncroDelays), 70);
    EXPECT_EQ(rec.SmallInt(kPsSyncroDelays + 2), 70);
}

TEST_F(ProgramSettingsWindow, RemoteEditsHideWhileRemoteControlIsOff)
{
    EXPECT_FALSE(Run([](TProgramSettingsForm& form) {
        form.Pages()->setCurrentIndex(4);
        QTreeWidget* list = form.findChild<QTreeWidget*>("CheckListBox1");
        QCheckBox* on = form.findChild<QCheckBox*>("CheckBox_RemoteControl");
        // The line is selected after the switch goes off, so the test covers a new selection that
        // might bring the up-downs back. Page 4 is current, so a hidden tab cannot be the reason
        // they are invisible.
        on->setChecked(false);
        list->setCurrentItem(list->topLevelItem(2));
        EXPECT_FALSE(list->isEnabled());
        EXPECT_FALSE(form.findChild<QSpinBox*>("UpDown_RemoteValue")->isVisible());
        form.reject();
    }));
}

// The caption and the help page come from the program; opened with -1 the
// dialog shows the page it was closed on.
TEST_F(ProgramSettingsWindow, CaptionHelpAndTheLastPage)
{
    std::vector<int> topics;
    // Works on a copy of the fixture's services, so the stubs for files and volume remain and only
    // the caption and help are added.
    tProgramSettingsServices s = ProgramSettingsServices();
    s.Caption = [] { return std::string("Program Settings"); };
    s.ShowHelpTopic = [&topics](int topic) { topics.push_back(topic); };
    ScopedProgramSettingsServices scoped(s);
    std::vector<int> pages;
    std::string caption;
    EXPECT_FALSE(Run([&](TProgramSettingsForm& form) {
        caption = form.windowTitle().toStdString();
        QTest::mouseClick(form.findChild<QPushButton*>("Button_Help"), Qt::LeftButton);
        // Leaves the dialog on page 3, which is what the first -1 below must bring back.
        form.Pages()->setCurrentIndex(3);
        form.reject();
    }));
    // The first -1 opens page 3 from the run above, 1 is asked for outright, and the second -1
    // must then give 1 and not 3. That makes 3, 1, 1.
    for (int page : {-1, 1, -1})
        (void)Run(
            [&pages](TProgramSettingsForm& form) {
                pages.push_back(form.Pages()->currentIndex());
                form.reject();
            },
            page);
    EXPECT_EQ(caption, "Program Settings");
    EXPECT_EQ(topics, std::vector<int>{10021});
    EXPECT_EQ(pages, (std::vector<int>{3, 1, 1}));
}

}  // namespace

TEST_F(ProgramSettingsWindow, EveryTextRowReachesItsControl)
{
    using TextRows::tRow;
    // A row names a text id and its control, then optionally a format and an index. The index
    // picks a tab, a combo box entry or a list line; "%1..." expects dots after the text. Some ids
    // serve several controls, such as 137 for three play buttons and 160 for both a tab and a
    // check box.
    const tRow rows[] = {
        {90, "Button_Ok"}, {93, "Button_Cancel"}, {80, "Button_Help"}, {92, "Button3"},
        {74, "PageControl1", "%1", 0}, {76, "PageControl1", "%1", 1}, {9676, "PageControl1", "%1", 2},
        {135, "PageControl1", "%1", 3}, {160, "PageControl1", "%1", 4},
        {173, "GroupBox_Font"}, {163, "GroupBox_RhythmNotation"}, {164, "Label13"}, {165, "Label14"},
        {9677, "ComboBox_PrimaryProfile", "%1", 0}, {9678, "ComboBox_PrimaryProfile", "%1", 1},
        {197, "ComboBox_NotationStyle", "%1", 0}, {198, "ComboBox_NotationStyle", "%1", 1},
        {9672, "ComboBox_StringInstStyle", "%1", 0}, {9673, "ComboBox_StringInstStyle", "%1", 1},
        {117, "CheckBox_AutoCheckForUpdates"}, {9669, "Button_ResetTips"},
        {109, "Checkbox_Soundeffects"}, {102, "ComboBox_Correct", "%1", 0}, {137, "SpeedButton_PlayCorrect"},
        {137, "SpeedButton_PlayWrong"}, {148, "GroupBox_AudioOutput"}, {146, "GroupBox_AudioInput"},
        {152, "GroupBox_MidiIn"}, {9609, "CheckBox_OneByOneInput"}, {120, "GroupBox_MidiOut"},
        {9606, "CheckBox_Percussion"}, {9607, "CheckBox_SendNoteOff"}, {137, "SpeedButton_PitchPlay"},
        {11, "GroupBox_Soundfont"}, {11, "Button_SoundFontAdd", "%1..."},
        {150, "GroupBox_SoundCardDelay"}, {151, "Label_SyncRhythmsDescription"}, {155, "Label_Delay"},
        {5006, "Button_SyncBegin"},
        {9608, "CheckBox_PitchProgramChange"}, {140, "ComboBox_UserClapInstr", "%1", 0},
        {145, "ComboBox_UserClapInstr", "%1", 1}, {4915, "Label_RhythmSust"},
        {160, "CheckBox_RemoteControl"}, {205, "CheckListBox1", "%1", 0}, {191, "CheckListBox1", "%1", 1},
        {192, "CheckListBox1", "%1", 2}, {193, "CheckListBox1", "%1", 3}, {194, "CheckListBox1", "%1", 4},
        {208, "CheckListBox1", "%1", 5}, {195, "CheckListBox1", "%1", 6},
    };
    // The texts go in before the form is created, so the form is built and loaded with the ones
    // that Expect looks for.
    TextRows::SetTexts(texts.Texts(), rows);
    TProgramSettingsForm form(profiles);
    form.Load(rec, 0);
    TextRows::Expect(form, rows);
}

TEST_F(ProgramSettingsWindow, TheSyncStripFlashesTheSquareOfThePhase)
{
    TProgramSettingsForm form(profiles, nullptr, tProgramSettingsDevices{});
    form.Load(rec, 2);
    auto* strip = form.findChild<QWidget*>("PaintBox_Sync");
    ASSERT_NE(strip, nullptr);
    // Grabs the strip afresh on each call, so every check sees the current state. The sample is
    // taken at half height.
    const auto pixel = [strip](int x) { return strip->grab().toImage().pixelColor(x, strip->height() / 2); };
    // The cells are 32 pixels wide: the first has its middle at 16 and the fourth at 16 + 3 * 32 =
    // 112. The colour taken before the test starts serves as the unlit one.
    const QColor face = pixel(112);
    form.Model().SyncBeginClick();   // phase 3: the fourth cell, green
    // The click went straight to the model and not through the button, so the form is brought in
    // line here before the strip is read.
    form.SyncDevices();
    EXPECT_EQ(pixel(112), QColor(0, 128, 0));
    EXPECT_EQ(pixel(16), face);
    form.SyncTestBeat(254);   // phase 0: the first cell, red
    EXPECT_EQ(pixel(16), QColor(255, 0, 0));
    EXPECT_EQ(pixel(112), face);
    EXPECT_EQ(pixel(1), face);   // the 2-pixel inset
}

TEST_F(ProgramSettingsWindow, EachPageGivesTheFocusToItsFirstControl)
{
    // Indexed by page number, so the order must match the tabs.
    const char* expected[] = {"Edit14", "Edit19", "Edit_TransposeMidiIn", "ComboBox_PianoInstrument",
                              "CheckBox_RemoteControl"};
    for (int page = 0; page < 5; ++page) {
        // A new form for each page keeps the focus of one page from carrying over to the next.
        TProgramSettingsForm form(profiles, nullptr, tProgramSettingsDevices{});
        form.Load(rec, page);
        form.show();
        // Lets the show and focus events run before focusWidget is read.
        QApplication::processEvents();
        ASSERT_NE(form.focusWidget(), nullptr) << page;
        const QWidget* target = form.findChild<QWidget*>(expected[page]);
        ASSERT_NE(target, nullptr) << page;
        if (!target->isEnabled())
            continue;   // the instrument list without an output to list
        // The focus may rest on a child of the expected control, such as the line edit inside a
        // spin box, so descendants count too.
        EXPECT_TRUE(form.focusWidget() == target || target->isAncestorOf(form.focusWidget())) << page;
    }
}

TEST_F(ProgramSettingsWindow, TheOpenDialogIsReachableForThePlayerEventsAndMidiLearn)
{
    // Checked before and after the run: the pointer is set only while a dialog is open, so late
    // player events find null and not a destroyed form.
    EXPECT_EQ(TProgramSettingsForm::Current(), nullptr);
    // Starts at a value that is not a phase, so the final check fails if the lambda never gets
    // that far.
    int phase = -1;
    EXPECT_FALSE(Run([&phase](TProgramSettingsForm& form) {
        EXPECT_EQ(TProgramSettingsForm::Current(), &form);
        form.Model().SyncBeginClick();
        TProgramSettingsForm::Current()->SyncTestBeat(254);   // as the kernel passes kind 254 on
        // Read while the dialog is still open, since the form cannot be used once Run has
        // returned. The begin click sets phase 3 and the beat moves it round to 0.
        phase = form.Model().SyncPhase();
        form.reject();
    }));
    EXPECT_EQ(phase, 0);
    EXPECT_EQ(TProgramSettingsForm::Current(), nullptr);
}

// MIDI learn chooses in the list that has the focus and shows the choice;
// with the focus elsewhere in the window a key changes nothing.
TEST_F(ProgramSettingsWindow, MidiLearnFollowsTheFocusedList)
{
    TProgramSettingsForm form(profiles, nullptr, tProgramSettingsDevices{});
    form.Load(rec, 3);
    form.show();
    // Qt delivers focus changes only in the active window, so the form is activated before the
    // lists are given the focus.
    QApplication::setActiveWindow(&form);
    QApplication::processEvents();
    auto* rhythmTone = form.findChild<QComboBox*>("ComboBox_RhythmTone");
    auto* firstBeatTone = form.findChild<QComboBox*>("ComboBox_Metronome1Tone");
    auto* velocity = form.findChild<QWidget*>("Edit_RhythmVelocity");
    ASSERT_TRUE(rhythmTone != nullptr && firstBeatTone != nullptr && velocity != nullptr);
    // A note-on packed into one number: status 0x90 in the low byte, the note in the next and
    // velocity 100 in the third. Key 38 gives 0x642690.
    const auto key = [](int note) { return 0x90u | static_cast<std::uint32_t>(note) << 8 | 100u << 16; };
    rhythmTone->setFocus();
    // The learn target follows the focus, so pending events are handled before it is read.
    QApplication::processEvents();
    EXPECT_EQ(form.Model().LearnTarget(), kLearnRhythmTone);
    form.HandleMidiLearn(key(38));
    EXPECT_EQ(rhythmTone->currentIndex(), 38) << "the played key is the list's tone";
    firstBeatTone->setFocus();
    QApplication::processEvents();
    form.HandleMidiLearn(key(76));
    EXPECT_EQ(firstBeatTone->currentIndex(), 76);
    // The first list must keep its 38: a key changes the focused list and leaves the other alone.
    EXPECT_EQ(rhythmTone->currentIndex(), 38);
    velocity->setFocus();
    QApplication::processEvents();
    // The velocity field takes no learned key, so with the focus there the target is none and key
    // 40 must leave both lists as they were.
    EXPECT_EQ(form.Model().LearnTarget(), kLearnNone);
    form.HandleMidiLearn(key(40));
    EXPECT_EQ(rhythmTone->currentIndex(), 38);
    EXPECT_EQ(firstBeatTone->currentIndex(), 76);
}

TEST_F(ProgramSettingsWindow, TheDialogTakesTheMainWindowsFont)
{
    // Declared before the form, so it is destroyed after it. A Qt window does not take over its
    // parent's font by default, so the dialog has to adopt it itself.
    QWidget main;
    main.setFont(QFont("DejaVu Serif", 13));
    TProgramSettingsForm form(profiles, &main, tProgramSettingsDevices{});
    form.Load(rec, 3);
    EXPECT_EQ(form.font().family(), "DejaVu Serif");
    // The labels are checked one by one because a font set on a single label would override the
    // one inherited from the dialog.
    for (const char* label : {"Label_Piano", "Label_Guitar", "Label_RhythmSust", "Label_Rhythm", "Label_Metronome"}) {
        auto* w = form.findChild<QWidget*>(label);
        ASSERT_NE(w, nullptr) << label;
        EXPECT_EQ(w->font().family(), "DejaVu Serif") << label;
        EXPECT_EQ(w->font().pointSize(), 13) << label;
    }
}

TEST_F(ProgramSettingsWindow, TheRemoteUpDownsStandOnTheSelectedLine)
{
    TProgramSettingsForm form(profiles, nullptr, tProgramSettingsDevices{});
    form.Load(rec, 4);
    form.show();
    auto* list = form.findChild<QTreeWidget*>("CheckListBox1");
    list->setCurrentItem(list->topLevelItem(3));
    const QRect line = list->visualItemRect(list->topLevelItem(3));
    EXPECT_EQ(line.height(), 21) << "lines tall enough for the up-downs";
    const char* names[3] = {"UpDown_RemoteChannel", "UpDown_RemoteMsgType", "UpDown_RemoteValue"};
    for (int i = 0; i < 3; ++i) {
        auto* edit = form.findChild<QSpinBox*>(names[i]);
        ASSERT_TRUE(edit->isVisible()) << i;
        // The two rectangles are compared without mapping, so the up-downs must be placed in the
        // list's viewport coordinates.
        EXPECT_EQ(edit->geometry().center().y(), line.center().y()) << i;
        // Inside its line: the lines above and below stay readable.
        EXPECT_TRUE(line.contains(edit->geometry())) << i;
        EXPECT_FALSE(edit->geometry().intersects(list->visualItemRect(list->topLevelItem(2)))) << i;
        EXPECT_FALSE(edit->geometry().intersects(list->visualItemRect(list->topLevelItem(4)))) << i;
        // At the right end of its column: channel, type, number.
        const int right = list->header()->sectionViewportPosition(i + 1) + list->header()->sectionSize(i + 1);
        // Column 0 holds the name, so up-down i belongs to column i + 1. QRect::right() is the
        // last pixel inside: for a column from 100 to 150 the edit's right() must be 149, hence
        // the + 1.
        EXPECT_EQ(edit->geometry().right() + 1, right) << i;
    }
}
