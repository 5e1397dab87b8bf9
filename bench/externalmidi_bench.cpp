// Main-thread latency of a MIDI key: from tCXMidiInput.HandleMidiMessage to
// the Note On that the edit-voice manager sends, and to the repaint request of
// the on-screen piano key. Each round presses and releases one key in
// one-tone mode under the visible-cursor manager; the program prints p50,
// p99 and max in microseconds for both.
//
//   externalmidi_bench [rounds]      default: 20000

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "audio/midiin.h"
#include "audio/midiout.h"
#include "audio/midiplayer.h"
#include "instruments/cursormanagers.h"
#include "instruments/external.h"
#include "instruments/piano.h"
#include "instruments/tests/recording_manager.h"
#include "music/editvoice.h"
#include "music/profiles.h"
#include "music/voicelists.h"

namespace {

using Clock = std::chrono::steady_clock;

// Time origin of both samples. It is read once per round just before the press is handed over, so
// the Note On and repaint figures share one start and can be compared directly.
Clock::time_point g_start;
std::vector<double> g_noteOn;
std::vector<double> g_repaint;
bool g_noteOnSeen = true;   // nothing counts outside a round
bool g_repaintSeen = true;

double SinceStart() { return std::chrono::duration<double, std::micro>(Clock::now() - g_start).count(); }

class TimedOut final : public tMIDIOut {
public:
    TimedOut() : tMIDIOut(0, kKindPort, "Timed") {}
    bool IsOpen() const override { return true; }
    bool Open() override { return true; }
    void ListBanks(std::vector<std::string>*) override {}
    void ListPrograms(int, tProgramList*) override {}
    void SelectProgram(int, int, int) override {}
    int ShortMsg(std::uint32_t) override { return 0; }
    int NoteOff(int, int) override { return 0; }
    int NoteOn(int, int, int) override
    {
        // Only the first Note On after the flag is cleared becomes a sample. With at most one
        // sample per round the vector stays within the capacity main reserves, so push_back never
        // reallocates inside the timed path.
        if (!g_noteOnSeen) {
            g_noteOn.push_back(SinceStart());
            g_noteOnSeen = true;
        }
        return 0;
    }
    int ProgramChange(int, int) override { return 0; }
    int ControlChange(int, int, int) override { return 0; }
    int PitchBend(int, int, int) override { return 0; }
    int KeyPressure(int, int) override { return 0; }
    int ChannelPressure(int, int) override { return 0; }
};

class TimedView final : public IControlView {
public:
    void Invalidate() override { Seen(); }
    void InvalidateRect(const tRect&, bool) override { Seen(); }
    void BoundsChanged() override {}

private:
    static void Seen()
    {
        // Whichever of Invalidate and InvalidateRect arrives first in a round is the one timed;
        // later requests in that round are dropped.
        if (!g_repaintSeen) {
            g_repaint.push_back(SinceStart());
            g_repaintSeen = true;
        }
    }
};

void Print(const char* what, std::vector<double>& values)
{
    if (values.empty()) {
        std::printf("%-10s no samples\n", what);
        return;
    }
    // Sorts the caller's vector in place, so the samples lose their round order here.
    std::sort(values.begin(), values.end());
    // Takes the sample at the truncated rank without interpolating: with 20000 values, at(0.99)
    // reads index 19799 and at(0.5) index 9999. It relies on the sort above and on the vector not
    // being empty.
    const auto at = [&](double q) { return values[static_cast<std::size_t>(q * static_cast<double>(values.size() - 1))]; };
    std::printf("%-10s p50 %8.2f us  p99 %8.2f us  max %8.2f us  (%zu)\n", what, at(0.5), at(0.99), values.back(),
                values.size());
}

}  // namespace

int main(int argc, char** argv)
{
    // Text that is not a number reads as 0, and max raises that, or a negative count, to one
    // round.
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20000;

    tMIDIOutList outputs;
    auto* out = static_cast<TimedOut*>(outputs.AddDevice(std::make_unique<TimedOut>()));
    outputs.SelectPitchOutput(out);
    outputs.SelectPercussionOutput(out);
    tCXProfiles profiles;
    tCXMidiPlayer player(&profiles, &outputs);

    tCXVoiceListEdit list(true, 0, false);
    list.System().AddStave(kClefTreble, false);
    auto owned = std::make_unique<tCXEditVoice>(true, "answer");
    // The pointer is taken before the move below, because owned no longer holds the voice
    // afterwards.
    tCXEditVoice* voice = owned.get();
    list.Add(std::move(owned));
    (void)list.SetCurrentVoice(voice);

    tCXVisibleCursorManager manager;
    manager.SetPlayer(&player);
    manager.Attach(nullptr, &list);
    manager.SetToneInsertion(tiNone);   // the voice stays as it is round after round

    tFixedPianoImages images;
    tCXPianoControl piano;
    piano.SetFrames(&images);
    piano.SetBounds(0, 0, 52 * 20 + 10, 150);
    TimedView view;
    piano.SetView(&view);
    piano.SetInstrumentManager(&manager);

    tCXMidiInput keyboard;
    keyboard.SetInstrumentManager(&manager);

    g_noteOn.reserve(static_cast<std::size_t>(rounds));
    g_repaint.reserve(static_cast<std::size_t>(rounds));
    for (int i = 0; i < rounds; ++i) {
        // Walks up two octaves and starts again: round 0 plays 48, round 23 plays 71, round 24
        // plays 48.
        const int pitch = 48 + i % 24;
        // Done before the clock is read, so marking the key as held is not part of either latency.
        Midi::AddHeldNote(pitch);
        g_noteOnSeen = g_repaintSeen = false;
        g_start = Clock::now();
        keyboard.HandleMidiMessage(MIDIPlayer::PackShortMsg(0x90, pitch, 100));
        Midi::RemoveHeldNote(pitch);
        // If the press caused no Note On or no repaint, its flag would still be open here, and an
        // event from the release would be recorded as a very late sample.
        g_noteOnSeen = g_repaintSeen = true;   // the release is not measured
        keyboard.HandleMidiMessage(MIDIPlayer::PackShortMsg(0x80, pitch, 0));
    }
    Print("Note On", g_noteOn);
    Print("repaint", g_repaint);

    keyboard.SetInstrumentManager(nullptr);
    piano.SetInstrumentManager(nullptr);
    // The view is declared after the piano and is therefore destroyed first; detaching it keeps
    // the piano's destructor from meeting a view that is gone.
    piano.SetView(nullptr);
    return 0;
}
