/*
 * Drives the setup dialogs through tQtSetupDialogs without a modal loop. The DialogTest fixture
 * installs a Run hook that shows the dialog, lets the test's script act on its controls and then
 * clicks OK or Cancel, and the Edit call hands back the outcome. Values go in and out by
 * reference, so the tests compare them after the call: Cancel must leave them as they were and OK
 * must store the changes. The hooks are global and are reset after each test. The last test needs
 * no dialog and checks the pixels of the structure picture directly.
 */
#include "setup/ui/setupdialog_common.h"

#include <map>

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include "audio/midiout.h"
#include "audio/midiplayer.h"
#include "core/timerthread.h"
#include "instruments/ui/tests/offscreen_app.h"
#include "music/profiles.h"
#include "platform/clock.h"
#include "platform/langtexts.h"
#include "platform/messages.h"
#include "platform/midiports.h"
#include "setup/permissions.h"
#include "setup/ui/chordprogeditform.h"
#include "setup/ui/permissionsform.h"
#include "setup/ui/pitchrangeform.h"
#include "setup/ui/rootkeysform.h"
#include "setup/ui/itemstructureview.h"
#include "setup/ui/structureeditform.h"

namespace {

// Captions echo the object name, so no menu resources are needed. ItemTags ignores its argument
// and returns three tags, as many as the answer time limit has captions.
class FakeMenus : public ExSetupPermissions::IPermissionMenus {
public:
    std::string Caption(std::string_view object) const override { return std::string(object); }
    std::vector<std::string> ItemCaptions(std::string_view menu) const override
    {
        return menu == "Menub_AnswerTimeLimit" ? std::vector<std::string>{"none", "2 s", "4 s"}
                                               : std::vector<std::string>{"a", "b", "c", "d"};
    }
    std::vector<int> ItemTags(std::string_view menu) const override { return {0, 2, 4}; }
};

// Runs each dialog by a script instead of a modal loop; the script ends it with OK or Cancel.
struct DialogTest : ::testing::Test {
    LangTexts::ScopedLangTexts texts;
    // The global hooks hold a pointer to this member, so it has to live until TearDown has reset
    // them.
    FakeMenus menus;
    // Stays set between Edit calls, so a Cancel pass and an OK pass can share one script; when
    // empty, the dialog is closed straight away by the button.
    std::function<void(QDialog&)> script;
    // Also kept between calls, and read only when the script has left the dialog open.
    bool pressOk = true;
    int returned = 0;   // note-entry hand-backs

    void SetUp() override
    {
        auto& hooks = SetupDialogUi::Hooks();
        hooks.Menus = &menus;
        hooks.ReturnNoteEntryActions = [this] { ++returned; };
        hooks.Run = [this](QDialog& dialog) {
            dialog.show();
            // No nested event loop runs here, so pending layout and paint events are handled now,
            // before the script relies on positions and pixels.
            QApplication::processEvents();
            if (script)
                script(dialog);
            if (!dialog.isVisible())   // the script closed it
                return dialog.result();
            QPushButton* button = dialog.findChild<QPushButton*>(pressOk ? "Button_Ok" : "Button_Cancel");
            EXPECT_NE(button, nullptr);
            // ASSERT_NE cannot be used in a lambda that returns a value, so the failure is only
            // recorded above and this check keeps the click off a null button.
            if (button)
                QTest::mouseClick(button, Qt::LeftButton);
            return dialog.result();
        };
    }
    // The hook lambdas capture this, so they must be gone before the fixture is destroyed.
    void TearDown() override { SetupDialogUi::Hooks() = {}; }
};

// Clicks a check box on its indicator.
void ClickBox(QCheckBox* box) { QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(6, box->height() / 2)); }

// Searches all descendants by type and object name. A miss is recorded with the name, but the null
// pointer is still returned and the script does not stop.
template <typename T>
T* Child(QDialog& dialog, const char* name)
{
    T* child = dialog.findChild<T*>(name);
    EXPECT_NE(child, nullptr) << name;
    return child;
}

}  // namespace

