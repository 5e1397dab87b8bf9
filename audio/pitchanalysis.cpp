#include "audio/pitchanalysis.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <sys/stat.h>

#include "core/dialoghelpers.h"
#include "pitchplugin/octavecheck.h"
#include "platform/paths.h"

namespace {

constexpr float kSampleScale = 32768.0f;
constexpr double kRangeLimits[tVoPitch::kDetectors] = {500.0, 1650.0, 500.0, 1650.0};
// Steadiness is the variance of the readings in cents squared, the same
// for every pitch; the gate lets a reading through that varies by 50 cents
// (40 Hz squared at 220 Hz), so one outlier in eight does not blank a note.
constexpr double kOutOfRangeVariance = 1000000.0;
constexpr double kSelectVariance = 2500.0;
constexpr double kPluginRate = 44100.0;   // the rate the plug-in reads its input at
// The range of the signal's own period, at the plug-in's rate: wider than
// the detectors' together (63.54 to 1694 Hz), so the lowest notes of a tuba,
// a double bass or an organ and a violin's top octave are read as well.
constexpr double kLowestHz = 30.0;
constexpr double kHighestHz = 2200.0;
// How clear the signal's period must be to overrule a steady detector.
constexpr double kClearDip = 0.2;
constexpr double kSameNoteCents = 50.0;
constexpr double kOctaveCents = 100.0;
// How much worse than after the whole tracked period the signal may repeat
// after half of it and still count as repeating there (shares of twice its
// energy): strictly, and just after the readings were that octave.
constexpr double kHalfAsWell = 0.005;
constexpr double kHalfAsWellAfterOctave = 0.02;   // how near an octave two readings must lie to be one
// How far apart the entries of one note may lie in the smoothed history,
// in cents; below a semitone, above what vibrato moves within 23 ms.
constexpr double kSameNoteSpan = 70.0;
constexpr double kNearHistoryRatio = 1.08;
constexpr double kNearHistoryBonus = 50.0;
constexpr float kLoudnessLimit = 10000.0f;
constexpr float kBadLoudness = -70.0f;
constexpr int kDecimation = 4;
static_assert(Periodicity::kBlock == kPitchBlockFrames, "the period tracker takes one plug-in block at a time");

float OrZero(float value)
{
    return std::isnan(value) ? 0.0f : value;
}

}  // namespace

// ---- tVoPitch

tVoPitch::tVoPitch(const std::string& path, bool defer)
    : TMinimalVSTEffectLoader(path, defer), m_period(kPluginRate / kLowestHz)
{
}

tVoPitch::~tVoPitch()
{
    SetLogging(false);
}

std::string tVoPitch::LogPath()
{
    return Paths::LibraryDir() + "Logs/CantorixPitch.log";
}

void tVoPitch::SetLogging(bool on)
{
    m_log = on;
    if (!on && m_logFile != nullptr) {
        std::fclose(m_logFile);
        m_logFile = nullptr;
    }
    if (on && m_logFile == nullptr) {
        ::mkdir((Paths::LibraryDir() + "Logs").c_str(), 0777);
        m_logFile = std::fopen(LogPath().c_str(), "a");
    }
}

void tVoPitch::SelectPitch(float& frequency, float& loudness)
{
    ProcessReplacing(m_inputs, m_outputs, kPitchBlockFrames);
    std::copy(m_recent.begin() + kPitchBlockFrames, m_recent.end(), m_recent.begin());
    std::copy(m_input.begin(), m_input.end(), m_recent.end() - kPitchBlockFrames);
    m_period.Add(m_recent.data(), kRecentSamples);
    tCandidate& entry = m_ring[m_ringIndex];
    for (int d = 0; d < kDetectors; ++d)
        entry.frequency[d] = GetParameter(8 + d);
    entry.loudness = GetParameter(3);

    double meanLoudness = 0.0;
    tDetectorValues variance = RingVariances(meanLoudness);
    const tCandidate& candidate = m_ring[(m_ringIndex + 4) % kCandidates];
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

    frequency = RecentFrequency();
    loudness = static_cast<float>(meanLoudness);
    if (loudness > kLoudnessLimit || loudness < -kLoudnessLimit)
        loudness = kBadLoudness;

    if (m_log && m_logFile != nullptr)
        std::fprintf(m_logFile, "0\t%6.1f\t%6.1f\t%6.1f\t%6.1f\t%6.1f\t%6.1f\n", m_history[m_historyIndex],
                     candidate.frequency[0], candidate.frequency[1], candidate.frequency[2],
                     candidate.frequency[3], candidate.loudness);

    m_ringIndex = (m_ringIndex + 1) % kCandidates;
    m_historyIndex = (m_historyIndex + 1) % kHistory;
}

