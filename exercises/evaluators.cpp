/*
 * Scores answers note by note and colours the notes judged, in two independent evaluators that
 * both first split a voice into groups with NoteGroups. The pitch evaluator lays the groups out on
 * a millisecond time line, adds up how long the recorded pitches fell into each accuracy class,
 * turns those times into percentages and then into colours and a score. Its three steps share
 * m_stats, indexed by the position of a group's first note, and must run in the order Evaluate
 * gives them. The melody evaluator needs no clock: it walks question and answer groups side by
 * side, comparing the ticks left in each.
 */
#include "exercises/evaluators.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "audio/audioinput.h"
#include "audio/pitchanalysis.h"
#include "music/realtimelists.h"
#include "music/voices.h"

namespace {

constexpr int kColourHigh = 2;
constexpr int kColourLow = 3;
constexpr int kColourWrong = 4;
constexpr int kColourRight = 5;
constexpr int kColourNone = 7;
constexpr int kNotEvaluatedFlag = 8;
// Length given to a pitch item whose EndTime is 0, so that it still overlaps a group instead of
// ending before it starts.
constexpr int kOpenItemMs = 3;

// Equal temperament around note 69: note 81 is 12 semitones higher and gives 880, note 57 gives
// 220.
double ConcertFrequency(int note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }

int GroupCount(const Evaluators::tGroup& group) { return group.end - group.first; }

int GroupTicks(const tCXStaffVoice& voice, const Evaluators::tGroup& group)
{
    int ticks = 0;
    for (int i = group.first; i < group.end; ++i)
        ticks += voice.Item(i)->GetDurationTicks();
    return ticks;
}

}  // namespace

namespace Evaluators {

// The first entry decides the kind of group: a rest takes in the rests after it, a note only the
// tied notes after it. Rest, rest, note, tied note, note gives [0,2), [2,4), [4,5). The groups
// cover the voice without gaps, and an empty voice gives none.
std::vector<tGroup> NoteGroups(const tCXStaffVoice& voice)
{
    std::vector<tGroup> groups;
    const int count = voice.Count();
    for (int i = 0; i < count;) {
        const bool rest = voice.Item(i)->Rest;
        int end = i + 1;
        while (end < count && (rest ? voice.Item(end)->Rest : !voice.Item(end)->Rest && voice.Item(end)->Tied))
            ++end;
        groups.push_back({i, end});
        i = end;
    }
    return groups;
}

}  // namespace Evaluators

// ---- tAEPitch ----

tAEPitch::tAEPitch()
{
    // The lambda keeps the plain input pointer, so the audio input has to outlive this evaluator.
    // The conversion is asked at each call and follows later changes of the concert pitch.
    auto* input = dynamic_cast<tAudioInputProcess*>(AudioInput);
    if (input)
        m_frequencyOf = [input](int note) { return static_cast<double>(input->PitchDetect().NoteToFrequency(note)); };
    else
        m_frequencyOf = &ConcertFrequency;
}

// Any sound during a rest goes to ClearSharp. The exact class does not matter there, because a
// rest is scored by its Silent share alone and the sound only has to reduce that.
int tAEPitch::Bucket(const tCXNoteEx& note, std::int16_t pitch, float frequency, bool foldOctaves) const
{
    if (note.Rest)
        return tPitchStats::ClearSharp;
    if (frequency > 0) {
        // d is the distance in octaves, positive when sung too high. Folding takes off the nearest
        // whole number of octaves: 1.02 becomes 0.02, which is 24 cents and counts as On.
        double d = std::log2(frequency / m_frequencyOf(note.GetPitch()));
        if (foldOctaves)
            d -= std::round(d);
        const double cents = std::fabs(1200.0 * d);
        if (cents < 35)
            return tPitchStats::On;
        if (cents <= 90)
            return d > 0 ? tPitchStats::SlightSharp : tPitchStats::SlightFlat;
        return d > 0 ? tPitchStats::ClearSharp : tPitchStats::ClearFlat;
    }
    // Without a frequency only whole semitones can be compared, so the slight classes are not
    // used. Folding maps the difference to -6..5: 13 gives 139 % 12 - 6 = 1, and -13 gives -1. The
    // added 126 keeps the operand of % from going negative for differences down to -126.
    int difference = pitch - note.GetPitch();
    if (foldOctaves)
        difference = (difference + 126) % 12 - 6;
    if (difference == 0)
        return tPitchStats::On;
    return difference > 0 ? tPitchStats::ClearSharp : tPitchStats::ClearFlat;
}

