#pragma once

// Real-time voice lists: a melody or rhythm that the user claps, taps or sings
// along with the playback. They give the main voice's notes millisecond start
// times at a tempo and place the following cursor on the staff. Main thread.

#include <cstdint>

#include "music/playorder.h"
#include "music/voicelists.h"

namespace RealTime {
// Start time in milliseconds that SetTempo gives a note, on the time base of
// the claps and measured pitches. Kept in the note's layout data, which the
// staff layout leaves alone in this slot.
constexpr int kStartMsSlot = 7;
int NoteStartMs(const tCXNoteEx& note);
void SetNoteStartMs(tCXNoteEx& note, int ms);
// Pascal's Round: halves to even.
int RoundHalfEven(double value);
}  // namespace RealTime

class tCXVoiceListRealTime : public tCXQuestionVoiceList {
public:
    // Owns its voices; key signature 0.
    tCXVoiceListRealTime();

    void Assign(const tCXVoiceListBase& source) override;

    int Tempo() const { return m_tempo; }
    // Stores the tempo and gives the main voice's notes their start times.
    void SetTempo(int bpm);
    int TimeOffset() const { return m_timeOffset; }
    void SetTimeOffset(int ms) { m_timeOffset = ms; }
    bool Started() const { return m_started; }
    void SetStarted(bool on) { m_started = on; }
    // Adds n bars at the tempo to the time offset; returns the milliseconds added.
    int AdvanceBars(int n);
    // Whole bars of rests before the main voice's first note.
    int LeadingRestBars() const;

    // Horizontal cursor position at a time while main-voice note i sounds; 0
    // for a note outside the voice.
    int CursorXAtTime(int timeMs, int noteIndex) const;
    // Vertical position of a measured pitch near main-voice note i; 0 for a
    // note outside the voice.
    int StaffYAtTime(int noteIndex, const tPitchItem& item) const;

    bool LeadInBar = false;
    bool OctaveFold = false;   // fold sung deviations into one octave

private:
    bool EndsLine(const tCXStaffVoice& voice, int noteIndex) const;

    std::int32_t m_tempo = 90;
    std::int32_t m_timeOffset = 0;
    bool m_started = false;
};

class tCXVoiceListRhythm : public tCXVoiceListRealTime {
public:
    tListOfClaps& Claps() { return m_claps; }
    const tListOfClaps& Claps() const { return m_claps; }

private:
    tListOfClaps m_claps;
};

class tCXVoiceListPitch : public tCXVoiceListRealTime {
public:
    tCXVoiceListPitch() { OctaveFold = true; }
    tListOfPitch& Pitches() { return m_pitches; }
    const tListOfPitch& Pitches() const { return m_pitches; }

private:
    tListOfPitch m_pitches{true};
};
