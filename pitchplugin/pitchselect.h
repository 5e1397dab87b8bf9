#pragma once

// The pitch of a block from the four detectors' readings and the signal
// itself: the steadiest detector over the last eight blocks, its octave
// checked on the recent signal, the signal's own period where no detector
// is steady or where it clearly contradicts one, smoothed over the recent
// readings of the newest note. Header-only and free of allocation after
// construction; the plug-in's own selection and its host's analysis use
// the same one. One thread at a time.

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "pitchplugin/octavecheck.h"
#include "pitchplugin/periodicity.h"

namespace PitchSelect {

constexpr int kBlock = Periodicity::kBlock;
constexpr int kDetectors = 4;

class Selector {
public:
    static constexpr int kCandidates = 8;
    static constexpr int kHistory = 16;
    // The longest period followed and a 1024-sample window behind it.
    static constexpr int kRecentSamples = 4096;
    // The rate the detectors read their input at.
    static constexpr double kRate = 44100.0;

    Selector() : m_period(kRate / kLowestHz) {}

    // One block of kBlock samples with the four detectors' frequencies
    // (0 low range, 1 high range, 2 and 3 the same on the inverted signal)
    // and the loudness read with them. Returns the block's frequency, 0
    // for none; meanLoudness gets the loudness over the last eight blocks.
    float Add(const float* block, const float (&frequency)[kDetectors], float loudness, double& meanLoudness)
    {
        std::copy(m_recent.begin() + kBlock, m_recent.end(), m_recent.begin());
        std::copy(block, block + kBlock, m_recent.end() - kBlock);
        m_period.Add(m_recent.data(), kRecentSamples);
        Candidate& entry = m_ring[m_ringIndex];
        for (int d = 0; d < kDetectors; ++d)
            entry.frequency[d] = frequency[d];
        entry.loudness = loudness;

        Values variance = RingVariances(meanLoudness);
        const Candidate& candidate = m_ring[(m_ringIndex + 4) % kCandidates];
        for (int d = 0; d < kDetectors; ++d)
            if (candidate.frequency[d] > kRangeLimits[d])
                variance[d] = kOutOfRangeVariance;
        WeightByHistory(candidate, variance);

        int selected = 0;
        for (int d = 1; d < kDetectors; ++d)
            if (variance[d] < variance[selected])
                selected = d;
        const float reading = CheckOctave(candidate, variance, selected);
        m_history[m_historyIndex] = CheckPeriod(variance[selected] < kSelectVariance ? reading : 0.0f);
        m_newest = m_history[m_historyIndex];
        m_candidate = candidate;

        const float result = RecentFrequency();
        m_ringIndex = (m_ringIndex + 1) % kCandidates;
        m_historyIndex = (m_historyIndex + 1) % kHistory;
        m_frequency = result;
        return result;
    }

    float Frequency() const { return m_frequency; }
    // For a log line: the reading the last block added to the history, and
    // the candidate entry it was chosen from.
    float NewestReading() const { return m_newest; }
    float CandidateFrequency(int d) const { return m_candidate.frequency[d]; }
    float CandidateLoudness() const { return m_candidate.loudness; }

private:
    struct Candidate {
        std::array<float, kDetectors> frequency{};
        float loudness = 0.0f;
    };
    using Values = std::array<double, kDetectors>;

    static constexpr double kRangeLimits[kDetectors] = {500.0, 1650.0, 500.0, 1650.0};
    // Steadiness is the variance of the readings in cents squared, the
    // same for every pitch; the gate lets a reading through that varies by
    // 50 cents (40 Hz squared at 220 Hz), so one outlier in eight does not
    // blank a note.
    static constexpr double kOutOfRangeVariance = 1000000.0;
    static constexpr double kSelectVariance = 2500.0;
    // The range of the signal's own period: wider than the detectors'
    // together (63.54 to 1694 Hz), so the lowest notes of a tuba, a double
    // bass or an organ and a violin's top octave are read as well.
    static constexpr double kLowestHz = 30.0;
    static constexpr double kHighestHz = 2200.0;
    // How clear the signal's period must be to overrule a steady detector.
    static constexpr double kClearDip = 0.2;
    static constexpr double kSameNoteCents = 50.0;
    static constexpr double kOctaveCents = 100.0;
    // How much worse than after the whole tracked period the signal may
    // repeat after half of it and still count as repeating there (shares of
    // twice its energy): strictly, and just after the readings were that
    // octave.
    static constexpr double kHalfAsWell = 0.005;
    static constexpr double kHalfAsWellAfterOctave = 0.02;
    static constexpr double kNoiseGap = 0.1;
    // How far apart the entries of one note may lie in the smoothed
    // history, in cents; below a semitone, above what vibrato moves within
    // 23 ms.
    static constexpr double kSameNoteSpan = 70.0;
    static constexpr int kSameNoteCount = 4;
    static constexpr int kPeriodBlocks = 16;
    static constexpr double kNearHistoryRatio = 1.08;
    static constexpr double kNearHistoryBonus = 50.0;

