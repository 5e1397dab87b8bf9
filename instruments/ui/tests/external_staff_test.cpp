// What the take managers' broadcasts draw on a real staff widget: tap marks
// from the clap manager and the pitch curve of a fed take.

#include <memory>
#include <vector>

#include <QApplication>
#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

#include "audio/midiplayer.h"
#include "core/tests/fake_timer.h"
#include "instruments/clapmanager.h"
#include "instruments/external.h"
#include "instruments/pitchmanager.h"
#include "instruments/ui/staff.h"
#include "instruments/ui/tests/offscreen_app.h"
#include "music/realtimelists.h"
#include "platform/clock.h"

namespace {

// Attach() is given a client, but these tests judge by the sheet and the lists, so its events are
// dropped.
class tQuietClient : public IManagerClient {
public:
    void OnAnswerManagerEvent(tCXInstrumentManagerBase&, std::uint8_t) override {}
};

// Four quarters of C5 in 4/4 at 60 bpm on a treble staff.
template <class List>
void FillTake(List& list)
{
    list.TimeSignature().SetPreset(4);
    list.System().AddStave(kClefTreble, false);
    auto voice = std::make_unique<tCXStaffVoice>(true, "main");
    voice->SetVisible(true);
    // Taken before the move, because the list owns the voice from then on. The pointer is good
    // only while the list keeps the voice.
    tCXStaffVoice* raw = voice.get();
    list.Add(std::move(voice));
    list.SetMainVoice(raw);
    for (int i = 0; i < 4; ++i) {
        auto note = std::make_unique<tCXNoteEx>(72, atNoAccidental, -1, 7);
        note->SetNoteValue(4, 0, false);
        raw->AddNote(std::move(note));
    }
    // At 60 bpm a quarter lasts 1000 ms, so from offset 10000 the four notes start at 10000,
    // 11000, 12000 and 13000. The tap and frame times in the tests are on this scale.
    list.SetTempo(60);
    list.SetTimeOffset(10000);
}

// Pixels of colour (RGB) in the sheet.
int Count(const QImage& image, QRgb colour)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += (image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF) ? 1 : 0;
    return n;
}

// Compares the area common to both pictures; rows or columns that only one of them has are not
// counted.
int Changed(const QImage& a, const QImage& b)
{
    int n = 0;
    for (int y = 0; y < std::min(a.height(), b.height()); ++y)
        for (int x = 0; x < std::min(a.width(), b.width()); ++x)
            n += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
    return n;
}

// Shows a staff in a window and ties it to manager for the scene's lifetime. The manager must
// outlive the scene, as the staff stays attached until the destructor runs. window owns the
// widget.
struct tShownStaff {
    QWidget window;
    tStaffWidget* staff = nullptr;

    explicit tShownStaff(tCXInstrumentManagerBase& manager)
    {
        window.resize(520, 300);
        staff = new tStaffWidget(&window);
        staff->setGeometry(0, 0, 500, 300);
        staff->Staff().SetInstrumentManager(&manager);
        window.show();
        QApplication::processEvents();
        staff->grab();
    }
    ~tShownStaff() { staff->Staff().SetInstrumentManager(nullptr); }
    QImage Sheet() const
    {
        // grab() forces a paint, which brings the sheet up to date; copy() then gives the caller a
        // picture that later paints cannot change.
        staff->grab();
        return staff->SheetImage().copy();
    }
};

TEST(ExternalStaff, TapsOfTheClapManagerDrawTapMarks)
{
    ManualClock clock(20000);
    ScopedClock scopedClock(clock);
    tQuietClient client;
    tCXVoiceListRhythm rhythm;
    FillTake(rhythm);
    tCXClapManager manager;
    manager.SetPlayer(nullptr);
    manager.SetClickSource(2);
    manager.RecordEndNote = true;
    manager.Attach(&client, &rhythm);
    manager.SetTapInputActive(true);
    tShownStaff shown(manager);
    const QImage before = shown.Sheet();
    ASSERT_FALSE(before.isNull());

    // The first tap starts with the first note and lasts 400 ms. The second runs from 11500 to
    // 12600, across the start of the third note at 12000. Two presses give two claps.
    manager.TapDown(10000);
    manager.TapUp(10400);
    manager.TapDown(11500);
    manager.TapUp(12600);
    ASSERT_EQ(rhythm.Claps().Count(), 2);
    const QImage after = shown.Sheet();
    // The marks' outlines are grey.
    EXPECT_GT(Count(after, qRgb(0x80, 0x80, 0x80)), Count(before, qRgb(0x80, 0x80, 0x80)) + 10);
    EXPECT_GT(Changed(before, after), 40);
    // Tap marks off: the next tap leaves the sheet as it is.
    shown.staff->Staff().SetShowTapMarks(false);
    // Taken after the switch, since hiding the earlier marks may change the sheet too. The
    // comparison below then shows the effect of the new tap alone.
    const QImage quiet = shown.Sheet();
    manager.TapDown(13000);
    manager.TapUp(13100);
    EXPECT_EQ(Changed(quiet, shown.Sheet()), 0);
}

TEST(ExternalStaff, AFedTakeDrawsThePitchCurve)
{
    FakeTimers timers;
    ManualClock clock(10000);
    ScopedClock scopedClock(clock);
    tQuietClient client;
    tCXVoiceListPitch take;
    FillTake(take);
    tCXPitchManager manager;
    manager.SetPlayer(nullptr);
    manager.Attach(&client, &take);
    take.SetTimeOffset(10000);
    take.SetStarted(true);
    tCXAudioInput mic;
    mic.SetInstrumentManager(&manager);
    tShownStaff shown(manager);
    shown.staff->Staff().SetShowPitchCurve(true);
    const QImage before = shown.Sheet();
    const QRgb skyBlue = qRgb(0, 186, 255);
    // The colour is absent at first, so the sky-blue pixels counted later come from the curve.
    EXPECT_EQ(Count(before, skyBlue), 0);

    manager.SetRecording(true);
    for (int buffer = 0; buffer < 6; ++buffer) {
        tPitchFrames frames{};
        for (int i = 0; i < kPitchFramesPerBuffer; ++i) {
            // Buffers start 184 ms apart and frames 11 ms apart: buffer 1, frame 2 lies at 10000 +
            // 184 + 22 = 10206 with note 73. The pitch alternates between 72 and 73 from buffer to
            // buffer.
            frames[i].time = 10000 + buffer * 46 * 4 + i * 11;
            frames[i].note = 72 + (buffer % 2);
        }
        mic.PitchFramesToList(frames);
    }
    const QImage after = shown.Sheet();
    EXPECT_GT(Count(after, skyBlue), 20);
    mic.SetInstrumentManager(nullptr);
}

}  // namespace
