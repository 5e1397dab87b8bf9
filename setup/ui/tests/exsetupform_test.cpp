/*
 * Runs the exercise setup window offscreen, with a hook in place of its modal loop. Execute takes
 * an exercise number, tone data and setups; the hook then lets a test's script act on the window
 * and presses OK or Cancel. Edits are collected in the shared parent object, and the caller's data
 * changes when TakeEditedSetup is called after OK. The same form can be executed repeatedly, and
 * its pages can also be lent to a lesson host, so several tests check what one use leaves behind
 * for the next.
 */
#include "setup/ui/exsetupform.h"
#include "setup/ui/setupdialog_common.h"

#include <QAction>
#include <QApplication>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include "courses/tutorlesson.h"
#include "instruments/ui/tests/offscreen_app.h"
#include "platform/langtexts.h"
#include "platform/messages.h"
#include "setup/ui/tests/textrows.h"
#include "setup/ui/chordpageform.h"
#include "setup/ui/melodypageform.h"
#include "setup/ui/rhythmpageform.h"

using SetupDialogUi::Text;

namespace {

// Stands in for the course editor: it takes over a page and notes what the form asked to be shown.
// The flags start as false, so a true one proves that a call was made.
class PanelHost : public ILessonPageHost {
public:
    QWidget panel;
    bool panelShown = false;
    bool instrumentsShown = false;
    // Setting the parent moves the page out of the form's stack. The tests compare parentWidget
    // with this panel to tell where a page currently lives.
    void TakePage(QWidget& page) override { page.setParent(&panel); }
    void ShowPanel(bool visible) override { panelShown = visible; }
    void ShowInstrumentToolbar(bool visible) override { instrumentsShown = visible; }
    int CountSongUsage(const tCXSong&) override { return 0; }
    void CopySongs(const std::vector<std::int64_t>& ids, const tCXSongDatabase&) override { copied = ids; }
    std::vector<std::int64_t> copied;
};

// Answers New with a finished three-tone chord and turns the other dialogs down, so a definition
// can be added without a window.
class OneChordDialogs : public ISetupDialogs {
public:
    bool EditPitchRange(std::uint8_t&, std::uint8_t&, const std::string&, int, int) override { return false; }
    bool EditPermissions(tWindowOptionBlock&, std::uint32_t, std::uint32_t, std::uint32_t, std::uint16_t) override
    {
        return false;
    }
    bool EditKeysAndRoots(tRootKeyBlock&, int, bool, bool, bool) override { return false; }
    bool EditProgression(tChordDefinition&) override { return false; }
    bool EditStructure(tChordDefinition& d, int, int, const tPlayType&, bool, const tToneDefinitionList*, int*) override
    {
        d.name = "cluster";
        d.chord.count = 3;
        d.chord.tones[0] = {60, 0, 0, 0};
        d.chord.tones[1] = {61, 0, 0, 0};
        d.chord.tones[2] = {62, 0, 0, 0};
        return true;
    }
};

// Holds what an Execute needs and the two switches that steer it: script acts inside the window,
// and pressOk chooses the button that closes it. The parent object is built on settings, which is
// therefore declared before it.
struct ExSetupFormTest : ::testing::Test {
    LangTexts::ScopedLangTexts texts;
    tProgramSettingsRec settings;
    tExSetupParentObject object{nullptr, settings};
    tQtSetupDialogs dialogs;
    tExerciseSetupV6 setups{nullptr};
    tToneDataV6 toneData;
    std::function<void(tExSetupParentForm&)> script;
    bool pressOk = true;