void tAEPitch::CollectPitchStats(const tCXStaffVoice& question, const tCXVoiceListPitch& recording)
{
    const std::vector<Evaluators::tGroup> groups = Evaluators::NoteGroups(question);
    const double tempo = recording.Tempo() > 0 ? recording.Tempo() : 90;
    std::vector<int> starts;
    std::vector<int> ends;
    int start = 0;
    for (const auto& group : groups) {
        double ms = 0;
        // 840 ticks make one beat: at tempo 60 they last 1000 ms, at the fallback tempo of 90
        // about 667 ms.
        for (int i = group.first; i < group.end; ++i)
            ms += question.Item(i)->GetDurationTicks() * 60000.0 / 840.0 / tempo;
        // The rounded length also moves the next start, so neighbouring groups meet exactly and no
        // millisecond is lost or counted twice.
        const int length = RealTime::RoundHalfEven(ms);
        m_stats[static_cast<std::size_t>(group.first)].v[tPitchStats::Total] = length;
        starts.push_back(start);
        ends.push_back(start + length);
        start += length;
    }
    const tListOfPitch& items = recording.Pitches();
    const int offset = recording.TimeOffset();
    // Both lists are walked once, which relies on the items being in time order. Each pass moves
    // on at least one of the two indices, so the loop ends.
    std::size_t g = 0;
    int k = 0;
    while (g < groups.size() && k < items.Count()) {
        const tPitchItem& item = *items.Item(k);
        const int s = item.StartTime - offset;
        const int e = item.EndTime == 0 ? s + kOpenItemMs : item.EndTime - offset;
        if (e <= starts[g]) {
            ++k;
            continue;
        }
        if (s >= ends[g]) {
            ++g;
            continue;
        }
        // An item may span several groups and gives each its own part: 900..1200 against groups
        // 0..1000 and 1000..2000 adds 100 to the first and 200 to the second.
        const int overlap = std::min(e, ends[g]) - std::max(s, starts[g]);
        const tCXNoteEx& note = *question.Item(groups[g].first);
        // Items without a pitch add nothing, so their time ends up in the Silent share.
        if (item.Pitch > 0) {
            const float frequency = std::bit_cast<float>(item.FrameValue1);
            m_stats[static_cast<std::size_t>(groups[g].first)]
                .v[static_cast<std::size_t>(Bucket(note, item.Pitch, frequency, recording.OctaveFold))] += overlap;
        }
        // Whichever ends first is finished with; when both end together, both move on.
        if (e < ends[g]) {
            ++k;
        } else {
            if (e == ends[g])
                ++k;
            ++g;
        }
    }
}

// Replaces the milliseconds in m_stats by percentages in place, so it may run only once per
// collection.
void tAEPitch::ConvertShares(const tCXStaffVoice& question)
{
    for (const auto& group : Evaluators::NoteGroups(question)) {
        auto& v = m_stats[static_cast<std::size_t>(group.first)].v;
        const double total = v[tPitchStats::Total];
        // A group of no length keeps its initial values, which count as fully silent.
        if (total <= 0)
            continue;
        int sum = 0;
        // Relies on the order of the enum: On and the slight classes are rounded, the clear ones
        // cut off. Of 1000 ms, 600 On, 155 SlightSharp and 57 ClearSharp become 60, 16 and 5,
        // leaving 19 for Silent.
        for (int b = tPitchStats::On; b <= tPitchStats::ClearFlat; ++b) {
            const double share = 100.0 * v[static_cast<std::size_t>(b)] / total;
            v[static_cast<std::size_t>(b)] = b <= tPitchStats::SlightFlat ? RealTime::RoundHalfEven(share)
                                                                          : static_cast<int>(std::floor(share));
            sum += v[static_cast<std::size_t>(b)];
        }
        // Rounding up can bring the sum above 100, hence the lower bound of 0.
        v[tPitchStats::Silent] = std::max(0, 100 - sum);
    }
}

int tAEPitch::ScorePitchStats(tCXStaffVoice& question)
{
    int sum = 0;
    for (int i = 0; i < question.Count(); ++i) {
        tCXNoteEx& note = *question.Item(i);
        if (note.Tied || note.GetFlag(kNotEvaluatedFlag)) {
            note.ColourIndex = kColourNone;
            note.Relation = qrNotSelected;
            continue;
        }
        const auto& v = m_stats[static_cast<std::size_t>(i)].v;
        int a = 0;
        if (note.Rest) {
            a = v[tPitchStats::Silent];
            note.ColourIndex = a >= 50 ? kColourRight : kColourWrong;
            note.Relation = a >= 50 ? qrCorrect : qrWrong;
        } else {
            // Slightly wrong pitches count for 60 percent: 30 On and 40 slight give 30 + 24 = 54,
            // enough for the right colour.
            a = v[tPitchStats::On] + static_cast<int>(std::floor(0.6 * (v[tPitchStats::SlightSharp] + v[tPitchStats::SlightFlat])));
            if (a >= 50)
                note.ColourIndex = kColourRight;
            else if (v[tPitchStats::On] + v[tPitchStats::SlightSharp] + v[tPitchStats::ClearSharp] >= 50)
                note.ColourIndex = kColourHigh;
            else if (v[tPitchStats::On] + v[tPitchStats::SlightFlat] + v[tPitchStats::ClearFlat] >= 50)
                note.ColourIndex = kColourLow;
            else
                note.ColourIndex = kColourWrong;
            // The relation is more lenient than the colour: from 20 on it is qrCorrect, while the
            // right colour needs 50.
            note.Relation = a < 20 ? qrWrong : qrCorrect;
        }
        // The notes the result text counts right are the ones marked right.
        if (note.ColourIndex == kColourRight)
            ++m_acceptable;
        ++m_scored;
        // Half of the time on pitch already earns full marks: a = 50 or more gives 100, a = 30
        // gives 60.
        sum += std::min(100, 2 * a);
    }
    // Nothing scored (every note skipped) gives 0 rather than a division by zero.
    return m_scored > 0 ? sum / m_scored : 0;
}

