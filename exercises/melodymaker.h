#pragma once

// The melody maker: a random melody over a scale, a chord progression or the
// setup's own tone set. It writes the rhythm (or a row of notes without
// one), numbers the chords, builds a grid of scale tones per chord around a
// start pitch, chooses the last note and then the others backwards, weighting
// each candidate by step size, chord tones, lines and leading tones.
// Main thread.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "exercises/generators.h"
#include "exercises/rhythmgen.h"
#include "music/notes.h"

class tCXNoteEx;
class tKey;

class tVGMelodyGenerator : public tBasicVoiceGenerator {
public:
    static constexpr int kGridLow = -18;
    static constexpr int kGridHigh = 18;
    static constexpr int kGridCells = kGridHigh - kGridLow + 1;   // 37
    static constexpr int kMaxCandidates = 99;

    // One tone of a chord's grid; pitch 0 is no tone.
    struct tCell {
        int pitch = 0;
        tToneItem tone;   // code2 holds the chord-tone mark (10 plain, 11 chord tone)
        int degree = 0;
    };

    // What the last run found, for the tests and the question's callers.
    struct tRun {
        int toneCount = 0;            // n, after the octave rule
        bool octave = false;          // the scale's last tone repeated its first
        int chordCount = 1;
        int startPitch = 0;
        std::vector<int> chordNumbers;   // per note, 1..chordCount
        std::vector<int> lastCandidates; // grid steps offered for the last note
        int lastLow = 0;              // bounds of the last-note search
        int lastHigh = 0;
    };

    ~tVGMelodyGenerator() override;

    void SetFlag(bool intro) override;
    // Makemelody; false when no pitch could be found (text 510), with a scale
    // without tones, or when the rhythm could not be written.
    bool Generate(tCXStaffVoice& voice, tCXVoiceListStaff& list) override;
    int GetTempo() const override;
    virtual int GetBarCount() const;
    virtual int GetNoteCount() const;
    tMelodyExSetupV6* GetMelodySetup() const;
    // Made on first use; owned.
    tVGRhythmGenerator& RhythmGenerator();

    const tRun& LastRun() const { return m_run; }

    // Semitones of -14..14 major-scale steps; 0 steps give two octaves.
    static int StepsToSemitones(int steps);

private:
    struct tContext;

    bool WriteRhythm(const tMelodyExSetupV6& setup, tCXStaffVoice& voice, tCXVoiceListStaff& list);
    void NumberChords(const tContext& c, tCXStaffVoice& voice);
    bool LoadScale(tContext& c, tKey& key);
    void BuildGrids(tContext& c, const tKey& key);
    bool ChooseLastNote(tContext& c, tCXStaffVoice& voice);
    void ChooseOtherNotes(tContext& c, tCXStaffVoice& voice);
    int StepWeight(const tContext& c, const tCXStaffVoice& voice, int i, int j, int jn, int p);
    bool Makemelody(tCXStaffVoice& voice, tCXVoiceListStaff& list);

    std::unique_ptr<tVGRhythmGenerator> m_rhythm;
    tGeneratorNotices m_notices;
    tRun m_run;
};