    void SetUp() override
    {
        // Takes the place of the modal loop, so Execute returns without a user. The order matters:
        // the script has to finish before the button closes the dialog and fixes the result.
        SetupDialogUi::Hooks().Run = [this](QDialog& dialog) {
            // The cast is unchecked, so a dialog run through this hook has to be a
            // tExSetupParentForm.
            auto& form = static_cast<tExSetupParentForm&>(dialog);
            // Calling an empty std::function throws, so a test without a script goes straight to
            // the button.
            if (script)
                script(form);
            dialog.findChild<QPushButton*>(pressOk ? "Button_Ok" : "Button2")->click();
            return dialog.result();
        };
    }
    // The hook captures the fixture and must not stay installed once the fixture is destroyed.
    void TearDown() override { SetupDialogUi::Hooks() = {}; }
};

}  // namespace

// Number 0 names no exercise of its own; the form falls back to exercise 1 and so to the chord
// page. The page is noted in the script, while the window is open.
TEST_F(ExSetupFormTest, ExerciseZeroShowsTheChordPageOfTheFirstExercise)
{
    tExSetupParentForm form(object, dialogs);
    QWidget* shown = nullptr;
    script = [&](tExSetupParentForm& f) { shown = f.findChild<QStackedWidget*>("Panel_Upper")->currentWidget(); };
    pressOk = false;
    EXPECT_FALSE(form.Execute(0, toneData, "", setups));
    EXPECT_EQ(object.CurrentExercise(), 1);
    EXPECT_EQ(shown, &form.ChordPageWidget());
}

TEST_F(ExSetupFormTest, ThreeEightOnExerciseFourReachesTheCaller)
{
    tExSetupParentForm form(object, dialogs);
    script = [](tExSetupParentForm& f) {
        tRytmeOps& page = f.RhythmPageWidget();
        page.show();
        // Button 5 is chosen and button 4 is then clicked off. Element button 1 must be disabled
        // as a result.
        QTest::mouseClick(page.TimeSignatureButton(5), Qt::LeftButton);
        QTest::mouseClick(page.TimeSignatureButton(4), Qt::LeftButton);
        EXPECT_FALSE(page.ElementButton(1)->isEnabled());
    };
    ASSERT_TRUE(form.Execute(4, toneData, "", setups));
    EXPECT_TRUE(object.Changed());
    // Both flags start with the opposite of the expected value, so the test passes only if
    // TakeEditedSetup writes both.
    bool toneChanged = true, setupChanged = false;
    object.TakeEditedSetup(toneData, toneChanged, setupChanged, setups);
    EXPECT_FALSE(toneChanged);
    EXPECT_TRUE(setupChanged);
    // The word has one bit for each time signature button: 1 << 5 is 0x0020, so button 5 is set
    // and button 4 is clear.
    EXPECT_EQ(RecordWord(setups.GetRhythmSetup(4)->Record.data(), kRhTimeSignatures), 0x0020);
}

TEST_F(ExSetupFormTest, ProgressionsHideTheCompactList)
{
    tExSetupParentForm form(object, dialogs);
    bool visible = true;
    // An action's isVisible is its own flag and does not depend on whether the window is on
    // screen.
    script = [&](tExSetupParentForm& f) { visible = f.CompactListAction()->isVisible(); };
    form.Execute(10, toneData, "", setups);
    EXPECT_FALSE(visible);
    // Executed again with the same form, to show that the action comes back after an exercise that
    // hid it.
    form.Execute(2, toneData, "", setups);
    EXPECT_TRUE(visible);
}

TEST_F(ExSetupFormTest, APageInTheLessonPanelComesBackAtTheNextExecute)
{
    tExSetupParentForm form(object, dialogs);
    PanelHost host;
    form.SetLessonHost(&host);
    // The call goes to the parent object, not to the form; the form was built on that object and
    // moves its page into the host's panel in response.
    object.EditLessonSetup(1);
    EXPECT_EQ(form.ChordPageWidget().parentWidget(), &host.panel);
    form.Execute(1, toneData, "", setups);
    // Leaving the panel is not enough: the page must also be the current one in the stack again,
    // or the window would open without it.
    EXPECT_NE(form.ChordPageWidget().parentWidget(), &host.panel);
    EXPECT_EQ(form.findChild<QStackedWidget*>("Panel_Upper")->currentWidget(), &form.ChordPageWidget());
}

