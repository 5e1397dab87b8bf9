#pragma once

// The guitar tuner: the last pitch heard (note and cents), where its text
// and needle are drawn, and the opening routine that runs the microphone as
// consumer 22 at the most sensitive level while the window is up. The window
// (setup/ui/tunerform.h) paints this state. Main thread only.

#include <cstdint>
#include <functional>
#include <string>

#include "audio/pitchanalysis.h"
#include "core/unsetmembers.h"

namespace GuitarTunerUnit {

struct tPoint {
    int X = 0;
    int Y = 0;
    bool operator==(const tPoint&) const = default;
};

constexpr int kWidth = 300;
constexpr int kHeight = 201;
constexpr tPoint kPivot{150, 144};
constexpr int kNeedleLength = 110;
constexpr int kLowestShownNote = 36;   // C2
constexpr std::uint8_t kTunerConsumer = 22;
constexpr std::uint8_t kPitchMode = 3;
constexpr double kMostSensitiveLevel = -60.0;
// The tuner menu entry's text; 38 is the program settings' caption.
constexpr int kTxtCaption = 139;

// The needle's outer end for a deviation (-50..50 cents).
tPoint NeedleEnd(int cents);
// Top-left corners: the note name centred on x = 32 with its bottom at 194,
// the cents text centred under the pivot at 148.
tPoint NoteTextPlace(int textWidth, int textHeight);
tPoint CentsTextPlace(int textWidth);
std::string CentsText(int cents);   // "12%", "-7%"

}  // namespace GuitarTunerUnit

class tGuitarTuner {
public:
    // The first frame's note and cents; the window repaints.
    void ShowPitch(const tPitchFrames& frames);
    void Reset() { m_note = 0; m_cents = 0; }
    int Note() const { return m_note; }
    int Cents() const { return m_cents; }
    // Below C2 only the meter picture is drawn.
    bool ShowsReading() const { return m_note >= GuitarTunerUnit::kLowestShownNote; }
    std::string NoteText() const;   // flat spelling, middle C is C4
    std::function<void()> Changed;

private:
    int m_note = 0;
    int m_cents = 0;
};

namespace GuitarTunerUnit {

// What the opening routine reaches; the defaults use the program's input.
struct tTunerServices {
    std::function<bool(std::uint8_t owner, std::uint8_t mode)> StartMicrophone;
    std::function<void()> StopMicrophone;
    std::function<std::uint8_t()> InputOwner;   // 0 none, 1..14 an exercise, 20..22
    std::function<std::uint8_t()> InputMode;
    std::function<void(bool lowRange, double level)> SetLevels;
    // The stored level (byte 2347) and low-range flag (byte 2343).
    std::function<double()> StoredLevel;
    std::function<bool()> StoredLowRange;
    // Shows the window modally over the tuner; empty: no window.
    std::function<void(tGuitarTuner& tuner)> RunWindow;
};
// The members nothing has set, as "TunerServices.Member".
tUnsetNames UnsetMembers(const tTunerServices& services);
tTunerServices& TunerServices();
class ScopedTunerServices {
public:
    explicit ScopedTunerServices(tTunerServices services);
    ~ScopedTunerServices();
    ScopedTunerServices(const ScopedTunerServices&) = delete;
    ScopedTunerServices& operator=(const ScopedTunerServices&) = delete;

private:
    tTunerServices m_previous;
};

// The tuner while its window is up (the kernel hands it the pitches of
// consumer 22); null otherwise.
tGuitarTuner* ActiveTuner();
// For the kernel's routing targets: consumer 22's pitches to the open tuner.
void RoutePitch(const tPitchFrames& frames);
// Opens the tuner modally and returns when it is closed. An exercise that
// had the input running gets it back, in its mode, afterwards.
void ShowGuitarTuner();

}  // namespace GuitarTunerUnit
