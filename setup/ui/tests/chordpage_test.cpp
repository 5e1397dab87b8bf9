#include "setup/ui/chordpageform.h"

#include <memory>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include "audio/midiout.h"
#include "audio/midiplayer.h"
#include "core/timerthread.h"
#include "instruments/ui/tests/offscreen_app.h"
#include "music/profiles.h"
#include "platform/clock.h"
#include "platform/messages.h"
#include "platform/midiports.h"
#include "platform/langtexts.h"

namespace {

// Answers the page's dialogs without opening a window. Four of them return false and leave their
// arguments alone, as a cancelled dialog would; EditStructure fills in a chord and returns true.
class OneChordDialogs : public ISetupDialogs {
public:
    int edits = 0;
    bool EditPitchRange(std::uint8_t&, std::uint8_t&, const std::string&, int, int) override { return false; }
    bool EditPermissions(tWindowOptionBlock&, std::uint32_t, std::uint32_t, std::uint32_t, std::uint16_t) override
    {
        return false;
    }
    bool EditKeysAndRoots(tRootKeyBlock&, int, bool, bool, bool) override { return false; }
    bool EditProgression(tChordDefinition&) override { return false; }
    bool EditStructure(tChordDefinition& d, int, int, const tPlayType&, bool, const tToneDefinitionList*, int*) override
    {
        // Counted so a test can tell that one trigger of the New action led to exactly one call.
        ++edits;
        d.name = "cluster";
        // The count has to match the tones filled in below: three neighbouring semitones, 60, 61
        // and 62.
        d.chord.count = 3;
        d.chord.tones[0] = {60, 0, 0, 0};
        d.chord.tones[1] = {61, 0, 0, 0};
        d.chord.tones[2] = {62, 0, 0, 0};
        return true;
    }
};

// Setup and tone list both belong to exercise 1, so the model's items and the setup's selections
// describe the same list.
struct ChordPageWidgetTest : ::testing::Test {
    LangTexts::ScopedLangTexts texts;
    tToneDataV6 toneData;
    std::unique_ptr<tChordExSetupV6> setup = std::make_unique<tChordExSetupV6>(static_cast<tExerciseID>(1));
    ChordPage::tChordPageModel model;
    OneChordDialogs dialogs;
    void SetUp() override
    {
        // The tests recognise a free slot by this literal text, so it has to be set before a page
        // is filled.
        texts.Texts().Set(9603, "(empty)");
        setup->SetDefaults(false);
        model.Load(*setup, 1, false, *toneData.GetListForExercise(1), true);
    }
};

}  // namespace

TEST_F(ChordPageWidgetTest, NewEditsTheFirstEmptySlotAndUserEditsAreReported)
{
    // The counter is attached before ShowModel, so an edit wrongly reported while the controls are
    // being filled would show up in it.
    tChordOps page(model, dialogs);
    int userEdits = 0;
    page.OnUserEdit = [&] { ++userEdits; };
    page.ShowModel();
    EXPECT_EQ(userEdits, 0);   // a load is no edit
    QListWidget& list = page.Items();
    ASSERT_EQ(list.count(), static_cast<int>(model.Items().size()));
    // List rows and item indexes are the same numbers, since hidden rows stay in the list; the
    // first custom index can therefore be used as a row.
    const int slot = ChordPage::FirstCustomIndex(1);
    EXPECT_EQ(list.item(slot)->text(), "(empty)");
    EXPECT_EQ(list.item(slot)->foreground().color(), QColor(192, 192, 192));
    // The list ends in one free slot, not in rows of "(empty)".
    const auto shownEmpty = [&] {
        // Counts rows that are both visible and free. Hidden free rows are left out, so the result
        // is 1 however many unused slots follow.
        int n = 0;
        for (int i = 0; i < list.count(); ++i)
            n += !list.item(i)->isHidden() && list.item(i)->text() == "(empty)";
        return n;
    };
    // Makes sure that the rows slot + 1 and slot + 2 exist: the first is read below, and with more
    // than one free row in the list, a count of 1 proves that the others are hidden.
    ASSERT_GT(list.count(), slot + 2);
    EXPECT_EQ(shownEmpty(), 1);
    EXPECT_FALSE(list.item(slot)->isHidden());
    // The action runs synchronously, so the dialog has been answered and the list updated when
    // trigger returns.
    page.NewAction()->trigger();
    EXPECT_EQ(dialogs.edits, 1);
    EXPECT_EQ(list.item(slot)->text(), "cluster");
    EXPECT_EQ(list.item(slot)->foreground().color(), QColor(0, 128, 0));
    // The next free slot is listed for the next definition.
    EXPECT_EQ(shownEmpty(), 1);
    EXPECT_FALSE(list.item(slot + 1)->isHidden());
    EXPECT_EQ(list.item(slot + 1)->text(), "(empty)");
    EXPECT_EQ(userEdits, 1);
    EXPECT_TRUE(model.Changed());

    bool asked = false;
    // Refusing tip 3 must stop the deletion. The flag is needed as well, because an unchanged row
    // alone would not show that the question was asked.
    page.AskTip = [&](int tip) {
        asked = tip == 3;
        return false;   // the user says no
    };
    list.setCurrentRow(slot);
    page.DeleteAction()->trigger();
    EXPECT_TRUE(asked);
    EXPECT_EQ(list.item(slot)->text(), "cluster");
    list.setCurrentRow(0);
    EXPECT_FALSE(page.DeleteAction()->isEnabled());   // built-in items stay
}