TEST_F(ExSetupFormTest, MelodyPageGeneratedMelodiesHideTheSongChoices)
{
    tExSetupParentForm form(object, dialogs);
    bool melodyKeyVisible = true;
    bool shownIsMelody = false;
    script = [&](tExSetupParentForm& f) {
        // A widget's isVisible is true only if its ancestors are shown too, so the window has to
        // be shown before visibility can be checked.
        f.show();
        shownIsMelody = f.findChild<QStackedWidget*>("Panel_Upper")->currentWidget() == &f.MelodyPageWidget();
        auto* melodyKey = f.MelodyPageWidget().findChild<QWidget*>("RadioButton_MelodyKey");
        melodyKeyVisible = melodyKey && melodyKey->isVisible();
        auto* songs = f.MelodyPageWidget().findChild<QRadioButton*>("RadioButton_MelodyDatabase");
        // Choosing the song database must bring the hidden choice into view at once; the click
        // also accounts for the change reported after OK.
        songs->click();
        EXPECT_TRUE(melodyKey->isVisible());
    };
    ASSERT_TRUE(form.Execute(9, toneData, "", setups));
    EXPECT_TRUE(shownIsMelody);
    EXPECT_FALSE(melodyKeyVisible);
    EXPECT_TRUE(object.Changed());
}

TEST_F(ExSetupFormTest, CancelAfterNewLeavesTheCallersSetupsAndDefinitions)
{
    // Used in place of the fixture's dialogs so that New really yields a definition and Cancel has
    // something to drop.
    OneChordDialogs oneChord;
    tExSetupParentForm form(object, oneChord);
    // Definition and setups are copied before the form opens, since the caller's objects are
    // handed to Execute by reference.
    const tChordDefinition before = toneData.GetList(3)->Definition(30);
    tExerciseSetupV6 original{nullptr};
    original.CopyFrom(setups);
    script = [](tExSetupParentForm& f) {
        f.ChordPageWidget().NewAction()->trigger();
        f.ChordPageWidget().Items().item(0)->setCheckState(Qt::Checked);
    };
    pressOk = false;
    EXPECT_FALSE(form.Execute(1, toneData, "", setups));
    // The flag tells that something was edited, not that it was accepted, so it stays set after
    // Cancel. The caller's data is what must be untouched.
    EXPECT_TRUE(object.Changed());
    EXPECT_EQ(toneData.GetList(3)->GetCustomCount(), 0);
    EXPECT_EQ(toneData.GetList(3)->Definition(30), before);
    // All 14 setups are compared, so an edit that ended up under another exercise would be found
    // as well.
    for (int n = 1; n <= 14; ++n)
        EXPECT_TRUE(setups.GetSetup(n)->Equals(*original.GetSetup(n))) << n;
}

TEST_F(ExSetupFormTest, UntouchedOkOnAStoredSetupReportsNothing)
{
    tExSetupParentForm form(object, dialogs);
    // One exercise for each kind of page: 1 chord, 4 rhythm, 9 melody.
    for (const int exercise : {1, 4, 9}) {
        // First bring the setup into the form its page stores (hidden options off).
        ASSERT_TRUE(form.Execute(exercise, toneData, "", setups));
        bool toneChanged = true, setupChanged = true;
        // Writes the page's form of the setup back to the caller, so the second round opens
        // exactly what the page itself would store. The flags of this first round are not checked.
        object.TakeEditedSetup(toneData, toneChanged, setupChanged, setups);
        // The first round may have set the flag, and the check below is meant for the second round
        // alone.
        object.ClearChanged();
        ASSERT_TRUE(form.Execute(exercise, toneData, "", setups));
        object.TakeEditedSetup(toneData, toneChanged, setupChanged, setups);
        EXPECT_FALSE(toneChanged) << exercise;
        EXPECT_FALSE(setupChanged) << exercise;
        EXPECT_FALSE(object.Changed()) << exercise;   // loads are no edits
    }
}