    // Per detector, the variance of its readings over the ring in cents
    // squared; a detector that read nothing in any entry is not steady at all.
    Values RingVariances(double& meanLoudness) const
    {
        meanLoudness = 0.0;
        for (const Candidate& c : m_ring)
            meanLoudness += c.loudness;
        meanLoudness /= kCandidates;
        Values variance{};
        for (int d = 0; d < kDetectors; ++d) {
            std::array<double, kCandidates> cents{};
            double mean = 0.0;
            bool read = true;
            for (int k = 0; k < kCandidates; ++k) {
                const float f = m_ring[k].frequency[d];
                if (!(f > 0.0f) || !std::isfinite(f)) {
                    read = false;
                    break;
                }
                cents[k] = 1200.0 * std::log2(f);
                mean += cents[k];
            }
            if (!read) {
                variance[d] = std::numeric_limits<double>::infinity();
                continue;
            }
            mean /= kCandidates;
            for (double c : cents)
                variance[d] += (c - mean) * (c - mean);
            variance[d] /= kCandidates;
        }
        return variance;
    }

    // The octave of a choice, checked on the block's own recent signal. A
    // low-range choice gives way to the steadiest high-range detector when
    // that one reads two or four times its frequency and the signal repeats
    // after the shorter period about as well. A choice whose signal repeats
    // clearly better after twice its period reads an octave lower. When the
    // signal does not clearly decide, the choice stands.
    float CheckOctave(const Candidate& candidate, const Values& variance, int& selected) const
    {
        const float chosen = candidate.frequency[selected];
        if (selected == 0 || selected == 2) {
            const int high = variance[3] < variance[1] ? 3 : 1;
            if (variance[high] < kSelectVariance && candidate.frequency[high] <= kRangeLimits[high] &&
                OctaveCheck::Check(m_recent.data(), kRecentSamples, chosen, candidate.frequency[high], kRate) ==
                    OctaveCheck::Verdict::Higher) {
                selected = high;
                return candidate.frequency[high];
            }
        }
        if (OctaveCheck::Check(m_recent.data(), kRecentSamples, 0.5 * chosen, chosen, kRate) ==
            OctaveCheck::Verdict::Lower)
            return 0.5f * chosen;
        return chosen;
    }

    // The detectors time the flanks of the signal, which weak fundamentals,
    // strong formants and noise lead astray; the signal's own period, where
    // it is clear, settles the reading. A reading within half a semitone of
    // it stands (the detectors time a steady note finely), one that
    // contradicts a clearly periodic signal gives way to it, and a block
    // without a steady detector takes it when the signal is periodic at all.
    float CheckPeriod(float reading)
    {
        const Periodicity::Reading r = m_period.Estimate(kRate / kHighestHz, kRate / kLowestHz);
        if (!(r.period > 0.0))
            return reading;
        const double periodic = kRate / r.period;
        // Without a steady detector the tracker's reading stands alone, so
        // the same check keeps a bright tone in noise from reading an octave
        // low. Noise makes that check less sure; a tone that read twice the
        // tracker's frequency just before needs it less strictly.
        if (!(reading > 0.0f)) {
            const double recent = RecentFrequency();
            const bool sameAsRecent =
                recent > 0.0 && std::fabs(1200.0 * std::log2(2.0 * periodic / recent)) <= kSameNoteCents;
            const bool octave = 2.0 * periodic <= kHighestHz &&
                                RepeatsAtHalfPeriod(r.period, sameAsRecent ? kHalfAsWellAfterOctave : kHalfAsWell);
            return static_cast<float>(octave ? 2.0 * periodic : periodic);
        }
        // A reading about an octave above the tracker's, when the signal
        // repeats after half the tracked period too, is the octave; an
        // outlying reading there gives way to the tracker's half period.
        const double cents = 1200.0 * std::log2(reading / periodic);
        if (std::fabs(cents - 1200.0) <= kOctaveCents && RepeatsAtHalfPeriod(r.period, kHalfAsWell))
            return std::fabs(cents - 1200.0) <= kSameNoteCents ? reading : static_cast<float>(2.0 * periodic);
        return std::fabs(cents) > kSameNoteCents && r.dip < kClearDip ? static_cast<float>(periodic) : reading;
    }

