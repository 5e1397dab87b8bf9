/*
 * Tracks the pitch period of a mono signal inside a VST effect and reports it through the
 * parameters. processReplacing collects host samples into frames, AnalyseBlock stores each in a
 * ring, TrackPeriod filters the latest stretch by FFT, and ScanPeaks measures the distance between
 * accepted peaks. Positions in the ring and in the filtered frame are linked through writePos and
 * scanPos, which both move by hopSize per frame. The kernel and the period limits must be set up
 * by SetupRangeKernel before the first frame arrives.
 */
#include "pitchplugin/vopitch.h"

#include <cmath>
#include <cstdio>

#include "pitchplugin/pitchdsp.h"

namespace {

const char* const kNoteNames[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};

// The order matches the case numbers in setParameter, getParameter and getParameterDisplay.
const char* const kParamNames[VoPitch::kNumParams] = {
    "Invert",           "Period",           "PitchHertz",        "PitchNote", "Marker",
    "PitchRange",       "Range Lower Hertz", "Range Lower Note", "Range Upper Hertz",
    "Range Upper Note", "Loudness",         "isSilent",          "DoublingController"};

const char* const kParamLabels[VoPitch::kNumParams] = {"", "", "Hz", "", "", "", "Hz", "", "Hz", "", "dB", "", ""};

}  // namespace

VoPitch::VoPitch(VstHostCallback audioMaster) : AudioEffectX(audioMaster, 0, kNumParams)
{
    canDoubleReplacing(false);
    PitchDsp::InitVectorConstants();
    reblock.hostBlockSize = 1024;
    ResizeBuffers();
    period = 88.2f;
    setNumInputs(1);
    setNumOutputs(1);
    setBlockSize(128);
    canProcessReplacing(true);
    // Hosts identify the plugin by this ID, so changing it keeps saved projects from finding it.
    setUniqueID(VstFourCC('V', 'o', 'P', '2'));
    dsp.blackmannHarris(512, 512, window);
    SetupRangeKernel();
}

VoPitch::~VoPitch() = default;

// Semitones relative to the C above 440 Hz: 440 Hz itself gives -3.
float VoPitch::PitchNoteOfPeriod(float sampleRate, float period)
{
    return 12.0f * std::log2(sampleRate / period / 440.0f) - 3.0f;
}

// p is a period in samples, not a frequency. At 440 Hz, e starts at -3, is raised once to 9 and d
// drops to 1, so the text is "A 5". On false, text is left unchanged.
bool VoPitch::FormatParameter(float p, char* text) const
{
    double e = 12.0 * std::log(static_cast<double>(getSampleRate()) / p / 440.0) / std::log(2.0) - 3.0;
    // Far outside the audible range (or a period of 0) there is no name to give.
    if (!(std::fabs(e) < 1.0e6))
        return false;
    int d = 2;
    while (e < -0.5) {
        e += 12.0;
        --d;
    }
    while (e > 11.5) {
        e -= 12.0;
        ++d;
    }
    for (int k = 0; k < 12; ++k)
        if (k - 0.5 < e && e <= k + 0.5) {
            std::snprintf(text, kVstTextSize, "%s %d", kNoteNames[k], d + 4);
            return true;
        }
    return false;
}

// Derives the search range and the matching filter kernel from rangeWidth. A width of 60 gives
// 63.54 to 508.32 Hz and a width of 18 gives 211.8 to 1694.4 Hz, three octaves in either case. The
// period limits use the sample rate at the time of the call.
void VoPitch::SetupRangeKernel()
{
    rangeLowerHz = (60.0f / rangeWidth) * 63.54f;
    rangeUpperHz = 8.0f * rangeLowerHz;
    maxPeriod = getSampleRate() / rangeLowerHz;
    minPeriod = getSampleRate() / rangeUpperHz;

    PitchDsp::ClearRing(frameSize, kernelRe, 0, frameSize);
    PitchDsp::ClearRing(frameSize, kernelIm, 0, frameSize);
    double energy = 0.0;
    for (int i = 64; i <= 448; ++i) {
        const float c = static_cast<float>(i - 256);
        const float q = c / rangeWidth;
        // An odd function around index 256, the shape of a Gaussian's slope. Being real and odd,
        // it has a purely imaginary spectrum once centred on 0, which is why TrackPeriod
        // multiplies by kernelIm alone.
        kernelRe[i] = c * std::exp(-(q * q));
        energy += static_cast<double>(kernelRe[i]) * kernelRe[i];
    }
    const float norm = static_cast<float>(std::sqrt(energy));
    for (int i = 0; i < frameSize; ++i)
        kernelRe[i] /= norm;
    fft.Transform(kernelRe, kernelIm, 1, frameSize);
    // Moves the kernel's centre from index 256 to 0 and flips its sign.
    for (int k = 0; k < frameSize; k += 2) {
        kernelRe[k] = -kernelRe[k];
        kernelIm[k] = -kernelIm[k];
    }
}

