#pragma once

// The plug-in's effect: four detectors on the same mono input (low and high
// range, each as recorded and inverted), a note history per detector, and
// the detector whose notes vary least reported as the current pitch. The
// audio passes through unchanged. Parameters 0-42 answer although none is
// announced; all calls come from the host's one thread.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "pitchplugin/audioeffect.h"
#include "pitchplugin/pitchselect.h"
#include "pitchplugin/reblock.h"
#include "pitchplugin/vopitch.h"

class VoPitchAggregate : public AudioEffectX {
public:
    static constexpr int kDetectors = 4;
    static constexpr int kMaxHistoryLength = 256;
    // Twice the longest period and a 1024-sample window behind it.
    static constexpr int kRecentSamples = 2560;

    explicit VoPitchAggregate(VstHostCallback audioMaster);
    ~VoPitchAggregate() override;

    // Allocates and constructs an aggregate; null when that fails. The host
    // frees it through the close opcode.
    static VoPitchAggregate* CreateEffect(VstHostCallback audioMaster);

    void setSampleRate(float sampleRate) override;
    void processReplacing(float** inputs, float** outputs, int32_t sampleFrames) override;
    void setParameter(int32_t index, float value) override;
    float getParameter(int32_t index) override;
    void getParameterLabel(int32_t index, char* label) override;
    void getParameterDisplay(int32_t index, char* text) override;
    void getParameterName(int32_t index, char* text) override {}
    bool getEffectName(char* name) override;
    bool getVendorString(char* text) override;
    bool getProductString(char* text) override;
    int32_t getVendorVersion() override { return 1000; }
    int32_t getPlugCategory() override { return 1; }

    // New zeroed histories of n values (1..256) for all four detectors.
    virtual void AllocateHistory(int n);
    virtual void PushHistory(float note0, bool skip0, float note1, bool skip1, float note2, bool skip2,
                             float note3, bool skip3);
    virtual void ComputeDeviations();
    // The detector with the smallest deviation among the non-silent ones, or -1.
    virtual int SelectDetector(bool silent0, bool silent1, bool silent2, bool silent3);
    // Clamps n to 1..256; a change discards the histories.
    virtual void SetHistoryLength(int n);
    virtual void ResizeBuffers();

    // The log file; default "vopitch.log" in the user's cache folder, or
    // $CANTORIX_PITCH_LOG. Takes effect when logging is next switched on.
    void SetLogPath(const std::string& path) { logPath = path; }
    const std::string& LogPath() const { return logPath; }

    int Selected() const { return selected; }
    // Whether the selection reads an octave below its detector: the frames
    // repeat clearly better after twice the detector's period than after it.
    bool OctaveBelow() const { return octaveBelow; }
    float Deviation(int k) const { return deviation[k]; }
    int HistoryLength() const { return historyLength; }
    VoPitch* Detector(int k) const { return detectors[k].get(); }

private:
    struct FileCloser {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };

    void ProcessFrame(int s, const VstTimeInfo* time);
    int CheckOctave(int chosen, const bool silent[kDetectors]) const;
    void CheckTwicePeriod();
    // The period read: the full selection's where it reads one, else the
    // selected detector's, doubled when the selection reads an octave below it.
    float SelectedPeriod() const;
    void WriteLogLine(int s, const VstTimeInfo* time);
    void SetLogging(bool on);
    bool AllDetectors() const;

    std::vector<std::vector<float>> histories;
    int historyLength = 8;
    int historyPos[kDetectors] = {};
    float deviation[kDetectors] = {};
    bool historyReady = false;
    int selected = -1;
    bool octaveBelow = false;
    float octaveBelowHz = 0.0f;   // the detector's reading when octaveBelow was set
    int frameCounter = 0;
    std::unique_ptr<VoPitch> detectors[kDetectors];
    bool logging = false;
    Reblocker reblock;
    std::string logPath;
    std::unique_ptr<std::FILE, FileCloser> logFile;
    bool logOpenFailed = false;
    // The frames analysed, newest last, for the octave check.
    std::vector<float> recent = std::vector<float>(kRecentSamples, 0.0f);
    // The four detectors' readings checked on the signal, as the host's
    // analysis checks them: what parameters 1 and 2 read where it has a pitch.
    std::unique_ptr<PitchSelect::Selector> selection = std::make_unique<PitchSelect::Selector>();
    float selectionHz = 0.0f;
};