int tAEPitch::Evaluate(tCXStaffVoice& question, const tCXVoiceListPitch& recording)
{
    m_acceptable = 0;
    m_scored = 0;
    // One entry per note, not per group, because the steps below index by note position.
    m_stats.assign(static_cast<std::size_t>(question.Count()), tPitchStats{});
    for (tCXNoteEx* note : question) {
        note->ColourIndex = kColourWrong;
        note->Relation = qrWrong;
    }
    CollectPitchStats(question, recording);
    ConvertShares(question);
    return ScorePitchStats(question);
}

// ---- tAEMelody ----

int tAEMelody::Evaluate(tCXStaffVoice& answer, const tCXStaffVoice& question)
{
    m_pitches = 0;
    m_rhythms = 0;
    for (tCXNoteEx* note : answer)
        note->ColourIndex = kColourWrong;
    const std::vector<Evaluators::tGroup> qs = Evaluators::NoteGroups(question);
    const std::vector<Evaluators::tGroup> as = Evaluators::NoteGroups(answer);
    // Relative to itself a single note would match whatever was entered, so a one-note question is
    // judged by pitch class instead.
    const int mode = m_mode == 2 && question.Count() == 1 ? 1 : m_mode;
    std::size_t qi = 0;
    std::size_t ai = 0;
    int qRemaining = qs.empty() ? 0 : GroupTicks(question, qs[0]);
    int aRemaining = as.empty() ? 0 : GroupTicks(answer, as[0]);
    bool aligned = true;
    bool fixed = false;
    bool sameClass = false;
    int q0 = 0;
    int a0 = 0;
    while (qi < qs.size() && ai < as.size()) {
        const tCXNoteEx& qNote = *question.Item(qs[qi].first);
        tCXNoteEx& aNote = *answer.Item(as[ai].first);
        const int q = qNote.GetPitch();
        const int a = aNote.GetPitch();
        bool match = false;
        // A rest is matched by a rest only, and a note by a note only.
        if (qNote.Rest) {
            match = aNote.Rest;
        } else if (!aNote.Rest) {
            // The first pair of two notes fixes the reference for the relative modes. In mode 1 a
            // wrong first note is lowered to the question's pitch class: q0 = 60 and a0 = 67 give
            // a0 = 60, so the 67 itself fails but a later 64 still matches a question 64.
            if (!fixed) {
                fixed = true;
                q0 = q;
                a0 = a;
                sameClass = (a0 - q0) % 12 == 0;
                if (mode == 1 && !sameClass)
                    a0 -= (a0 + 120 - q0) % 12;
            }
            match = mode == 0 ? a == q : a - a0 == q - q0;
        }
        // These are the ticks left, not whole lengths, so equality proves the same rhythm only if
        // both groups also began together, which aligned records.
        const bool same = qRemaining == aRemaining;
        if (aligned) {
            // Counts are in question notes, so a group of three tied notes adds 3.
            if (match)
                m_pitches += GroupCount(qs[qi]);
            if (same)
                m_rhythms += GroupCount(qs[qi]);
            if (match && same)
                aNote.ColourIndex = kColourRight;
            else if (same && !qNote.Rest && !aNote.Rest)
                aNote.ColourIndex = q >= a ? kColourLow : kColourHigh;
            for (int i = as[ai].first + 1; i < as[ai].end; ++i) {
                tCXNoteEx& further = *answer.Item(i);
                further.ColourIndex = further.Tied ? kColourNone : aNote.ColourIndex;
            }
        }
        // After unequal lengths the shorter side moves on and the longer keeps the rest. A
        // question of 840 against answers of 420 and 420 leaves 420, the second pair then ends
        // together, and scoring resumes with the next one. That second answer note is not judged
        // and stays marked wrong.
        if (same) {
            ++qi;
            ++ai;
            if (qi < qs.size())
                qRemaining = GroupTicks(question, qs[qi]);
            if (ai < as.size())
                aRemaining = GroupTicks(answer, as[ai]);
            aligned = true;
        } else if (qRemaining < aRemaining) {
            aRemaining -= qRemaining;
            if (++qi < qs.size())
                qRemaining = GroupTicks(question, qs[qi]);
            aligned = false;
        } else {
            qRemaining -= aRemaining;
            if (++ai < as.size())
                aRemaining = GroupTicks(answer, as[ai]);
            aligned = false;
        }
    }
    return m_pitches;
}