// Per detector, the variance of its readings over the ring in cents
// squared; a detector that read nothing in any entry is not steady at all.
tVoPitch::tDetectorValues tVoPitch::RingVariances(double& meanLoudness) const
{
    meanLoudness = 0.0;
    for (const tCandidate& c : m_ring)
        meanLoudness += c.loudness;
    meanLoudness /= kCandidates;
    tDetectorValues variance{};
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
// low-range choice gives way to the steadiest high-range detector when that
// one reads two or four times its frequency and the signal repeats after
// the shorter period about as well. A choice whose signal repeats clearly
// better after twice its period reads an octave lower. When the signal does
// not clearly decide, the choice stands.
float tVoPitch::CheckOctave(const tCandidate& candidate, const tDetectorValues& variance, int& selected) const
{
    const float chosen = candidate.frequency[selected];
    if (selected == 0 || selected == 2) {
        const int high = variance[3] < variance[1] ? 3 : 1;
        if (variance[high] < kSelectVariance && candidate.frequency[high] <= kRangeLimits[high] &&
            OctaveCheck::Check(m_recent.data(), kRecentSamples, chosen, candidate.frequency[high], kPluginRate) ==
                OctaveCheck::Verdict::Higher) {
            selected = high;
            return candidate.frequency[high];
        }
    }
    if (OctaveCheck::Check(m_recent.data(), kRecentSamples, 0.5 * chosen, chosen, kPluginRate) ==
        OctaveCheck::Verdict::Lower)
        return 0.5f * chosen;
    return chosen;
}

// The detectors time the flanks of the signal, which weak fundamentals,
// strong formants and noise lead astray; the signal's own period, where it
// is clear, settles the reading. A reading within half a semitone of it
// stands (the detectors time a steady note finely), one that contradicts a
// clearly periodic signal gives way to it, and a block without a steady
// detector takes it when the signal is periodic at all.
float tVoPitch::CheckPeriod(float reading)
{
    const Periodicity::Reading r = m_period.Estimate(kPluginRate / kHighestHz, kPluginRate / kLowestHz);
    if (!(r.period > 0.0))
        return reading;
    const double periodic = kPluginRate / r.period;
    // Without a steady detector the tracker's reading stands alone, so the
    // same check keeps a bright tone in noise from reading an octave low.
    // Noise makes that check less sure; a tone that read twice the tracker's
    // frequency just before needs it less strictly.
    if (!(reading > 0.0f)) {
        const double recent = RecentFrequency();
        const bool sameAsRecent =
            recent > 0.0 && std::fabs(1200.0 * std::log2(2.0 * periodic / recent)) <= kSameNoteCents;
        const bool octave = 2.0 * periodic <= kHighestHz &&
                            RepeatsAtHalfPeriod(r.period, sameAsRecent ? kHalfAsWellAfterOctave : kHalfAsWell);
        return static_cast<float>(octave ? 2.0 * periodic : periodic);
    }
    // A reading about an octave above the tracker's, when the signal repeats
    // after half the tracked period too, is the octave; an outlying reading
    // there gives way to the tracker's half period.
    const double cents = 1200.0 * std::log2(reading / periodic);
    if (std::fabs(cents - 1200.0) <= kOctaveCents && RepeatsAtHalfPeriod(r.period, kHalfAsWell))
        return std::fabs(cents - 1200.0) <= kSameNoteCents ? reading : static_cast<float>(2.0 * periodic);
    return std::fabs(cents) > kSameNoteCents && r.dip < kClearDip ? static_cast<float>(periodic) : reading;
}

// The period tracker compares the signal at whole lags only. A bright tone
// whose period falls between two of them (33.45 samples at 1318.5 Hz) dips
// less there than at twice its period, which lies nearer a whole lag, and
// reads an octave low. At the exact fractional lags the tone repeats after
// half the tracked period as well as after the whole one; a tone whose
// octave partials merely outweigh its fundamental (an organ pipe) does not:
// its fundamental and odd partials differ after half a period.
bool tVoPitch::RepeatsAtHalfPeriod(double period, double asWell) const
{
    constexpr int kWindow = 1024;
    const int count = static_cast<int>(m_recent.size());
    const double half = OctaveCheck::RepeatMisfit(m_recent.data(), count, 0.5 * period, kWindow);
    const double whole = OctaveCheck::RepeatMisfit(m_recent.data(), count, period, kWindow);
    return whole < 1.0 && half - whole < asWell;
}

// Detectors far from the recent pitch count as less steady; the nearest
// one, when close, is favoured.
void tVoPitch::WeightByHistory(const tCandidate& candidate, tDetectorValues& variance) const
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
    tDetectorValues ratio{};
    int nearest = 0;
    for (int d = 0; d < kDetectors; ++d) {
        // A detector that found nothing is as far from the recent pitch as
        // can be; inf x 0 would give NaN and win every comparison.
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

// The mean of the positive entries among the 8 most recent that lie within
// kSameNoteSpan of the newest of them; 0 with fewer than 4. A mean across a
// change of note would read a pitch between the two.
float tVoPitch::RecentFrequency() const
{
    double sum = 0.0;
    int count = 0;
    float newest = 0.0f;
    for (int k = 0; k < 8; ++k) {
        const float h = m_history[(m_historyIndex - k + kHistory) % kHistory];
        if (!(h > 0.0f))
            continue;
        if (newest == 0.0f)
            newest = h;
        if (std::fabs(1200.0 * std::log2(h / newest)) <= kSameNoteSpan) {
            sum += h;
            ++count;
        }
    }
    return count >= 4 ? static_cast<float>(sum / count) : 0.0f;
}

void tVoPitch::AnalyseBuffer(const std::int16_t* samples, tPitchFrames& frames, int& count)
{
    count = kPitchFramesPerBuffer;
    if (!m_decimate) {
        for (int b = 0; b < kPitchFramesPerBuffer; ++b) {
            for (int i = 0; i < kPitchBlockFrames; ++i)
                m_input[i] = samples[b * kPitchBlockFrames + i] / kSampleScale;
            SelectPitch(frames[b].frequency, frames[b].loudness);
            frames[b].samples = m_output;
        }
        return;
    }
    // The plug-in hears a quarter of the rate at the full rate, so it reads
    // every frequency four times too high.
    constexpr int groupFrames = kDecimation * kPitchBlockFrames;
    for (int g = 0; g < kPitchFramesPerBuffer / kDecimation; ++g) {
        for (int i = 0; i < kPitchBlockFrames; ++i)
            m_input[i] = samples[g * groupFrames + kDecimation * i] / kSampleScale;
        float frequency = 0.0f;
        float loudness = 0.0f;
        SelectPitch(frequency, loudness);
        for (int k = 0; k < kDecimation; ++k) {
            tPitchFrame& frame = frames[g * kDecimation + k];
            frame.frequency = frequency / 4.0f;
            frame.loudness = loudness;
            frame.samples = m_output;
        }
    }
}

// ---- tAudioPitchDetect

tAudioPitchDetect::tAudioPitchDetect() = default;
tAudioPitchDetect::~tAudioPitchDetect() = default;

void tAudioPitchDetect::SetWrapper(std::unique_ptr<tVoPitch> wrapper)
{
    m_wrapper = std::move(wrapper);
    if (m_wrapper)
        m_wrapper->SetDecimate(m_decimate);
}

void tAudioPitchDetect::SetLevels(bool decimate, double loudnessThreshold)
{
    m_decimate = decimate;
    m_threshold = loudnessThreshold;
    if (m_wrapper)
        m_wrapper->SetDecimate(decimate);
}

void tAudioPitchDetect::SetLogging(bool on)
{
    if (m_wrapper)
        m_wrapper->SetLogging(on);
}

void tAudioPitchDetect::Reset()
{
    m_voiced = false;
    m_table = {};
    m_tableIndex = 0;
}

float tAudioPitchDetect::NoteToFrequency(int note) const
{
    return static_cast<float>(m_reference * std::pow(2.0, (note - 69) / 12.0));
}

int tAudioPitchDetect::FrequencyToNote(double frequency, int& cents) const
{
    cents = 0;
    if (!(frequency > 9.0) || !(frequency < 12500.0))
        return 0;
    const double x = 69.0 + 12.0 * std::log2(frequency / m_reference);
    const double shifted = x + 0.5;
    const double whole = std::floor(shifted);
    // Rounding half up keeps note and cents consistent at the half-tone
    // boundary; a reading just below it would otherwise round to +50.
    cents = static_cast<int>(std::floor(100.0 * (shifted - whole) + 0.5)) - 50;
    if (cents > 49)
        cents = 49;
    return static_cast<int>(whole);
}

bool tAudioPitchDetect::DecideVoiced(float loudness, float frequency)
{
    if (m_voiced)
        m_voiced = loudness > m_threshold - 10.0 && frequency > 0.0f;
    else
        m_voiced = loudness > m_threshold + 5.0 && frequency > 0.0f;
    return m_voiced;
}

void tAudioPitchDetect::MajorityNote(std::int32_t& note, std::int32_t& cents) const
{
    struct tGroup {
        std::int32_t note = 0;
        int count = 0;
        int centsSum = 0;
    };
    std::array<tGroup, 4> groups{};
    int groupCount = 0;
    for (const tNoteEntry& entry : m_table) {
        int g = 0;
        while (g < groupCount && groups[g].note != entry.note)
            ++g;
        if (g == groupCount)
            groups[groupCount++].note = entry.note;
        ++groups[g].count;
        groups[g].centsSum += entry.cents;
    }
    int best = 0;
    for (int g = 1; g < groupCount; ++g)
        if (groups[g].count > groups[best].count)
            best = g;
    note = groups[best].note;
    cents = static_cast<std::int32_t>(std::lround(static_cast<double>(groups[best].centsSum) / groups[best].count));
}

bool tAudioPitchDetect::AnalysePitchBuffer(const std::int16_t* samples, std::int32_t t, tPitchFrames& frames)
{
    if (!m_wrapper || samples == nullptr)
        return false;
    // Records the vote leaves untouched must not carry an earlier buffer's values.
    frames.fill(tPitchFrame{});
    int count = 0;
    m_wrapper->AnalyseBuffer(samples, frames, count);
    if (count != kPitchFramesPerBuffer)
        return false;
    for (tPitchFrame& frame : frames) {
        frame.frequency = OrZero(frame.frequency);
        frame.loudness = OrZero(frame.loudness);
    }

    if (m_perBlock) {
        for (int i = 0; i < kPitchFramesPerBuffer; ++i) {
            tPitchFrame& frame = frames[i];
            frame.time = t + 3 * i - frameLatencyMs;
            frame.cents = 0;
            frame.note = DecideVoiced(frame.loudness, frame.frequency) ? FrequencyToNote(frame.frequency, frame.cents)
                                                                       : 0;
        }
        return true;
    }

    tPitchFrame& last = frames[kPitchFramesPerBuffer - 1];
    tNoteEntry& entry = m_table[m_tableIndex];
    entry.cents = 0;
    entry.note = DecideVoiced(last.loudness, last.frequency) ? FrequencyToNote(last.frequency, entry.cents) : 0;
    if (++m_tableIndex < static_cast<int>(m_table.size()))
        return false;
    frames[0].time = t;
    MajorityNote(frames[0].note, frames[0].cents);
    frames[1].time = -1;
    m_tableIndex = 0;
    return true;
}

// ---- loading

int LoadPitchPlugin(tAudioPitchDetect& detector, const std::string& folder)
{
    if (detector.Wrapper() == nullptr)
        detector.SetWrapper(std::make_unique<tVoPitch>(std::string{}, true));
    tVoPitch& wrapper = *detector.Wrapper();
    const std::string path = folder + kPitchPluginFileName;
    const int status = wrapper.Load(path);
    if (status == PluginHost::kStatusLoaded) {
        wrapper.SetParameter(40, 0.9f);
        detector.SetLevels(detector.DecimateFlag(), 20.0);
    } else if (status != PluginHost::kStatusAlreadyLoaded) {
        DialogHelpers::ShowInfoMessage("Could not load pitch VST", path + "\r\n" + PluginHost::LoadStatusText(status) +
                                                                       "\r\nError: " + wrapper.ErrorText());
    }
    return status;
}