void VoPitch::AnalyseBlock(float** blocks, float** outBlocks)
{
    if (blocks == nullptr || blocks[0] == nullptr)
        return;
    // writePos moves before the copy, so afterwards it marks the start of the newest hop, as
    // TrackPeriod expects.
    writePos += hopSize;
    if (writePos >= ringSize)
        writePos -= ringSize;
    PitchDsp::CopyToRing(ringSize, ring, writePos, hopSize, 0, blocks[0]);
    TrackPeriod();
}

void VoPitch::TrackPeriod()
{
    const int b = writePos;
    // The frame slides by hopSize, so a sample seen before now sits hopSize lower.
    scanPos -= hopSize;
    // Saves 20 filtered values around the end of the last scan before frameRe is overwritten. They
    // are put back hopSize lower, so a peak across the border is compared with the values of the
    // earlier pass.
    PitchDsp::ReadFromRing(frameSize, frameRe, hopSize + scanBase - 21, 20, 0, overlap);
    if (invert != 0)
        PitchDsp::ReadNegatedFromRing(ringSize, ring, b - 2 * scanBase, frameSize, 0, frameRe);
    else
        PitchDsp::ReadFromRing(ringSize, ring, b - 2 * scanBase, frameSize, 0, frameRe);

    float e = 0.0f;
    float w = 0.0f;
    for (int k = 0; k < frameSize; ++k) {
        const float v = frameRe[k] * window[k];
        e += v * v;
        w += window[k] * window[k];
    }
    // e / w is the mean square weighted by the window, so a constant input of 1 gives 90. The
    // window serves this measurement alone; the transform gets the unweighted frame.
    loudness = 10.0f * std::log(e / w) + 90.0f;

    fft.Transform512(frameRe, frameIm, 1);
    for (int k = 0; k < frameSize / 2; ++k) {
        // Complex product with j * kernelIm[k]; the temporaries are needed because both results
        // use both old values.
        const float re = -frameIm[k] * kernelIm[k];
        const float im = frameRe[k] * kernelIm[k];
        frameRe[k] = re;
        frameIm[k] = im;
    }
    fft.Transform512(frameRe, frameIm, -1);
    PitchDsp::ReadFromRing(20, overlap, 0, 20, scanBase - 21, frameRe);
    ScanPeaks(b);
}

// Scans hopSize new positions per frame, starting where the last scan ended. Frame index i
// corresponds to ring position b - 2 * scanBase + i.
void VoPitch::ScanPeaks(int b)
{
    const float* f = frameRe;
    const int end = scanBase + hopSize - 10;
    for (int i = scanPos; i < end; ++i) {
        int t = b - 2 * scanBase + i;
        if (t < 0)
            t += ringSize;
        const float tf = static_cast<float>(t);
        // Distance from the last peak in samples, allowing for the ring having wrapped since.
        const float u = tf > peakPos ? tf - peakPos : tf - (peakPos - static_cast<float>(ringSize));
        const bool candidate = f[i] > f[i - 1] && f[i] >= f[i + 1] && u >= minPeriod;
        // After a timeout the first candidate just sets a new reference, as there is no earlier
        // peak to measure from. silence goes from 6 to 5, and five accepted peaks then bring it to
        // 0.
        if (candidate && silence > 5.5f) {
            lastPeakPos = peakPos;
            peakPos = tf;
            peakAmp = f[i];
            period = minPeriod;
            marker = tf;
            silence -= 1.0f;
        } else if (candidate) {
            const double value = f[i];
            const double threshold = static_cast<double>(doublingController) * 1.1 * period;
            // With a period of 100 and doublingController at 1, a peak up to 110 samples away
            // needs 90% of the last height, a later one just 20%. This keeps smaller peaks within
            // a period from halving it. The second test matters when peakAmp is negative.
            const bool accept = u > threshold ? (value > 0.2 * peakAmp || value > 0.9 * peakAmp)
                                              : value > 0.9 * peakAmp;
            if (!accept)
                continue;
            if (silence > 0.5f)
                silence -= 1.0f;
            lastPeakPos = peakPos;
            const float slope = (f[i + 1] - f[i - 1]) / 2.0f;
            const float curve = (f[i + 1] + f[i - 1]) / 2.0f - f[i];
            // Vertex of the parabola through three points: 0.8, 1.0 and 0.9 give slope 0.05, curve
            // -0.15 and an offset of 0.167 samples.
            const float offset = slope / (-2.0f * curve);
            // A flat top gives no finite offset; IEEE comparisons reject it.
            if (offset > -1.0f && offset < 1.0f) {
                peakPos = tf + offset;
                peakAmp = curve * offset * offset + slope * offset + f[i];
            } else {
                peakPos = tf;
                peakAmp = f[i];
            }
            period = peakPos > lastPeakPos ? peakPos - lastPeakPos
                                           : peakPos - (lastPeakPos - static_cast<float>(ringSize));
            marker = peakPos;
        } else if (u >= maxPeriod) {
            // No peak was accepted within the longest period: restart from here with the shortest
            // period, so that the next candidate is taken as a reference.
            lastPeakPos = tf - minPeriod;
            peakPos = tf;
            peakAmp = f[i];
            period = minPeriod;
            marker = tf;
            silence = 6.0f;
        }
    }
    scanPos = end;
}

