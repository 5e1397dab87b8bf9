// Main-thread cost of the microphone's pitch analysis: one 2048-frame buffer
// through the pitch plug-in (16 blocks of 128 samples, or 4 decimated) and
// the note decision, as the handler of each announced buffer runs it. Loads
// CantorixPitch.so from the program's folder and prints p50, p99 and max in
// microseconds per buffer for each variant.
//
//   micpitch_bench [buffers]      default: 2000 buffers

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

// bench/ links the core library only; the two analysis sources are compiled
// in here instead of linking all of audio/ (and FluidSynth) for them.
#include "audio/pitchanalysis.h"
#include "audio/pluginhost.h"
#include "platform/paths.h"

namespace {

std::vector<std::int16_t> Tone(double frequency, int frames)
{
    std::vector<std::int16_t> out(frames);
    for (int i = 0; i < frames; ++i)
        out[i] = static_cast<std::int16_t>(std::lround(16000.0 * std::sin(2.0 * M_PI * frequency * i / 44100.0)));
    return out;
}

void Run(const char* name, bool perBlock, bool decimate, int buffers, const std::vector<std::int16_t>& tone)
{
    tAudioPitchDetect detector;
    if (LoadPitchPlugin(detector, Paths::ExeDir()) != PluginHost::kStatusLoaded) {
        std::printf("%s: CantorixPitch.so not found in %s\n", name, Paths::ExeDir().c_str());
        return;
    }
    detector.SetLevels(decimate, 20.0);
    detector.SetPerBlock(perBlock);
    tPitchFrames frames;
    std::vector<double> us;
    us.reserve(buffers);
    const int inTone = static_cast<int>(tone.size()) / kPitchBufferFrames;
    for (int b = 0; b < buffers; ++b) {
        const std::int16_t* samples = tone.data() + (b % inTone) * kPitchBufferFrames;
        const auto start = std::chrono::steady_clock::now();
        (void)detector.AnalysePitchBuffer(samples, 1000 + 46 * b, frames);   // the result is not the point here
        us.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(us.begin(), us.end());
    std::printf("%-22s p50 %8.1f us   p99 %8.1f us   max %8.1f us   (budget 46440 us)\n", name,
                us[us.size() / 2], us[us.size() * 99 / 100], us.back());
}

}  // namespace

int main(int argc, char** argv)
{
    const int buffers = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2000;
    const std::vector<std::int16_t> tone = Tone(440.0, 64 * kPitchBufferFrames);
    Run("per block", true, false, buffers, tone);
    Run("majority of four", false, false, buffers, tone);
    Run("per block, decimated", true, true, buffers, tone);
    return 0;
}
