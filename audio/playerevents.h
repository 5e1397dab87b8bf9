#pragma once

// What the MIDI player turns into events besides single voices: voice lists
// with their muted voices, the recorded clap and pitch takes, and the result
// of a count-in; also the timing rules of single notes and count-ins.

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "music/playorder.h"
#include "music/profiles.h"
#include "music/timesig.h"
#include "music/voicelists.h"
#include "music/voices.h"

// A list of voices played together, one track per voice that is not muted.
class IPlayerVoiceList {
public:
    virtual ~IPlayerVoiceList() = default;
    virtual int VoiceCount() const = 0;
    virtual tCXVoice* Voice(int index) const = 0;
    virtual bool IsMuted(int index) const = 0;
    virtual const tPlayType* PlayType() const = 0;               // null: the player's default
    virtual const tTimeSignature* TimeSignature() const = 0;     // null: none
};

// A staff voice list as the player sees it; muted are its muted voices and
// the voices at the given indexes.
class tStaffVoiceListView final : public IPlayerVoiceList {
public:
    explicit tStaffVoiceListView(const tCXVoiceListStaff& list, std::vector<int> mutedIndexes = {})
        : m_list(list), m_muted(std::move(mutedIndexes))
    {
    }
    int VoiceCount() const override { return m_list.Count(); }
    tCXVoice* Voice(int index) const override { return m_list.GetVoice(index); }
    bool IsMuted(int index) const override;
    const tPlayType* PlayType() const override { return &m_list.PlayType(); }
    const tTimeSignature* TimeSignature() const override { return &m_list.TimeSignature(); }

private:
    const tCXVoiceListStaff& m_list;
    std::vector<int> m_muted;
};

// A recorded clap take: claps in milliseconds from the take's start.
struct tPlayerClapTake {
    const tListOfClaps* claps = nullptr;
    double tempo = 90;                            // quarter notes per minute
    const tTimeSignature* timeSignature = nullptr;
    int barCount = 0;                             // bars of the take's voice
};

// A recorded pitch take: analysed items in milliseconds, pitch -1 for none
// (0 is a note).
struct tPlayerPitchTake {
    const tListOfPitch* items = nullptr;
    double tempo = 90;
    const tTimeSignature* timeSignature = nullptr;
};

// The result of a count-in.
struct tCountInInfo {
    // Beats from the start of playback at which an element begins, -1 where
    // not set: [0] the cadence, [1] its second reference tone, [2] unused,
    // [3] the cadence's last element, [4] the first tone, [5] the first beat
    // of the last count-in bar.
    std::array<std::int32_t, 6> positions{-1, -1, -1, -1, -1, -1};
    std::int32_t length = 0;                      // ticks, 0 when none
};

namespace PlayerEvents {

// Cadence styles of the count-in.
constexpr int kCadenceStyleCount = 6;
constexpr int kPauseTicks = 840;

// Ticks of the count-in elements for a time-signature preset: the tones or
// chords of the style in order, then the final element. Style 1..6; an empty
// array for style 0 or a style out of range.
struct tCadenceDurations {
    std::array<std::int32_t, 10> tones{};
    int count = 0;
    std::int32_t final = 0;
};
tCadenceDurations CadenceDurations(int preset, int style);

// Single-note timing: the sounding part and the gap after it for articulation
// a (2 legato, 3 staccato, 4 normal; others no gap) at a quarter tempo.
struct tNoteSplit {
    std::int32_t sound = 0;
    std::int32_t gap = 0;
};
tNoteSplit SplitNote(std::int32_t totalTicks, int articulation, int tempo);

}  // namespace PlayerEvents
