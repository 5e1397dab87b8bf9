#pragma once

// The note-by-note answer evaluators. tAEPitch scores a sung or played take
// against the question notes; tAEMelody scores a melody entered in
// dictation. Both colour the notes they judge. Main thread.

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "exercises/evaluator.h"

class tCXNoteEx;
class tCXStaffVoice;
class tCXVoiceListPitch;

// Per question note: the group's length in ms, then the shares of it in
// percent: on pitch, slightly sharp, slightly flat, clearly sharp, clearly
// flat, silent.
struct tPitchStats {
    enum : int { Total, On, SlightSharp, SlightFlat, ClearSharp, ClearFlat, Silent };
    std::array<std::int32_t, 7> v{0, 0, 0, 0, 0, 0, 100};
};

namespace Evaluators {
// A note and the notes tied to it, or a run of rests: [first, end).
struct tGroup {
    int first = 0;
    int end = 0;
};
std::vector<tGroup> NoteGroups(const tCXStaffVoice& voice);
}  // namespace Evaluators

class tAEPitch : public tBasicAnswerEvaluator {
public:
    // Frequency of a MIDI note at the current concert pitch.
    using tFrequencyOf = std::function<double(int note)>;

    // Takes the conversion of the global audio input (440 Hz without one).
    tAEPitch();
    explicit tAEPitch(tFrequencyOf frequencyOf) : m_frequencyOf(std::move(frequencyOf)) {}

    // Score 0..100; marks the question notes and leaves the counts here.
    int Evaluate(tCXStaffVoice& question, const tCXVoiceListPitch& recording);

    int AcceptableCount() const { return m_acceptable; }
    int ScoredCount() const { return m_scored; }
    const std::vector<tPitchStats>& Stats() const { return m_stats; }

private:
    void CollectPitchStats(const tCXStaffVoice& question, const tCXVoiceListPitch& recording);
    void ConvertShares(const tCXStaffVoice& question);
    int ScorePitchStats(tCXStaffVoice& question);
    int Bucket(const tCXNoteEx& note, std::int16_t pitch, float frequency, bool foldOctaves) const;

    tFrequencyOf m_frequencyOf;
    int m_acceptable = -1;
    int m_scored = 0;
    std::vector<tPitchStats> m_stats;
};

class tAEMelody : public tBasicAnswerEvaluator {
public:
    // mode: 0 absolute pitches, 1 relative to the first note in any octave,
    // 2 relative to the first note.
    explicit tAEMelody(int mode = 0) : m_mode(static_cast<std::uint8_t>(mode)) {}

    // The number of question notes with the right pitch; marks the answer notes.
    int Evaluate(tCXStaffVoice& answer, const tCXStaffVoice& question);

    int PitchCount() const { return m_pitches; }
    int RhythmCount() const { return m_rhythms; }
    int Mode() const { return m_mode; }
    void SetMode(int mode) { m_mode = static_cast<std::uint8_t>(mode); }

private:
    int m_pitches = 0;
    int m_rhythms = 0;
    std::uint8_t m_mode = 0;
};