TEST_F(DialogTest, PitchRangeOkTakesTheClickAndCancelKeepsTheRange)
{
    tQtSetupDialogs dialogs;
    std::uint8_t low = 50, high = 52;
    script = [](QDialog& dialog) {
        auto* picture = Child<QWidget>(dialog, "PaintBox_Instrument");
        EXPECT_EQ(picture->size(), QSize(308, 35));
        // The picture is 308 pixels wide, room for 28 white keys of 11 pixels. x = 4 * 11 + 5 = 49
        // is the middle of the fifth, and y = 30 lies near the bottom edge, below the black keys.
        QTest::mouseClick(picture, Qt::LeftButton, Qt::NoModifier, QPoint(4 * 11 + 5, 30));   // 48
    };
    ASSERT_TRUE(dialogs.EditPitchRange(low, high, "Range", 1, 5));
    // The click lies under the opening low end of 50, so it moves that end and leaves the high one
    // alone.
    EXPECT_EQ(low, 48);
    EXPECT_EQ(high, 55);   // opened as 50..55 for the span

    // The script is still set, so the same click is made again before Cancel.
    pressOk = false;
    EXPECT_FALSE(dialogs.EditPitchRange(low, high, "Range", 1, 5));
    EXPECT_EQ(low, 48);
    EXPECT_EQ(high, 55);
    // The form outlives its closed dialog run, so its label can still be read; the colon is added
    // to the caption passed in.
    EXPECT_EQ(dialogs.PitchRangeForm()->findChild<QLabel*>("Label_UpLowLimit")->text(), "Range:");
}

TEST_F(DialogTest, PitchRangePictureMarksTheLowEndInGreen)
{
    tQtSetupDialogs dialogs;
    std::uint8_t low = 48, high = 70;
    QImage shot;
    // Grabbed while the dialog is open, so the picture shows the range as it was passed in.
    script = [&shot](QDialog& dialog) { shot = Child<QWidget>(dialog, "PaintBox_Instrument")->grab().toImage(); };
    ASSERT_TRUE(dialogs.EditPitchRange(low, high, "Range", 1, 5));
    // Column 49 is the middle of key 48, the same column the click test uses.
    const QColor dot = shot.pixelColor(49, 29);
    EXPECT_GT(dot.green(), 120);
    EXPECT_LT(dot.red(), 60);
    const QColor outside = shot.pixelColor(20, 1);   // the top line left of the low end is red
    EXPECT_GT(outside.red(), 150);
    EXPECT_LT(outside.green(), 60);
}