TEST_F(ChordPageWidgetTest, CheckingAnItemReachesTheStore)
{
    tChordOps page(model, dialogs);
    page.ShowModel();
    // Changing the check state in code emits the same itemChanged signal as a click, so the page
    // passes it to the model; Store then writes it as Selected[3].
    page.Items().item(3)->setCheckState(Qt::Checked);
    model.Store(*setup);
    EXPECT_EQ(setup->Selected[3], 1);
    auto* random = page.findChild<QCheckBox*>("Checkbox_Play_MeloRandom");
    ASSERT_NE(random, nullptr);
    random->setChecked(true);
    model.Store(*setup);
    // The mask picks out the one bit this box sets, so the other play modes in the byte do not
    // matter.
    EXPECT_EQ(setup->Record[kChPlayModes] & 8, 8);
}

// Choices made on the page, stored and loaded into a new page, are shown
// again by every control (a control left at its first entry would show a
// value the setup does not hold).
TEST_F(ChordPageWidgetTest, EveryChoiceIsShownAgainAfterAStoreAndALoad)
{
    // One set of choices for a round trip. In the list and option fields, -1 means that the choice
    // is not made or not offered by the exercise.
    struct tCase {
        int exercise;
        int rangeKind;
        int voicing;     // -1: no voicing list
        int tonicType;   // -1: no tonic options
        bool deepRoot;
        int deepRootMode;
        int distance;
        bool names;
        bool remove5th;
    };
    const tCase cases[] = {
        {1, 2, 2, 3, false, -1, -1, false, false},
        {1, 3, 1, 5, false, -1, -1, false, false},
        {3, 0, -1, -1, true, 2, 2, true, false},
        {3, 5, -1, -1, true, 1, -1, false, false},
        {10, 9, 1, 4, true, -1, -1, false, true},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.exercise);
        // A separate setup for each case keeps the choices of one exercise from leaking into the
        // next.
        tChordExSetupV6 edited(static_cast<tExerciseID>(c.exercise));
        edited.SetDefaults(false);
        tToneDefinitionList& list = *toneData.GetListForExercise(c.exercise);
        // This model plays the user's part: it makes the choices and stores them. The page is
        // later built on a second model, so what it shows can have come only through the stored
        // setup.
        ChordPage::tChordPageModel first;
        first.Load(edited, 1, false, list, true);
        first.SelectRangeKind(c.rangeKind);
        if (c.voicing >= 0)
            first.SelectVoicing(c.voicing);
        if (c.tonicType >= 0) {
            first.SetPlayTonic(true);
            first.SelectTonicType(c.tonicType);
        }
        first.SetAddDeepRoot(c.deepRoot);
        if (c.deepRootMode >= 0)
            first.SelectDeepRootMode(c.deepRootMode);
        first.SelectMaxDistance(c.distance);
        first.SetShowIntervalNames(c.names);
        first.SetRemove5th(c.remove5th);
        (void)first.Store(edited);

        // Loaded from the stored setup with the same tone list and arguments as the first model,
        // so a difference in a control points to storing, loading or showing.
        ChordPage::tChordPageModel second;
        second.Load(edited, 1, false, list, true);
        tChordOps page(second, dialogs);
        page.ShowModel();
        auto* range = page.findChild<QComboBox*>("ComboBox_PitchRange");
        ASSERT_NE(range, nullptr);
        // Compared through the entry's data and not its row, so the check holds wherever the list
        // places this range kind.
        EXPECT_EQ(range->currentData().toInt(), c.rangeKind);
        if (c.voicing >= 0)
            EXPECT_EQ(page.findChild<QComboBox*>("ComboBox_Inversions")->currentIndex(), c.voicing);
        if (c.tonicType >= 0) {
            EXPECT_TRUE(page.findChild<QCheckBox*>("CheckBox_PlayTonic")->isChecked());
            EXPECT_EQ(page.findChild<QComboBox*>("ComboBox_TonicType")->currentIndex(), c.tonicType);
        }
        EXPECT_EQ(page.findChild<QCheckBox*>("CheckBox_AddDeepRoot")->isChecked(), c.deepRoot);
        const char* const modes[] = {"RadioButton_DeepRoot_FirstTone", "RadioButton_DeepRoot_FirstLastTone",
                                     "RadioButton_DeepRoot_NearbyTones"};
        // Runs just for exercises that offer the modes. For deepRootMode 2 the third button must
        // be checked and the first two must not.
        for (int m = 0; m < 3 && ChordPage::VisibilityOf(c.exercise).DeepRootModes; ++m)
            EXPECT_EQ(page.findChild<QRadioButton*>(modes[m])->isChecked(), m == c.deepRootMode) << m;
        // A distance of -1 expects index -1, which is how a QComboBox reports that nothing is
        // selected.
        EXPECT_EQ(page.findChild<QComboBox*>("ComboBox_MaximumDistance")->currentIndex(), c.distance);
        EXPECT_EQ(page.findChild<QCheckBox*>("CheckBox_ShowIntervalNames")->isChecked(), c.names);
        EXPECT_EQ(page.findChild<QCheckBox*>("CheckBox_Remove5th")->isChecked(), c.remove5th);

        // Showing is no edit: a store of the untouched page keeps the setup.
        tChordExSetupV6 again(static_cast<tExerciseID>(c.exercise));
        // Starts as a copy of the stored setup, so any value that the second model writes
        // differently after being shown makes the comparison fail.
        again.Assign(edited);
        (void)second.Store(again);
        EXPECT_TRUE(again.Equals(edited));
    }
}