TEST_F(ExSetupFormTest, DeselectAllWorksOnlyOnTheChordPage)
{
    Messages::MessageQueue queue;
    Messages::ScopedMessagePoster poster(queue);
    tExSetupParentForm form(object, dialogs);
    bool enabled = false;
    bool menuShown = false;
    script = [&](tExSetupParentForm& f) {
        // Messages go to the local queue, so those still waiting are delivered before the state of
        // the actions is read.
        queue.Deliver();
        enabled = f.DeselectAllAction()->isEnabled();
        menuShown = f.ChordItemsMenu()->menuAction()->isVisible();
    };
    form.Execute(4, toneData, "", setups);
    EXPECT_FALSE(enabled);
    EXPECT_FALSE(menuShown);
    // Exercise 2 opens the chord page in the same form, so both actions must be switched back on
    // after the rhythm page.
    form.Execute(2, toneData, "", setups);
    EXPECT_TRUE(enabled);
    EXPECT_TRUE(menuShown);
    EXPECT_EQ(form.ChordItemsMenu()->title(), Text(515));
}

TEST_F(ExSetupFormTest, HelpLockAndPlacement)
{
    tExSetupParentForm form(object, dialogs);
    int topic = -1;
    SetupDialogUi::Hooks().ShowHelpTopic = [&](int t) { topic = t; };
    // The script runs in two of the three executions. It toggles the lock each time, so the
    // setting goes to 1 and then back to 0.
    script = [&](tExSetupParentForm& f) {
        f.HelpAction()->trigger();
        f.LockToolbarsAction()->trigger();
        f.setGeometry(40, 50, 700, 500);
    };
    form.Execute(6, toneData, "", setups);
    // Exercise 6 leads to the rhythm topic 10014 and exercise 1 to the chord topic 10013.
    EXPECT_EQ(topic, 10014);
    EXPECT_EQ(settings.Byte(ExSetupParent::kPsLockToolbars), 1);
    // A width of 0 means that the slot is still empty, although the script had moved and resized
    // the window.
    EXPECT_EQ(settings.WindowRect(1).Width(), 0);   // the rhythm page keeps no placement
    form.Execute(1, toneData, "", setups);
    EXPECT_EQ(topic, 10013);
    EXPECT_EQ(settings.Byte(ExSetupParent::kPsLockToolbars), 0);
    const tWindowRect slot = settings.WindowRect(1);
    EXPECT_EQ(slot.Left, 40);
    EXPECT_EQ(slot.Top, 50);
    EXPECT_EQ(slot.Width(), 700);
    EXPECT_EQ(slot.Height(), 500);
    // Without a script nothing moves the window in the third run, so its geometry must come from
    // the stored placement. Exercise 3 shares that placement with exercise 1.
    script = {};
    form.Execute(3, toneData, "", setups);
    EXPECT_EQ(form.geometry(), QRect(40, 50, 700, 500));
    EXPECT_LE(form.maximumWidth(), 800);
}

TEST_F(ExSetupFormTest, LessonModeShowsThePageInTheCourseEditor)
{
    tExSetupParentForm form(object, dialogs);
    PanelHost host;
    form.SetLessonHost(&host);
    tTutorLesson lesson(13, 0);
    // With number 0 and no lesson loaded there is nothing to show yet, so the panel stays hidden.
    object.EditLessonSetup(0);
    EXPECT_FALSE(host.panelShown);
    // Loading the lesson decides on the page: this one brings the melody page and the instrument
    // toolbar into the editor.
    object.LoadLessonSetup(&lesson);
    EXPECT_EQ(form.MelodyPageWidget().parentWidget(), &host.panel);
    EXPECT_TRUE(host.panelShown);
    EXPECT_TRUE(host.instrumentsShown);
    // Switching to exercise 5 exchanges the page and takes the toolbar away, as the rhythm page
    // has no use for it here.
    object.EditLessonSetup(5);
    EXPECT_EQ(form.RhythmPageWidget().parentWidget(), &host.panel);
    EXPECT_FALSE(host.instrumentsShown);
    // A null lesson means that none is loaded, and the panel is hidden again.
    object.LoadLessonSetup(nullptr);
    EXPECT_FALSE(host.panelShown);
}

