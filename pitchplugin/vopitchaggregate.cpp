/*
 * Runs four pitch detectors side by side on the same audio and reports one pitch. Host blocks are
 * cut into 128-sample frames, and each full frame goes through ProcessFrame(): the detectors
 * analyse it, their notes enter per-detector histories, and the detector that tracks with the
 * smallest spread is selected. Two octave checks on the recent samples may then change the
 * selection or double its period, and a separate selector may supply a frequency that overrides
 * both. Parameters 0 to 3 read the selected result, the higher ones address single detectors or
 * shared settings. The log and the editor are served at the end of each frame.
 */
#include "pitchplugin/vopitchaggregate.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdlib>
#include <new>

#include "pitchplugin/cachepath.h"
#include "pitchplugin/octavecheck.h"
#include "pitchplugin/vopitch2edit.h"

namespace {

// A detector whose notes vary by less than this (semitones) reads steadily.
constexpr float kSteadyDeviation = 0.25f;

// Detectors 0 and 2 form the low range, 1 and 3 the high one; CheckOctave() relies on this
// pairing.
bool LowRange(int k) { return k == 0 || k == 2; }

std::string DefaultLogPath()
{
    const char* configured = std::getenv("CANTORIX_PITCH_LOG");
    // A variable that is set but empty counts as unset.
    if (configured != nullptr && configured[0] != 0)
        return configured;
    return PitchFiles::CacheFile("vopitch.log");
}

}  // namespace

VoPitchAggregate::VoPitchAggregate(VstHostCallback audioMaster) : AudioEffectX(audioMaster, 0, 0)
{
    // The length set here must match the AllocateHistory(8) call below, because PushHistory() and
    // ComputeDeviations() index the histories up to historyLength.
    historyLength = 8;
    historyReady = false;
    selected = -1;
    frameCounter = 0;
    logging = false;
    AllocateHistory(8);
    setNumInputs(1);
    setNumOutputs(1);
    canProcessReplacing(true);
    setUniqueID(VstFourCC('V', 'P', 'i', 'A'));
    m_effect.version = 1000;
    // The detectors must exist before the setParameter() calls below, which skip a null detector
    // without a word.
    for (auto& detector : detectors)
        detector = std::make_unique<VoPitch>(audioMaster);
    // Detectors 1 and 3 cover the high range, 2 and 3 see the inverted signal.
    setParameter(5, 1.0f);
    setParameter(7, 1.0f);
    setParameter(38, 1.0f);
    setParameter(39, 1.0f);
    reblock.hostBlockSize = 1024;
    ResizeBuffers();
    setEditor(std::make_unique<VoPitch2Edit>(this));
}

VoPitchAggregate::~VoPitchAggregate() = default;