void VoPitch::processReplacing(float** inputs, float** outputs, int32_t sampleFrames)
{
    int out = 0;
    if (!reblock.Begin(inputs, outputs, sampleFrames, getNumInputs(), getNumOutputs(), out))
        return;
    // One host call may complete no frame, one or several; out carries the output position between
    // them.
    for (int s = 0; s < sampleFrames; ++s)
        if (reblock.Push(s)) {
            AnalyseBlock(reblock.FrameIn(), reblock.FrameOut());
            reblock.PassFrame(outputs, sampleFrames, out);
        }
}

void VoPitch::ResizeBuffers()
{
    reblock.ResizeBuffers();
}

// The remaining parameters are read-only results and are ignored here. A period set by hand lasts
// until ScanPeaks next writes it.
void VoPitch::setParameter(int32_t index, float value)
{
    switch (index) {
    case 0: invert = value >= 0.5f ? 1 : 0; break;
    case 1: period = value; break;
    case 5:
        // Maps 0..1 to a width of 60 down to 18, so higher values mean higher voices; the kernel
        // depends on it and is rebuilt.
        rangeWidth = 60.0f - 42.0f * value;
        SetupRangeKernel();
        break;
    case 12: doublingController = value; break;
    default: break;
    }
}

// Results are returned in their own units, such as Hz or samples, not scaled to 0..1.
float VoPitch::getParameter(int32_t index)
{
    switch (index) {
    case 0: return invert != 0 ? 1.0f : 0.0f;
    case 1: return period;
    case 2: return getSampleRate() / period;
    case 3: return PitchNoteOfPeriod(getSampleRate(), period);
    case 4: return marker;
    case 5: return (60.0f - rangeWidth) / 42.0f;
    case 10: return loudness;
    case 11: return silence;
    case 12: return doublingController;
    default: return 0.0f;
    }
}

void VoPitch::setProgramName(const char* name)
{
    CopyText(programName, name, 31);
}

void VoPitch::getProgramName(char* name)
{
    CopyText(name, programName, 31);
}

void VoPitch::getParameterLabel(int32_t index, char* label)
{
    if (index >= 0 && index < kNumParams)
        CopyText(label, kParamLabels[index], kVstTextSize - 1);
}

void VoPitch::getParameterName(int32_t index, char* text)
{
    if (index >= 0 && index < kNumParams)
        CopyText(text, kParamNames[index], kVstTextSize - 1);
}

void VoPitch::getParameterDisplay(int32_t index, char* text)
{
    switch (index) {
    case 0: CopyText(text, invert >= 1 ? "Inverted" : "Not Inverted", kVstTextSize - 1); break;
    case 1: float2string(period, text, 6); break;
    case 2: float2string(getSampleRate() / period, text, 6); break;
    case 3: FormatParameter(period, text); break;
    case 5: {
        const float v = getParameter(5);
        CopyText(text, v < 0.333f ? "Low" : (v < 0.666f ? "Med" : "High"), kVstTextSize - 1);
        break;
    }
    case 6: float2string(rangeLowerHz, text, 5); break;
    // FormatParameter expects a period, so the frequency limit is converted back first.
    case 7: FormatParameter(getSampleRate() / rangeLowerHz, text); break;
    case 8: float2string(rangeUpperHz, text, 5); break;
    case 9: FormatParameter(getSampleRate() / rangeUpperHz, text); break;
    // Digital silence makes loudness minus infinity, which is shown as 0.
    case 10: float2string(loudness < 10.0f ? 0.0f : loudness, text, 5); break;
    // Shows the value with the same 1.1 factor that ScanPeaks applies to the period.
    case 12: float2string(1.1f * doublingController, text, 4); break;
    default: break;
    }
}

bool VoPitch::getEffectName(char* name)
{
    CopyText(name, "Vo Pitch", kVstMaxEffectNameLen - 1);
    return true;
}

bool VoPitch::getVendorString(char* text)
{
    CopyText(text, "Vo Technologies", kVstMaxVendorStrLen - 1);
    return true;
}

bool VoPitch::getProductString(char* text)
{
    CopyText(text, "Vo Pitch", kVstMaxProductStrLen - 1);
    return true;
}
