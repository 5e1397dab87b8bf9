// Share of analysis frames within 50 cents of the true pitch for a fixed set
// of generated tones (65 to 1650 Hz, several waveforms and noise levels):
// the plug-in's own selection (parameter 1), and the program's choice among
// the four detector readings (parameters 8-11: steadiest over 8 blocks,
// range limits, recent-pitch weighting, 8-block smoothing). Where aubio's
// command-line tool `aubiopitch` is installed, aubio's YIN figure on the
// same tones (written as WAV files) is printed beside them.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "pitchplugin/tests/tones.h"
#include "pitchplugin/vopitchaggregate.h"

extern char** environ;

namespace {

using PitchTones::ToneSpec;
using PitchTones::Wave;

constexpr double kRate = 44100.0;
constexpr int kFrames = 256;       // frames of 128 samples per tone (about 0.74 s)
constexpr int kSettle = 16;        // frames left out while the detectors lock on
constexpr double kSettleSeconds = kSettle * 128 / kRate;

intptr_t Host(AEffect*, int32_t opcode, int32_t, intptr_t, void*, float)
{
    return opcode == VstHostOpcode::Version ? 2300 : 0;
}

bool Within50(double measured, double truth)
{
    return std::fabs(PitchTones::Cents(measured, truth)) <= 50.0;
}

// How the program picks one frequency from the four detector readings.
class HostRule {
public:
    double Step(const float reading[4])
    {
        for (int d = 0; d < 4; ++d)
            m_ring[m_ringIndex][d] = reading[d];
        double v[4];
        for (int d = 0; d < 4; ++d) {
            double mean = 0.0;
            for (const auto& entry : m_ring)
                mean += entry[d] / 8.0;
            v[d] = 0.0;
            for (const auto& entry : m_ring)
                v[d] += (entry[d] - mean) * (entry[d] - mean) / 8.0;
        }
        const float* candidate = m_ring[(m_ringIndex + 4) % 8];
        const double limits[4] = {500.0, 1650.0, 500.0, 1650.0};
        for (int d = 0; d < 4; ++d)
            if (candidate[d] > limits[d])
                v[d] = 1000000.0;
        double recent = 0.0;
        int positive = 0;
        for (double h : m_history)
            if (h > 0.0) {
                recent += h;
                ++positive;
            }
        if (positive > 0) {
            recent /= positive;
            double r[4];
            int nearest = 0;
            for (int d = 0; d < 4; ++d) {
                r[d] = candidate[d] / recent;
                if (r[d] < 1.0)
                    r[d] = 1.0 / r[d];
                v[d] *= r[d] * r[d];
                if (r[d] < r[nearest])
                    nearest = d;
            }
            if (r[nearest] < 1.08)
                v[nearest] /= 50.0;
        }
        int chosen = 0;
        for (int d = 1; d < 4; ++d)
            if (v[d] < v[chosen])
                chosen = d;
        m_history[m_historyIndex] = v[chosen] < 40.0 ? candidate[chosen] : 0.0;
        double sum = 0.0;
        int count = 0;
        for (int back = 0; back < 8; ++back) {
            const double h = m_history[(m_historyIndex + 16 - back) % 16];
            if (h > 0.0) {
                sum += h;
                ++count;
            }
        }
        m_ringIndex = (m_ringIndex + 1) % 8;
        m_historyIndex = (m_historyIndex + 1) % 16;
        return count >= 4 ? sum / count : 0.0;
    }

private:
    float m_ring[8][4] = {};
    int m_ringIndex = 0;
    double m_history[16] = {};
    int m_historyIndex = 0;
};

struct Shares {
    double selected;
    double host;
};

Shares PluginShares(const std::vector<float>& signal, double truth)
{
    VoPitchAggregate effect(Host);
    effect.setParameter(40, 0.9f);
    HostRule rule;
    std::vector<float> out(128);
    int selectedHits = 0, hostHits = 0, counted = 0;
    for (int f = 0; f < kFrames; ++f) {
        float* ins[1] = {const_cast<float*>(signal.data() + f * 128)};
        float* outs[1] = {out.data()};
        effect.processReplacing(ins, outs, 128);
        const float reading[4] = {effect.getParameter(8), effect.getParameter(9), effect.getParameter(10),
                                  effect.getParameter(11)};
        const double hostPitch = rule.Step(reading);
        if (f < kSettle)
            continue;
        ++counted;
        selectedHits += Within50(effect.getParameter(1), truth) ? 1 : 0;
        hostHits += Within50(hostPitch, truth) ? 1 : 0;
    }
    if (counted == 0)
        return {0.0, 0.0};
    return {static_cast<double>(selectedHits) / counted, static_cast<double>(hostHits) / counted};
}

void Put16(std::FILE* f, uint16_t v)
{
    std::fputc(v & 0xff, f);
    std::fputc(v >> 8, f);
}

void Put32(std::FILE* f, uint32_t v)
{
    Put16(f, static_cast<uint16_t>(v & 0xffff));
    Put16(f, static_cast<uint16_t>(v >> 16));
}

bool WriteWav(const std::string& path, const std::vector<float>& signal)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr)
        return false;
    const uint32_t bytes = static_cast<uint32_t>(signal.size() * 2);
    std::fputs("RIFF", f);
    Put32(f, 36 + bytes);
    std::fputs("WAVEfmt ", f);
    Put32(f, 16);
    Put16(f, 1);                        // PCM
    Put16(f, 1);                        // mono
    Put32(f, static_cast<uint32_t>(kRate));
    Put32(f, static_cast<uint32_t>(kRate) * 2);
    Put16(f, 2);
    Put16(f, 16);
    std::fputs("data", f);
    Put32(f, bytes);
    for (float v : signal) {
        const double clipped = std::fmax(-1.0, std::fmin(1.0, static_cast<double>(v)));
        Put16(f, static_cast<uint16_t>(static_cast<int16_t>(std::lround(clipped * 32767.0))));
    }
    return std::fclose(f) == 0;
}