TEST_F(DialogTest, PitchRangePressSoundsTheKeyOnTheMidiPort)
{
    MidiPorts::LoopbackBackend ports;
    // The fake port, clock, message queue and sleeper are in place before the outputs and the
    // player are built on them, and as earlier locals they are destroyed after them.
    MidiPorts::ScopedMidiBackend scopedPorts(ports);
    ManualClock clock(1000);
    ScopedClock scopedClock(clock);
    Messages::MessageQueue queue;
    Messages::ScopedMessagePoster poster(queue);
    RecordingSleeper sleeper;
    ScopedSleeper scopedSleeper(sleeper);
    const int dest = ports.AddDestination("Synth");
    tMIDIOutList outputs;
    outputs.AddHardwareOutputs();
    outputs.SelectPitchOutput(nullptr);
    tCXProfiles profiles;
    ProfilesUnit::SetProfiles(&profiles);
    tCXMidiPlayer player(&profiles, &outputs);
    CXMidiPlayer = &player;
    // Drops anything sent during set-up, so a note-on found later comes from the key press.
    ports.ClearReceived();

    tQtSetupDialogs dialogs;
    std::uint8_t low = 48, high = 70;
    script = [&](QDialog& dialog) {
        QTest::mouseClick(Child<QWidget>(dialog, "PaintBox_Instrument"), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
        // The manual clock moves only here, so timed events come due only through these steps.
        // Advancing by 1 and dispatching each time runs them in small steps, as a real timer
        // would.
        for (int i = 0; i < 50; ++i) {
            clock.Advance(1);
            ThreadTimer::DispatchDueEvents();
        }
    };
    pressOk = false;
    dialogs.EditPitchRange(low, high, "Range", 1, 5);
    bool noteOn = false;
    // Status 0x9n is a note-on for any channel, and velocity 0 is left out because MIDI treats it
    // as a note-off. The click at (10, 10) hits the black key 42 between the first two white keys,
    // which the profile maps to its sounding pitch.
    for (const auto& bytes : ports.Received(dest))
        noteOn = noteOn || (bytes.size() == 3 && (bytes[0] & 0xF0) == 0x90 && bytes[2] > 0 &&
                            bytes[1] == profiles.ProfileForRole(1)->ToSounding(42));
    // Not an ASSERT, because an early return would skip the clean-up below and leave the globals
    // pointing at destroyed locals.
    EXPECT_TRUE(noteOn);
    // The player is stopped while its profiles and outputs still exist; only then are the globals
    // cleared and the remaining timer events dropped.
    player.Stop();
    CXMidiPlayer = nullptr;
    ProfilesUnit::SetProfiles(nullptr);
    ThreadTimer::ClearTimerEvents();
}

TEST_F(DialogTest, PermissionsTempoBoxAndTheStoredBlock)
{
    tQtSetupDialogs dialogs;
    tWindowOptionBlock block{};
    const tWindowOptionBlock before = block;
    const auto masks = ExSetupPermissions::ExerciseMasks(4);
    script = [](QDialog& dialog) {
        auto* tempo = Child<QCheckBox>(dialog, "CheckBox_TempoChange");
        ClickBox(tempo);
        EXPECT_EQ(tempo->checkState(), Qt::PartiallyChecked);
        // From partially checked the box goes to unchecked, whereas a plain tristate QCheckBox
        // would go to checked, so the dialog keeps its own order of states.
        ClickBox(tempo);
        EXPECT_EQ(tempo->checkState(), Qt::Unchecked);
        ClickBox(tempo);
        auto* midi = Child<QCheckBox>(dialog, "CheckBox_MidiIn");
        ClickBox(midi);
        ClickBox(midi);   // forced on
        EXPECT_FALSE(Child<QCheckBox>(dialog, "CheckBox_Buttons")->isEnabled());
    };
    // The states checked in the script hold in the second run only if Cancel left the block alone
    // and the dialog loads it afresh.
    pressOk = false;
    EXPECT_FALSE(dialogs.EditPermissions(block, masks.ForcedOn, masks.Disabled, masks.Extra, 2));
    EXPECT_EQ(block, before);
    pressOk = true;
    ASSERT_TRUE(dialogs.EditPermissions(block, masks.ForcedOn, masks.Disabled, masks.Extra, 2));
    // The block starts with two 32-bit words, the user choices at byte 0 and the forced-on set at
    // byte 4, with the same permission at the same bit in both: tempo change, bit 9, is 0x200.
    const std::uint32_t userSet = RecordLongword(block.data(), 0);
    const std::uint32_t onSet = RecordLongword(block.data(), 4);
    EXPECT_TRUE(userSet & (1u << 9));    // tempo change left to the user
    EXPECT_TRUE(onSet & (1u << 4));      // MIDI in forced on
    EXPECT_TRUE(userSet & (1u << 12));   // forced-on auto repeat stored as a user choice
}

TEST_F(DialogTest, KeysAndRootsOkStoresTheButtons)
{
    tQtSetupDialogs dialogs;
    tRootKeyBlock block{};
    block[6] = 1;
    // A value other than 0 or 1 in an entry the script does not touch shows whether OK rewrites
    // more than the clicked keys.
    block[12] = 9;
    const tRootKeyBlock before = block;
    script = [](QDialog& dialog) {
        QTest::mouseClick(Child<QToolButton>(dialog, "SpeedButton5"), Qt::LeftButton);    // G/e
        QTest::mouseClick(Child<QToolButton>(dialog, "SpeedButton15"), Qt::LeftButton);   // C/a off
    };
    pressOk = false;
    EXPECT_FALSE(dialogs.EditKeysAndRoots(block, 1, true, true, true));
    EXPECT_EQ(block, before);
    pressOk = true;
    ASSERT_TRUE(dialogs.EditKeysAndRoots(block, 1, true, true, true));
    // Button numbers are not block indexes: SpeedButton15 clears entry 6 and SpeedButton5 sets
    // entry 7.
    EXPECT_EQ(block[6], 0);
    EXPECT_EQ(block[7], 1);
    EXPECT_EQ(block[12], 9);
}

TEST_F(DialogTest, ProgressionOkStoresTheChangedRow)
{
    tQtSetupDialogs dialogs;
    tChordDefinition def;
    def.name = "prog";
    def.chord.count = 2;
    def.chord.tones[0] = {60, 0, 0, 1};
    def.chord.tones[1] = {67, 0, 0, 1};
    const tChordDefinition before = def;
    script = [](QDialog& dialog) {
        Child<QComboBox>(dialog, "ComboBox_2Step")->setCurrentIndex(3);
        Child<QComboBox>(dialog, "ComboBox_2Alteration")->setCurrentIndex(1);
        EXPECT_FALSE(Child<QComboBox>(dialog, "ComboBox_3Step")->isEnabled());
    };
    pressOk = false;
    EXPECT_FALSE(dialogs.EditProgression(def));
    EXPECT_EQ(def, before);
    pressOk = true;
    ASSERT_TRUE(dialogs.EditProgression(def));
    // Both boxes of the row feed one tone: 67 becomes 63, the second field takes 1 and the last
    // goes from 1 to 2. The extra parentheses keep the macro from splitting the braces at their
    // commas.
    EXPECT_EQ(def.chord.tones[1], (tToneItem{63, 1, 0, 2}));
    EXPECT_EQ(def.name, "prog");
}

TEST_F(DialogTest, StructureEditorGivesTheNoteActionsBackOnEveryWayOut)
{
    tQtSetupDialogs dialogs;
    tChordDefinition def;
    def.name = "triad";
    def.chord.count = 3;
    def.chord.tones[0] = {60, 0, 0, 0};
    def.chord.tones[1] = {64, 0, 0, 0};
    def.chord.tones[2] = {67, 0, 0, 0};
    const tChordDefinition before = def;
    const tPlayType play;
    struct Case {
        int inputKind;
        bool staffButtons;
    };
    for (const Case c : {Case{1, false}, Case{2, false}, Case{3, true}}) {
        // Captures the loop variable by reference, so this script may run only within its own
        // iteration; it is replaced after the loop before the next Edit call.
        script = [&c](QDialog& dialog) {
            const QToolBar* bar = Child<QToolBar>(dialog, "TBXToolBar1");
            EXPECT_EQ(bar->findChild<QAction*>("TBXItem_Rubber")->isVisible(), c.staffButtons) << c.inputKind;
            EXPECT_TRUE(bar->findChild<QAction*>("TBXItem3")->isVisible());
        };
        pressOk = false;
        EXPECT_FALSE(dialogs.EditStructure(def, 3, c.inputKind, play, true, nullptr, nullptr));
        EXPECT_EQ(def, before);
    }
    // One hand-back for each of the three cancelled runs; the counter then rises by one for OK and
    // by one for closing the window.
    EXPECT_EQ(returned, 3);
    script = [](QDialog& dialog) { Child<QLineEdit>(dialog, "Edit1")->setText("renamed"); };
    pressOk = true;
    ASSERT_TRUE(dialogs.EditStructure(def, 3, 1, play, true, nullptr, nullptr));
    EXPECT_EQ(def.name, "renamed");
    EXPECT_EQ(def.chord, before.chord);
    EXPECT_EQ(returned, 4);
    // The dialog is no longer visible after this, so Run returns its result without clicking, and
    // pressOk, still true, has no effect.
    script = [](QDialog& dialog) { dialog.close(); };
    EXPECT_FALSE(dialogs.EditStructure(def, 3, 1, play, true, nullptr, nullptr));
    EXPECT_EQ(returned, 5);
}

TEST_F(DialogTest, StructureEditorScaleModeRoundTrip)
{
    tQtSetupDialogs dialogs;
    tChordDefinition scale;
    scale.name = "my scale";
    scale.chord.count = 2;
    scale.chord.tones[0] = {60, 0, 0, 0};
    scale.chord.tones[1] = {62, 0, 0, 0};
    int mode = 3;
    script = [](QDialog& dialog) {
        auto* modes = Child<QComboBox>(dialog, "ComboBox_ScaleMode");
        // isVisibleTo asks whether the control would show inside the dialog, whatever the state of
        // the dialog itself.
        EXPECT_TRUE(modes->isVisibleTo(&dialog));
        EXPECT_EQ(modes->currentIndex(), 3);
        EXPECT_FALSE(Child<QLineEdit>(dialog, "Edit1")->isVisibleTo(&dialog));
        modes->setCurrentIndex(5);
    };
    // The last argument carries the scale mode both ways: it opens as index 3 and comes back as 5
    // on OK. The name edit is hidden in this mode, so the name must survive unchanged.
    ASSERT_TRUE(dialogs.EditStructure(scale, 6, 3, tPlayType(pcAscending, 0, 0, 2), false, nullptr, &mode));
    EXPECT_EQ(mode, 5);
    EXPECT_EQ(scale.name, "my scale");
}

TEST(StructurePicture, KeyboardMarksAndStaffFrame)
{
    tChordItem chord;
    chord.count = 3;
    chord.tones[0] = {60, 0, 0, 0};
    chord.tones[1] = {64, 0, 0, 0};
    chord.tones[2] = {67, 0, 0, 0};
    tStructurePicture picture;
    picture.SetStructure(chord, 1, true);
    EXPECT_EQ(picture.size(), QSize(ItemStructure::kKeyboardWidth, ItemStructure::kKeyboardHeight));
    // grab renders the widget although it is never shown.
    const QImage keys = picture.grab().toImage();
    // Samples 3 pixels right of the key's left offset, in row 16; a marked key is full green
    // without red there.
    const QColor mark = keys.pixelColor(ItemStructure::KeyboardOffset(60) + 3, 16);
    EXPECT_EQ(mark.green(), 255);
    EXPECT_EQ(mark.red(), 0);
    EXPECT_NE(keys.pixelColor(ItemStructure::KeyboardOffset(62) + 3, 16), mark);   // D is not in the chord

    // The same widget switches from keyboard to staff, so its height has to follow the new kind.
    picture.SetStructure(chord, 3, true);
    EXPECT_EQ(picture.height(), ItemStructure::kStaffPanelHeight);
    const QImage staff = picture.grab().toImage();
    EXPECT_NE(staff.pixelColor(0, 20), QColor(Qt::white));   // the frame
    EXPECT_EQ(staff.pixelColor(90, 45), QColor(Qt::white));   // below the staff, nothing
}