VoPitchAggregate* VoPitchAggregate::CreateEffect(VstHostCallback audioMaster)
{
    // Nothing may escape into the host's C code.
    try {
        return new VoPitchAggregate(audioMaster);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

bool VoPitchAggregate::AllDetectors() const
{
    for (const auto& detector : detectors)
        if (detector == nullptr)
            return false;
    return true;
}

void VoPitchAggregate::AllocateHistory(int n)
{
    n = n < 1 ? 1 : (n > kMaxHistoryLength ? kMaxHistoryLength : n);
    // Every history starts as zeros, and those zeros count as notes (0 is 440 Hz) until real ones
    // replace them. With length 8, one frame at 220 Hz (-12) gives a mean of -1.5 and a deviation
    // of sqrt(126 / 8), about 3.97 semitones, so a detector reads as steady only once its old
    // entries are gone.
    histories.assign(kDetectors, std::vector<float>(n, 0.0f));
    for (int& pos : historyPos)
        pos = 0;
    historyReady = true;
}

void VoPitchAggregate::SetHistoryLength(int n)
{
    // A length below 1 would divide by zero, and the positions rely on the bound.
    n = n < 1 ? 1 : (n > kMaxHistoryLength ? kMaxHistoryLength : n);
    // An unchanged length returns early because AllocateHistory() would wipe the collected notes.
    if (n == historyLength)
        return;
    AllocateHistory(n);
    historyLength = n;
}

void VoPitchAggregate::PushHistory(float note0, bool skip0, float note1, bool skip1, float note2, bool skip2,
                                   float note3, bool skip3)
{
    if (!historyReady || static_cast<int>(histories.size()) != kDetectors)
        return;
    const float notes[kDetectors] = {note0, note1, note2, note3};
    const bool skips[kDetectors] = {skip0, skip1, skip2, skip3};
    for (int k = 0; k < kDetectors; ++k) {
        // A silent detector keeps both its history and its position, so its deviation stays frozen
        // and it resumes from the old notes when it tracks again.
        if (skips[k])
            continue;
        histories[k][historyPos[k]] = notes[k];
        if (++historyPos[k] >= historyLength)
            historyPos[k] = 0;
    }
}

// Standard deviation of each history in semitones, dividing by the full length. The order of
// entries does not matter, so the ring position is not needed.
void VoPitchAggregate::ComputeDeviations()
{
    if (!historyReady)
        return;
    for (int k = 0; k < kDetectors; ++k) {
        const std::vector<float>& h = histories[k];
        float mean = 0.0f;
        for (int i = 0; i < historyLength; ++i)
            mean += h[i];
        mean /= static_cast<float>(historyLength);
        float sum = 0.0f;
        for (int i = 0; i < historyLength; ++i)
            sum += (h[i] - mean) * (h[i] - mean);
        deviation[k] = std::sqrt(sum / static_cast<float>(historyLength));
    }
}

int VoPitchAggregate::SelectDetector(bool silent0, bool silent1, bool silent2, bool silent3)
{
    const bool silent[kDetectors] = {silent0, silent1, silent2, silent3};
    float best = 100000.0f;
    int result = -1;
    // The comparison is strict, so on equal deviations the lower index wins, and a NaN deviation
    // never wins. When all four are silent the result stays -1.
    for (int k = 0; k < kDetectors; ++k)
        if (best > deviation[k] && !silent[k]) {
            result = k;
            best = deviation[k];
        }
    return result;
}

// When the chosen detector and the steadiest tracking detector of the other
// range read an octave or two apart, the recent frames decide between them;
// the choice stands when they do not clearly do so.
int VoPitchAggregate::CheckOctave(int chosen, const bool silent[kDetectors]) const
{
    if (chosen < 0 || chosen >= kDetectors)
        return chosen;
    const int first = LowRange(chosen) ? 1 : 0;   // the other range: 1 and 3, or 0 and 2
    int other = -1;
    for (int k : {first, first + 2})
        if (!silent[k] && (other < 0 || deviation[k] < deviation[other]))
            other = k;
    // Written as a negated "less than" so that a NaN deviation also leaves the choice as it is.
    if (other < 0 || !(deviation[other] < kSteadyDeviation))
        return chosen;
    const int low = LowRange(chosen) ? chosen : other;
    const int high = LowRange(chosen) ? other : chosen;
    const double rate = getSampleRate();
    // Parameter 1 is the period in samples: 44100 / 200.45 is about 220 Hz. Whether the two
    // readings really lie octaves apart is left to Check().
    const double lowHz = rate / detectors[low]->getParameter(1);
    const double highHz = rate / detectors[high]->getParameter(1);
    switch (OctaveCheck::Check(recent.data(), kRecentSamples, lowHz, highHz, rate)) {
    case OctaveCheck::Verdict::Higher: return high;
    case OctaveCheck::Verdict::Lower: return low;
    case OctaveCheck::Verdict::Unclear: break;
    }
    return chosen;
}

// A detector that times the waveform's strongest rise reads a tone whose
// octave partials outweigh its fundamental an octave high, and the other
// range's detectors usually read the same. The frames settle it: when they
// repeat clearly better after twice the selected period than after it, the
// selection reads an octave below. Once set, it holds while the detector
// stays on its note and the gain stays above half the margin, so noise
// does not flip the octave frame by frame.
void VoPitchAggregate::CheckTwicePeriod()
{
    constexpr int kWindow = 1024;
    constexpr float kSameNoteRatio = 1.03f;   // about 50 cents
    if (selected < 0 || selected >= kDetectors || detectors[selected] == nullptr) {
        octaveBelow = false;
        return;
    }
    const float period = detectors[selected]->getParameter(1);
    const float hz = getSampleRate() / period;
    // The two tests form a band around the stored reading: for 440 Hz it runs from about 427.2 to
    // 453.2 Hz. The comparison uses the detector's own frequency, not the halved one that is
    // reported.
    const bool sameNote = octaveBelow && hz < octaveBelowHz * kSameNoteRatio && hz * kSameNoteRatio > octaveBelowHz;
    double twiceMisfit = 1.0;
    const double gain = OctaveCheck::TwicePeriodGain(recent.data(), kRecentSamples, period, kWindow, &twiceMisfit);
    if (sameNote)
        octaveBelow = OctaveCheck::TwicePeriodIsClear(gain, twiceMisfit, 0.5);
    else
        octaveBelow = OctaveCheck::TwicePeriodIsClear(gain, twiceMisfit);
    // The reference is taken only when the octave state is newly set. While the note holds it
    // stays put, so a slow glide eventually leaves the band and has to pass the full margin again.
    if (octaveBelow && !sameNote)
        octaveBelowHz = hz;
}

// Period in samples of the reported pitch. A positive selectionHz comes first; otherwise selected
// must be 0 to 3, which callers have to ensure. With octaveBelow set, a period of 100 becomes 200,
// at 44100 Hz a drop from 441 to 220.5 Hz.
float VoPitchAggregate::SelectedPeriod() const
{
    if (selectionHz > 0.0f)
        return getSampleRate() / selectionHz;
    const float period = detectors[selected]->getParameter(1);
    return octaveBelow ? 2.0f * period : period;
}

void VoPitchAggregate::ResizeBuffers()
{
    reblock.ResizeBuffers();
}

void VoPitchAggregate::setSampleRate(float sampleRate)
{
    // Each detector keeps a sample rate of its own, so a new rate has to reach all of them as well
    // as the base class.
    AudioEffectX::setSampleRate(sampleRate);
    for (auto& detector : detectors)
        if (detector != nullptr)
            detector->setSampleRate(sampleRate);
}

void VoPitchAggregate::processReplacing(float** inputs, float** outputs, int32_t sampleFrames)
{
    const VstTimeInfo* time = getTimeInfo(0);
    int out = 0;
    if (!reblock.Begin(inputs, outputs, sampleFrames, getNumInputs(), getNumOutputs(), out))
        return;
    // Push() reports a full frame at sample s, so a host block may complete several frames or
    // none. s is passed on because the log works out the frame's start from it.
    for (int s = 0; s < sampleFrames; ++s)
        if (reblock.Push(s)) {
            ProcessFrame(s, time);
            reblock.PassFrame(outputs, sampleFrames, out);
        }
    // From the saved copy, so a host that processes in place gets its input back.
    reblock.PassThrough(outputs, sampleFrames);
}

void VoPitchAggregate::ProcessFrame(int s, const VstTimeInfo* time)
{
    const float* frame = reblock.frameIn[0].data();
    float energy = 0.0f;
    for (int i = 0; i < Reblocker::kFrame; ++i)
        energy += frame[i] * frame[i];
    // Root of the summed squares, not the mean: the display threshold of 0.2 below equals an RMS
    // of 0.2 / sqrt(128), about 0.018.
    const float norm = std::sqrt(energy);

    if (AllDetectors()) {
        for (auto& detector : detectors)
            detector->AnalyseBlock(reblock.FrameIn(), reblock.FrameOut());
        bool silent[kDetectors];
        float note[kDetectors];
        for (int k = 0; k < kDetectors; ++k) {
            silent[k] = detectors[k]->getParameter(11) > 0.5f;
            // Semitones from 440 Hz, without the -3 of PitchNoteOfPeriod(). A constant offset
            // drops out of the deviation once the history is full.
            note[k] = 12.0f * std::log2(getSampleRate() / detectors[k]->getParameter(1) / 440.0f);
        }
        // The order matters: the new notes must be stored before the deviations are computed, and
        // the selection compares those deviations.
        PushHistory(note[0], silent[0], note[1], silent[1], note[2], silent[2], note[3], silent[3]);
        ComputeDeviations();
        selected = SelectDetector(detectors[0]->getParameter(11) > 0.5f, detectors[1]->getParameter(11) > 0.5f,
                                  detectors[2]->getParameter(11) > 0.5f, detectors[3]->getParameter(11) > 0.5f);
        // The oldest 128 samples drop out and the new frame goes to the end. This has to happen
        // before both octave checks so that they judge the audio the detectors have just read.
        std::copy(recent.begin() + Reblocker::kFrame, recent.end(), recent.begin());
        std::copy(frame, frame + Reblocker::kFrame, recent.end() - Reblocker::kFrame);
        selected = CheckOctave(selected, silent);
        CheckTwicePeriod();
        float frequency[kDetectors];
        for (int k = 0; k < kDetectors; ++k)
            frequency[k] = detectors[k]->getParameter(2);
        const float loudness = selected >= 0 ? detectors[selected]->getParameter(10) : 0.0f;
        double meanLoudness = 0.0;
        // The selection's lags and limits are those of 44.1 kHz; at another
        // rate the selected detector's reading stands alone.
        selectionHz = selection->Add(frame, frequency, loudness, meanLoudness);
        // Zero makes SelectedPeriod() fall back to the detector's period. Add() has still run, so
        // the selector sees every frame at any rate.
        if (getSampleRate() != static_cast<float>(PitchSelect::Selector::kRate))
            selectionHz = 0.0f;
    }
    if (logging)
        WriteLogLine(s, time);

    // The cast relies on the constructor having installed a VoPitch2Edit; a null editor stays null
    // and is tested below.
    auto* editor = static_cast<VoPitch2Edit*>(getEditor());
    // The counter restarts at 0 and is raised at the end of the same frame, so refreshes are at
    // least 21 frames apart: 2688 samples, about 61 ms at 44100 Hz. Quiet frames leave the last
    // display standing.
    if (frameCounter > 20 && norm > 0.2f && editor != nullptr && AllDetectors()) {
        for (int k = 0; k < kDetectors; ++k) {
            // Index 8 + k also makes the editor refresh the note text, so no separate call is
            // needed for it.
            editor->setParameter(8 + k, detectors[k]->getParameter(2));
            editor->setParameter(16 + k, detectors[k]->getParameter(10));
        }
        editor->UpdateDetectorDisplays(selected, detectors[0]->getParameter(11) != 0.0f,
                                       detectors[1]->getParameter(11) != 0.0f,
                                       detectors[2]->getParameter(11) != 0.0f,
                                       detectors[3]->getParameter(11) != 0.0f);
        frameCounter = 0;
    }
    ++frameCounter;
}

void VoPitchAggregate::SetLogging(bool on)
{
    if (on == logging)
        return;
    // Switching on opens nothing yet; the file is opened by the next WriteLogLine(). Clearing
    // logOpenFailed gives a path that failed earlier a new attempt.
    logging = on;
    if (!on) {
        logFile.reset();
        return;
    }
    logOpenFailed = false;
}

void VoPitchAggregate::WriteLogLine(int s, const VstTimeInfo* time)
{
    // SelectedPeriod() may index the detectors with selected, so -1 has to be replaced before the
    // line is built.
    if (selected < 0 || selected > 3)
        selected = 0;
    // A failed open is remembered, otherwise every frame would try again until logging is switched
    // off and on.
    if (logFile == nullptr && !logOpenFailed) {
        if (logPath.empty())
            logPath = DefaultLogPath();
        logFile.reset(logPath.empty() ? nullptr : std::fopen(logPath.c_str(), "a"));
        logOpenFailed = logFile == nullptr;
    }
    if (logFile == nullptr || !AllDetectors())
        return;
    // Without time information the position column reads 0.
    long long position = 0;
    if (time != nullptr) {
        // samplePos belongs to sample 0 of the host block and s is the frame's last sample, so
        // this is the frame's first one. With samplePos 44100 and s = 27 it is 44000, in the
        // previous block. The range test matters because converting a double that does not fit
        // long long is undefined.
        const double at = time->samplePos + s - 127;
        if (std::isfinite(at) && std::fabs(at) < 9.0e18)
            position = static_cast<long long>(at);
    }
    const float rate = getSampleRate();
    auto freq = [&](int k) { return static_cast<double>(detectors[k]->getParameter(2)); };
    const float loud0 = detectors[0]->getParameter(10);
    // Columns: position, reported frequency, the four detector frequencies, loudness of detector 0
    // held at -90 or above, four deviations, four silence counters, selected detector.
    std::fprintf(logFile.get(), "%lld\t%g\t%g\t%g\t%g\t%g\t%g\t%g\t%g\t%g\t%g\t%g\t%g\t%g\t%g\t%d\n", position,
                 static_cast<double>(rate / SelectedPeriod()), freq(0), freq(1), freq(2), freq(3),
                 static_cast<double>(loud0 < -90.0f ? -90.0f : loud0), static_cast<double>(deviation[0]),
                 static_cast<double>(deviation[1]), static_cast<double>(deviation[2]),
                 static_cast<double>(deviation[3]), static_cast<double>(detectors[0]->getParameter(11)),
                 static_cast<double>(detectors[1]->getParameter(11)),
                 static_cast<double>(detectors[2]->getParameter(11)),
                 static_cast<double>(detectors[3]->getParameter(11)), selected);
    // Flushed per line, so the lines written so far reach the file even if the host ends abruptly.
    std::fflush(logFile.get());
}

void VoPitchAggregate::setParameter(int32_t index, float value)
{
    // Indices 4 to 7 set the range and 36 to 39 the inversion of one detector, while 40 goes to
    // all four. Indices 0 to 3 and 8 to 35 are results and are ignored here.
    if (index >= 4 && index <= 7) {
        if (detectors[index - 4] != nullptr)
            detectors[index - 4]->setParameter(5, value);
    } else if (index >= 36 && index <= 39) {
        if (detectors[index - 36] != nullptr)
            detectors[index - 36]->setParameter(0, value);
    } else if (index == 40) {
        for (auto& detector : detectors)
            if (detector != nullptr)
                detector->setParameter(12, value);
    } else if (index == 41) {
        SetLogging(value > 0.5f);
    } else if (index == 42) {
        if (std::isnan(value))
            return;
        // The limits are applied while the value is still a double, since converting one that does
        // not fit int is undefined. 8.9 gives 8, and 0.5 is cut to 0 and raised to 1.
        const double whole = std::trunc(static_cast<double>(value));
        SetHistoryLength(whole < 1.0 ? 1 : (whole > kMaxHistoryLength ? kMaxHistoryLength : static_cast<int>(whole)));
    }
}

float VoPitchAggregate::getParameter(int32_t index)
{
    static const int kSelectedParam[4] = {5, 2, 3, 10};
    if (index >= 0 && index <= 3) {
        if (selected < 0 || selected > 3 || detectors[selected] == nullptr)
            return 0.0f;
        // Frequency and note come from SelectedPeriod() rather than from the detector, so that
        // they include the octave correction and the selector's frequency.
        if (index == 1)
            return getSampleRate() / SelectedPeriod();
        if (index == 2)
            return VoPitch::PitchNoteOfPeriod(getSampleRate(), SelectedPeriod());
        return detectors[selected]->getParameter(kSelectedParam[index]);
    }
    if (index >= 4 && index <= 7)
        return detectors[index - 4] != nullptr ? detectors[index - 4]->getParameter(5) : 0.0f;
    if (index >= 8 && index <= 11)
        return detectors[index - 8] != nullptr ? detectors[index - 8]->getParameter(2) : 0.0f;
    // Detector 0 stands for all four, because setParameter() gives each the same value.
    if (index == 40)
        return detectors[0] != nullptr ? detectors[0]->getParameter(12) : 0.0f;
    if (index == 42)
        return static_cast<float>(historyLength);
    return 0.0f;
}

void VoPitchAggregate::getParameterDisplay(int32_t index, char* text)
{
    static const int kSelectedParam[4] = {5, 2, 3, 10};
    if (index >= 0 && index <= 3) {
        // Without a selection the text is left untouched, so the caller should pass in a cleared
        // buffer.
        if (selected < 0 || selected > 3 || detectors[selected] == nullptr)
            return;
        const bool ownReading = octaveBelow || selectionHz > 0.0f;
        if (index == 1 && ownReading)
            float2string(getSampleRate() / SelectedPeriod(), text, 6);
        else if (index == 2 && ownReading)
            detectors[selected]->FormatParameter(SelectedPeriod(), text);
        else
            detectors[selected]->getParameterDisplay(kSelectedParam[index], text);
        return;
    }
    // Groups of four: indices 8 + 4g .. 11 + 4g show detector parameter kGroupParam[g].
    static const int kGroupParam[7] = {2, 3, 10, 6, 7, 8, 9};
    if (index >= 8 && index <= 35) {
        // Index 22 gives 14: remainder 2 picks detector 2 and 14 / 4 = 3 picks parameter 6, the
        // lower limit in Hz that the editor asks for as 20 + k.
        const int k = (index - 8) % 4;
        if (detectors[k] != nullptr)
            detectors[k]->getParameterDisplay(kGroupParam[(index - 8) / 4], text);
        return;
    }
    if (index == 40 && detectors[0] != nullptr)
        detectors[0]->getParameterDisplay(12, text);
}

void VoPitchAggregate::getParameterLabel(int32_t index, char* label)
{
    // Note texts and the remaining indices have no unit, so param stays -1 and the label is not
    // written.
    int param = -1;
    if (index >= 8 && index <= 11)
        param = 2;
    else if (index >= 16 && index <= 19)
        param = 10;
    else if (index >= 20 && index <= 23)
        param = 6;
    else if (index >= 28 && index <= 31)
        param = 8;
    // Each group starts at a multiple of 4, so the remainder is the detector: index 30 asks
    // detector 2 for the label of parameter 8.
    if (param >= 0 && detectors[index % 4] != nullptr)
        detectors[index % 4]->getParameterLabel(param, label);
}

bool VoPitchAggregate::getEffectName(char* name)
{
    CopyText(name, "VoPitchAggregate", kVstMaxEffectNameLen - 1);
    return true;
}

bool VoPitchAggregate::getVendorString(char* text)
{
    CopyText(text, "Vo Technologies", kVstMaxVendorStrLen - 1);
    return true;
}

bool VoPitchAggregate::getProductString(char* text)
{
    CopyText(text, "VoPitchAggregate", kVstMaxProductStrLen - 1);
    return true;
}