bool OnPath(const char* tool)
{
    const char* path = std::getenv("PATH");
    if (path == nullptr)
        return false;
    std::string all = path;
    std::size_t start = 0;
    while (start <= all.size()) {
        const std::size_t end = all.find(':', start);
        const std::string dir = all.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!dir.empty() && ::access((dir + "/" + tool).c_str(), X_OK) == 0)
            return true;
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return false;
}

// Runs aubiopitch (argument vector, no shell) and returns its share, or -1.
double AubioShare(const std::string& wav, double truth)
{
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return -1.0;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> args = {"aubiopitch", "-i", wav, "-p", "yin", "-r", "44100", "-B", "2048", "-H", "128"};
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, "aubiopitch", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    if (rc != 0) {
        ::close(pipeFds[0]);
        return -1.0;
    }
    std::FILE* out = ::fdopen(pipeFds[0], "r");
    int hits = 0, counted = 0;
    double t = 0.0, f = 0.0;
    while (out != nullptr && std::fscanf(out, "%lf %lf", &t, &f) == 2) {
        if (t < kSettleSeconds || t > kFrames * 128 / kRate)
            continue;
        ++counted;
        hits += Within50(f, truth) ? 1 : 0;
    }
    if (out != nullptr)
        std::fclose(out);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return counted > 0 ? static_cast<double>(hits) / counted : -1.0;
}

}  // namespace

int main()
{
    const double freqs[] = {65.4, 82.4, 110.0, 146.8, 196.0, 261.6, 329.6, 440.0, 587.3, 784.0, 1046.5, 1318.5, 1650.0};
    const Wave waves[] = {Wave::Sine, Wave::Saw, Wave::StrongSecond, Wave::Square};
    const double snrs[] = {INFINITY, 20.0, 10.0};

    const bool aubio = OnPath("aubiopitch");
    std::string folder;
    if (aubio) {
        char pattern[] = "/tmp/pitch_accuracy_XXXXXX";
        if (::mkdtemp(pattern) != nullptr)
            folder = pattern;
    }
    std::printf("Share of frames within 50 cents (frames %d..%d of each tone)\n", kSettle, kFrames - 1);
    std::printf("%-8s %-8s %-6s %10s %10s %10s\n", "Hz", "wave", "SNR", "selected", "program", aubio ? "aubio yin" : "");
    double selectedSum = 0.0, hostSum = 0.0, aubioSum = 0.0;
    int count = 0, aubioCount = 0;
    for (double snr : snrs)
        for (Wave wave : waves)
            for (double f : freqs) {
                ToneSpec spec;
                spec.freq = f;
                spec.wave = wave;
                spec.snrDb = snr;
                const std::vector<float> signal = PitchTones::Make(spec, kFrames * 128);
                const Shares share = PluginShares(signal, f);
                selectedSum += share.selected;
                hostSum += share.host;
                ++count;
                char snrText[16];
                std::snprintf(snrText, sizeof snrText, std::isfinite(snr) ? "%.0f" : "clean", snr);
                std::printf("%-8.1f %-8s %-6s %9.1f%% %9.1f%%", f, PitchTones::WaveName(wave), snrText,
                            100.0 * share.selected, 100.0 * share.host);
                if (!folder.empty()) {
                    const std::string wav = folder + "/tone.wav";
                    const double a = WriteWav(wav, signal) ? AubioShare(wav, f) : -1.0;
                    if (a >= 0.0) {
                        aubioSum += a;
                        ++aubioCount;
                        std::printf(" %9.1f%%", 100.0 * a);
                    } else {
                        std::printf(" %10s", "-");
                    }
                }
                std::printf("\n");
            }
    std::printf("\nMean over %d tones: selected %.1f%%, program %.1f%%", count, 100.0 * selectedSum / count,
                100.0 * hostSum / count);
    if (aubioCount > 0)
        std::printf(", aubio yin %.1f%% (%d tones)", 100.0 * aubioSum / aubioCount, aubioCount);
    else if (!aubio)
        std::printf(" (aubiopitch not found: install aubio-tools for the comparison)");
    std::printf("\n");
    if (!folder.empty()) {
        std::remove((folder + "/tone.wav").c_str());
        ::rmdir(folder.c_str());
    }
    return 0;
}