TEST_F(ChordPageWidgetTest, PlayingAnItemSendsItsNotesToTheMidiPort)
{
    // Ports, clock, messages and sleeping are replaced for the length of the test. Each scoped
    // object is declared after the one it refers to and is thus destroyed before it.
    MidiPorts::LoopbackBackend ports;
    MidiPorts::ScopedMidiBackend scopedPorts(ports);
    ManualClock clock(1000);
    ScopedClock scopedClock(clock);
    Messages::MessageQueue queue;
    Messages::ScopedMessagePoster poster(queue);
    RecordingSleeper sleeper;
    ScopedSleeper scopedSleeper(sleeper);
    // The port is added before the hardware outputs are collected, so that the list can find it.
    const int dest = ports.AddDestination("Synth");
    tMIDIOutList outputs;
    outputs.AddHardwareOutputs();
    outputs.SelectPitchOutput(nullptr);
    tCXProfiles profiles;
    tCXMidiPlayer player(&profiles, &outputs);
    // A global now points at a local object, so it has to be cleared before the function ends.
    CXMidiPlayer = &player;
    // Drops whatever was sent during preparation, leaving just the bytes of the played item to be
    // examined.
    ports.ClearReceived();

    tChordOps page(model, dialogs);
    page.ShowModel();
    page.Items().setCurrentRow(0);   // the major triad
    page.PlayAction()->trigger();
    // Moves the clock from 1000 to 4000 in steps of 1 and dispatches after each step, so timed
    // notes fall due one after another without real waiting.
    for (int i = 0; i < 3000; ++i) {
        clock.Advance(1);
        ThreadTimer::DispatchDueEvents();
    }
    std::vector<int> notes;
    // A note counts as started if the message has three bytes, status 0x90 on any channel (0x93 &
    // 0xF0 is 0x90) and a velocity above 0; by the MIDI standard, velocity 0 ends a note.
    for (const auto& bytes : ports.Received(dest))
        if (bytes.size() == 3 && (bytes[0] & 0xF0) == 0x90 && bytes[2] > 0)
            notes.push_back(bytes[1]);
    // The clean-up comes before the ASSERT below, which would leave the function at once and let
    // the global and the timer events outlive the player.
    player.Stop();
    CXMidiPlayer = nullptr;
    ThreadTimer::ClearTimerEvents();
    ASSERT_EQ(notes.size(), 3u);
    // Only intervals are compared, as the root may vary: 4 and 7 semitones above the first note,
    // for example 60, 64, 67.
    EXPECT_EQ(notes[1] - notes[0], 4);   // the triad's tones, in order
    EXPECT_EQ(notes[2] - notes[0], 7);
}
