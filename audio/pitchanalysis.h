#pragma once

// Pitch analysis of microphone buffers on the main thread: tVoPitch feeds a
// 2048-sample buffer block by block to the pitch plug-in, picks the
// steadiest of its four detectors and smooths over a short history;
// tAudioPitchDetect decides voicing and turns frequencies into MIDI notes
// with cents, per block or as the majority of four buffers.

#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "audio/pluginhost.h"
#include "pitchplugin/pitchselect.h"

constexpr int kPitchBufferFrames = 2048;
constexpr int kPitchBlockFrames = 128;
constexpr int kPitchFramesPerBuffer = 16;

// One analysis result. In majority mode only the first record of the array
// carries a result and the second record's time is -1.
struct tPitchFrame {
    std::int32_t time = 0;    // ms of the millisecond clock
    std::int32_t note = 0;    // MIDI note, 0 = none
    std::int32_t cents = 0;   // -50..49
    float frequency = 0.0f;   // Hz
    float loudness = 0.0f;
    std::array<float, kPitchBlockFrames> samples{};   // the plug-in's output for the block
};
using tPitchFrames = std::array<tPitchFrame, kPitchFramesPerBuffer>;

// The plug-in wrapper with the analysis state that persists across starts.
class tVoPitch final : public TMinimalVSTEffectLoader {
public:
    static constexpr int kDetectors = PitchSelect::kDetectors;

    explicit tVoPitch(const std::string& path = {}, bool defer = true);
    ~tVoPitch() override;

    // Analyses 2048 samples into 16 frames (frequency, loudness, samples);
    // count is always 16.
    void AnalyseBuffer(const std::int16_t* samples, tPitchFrames& frames, int& count);
    // One 128-sample block already in the input buffer.
    void SelectPitch(float& frequency, float& loudness);

    void SetDecimate(bool on) { m_decimate = on; }
    bool Decimate() const { return m_decimate; }
    // Appends a line per block to LogPath() while on.
    void SetLogging(bool on);
    static std::string LogPath();

private:
    std::array<float, kPitchBlockFrames> m_input{};
    std::array<float, kPitchBlockFrames> m_output{};
    PitchSelect::Selector m_select;
    float* m_inputs[1] = {m_input.data()};
    float* m_outputs[1] = {m_output.data()};

    bool m_decimate = false;
    bool m_log = false;
    std::FILE* m_logFile = nullptr;
};

class tAudioPitchDetect {
public:
    tAudioPitchDetect();
    ~tAudioPitchDetect();

    // Analyses one ring entry of 2048 samples taken at time t (ms). True when
    // frames holds a result: every call in per-block mode, every fourth in
    // majority mode; false otherwise and on any error.
    bool AnalysePitchBuffer(const std::int16_t* samples, std::int32_t t, tPitchFrames& frames);
    // Stores both; the wrapper gets the decimate flag.
    void SetLevels(bool decimate, double loudnessThreshold);
    void SetLogging(bool on);
    // At every start of capture: unvoiced, note table empty.
    void Reset();
    void SetPerBlock(bool on) { m_perBlock = on; }

    // The reference for A4 in hertz (the concert pitch); 440.0 until set.
    void SetReference(double hertz)
    {
        if (hertz > 0)
            m_reference = hertz;
    }
    double Reference() const { return m_reference; }
    float NoteToFrequency(int note) const;
    // The MIDI note of a frequency, or 0 with cents 0 outside 9..12500 Hz.
    int FrequencyToNote(double frequency, int& cents) const;

    // Created by the plug-in loader; null before.
    tVoPitch* Wrapper() const { return m_wrapper.get(); }
    void SetWrapper(std::unique_ptr<tVoPitch> wrapper);

    bool DecimateFlag() const { return m_decimate; }
    double LoudnessThreshold() const { return m_threshold; }
    bool Voiced() const { return m_voiced; }

    // How long a block's sound is older than its buffer time; frame i of a
    // buffer at t is timed t + 3i - this. Measured for the capture backends.
    int frameLatencyMs = 47;

private:
    struct tNoteEntry {
        std::int32_t note = 0;
        std::int32_t cents = 0;
    };
    bool DecideVoiced(float loudness, float frequency);
    void MajorityNote(std::int32_t& note, std::int32_t& cents) const;

    std::unique_ptr<tVoPitch> m_wrapper;
    double m_reference = 440.0;
    int m_tableIndex = 0;
    std::array<tNoteEntry, 4> m_table{};
    double m_threshold = 20.0;
    bool m_perBlock = false;
    bool m_voiced = false;
    bool m_decimate = false;
};

// The library's file name in the executable's folder.
constexpr const char* kPitchPluginFileName = "CantorixPitch.so";

// Creates the detector's wrapper and loads folder + the library's name. A
// failure shows the "Could not load pitch VST" box; success sets parameter
// 40 to 0.9 and the loudness threshold 20.0. Returns the load status.
int LoadPitchPlugin(tAudioPitchDetect& detector, const std::string& folder);
