/*
 * Tests the dialog for custom guitar strings by driving its real widgets while it is open, then
 * checking what reached the profile. A test queues its steps with WhileShown() and then calls
 * ShowCustomStringTuner(), which returns after the steps have closed the dialog. OK stores the
 * edits and Cancel drops them. The form and the hooks are global, so they are reset after use to
 * keep one test from affecting the next.
 */
#include "instruments/ui/customtuner.h"

#include <functional>
#include <stdexcept>

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "audio/tests/player_fixture.h"
#include "core/tests/fake_dialog_host.h"
#include "instruments/ui/tests/offscreen_app.h"
#include "music/profiles.h"

namespace {

// Runs while the dialog is shown, then closes it with OK or Cancel.
void WhileShown(const std::function<void(tGuitarCustomTuner&)>& step, bool ok)
{
    // A zero timer fires once an event loop runs, here the dialog's own, so this must be called
    // before the dialog is opened. step and ok are captured by copy because WhileShown() has
    // returned by then.
    QTimer::singleShot(0, [step, ok] {
        tGuitarCustomTuner* form = ScrGuitarTuner::Form();
        ASSERT_NE(form, nullptr);
        step(*form);
        QTest::mouseClick(ok ? form->Button_Ok : form->Button_Cancel, Qt::LeftButton);
    });
}

int VisibleRows(const tGuitarCustomTuner& form)
{
    // isVisibleTo() asks whether a row would show if form did, so the count does not depend on the
    // form's own visibility.
    int n = 0;
    for (const QSpinBox* upDown : form.UpDowns)
        n += upDown->isVisibleTo(&form) ? 1 : 0;
    return n;
}

struct TunerTest : ::testing::Test {
    void TearDown() override
    {
        ScrGuitarTuner::FreeForm();
        // The hook may hold a reference to a test's local variable, so it must not survive into
        // the next test.
        ScrGuitarTuner::LoadButtonGlyphsHook() = nullptr;
    }
};

}  // namespace

TEST_F(TunerTest, MoreStringsAndOkStoresThem)
{
    int stops = 0;
    ScrGuitarTuner::StopQuestionHook() = [&stops] { ++stops; };
    tCXCustomStringProfile profile;
    WhileShown([](tGuitarCustomTuner& form) {
        EXPECT_EQ(VisibleRows(form), 6);
        form.Edit_Strings->setValue(7);
        EXPECT_EQ(VisibleRows(form), 7);
        EXPECT_GE(form.UpDowns[6]->value(), form.UpDowns[5]->value());
    }, true);
    ScrGuitarTuner::ShowCustomStringTuner(profile);
    EXPECT_EQ(profile.StringCount(), 7);
    // Left as the dialog proposed it, the seventh string has the same 64 that a new profile gives
    // the sixth.
    EXPECT_EQ(profile.OpenString(6), 64);
    EXPECT_EQ(stops, 1);   // the current question stops first
    // Cleared here because the fixture resets only the glyph hook, and stops ends with this test.
    ScrGuitarTuner::StopQuestionHook() = nullptr;

    WhileShown([](tGuitarCustomTuner& form) { form.Edit_Strings->setValue(4); }, true);
    ScrGuitarTuner::ShowCustomStringTuner(profile);
    EXPECT_EQ(profile.StringCount(), 4);
    // Index 4 is past the four strings now stored and reads as 0.
    EXPECT_EQ(profile.OpenString(4), 0);
}

TEST_F(TunerTest, TranspositionChecksTheBox)
{
    tCXCustomStringProfile profile;   // -12
    WhileShown([](tGuitarCustomTuner& form) {
        EXPECT_TRUE(form.CheckBox1->isChecked());
        // Unchecking the box and choosing OK stores 0, which the second opening shows as an
        // unchecked box.
        form.CheckBox1->setChecked(false);
    }, true);
    ScrGuitarTuner::ShowCustomStringTuner(profile);
    EXPECT_EQ(profile.OctaveTransposition(), 0);
    WhileShown([](tGuitarCustomTuner& form) { EXPECT_FALSE(form.CheckBox1->isChecked()); }, false);
    ScrGuitarTuner::ShowCustomStringTuner(profile);
}

TEST_F(TunerTest, SettingANoteNarrowsTheNeighbours)
{
    tCXCustomStringProfile profile;
    WhileShown([](tGuitarCustomTuner& form) {
        // Neighbouring strings must differ by at least a semitone, so 52 leaves at most 51 below
        // it and at least 53 above.
        form.UpDowns[2]->setValue(52);
        EXPECT_EQ(form.UpDowns[1]->maximum(), 51);
        EXPECT_EQ(form.UpDowns[3]->minimum(), 53);
        EXPECT_EQ(form.Labels[2]->text(), "E3");
    }, false);
    ScrGuitarTuner::ShowCustomStringTuner(profile);
    EXPECT_EQ(profile.OpenString(2), 50);   // Cancel keeps the profile
}

