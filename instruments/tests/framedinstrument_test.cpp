/*
 * Checks what a framed instrument tells its manager when its tone, its manager or the mouse state
 * changes, and how it deals with its frame images. The tests run a minimal piano against a
 * recording manager and compare the message codes in order. The log is cleared after joining or
 * setting up a tone, so that just the step under test is compared. The images give the bands that
 * the size and pointer tests calculate with.
 */
#include "instruments/framedinstrument.h"

#include <vector>

#include <gtest/gtest.h>

#include "instruments/tests/recording_manager.h"

namespace {

using Codes = std::vector<std::uint8_t>;

// Supplies just what the base class leaves open: a kind and a range of one octave, 60 to 72.
class tTestInstrument : public tCXLimitedInstrument {
public:
    tInstrumentKind InstrumentKind() const override { return tInstrumentKind::Piano; }
    int GetLowestPitch() const override { return 60; }
    int GetHighestPitch() const override { return 72; }
};

}  // namespace

TEST(FramedInstrument, SetTonePitchSendsTheToneMessages)
{
    tRecordingManager manager;
    tTestInstrument piano;
    piano.SetInstrumentManager(&manager);
    manager.Log.clear();

    piano.SetTonePitch(-1);   // already none
    EXPECT_TRUE(manager.Log.empty());

    piano.SetTonePitch(60);
    ASSERT_EQ(manager.Codes(), (Codes{imToneCreated, imToneChanged}));
    // Kept to show that the note object survives the change to 62: the same pointer appears again
    // when the tone is finally removed.
    tCXNoteEx* tone = piano.Tone();
    ASSERT_NE(tone, nullptr);
    EXPECT_EQ(manager.Log[0].note, tone);
    EXPECT_EQ(manager.Log[1].note, tone);
    EXPECT_EQ(tone->ColourIndex, 7);

    manager.Log.clear();
    piano.SetTonePitch(60);
    EXPECT_TRUE(manager.Log.empty());
    piano.SetTonePitch(62);
    // Only the first tone is created. A change of pitch announces that the old one leaves, then
    // changes the same note.
    EXPECT_EQ(manager.Codes(), (Codes{imToneLeaving, imToneChanged}));
    EXPECT_EQ(piano.GetTonePitch(), 62);

    manager.Log.clear();
    piano.SetTonePitch(-1);
    ASSERT_EQ(manager.Codes(), (Codes{imToneLeaving, imToneRemoved}));
    // Compares the address only; the note no longer exists at this point and must not be read
    // through this pointer.
    EXPECT_EQ(manager.Log[0].note, tone);      // the old note, freed afterwards
    EXPECT_EQ(manager.Log[1].note, nullptr);
    EXPECT_EQ(piano.Tone(), nullptr);
}

TEST(FramedInstrument, SetInstrumentManagerRegistersAndUnregisters)
{
    tRecordingManager first;
    tRecordingManager second;
    {
        tTestInstrument piano;
        piano.SetInstrumentManager(&first);
        EXPECT_EQ(first.Codes(), (Codes{imRegister, imManagerAttached}));
        piano.SetInstrumentManager(&first);
        // Setting the same manager again adds no messages to the two already there.
        EXPECT_EQ(first.Log.size(), 2u);

        piano.SetInstrumentManager(&second);
        EXPECT_EQ(first.Codes(), (Codes{imRegister, imManagerAttached, imUnregister}));
        EXPECT_EQ(second.Codes(), (Codes{imRegister, imManagerAttached}));

        piano.SetInstrumentManager(nullptr);
        EXPECT_EQ(second.Codes(), (Codes{imRegister, imManagerAttached, imUnregister}));
        piano.SetInstrumentManager(&first);
    }
    // The destroyed instrument leaves its last manager.
    EXPECT_EQ(first.Removed.size(), 1u);
    EXPECT_TRUE(second.Removed.empty());
}