TEST_F(ExSetupFormTest, TheRhythmAndMelodyWindowsFitTheirPage)
{
    tExSetupParentForm form(object, dialogs);
    for (const int exercise : {1, 4, 9, 5}) {
        script = [&](tExSetupParentForm& f) {
            // Sizes are settled by the layout when the window is shown, so they are read after
            // that.
            f.show();
            QWidget* page = f.CurrentPage();
            ASSERT_NE(page, nullptr);
            // Nothing of the page is cut off or pressed together ...
            EXPECT_GE(page->height(), page->minimumSizeHint().height()) << exercise;
            // The chord window is left out of the upper limit checked next; it keeps a size chosen
            // by the user and may be larger than its page.
            EXPECT_GE(page->width(), page->minimumSizeHint().width()) << exercise;
            if (exercise == 1)
                return;
            // ... and a fixed window is no larger than its page needs.
            EXPECT_LE(page->height(), page->sizeHint().height() + 1) << exercise;
            // These two buttons stand in different rows. The comparison below is skipped for
            // exercise 9, which shows the melody page.
            const QWidget* whole = f.findChild<QWidget*>("RhythmElement1");
            const QWidget* below = f.findChild<QWidget*>("RhythmElement11");
            if (exercise != 9) {
                ASSERT_TRUE(whole && below);
                // Both points are mapped to the form, as positions in different parents cannot be
                // compared. The lower edge of the first button may touch the upper edge of the
                // second but not pass it.
                EXPECT_LE(whole->mapTo(&f, QPoint(0, whole->height())).y(), below->mapTo(&f, QPoint(0, 0)).y()) << exercise;
            }
        };
        form.Execute(exercise, toneData, "", setups);
    }
}

