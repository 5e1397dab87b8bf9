/*
 * Turns buffers of 16-bit samples into records of pitch, loudness and MIDI note.
 * AnalysePitchBuffer hands a buffer to tVoPitch, which runs it through the plug-in in blocks and
 * has the selector reduce the detector readings to one frequency and loudness per block. The
 * detector then applies a voiced state that carries over from one decision to the next, so buffers
 * must arrive in time order. Depending on the mode it writes a note for each block, or collects
 * one vote per buffer and reports after the fourth. Without a wrapper, which LoadPitchPlugin or
 * SetWrapper supplies, analysis returns false.
 */
#include "audio/pitchanalysis.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <sys/stat.h>

#include "core/dialoghelpers.h"
#include "platform/paths.h"

namespace {

// Maps 16-bit samples to floats from -1.0 up to just below 1.0.
constexpr float kSampleScale = 32768.0f;
constexpr float kLoudnessLimit = 10000.0f;
constexpr float kBadLoudness = -70.0f;
constexpr int kDecimation = 4;
static_assert(PitchSelect::kBlock == kPitchBlockFrames, "the selection takes one plug-in block at a time");

// Replaces only NaN; an infinite frequency passes and is turned into note 0 by the range test in
// FrequencyToNote.
float OrZero(float value)
{
    return std::isnan(value) ? 0.0f : value;
}

}  // namespace

// ---- tVoPitch

tVoPitch::tVoPitch(const std::string& path, bool defer) : TMinimalVSTEffectLoader(path, defer) {}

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
    // Repeated calls with the same value keep the current file. If fopen fails, m_logFile stays
    // null, SelectPitch writes nothing, and the next call with true tries again.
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
    // The block must be processed before the parameters are read, since the detector readings are
    // fetched from the plug-in as parameters 8 and up.
    ProcessReplacing(m_inputs, m_outputs, kPitchBlockFrames);
    float detectors[kDetectors];
    for (int d = 0; d < kDetectors; ++d)
        detectors[d] = GetParameter(8 + d);
    double meanLoudness = 0.0;
    frequency = m_select.Add(m_input.data(), detectors, GetParameter(3), meanLoudness);
    loudness = static_cast<float>(meanLoudness);
    // Absurd readings, infinities included, become -70, which counts as unvoiced at the usual
    // threshold of 20. NaN fails both comparisons and is only zeroed later, in AnalysePitchBuffer.
    if (loudness > kLoudnessLimit || loudness < -kLoudnessLimit)
        loudness = kBadLoudness;

    if (m_log && m_logFile != nullptr)
        std::fprintf(m_logFile, "0\t%6.1f\t%6.1f\t%6.1f\t%6.1f\t%6.1f\t%6.1f\n", m_select.NewestReading(),
                     m_select.CandidateFrequency(0), m_select.CandidateFrequency(1), m_select.CandidateFrequency(2),
                     m_select.CandidateFrequency(3), m_select.CandidateLoudness());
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
    // Four groups of 512 samples each yield one block of every fourth sample: g = 1, i = 2 reads
    // sample 512 + 8 = 520. Each result is copied to four frames, so all sixteen are filled as at
    // the full rate.
    for (int g = 0; g < kPitchFramesPerBuffer / kDecimation; ++g) {
        for (int i = 0; i < kPitchBlockFrames; ++i)
            m_input[i] = samples[g * groupFrames + kDecimation * i] / kSampleScale;
        float frequency = 0.0f;
        float loudness = 0.0f;
        SelectPitch(frequency, loudness);
        for (int k = 0; k < kDecimation; ++k) {
            tPitchFrame& frame = frames[g * kDecimation + k];
            // A 440 Hz tone is read as 1760 and stored as 440.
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
    // A new wrapper takes over the stored flag, so SetLevels may be called before or after the
    // wrapper exists.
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
    // Unlike the decimate flag, the request is not remembered when there is no wrapper yet.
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
    // The negated comparisons reject NaN as well as values out of range.
    if (!(frequency > 9.0) || !(frequency < 12500.0))
        return 0;
    // With the reference at 440, 452 Hz gives x = 69.466 and shifted = 69.966, hence note 69 and
    // 97 - 50 = 47 cents.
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

// Uses two limits so that a level near the threshold does not flicker. At threshold 20 a sound
// must exceed 25 to become voiced and then stays so while above 10; a frequency of zero ends it at
// once.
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
    // One group per table entry is the worst case, so four are enough.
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
    // The strict comparison lets the note seen first win a tie. Entries 69 (+10), 69 (+14), 70
    // (-40) and 0 give note 69 with 12 cents; unvoiced entries vote as note 0.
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
            // Frame 15 of a buffer at t = 1000 is timed 1000 + 45 - 47 = 998.
            frame.time = t + 3 * i - frameLatencyMs;
            frame.cents = 0;
            frame.note = DecideVoiced(frame.loudness, frame.frequency) ? FrequencyToNote(frame.frequency, frame.cents)
                                                                       : 0;
        }
        return true;
    }

    // Only the last block of a buffer votes, so the voiced state advances once per buffer here
    // instead of sixteen times.
    tPitchFrame& last = frames[kPitchFramesPerBuffer - 1];
    tNoteEntry& entry = m_table[m_tableIndex];
    entry.cents = 0;
    entry.note = DecideVoiced(last.loudness, last.frequency) ? FrequencyToNote(last.frequency, entry.cents) : 0;
    // The first three votes return false although frames has already been overwritten. A buffer
    // that failed above does not use up a slot.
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
    // The name is appended directly, so folder must end with a separator.
    const std::string path = folder + kPitchPluginFileName;
    const int status = wrapper.Load(path);
    if (status == PluginHost::kStatusLoaded) {
        wrapper.SetParameter(40, 0.9f);
        // Passing the current flag back changes only the threshold. A plug-in that was already
        // loaded skips this and keeps its settings.
        detector.SetLevels(detector.DecimateFlag(), 20.0);
    } else if (status != PluginHost::kStatusAlreadyLoaded) {
        DialogHelpers::ShowInfoMessage("Could not load pitch VST", path + "\r\n" + PluginHost::LoadStatusText(status) +
                                                                       "\r\nError: " + wrapper.ErrorText());
    }
    return status;
}