TEST_F(TunerTest, NotesAndCountsOutsideTheRangeAreLimited)
{
    tCXCustomStringProfile profile;
    profile.SetOpenString(0, 20);
    profile.SetOpenString(5, 90);
    WhileShown([](tGuitarCustomTuner& form) {
        // The form limits notes to 24..84, so 20 shows as 24 and 90 as 84.
        EXPECT_EQ(form.UpDowns[0]->value(), 24);
        EXPECT_EQ(form.UpDowns[5]->value(), 84);
    }, false);
    ScrGuitarTuner::ShowCustomStringTuner(profile);
    profile.CustomStringCount = 9;   // as a stored byte may hold
    WhileShown([](tGuitarCustomTuner& form) {
        EXPECT_EQ(VisibleRows(form), 8);
        EXPECT_EQ(form.Edit_Strings->value(), 8);
    }, false);
    ScrGuitarTuner::ShowCustomStringTuner(profile);
    // The limit of 8 applies to what the form shows; Cancel leaves the stored 9 as it was.
    EXPECT_EQ(profile.CustomStringCount, 9);
}

TEST_F(TunerTest, FailedCreationIsReportedAndTriedAgain)
{
    FakeDialogHost host;
    DialogHelpers::ScopedDialogHost scoped(host);
    ScrGuitarTuner::LoadButtonGlyphsHook() = [] { throw std::runtime_error("no glyphs"); };
    tCXCustomStringProfile profile;
    // No steps are queued because no dialog opens. The exception becomes one message box with its
    // text as the details, and Form() stays null, so the next call builds the form anew.
    ScrGuitarTuner::ShowCustomStringTuner(profile);
    EXPECT_EQ(ScrGuitarTuner::Form(), nullptr);
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].message, "Error initializing Custom string tuner form");
    EXPECT_EQ(host.boxes[0].details, "no glyphs");
    EXPECT_EQ(profile.StringCount(), 6);

    int loads = 0;
    ScrGuitarTuner::LoadButtonGlyphsHook() = [&loads] { ++loads; };
    WhileShown([](tGuitarCustomTuner&) {}, false);
    ScrGuitarTuner::ShowCustomStringTuner(profile);
    EXPECT_EQ(loads, 1);
    EXPECT_NE(ScrGuitarTuner::Form(), nullptr);
}

struct TunerPlayerTest : PlayerTest {
    void SetUp() override
    {
        // The base fixture must run first, as player is taken from it. TearDown() goes the other
        // way: the form, then the global pointer, then the player.
        PlayerTest::SetUp();
        CXMidiPlayer = player.get();
    }
    void TearDown() override
    {
        ScrGuitarTuner::FreeForm();
        CXMidiPlayer = nullptr;
        PlayerTest::TearDown();
    }
    bool NoteOnSent(int pitch) const
    {
        // A message holds the status in its low byte and the pitch in the next: a note-on for
        // pitch 45 (0x2D) on the first channel ends in 0x2D90. Masking with 0xF0 drops the
        // channel, so any channel matches. The whole log is searched, so each check needs a pitch
        // not played before.
        for (const RecordingMidiOut::Sent& s : out->sent)
            if ((s.message & 0xF0) == 0x90 && ((s.message >> 8) & 0x7F) == static_cast<unsigned>(pitch))
                return true;
        return false;
    }
};

TEST_F(TunerPlayerTest, PlayedNotesReachTheOutput)
{
    tCXCustomStringProfile profile;
    // With no transposition the pitches sent are the open strings themselves: 45 for index 1 and
    // 55 for index 3.
    profile.SetTransposition(0);
    WhileShown([this](tGuitarCustomTuner& form) {
        QTest::mouseClick(form.Bevels[1], Qt::LeftButton);
        RunFor(2000);
        EXPECT_TRUE(NoteOnSent(45));
        QTest::mouseClick(form.Labels[3], Qt::LeftButton);
        RunFor(2000);
        EXPECT_TRUE(NoteOnSent(55));
        // Changing a value sounds the new pitch without a click.
        form.UpDowns[5]->setValue(66);
        RunFor(2000);
        EXPECT_TRUE(NoteOnSent(66));
    }, false);
    ScrGuitarTuner::ShowCustomStringTuner(profile);
    EXPECT_EQ(profile.OpenString(5), 64);   // Cancel after playing changes nothing
}