TEST(FramedInstrument, PressReleaseEraserAndRightButton)
{
    tRecordingManager manager;
    tTestInstrument piano;
    piano.SetInstrumentManager(&manager);
    manager.Log.clear();

    piano.MouseDown(tMouseButton::Left, 1, 1);
    piano.MouseUp(tMouseButton::Left, 1, 1);
    EXPECT_EQ(manager.Codes(), (Codes{imPress, imRelease}));

    manager.Log.clear();
    piano.SetCursor(crRubber);
    piano.MouseDown(tMouseButton::Left, 1, 1);
    piano.MouseUp(tMouseButton::Left, 1, 1);
    // The eraser suppresses the press but not the release, so a manager has to cope with a release
    // that has no press before it.
    EXPECT_EQ(manager.Codes(), (Codes{imRelease}));   // no press under the eraser
    piano.SetCursor(crDefault);

    manager.Log.clear();
    piano.MouseDown(tMouseButton::Right, 1, 1);   // no tone: nothing
    EXPECT_TRUE(manager.Log.empty());
    // The right button acts on the current tone, so one has to be set first; its own messages are
    // then cleared.
    piano.SetTonePitch(64);
    manager.Log.clear();
    piano.MouseDown(tMouseButton::Right, 1, 1);
    piano.MouseUp(tMouseButton::Right, 1, 1);
    EXPECT_EQ(manager.Codes(), (Codes{imLimitedPress, imLimitedRelease}));
}

TEST(FramedInstrument, NeverSmallerThanItsFrame)
{
    tFixedPianoImages frames;   // bands 5 + 5 wide, 40 + 5 high, plus half a white key
    tTestInstrument piano;
    piano.SetFrames(&frames);
    piano.SetBounds(0, 0, 3, 0);
    // The bands alone give 5 + 5 = 10 for the width. The height is 40 + 5 plus 50 for half a white
    // key, which makes 95.
    EXPECT_EQ(piano.Width(), 10);
    EXPECT_EQ(piano.Height(), frames.GetCompactHeight());
    EXPECT_EQ(frames.GetCompactHeight(), 95);
}

TEST(FramedInstrument, LeaveClearsToneUnlessPointerOverInterior)
{
    tFixedPianoImages frames;
    tRecordingManager manager;
    tTestInstrument piano;
    piano.SetFrames(&frames);
    piano.SetBounds(0, 0, 200, 150);
    piano.SetInstrumentManager(&manager);
    // The pointer has to enter first, or there would be no inside state for the leave notices to
    // keep or end.
    piano.MouseEnter();
    piano.SetTonePitch(60);
    manager.Log.clear();

    // With bands of 40 above, 5 below and 5 at the sides, the interior of the 200 by 150 control
    // contains (50, 60), but (50, 10) lies in the top band.
    piano.MouseLeaveNotice({50, 60});   // over the interior (a sibling above it)
    EXPECT_TRUE(manager.Log.empty());
    EXPECT_TRUE(piano.MouseInside());
    EXPECT_EQ(piano.GetTonePitch(), 60);

    piano.MouseLeaveNotice({50, 10});   // over the top band
    EXPECT_EQ(manager.Codes(), (Codes{imToneLeaving, imToneRemoved}));
    EXPECT_FALSE(piano.MouseInside());
}

TEST(FramedInstrument, RemovedImageSetsAndManagerAreForgotten)
{
    tTestInstrument piano;
    auto frames = std::make_unique<tFixedPianoImages>();
    auto manager = std::make_unique<tRecordingManager>();
    piano.SetFrames(frames.get());
    piano.SetInstrumentManager(manager.get());
    // Destroying the images is enough to clear the instrument's pointer to them; the test makes no
    // call on the instrument.
    frames.reset();
    EXPECT_EQ(piano.Frames(), nullptr);
    // The notice takes a reference, so it has to come while the manager still exists.
    piano.ManagerDestroyed(*manager);
    EXPECT_EQ(piano.InstrumentManager(), nullptr);
    manager.reset();
    piano.SetTonePitch(60);   // nothing to send to, nothing breaks
}