    // The period tracker compares the signal at whole lags only. A bright
    // tone whose period falls between two of them (33.45 samples at
    // 1318.5 Hz) dips less there than at twice its period, which lies nearer
    // a whole lag, and reads an octave low. At the exact fractional lags the
    // tone repeats after half the tracked period as well as after the whole
    // one; a tone whose octave partials merely outweigh its fundamental (an
    // organ pipe) does not: its fundamental and odd partials differ after
    // half a period.
    bool RepeatsAtHalfPeriod(double period, double asWell) const
    {
        constexpr int kWindow = 2048;
        const double half = OctaveCheck::RepeatMisfit(m_recent.data(), kRecentSamples, 0.5 * period, kWindow);
        const double whole = OctaveCheck::RepeatMisfit(m_recent.data(), kRecentSamples, period, kWindow);
        // Noise lifts both misfits alike, each by a share of what it leaves;
        // the gap it leaves between them grows with that share.
        return whole < 1.0 && half - whole < asWell + kNoiseGap * whole;
    }

    // Detectors far from the recent pitch count as less steady; the nearest
    // one, when close, is favoured.
    void WeightByHistory(const Candidate& candidate, Values& variance) const
    {
        double historySum = 0.0;
        int historyCount = 0;
        for (const float h : m_history)
            if (h > 0.0f) {
                historySum += h;
                ++historyCount;
            }
        if (historyCount == 0)
            return;
        const double recent = historySum / historyCount;
        Values ratio{};
        int nearest = 0;
        for (int d = 0; d < kDetectors; ++d) {
            // A detector that found nothing is as far from the recent pitch
            // as can be; inf x 0 would give NaN and win every comparison.
            if (candidate.frequency[d] <= 0.0f) {
                ratio[d] = std::numeric_limits<double>::infinity();
                variance[d] = std::numeric_limits<double>::infinity();
            } else {
                ratio[d] = candidate.frequency[d] / recent;
                if (ratio[d] < 1.0)
                    ratio[d] = 1.0 / ratio[d];
                variance[d] *= ratio[d] * ratio[d];
            }
            if (ratio[d] < ratio[nearest])
                nearest = d;
        }
        if (ratio[nearest] < kNearHistoryRatio)
            variance[nearest] /= kNearHistoryBonus;
    }

    // The recent note: among the positive entries of the 8 most recent,
    // those within kSameNoteSpan of the entry that has the most such
    // neighbours (the newer one on a tie), averaged; 0 with fewer than
    // kSameNoteCount of them. A mean across a change of note would read a
    // pitch between the two, and a note in noise that reads an octave off
    // or nothing in single blocks keeps its pitch.
    float RecentFrequency() const
    {
        std::array<float, 8> entries{};
        int n = 0;
        for (int k = 0; k < 8; ++k) {
            const float h = m_history[(m_historyIndex - k + kHistory) % kHistory];
            if (h > 0.0f)
                entries[n++] = h;   // newest first
        }
        int best = -1, bestCount = 0;
        for (int i = 0; i < n; ++i) {
            int count = 0;
            for (int j = 0; j < n; ++j)
                count += std::fabs(1200.0 * std::log2(entries[j] / entries[i])) <= kSameNoteSpan ? 1 : 0;
            if (count > bestCount) {
                best = i;
                bestCount = count;
            }
        }
        if (best < 0 || bestCount < kSameNoteCount)
            return 0.0f;
        double sum = 0.0;
        for (int j = 0; j < n; ++j)
            if (std::fabs(1200.0 * std::log2(entries[j] / entries[best])) <= kSameNoteSpan)
                sum += entries[j];
        return static_cast<float>(sum / bestCount);
    }

    // The blocks added, newest last, for the octave checks.
    std::array<float, kRecentSamples> m_recent{};
    // Over the last 2048 samples of m_recent: twice the tracker's own
    // window, so that noise lifts the dips at the period and its multiples
    // alike.
    Periodicity::BasicTracker<kPeriodBlocks> m_period;
    std::array<Candidate, kCandidates> m_ring{};
    int m_ringIndex = 0;
    std::array<float, kHistory> m_history{};   // 0 = none
    int m_historyIndex = 0;
    float m_newest = 0.0f;
    Candidate m_candidate{};
    float m_frequency = 0.0f;
};

}  // namespace PitchSelect