TEST_F(ExSetupFormTest, EveryTextRowReachesItsControl)
{
    using TextRows::tRow;
    // Each row pairs a text id with an object name; the optional third value is the pattern in
    // which the control shows the text, so "%1..." adds the dots. An id may recur: 80 names both a
    // menu and an action.
    const tRow window[] = {
        {90, "Button_Ok"}, {93, "Button2"}, {95, "Menub_Close"}, {40, "Menu_View"}, {80, "Menu_Help"},
        {80, "Action_Help"}, {65, "Action_View_LockToolb"}, {311, "Action_Chord_SelectAll"},
        {312, "Action_Chord_DeselectAll"}, {313, "Action_Chord_ShowToneDef"}, {3780, "Action_Answerinput_staff"},
        {3784, "Action_Answerinput_piano"}, {516, "Menu_ChordItems"}, {521, "Action_Chord_New", "%1..."},
        {314, "Action_Chord_Play"}, {316, "Action_Chord_Delete"},
    };
    const tRow rhythm[] = {
        {1901, "GroupBox_SourceOfMaterial"}, {902, "RadioButton_GeneratedRhythms"}, {1958, "RadioButton_MelodyDatabase"},
        {925, "CheckBox_Ties"}, {930, "CheckBox_Swing8"}, {931, "CheckBox_Swing16"}, {912, "GroupBox_Options"},
        {917, "CheckBox_ForcePercussion"}, {950, "RadioGroup_Evaluation"}, {550, "Button_Permissions", "%1"},
    };
    const tRow melody[] = {
        {1957, "RadioButton_GeneratedMelodies"}, {1920, "rgScale"}, {1928, "CheckBox_LastToneIsRoot"},
        {1912, "CheckBox_Rhythms"}, {1913, "GroupBox_Rhythms"}, {930, "Checkbox_Swing8"}, {931, "Checkbox_Swing16"},
        {1730, "GroupBox_KeysNroot"}, {1746, "Button_AdvancedEdit", "%1"}, {1734, "GroupBox_PitchRange"},
        {63, "GroupBox_Options"}, {1935, "CheckBox_Playtonic"}, {1947, "CheckBox_IncEvalVoiceVolume"},
        {1948, "CheckBox_ShowAllVoices"}, {936, "GroupBox_Tempo"}, {1950, "RadioButton_SetTempo"},
        {1949, "RadioButton_MeloDef"}, {550, "Button_Permissions", "%1"},
    };
    const tRow chord[] = {
        {308, "GroupBox_Items"}, {340, "GroupBox_Playing"}, {1734, "GroupBox_PitchRange"}, {1730, "GroupBox_KeysNroot"},
        {1732, "RadioButton_RandomRoot"}, {63, "GroupBox_Options"}, {1935, "CheckBox_PlayTonic"},
        {2102, "CheckBox_Remove5th"}, {780, "CheckBox_ShowIntervalNames"}, {550, "Button_Permissions", "%1"},
    };
    // Spans let tables of different lengths go through one loop. The texts must be in place before
    // the form is built below.
    for (std::span<const tRow> rows : {std::span<const tRow>(window), std::span<const tRow>(rhythm),
                                       std::span<const tRow>(melody), std::span<const tRow>(chord)})
        TextRows::SetTexts(texts.Texts(), rows);
    texts.Texts().Set(44, "T44");
    tExSetupParentForm form(object, dialogs);
    script = [&](tExSetupParentForm& f) {
        // The title joins text 44 and the name given to Execute.
        EXPECT_EQ(f.windowTitle(), "T44 - My setups");
        TextRows::Expect(f, window);
        TextRows::Expect(f.ChordPageWidget(), chord);
    };
    form.Execute(1, toneData, "My setups", setups);
    // The script refers to the chord page's tables and is dropped here. The other two pages exist
    // along with the form, so their texts can be checked although exercise 1 never displayed them.
    script = {};
    TextRows::Expect(form.RhythmPageWidget(), rhythm);
    TextRows::Expect(form.MelodyPageWidget(), melody);
}

TEST_F(ExSetupFormTest, TheOpenedPageTakesTheFocus)
{
    tExSetupParentForm form(object, dialogs);
    auto* songs = setups.GetMelodySetup(14);
    // Gives exercise 14 one song reference to list, with question source 0, before the form opens
    // it.
    songs->QuestionSource = 0;
    songs->SongRefs.Add(tLessonSongReference(12, 1, 0, -1, -1));
    struct Case {
        int exercise;
        const char* focus;
    };
    // The name is the control that should have the focus, or the container around it, as with the
    // song editor.
    for (const Case& c : {Case{1, "CheckListBox_Items"}, Case{4, "UpDown_Bars"}, Case{9, "Edit_Numtones"},
                          Case{14, "SongRefEditor"}}) {
        // Starts as false for each case, so a script that stops at its ASSERT cannot pass on the
        // result of the case before.
        bool inside = false;
        script = [&](tExSetupParentForm& f) {
            f.show();
            // Focus changes that wait in the event queue take effect here, before the focus is
            // read.
            QApplication::processEvents();
            QWidget* target = f.CurrentPage()->findChild<QWidget*>(c.focus);
            ASSERT_NE(target, nullptr) << c.exercise;
            // focusWidget belongs to the window and is known even if the window is not active,
            // which suits an offscreen run. A child of the target counts too, since a composite
            // control passes the focus to one of its parts.
            inside = f.focusWidget() == target || target->isAncestorOf(f.focusWidget());
        };
        form.Execute(c.exercise, toneData, "", setups);
        EXPECT_TRUE(inside) << c.exercise;   // the song page: its Add button, or the list while Add is off
    }
}
