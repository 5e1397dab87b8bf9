// How well sung and played notes are read, on test audio made here: sung
// vowels from a formant synthesizer (male and female, a/i/u, with and
// without vibrato) from 80 to 1000 Hz, instrument-like tones with weak
// fundamentals, and sung vowels in noise at 20 and 10 dB, each note with
// silence before and after.
//
// Scored paths: the program's analysis (tAudioPitchDetect through the
// loaded CantorixPitch.so, per-block mode, as the exercise kernel calls it)
// and the plug-in's own selection (parameter 1); where aubio's `aubiopitch`
// is installed, aubio's YIN on the same audio written as WAV files.
//
// Per class: the share of frames within 50 cents of the note (from 100 ms
// after its start to its end), the share an octave off, and the median time
// from the note's start to the first right reading.
//
//   pitch_accuracy_bench [-v] [part]   -v prints every note; part keeps the
//                                      notes whose name contains it

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "audio/pitchanalysis.h"
#include "pitchplugin/tests/tones.h"
#include "pitchplugin/tests/voices.h"
#include "pitchplugin/vopitchaggregate.h"
#include "platform/paths.h"

extern char** environ;

namespace {

using PitchVoices::Instrument;
using PitchVoices::Placement;
using PitchVoices::SungSpec;
using PitchVoices::Voice;
using PitchVoices::Vowel;

constexpr double kRate = 44100.0;
constexpr double kSettleSeconds = 0.100;
constexpr double kInf = std::numeric_limits<double>::infinity();

struct Note {
    std::string name;
    double f0 = 0.0;
    std::vector<float> signal;
};

struct Class {
    std::string name;
    std::vector<Note> notes;
};

// One reading: the time its audio ends (s) and its frequency (0 = none).
struct Reading {
    double time;
    double frequency;
};

struct Score {
    int frames = 0;
    int right = 0;
    int octave = 0;
    std::vector<double> firstRight;   // seconds after the note's start; a miss counts as the note's length
    void Add(const Score& s)
    {
        frames += s.frames;
        right += s.right;
        octave += s.octave;
        firstRight.insert(firstRight.end(), s.firstRight.begin(), s.firstRight.end());
    }
    double Share() const { return frames > 0 ? 100.0 * right / frames : 0.0; }
    double OctaveShare() const { return frames > 0 ? 100.0 * octave / frames : 0.0; }
    double MedianFirstMs() const
    {
        if (firstRight.empty())
            return 0.0;
        std::vector<double> v = firstRight;
        std::sort(v.begin(), v.end());
        return 1000.0 * v[v.size() / 2];
    }
};

bool Within50(double measured, double truth)
{
    return std::fabs(PitchTones::Cents(measured, truth)) <= 50.0;
}

Score ScoreReadings(const std::vector<Reading>& readings, double f0, const Placement& at)
{
    const double start = at.silenceBefore / kRate;
    const double end = (at.silenceBefore + at.toneFrames) / kRate;
    Score s;
    double first = end - start;
    bool found = false;
    for (const Reading& r : readings) {
        if (r.time < start || r.time > end)
            continue;
        const bool right = Within50(r.frequency, f0);
        if (right && !found) {
            first = r.time - start;
            found = true;
        }
        if (r.time < start + kSettleSeconds)
            continue;
        ++s.frames;
        s.right += right ? 1 : 0;
        s.octave += Within50(r.frequency, 2.0 * f0) || Within50(r.frequency, 0.5 * f0) ? 1 : 0;
    }
    s.firstRight.push_back(first);
    return s;
}

// The program's path: 2048-sample buffers, 16 frames each, a frame's
// reading counting only when it is voiced.
std::vector<Reading> ProgramReadings(const std::vector<float>& signal, bool& loaded)
{
    tAudioPitchDetect detector;
    loaded = LoadPitchPlugin(detector, Paths::ExeDir()) == PluginHost::kStatusLoaded;
    if (!loaded)
        return {};
    detector.SetLevels(false, 20.0);
    detector.SetPerBlock(true);
    std::vector<Reading> readings;
    std::vector<std::int16_t> buffer(kPitchBufferFrames);
    tPitchFrames frames;
    const int buffers = static_cast<int>(signal.size()) / kPitchBufferFrames;
    for (int b = 0; b < buffers; ++b) {
        for (int i = 0; i < kPitchBufferFrames; ++i) {
            const double v = std::fmax(-1.0, std::fmin(1.0, static_cast<double>(signal[b * kPitchBufferFrames + i])));
            buffer[i] = static_cast<std::int16_t>(std::lround(v * 32767.0));
        }
        if (!detector.AnalysePitchBuffer(buffer.data(), 1000 + 46 * b, frames))
            continue;
        for (int i = 0; i < kPitchFramesPerBuffer; ++i) {
            const double time = ((b * kPitchFramesPerBuffer + i + 1) * kPitchBlockFrames) / kRate;
            readings.push_back({time, frames[i].note != 0 ? frames[i].frequency : 0.0});
        }
    }
    return readings;
}

intptr_t Host(AEffect*, int32_t opcode, int32_t, intptr_t, void*, float)
{
    return opcode == VstHostOpcode::Version ? 2300 : 0;
}

// The plug-in's own choice among its detectors (parameter 1).
std::vector<Reading> PluginReadings(const std::vector<float>& signal)
{
    VoPitchAggregate effect(Host);
    effect.setParameter(40, 0.9f);
    std::vector<float> in(128), out(128);
    std::vector<Reading> readings;
    for (std::size_t at = 0; at + 128 <= signal.size(); at += 128) {
        std::copy(signal.begin() + static_cast<long>(at), signal.begin() + static_cast<long>(at + 128), in.begin());
        float* ins[1] = {in.data()};
        float* outs[1] = {out.data()};
        effect.processReplacing(ins, outs, 128);
        readings.push_back({(at + 128) / kRate, effect.getParameter(1)});
    }
    return readings;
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
    Put16(f, 1);   // PCM
    Put16(f, 1);   // mono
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
    const std::string all = path;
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

// aubiopitch's YIN (argument vector, no shell); its time stamps mark the
// start of each hop, so the reading's audio ends one window later.
std::vector<Reading> AubioReadings(const std::string& wav)
{
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return {};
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
        return {};
    }
    std::vector<Reading> readings;
    std::FILE* out = ::fdopen(pipeFds[0], "r");
    double t = 0.0, f = 0.0;
    while (out != nullptr && std::fscanf(out, "%lf %lf", &t, &f) == 2)
        readings.push_back({t + 2048 / kRate, f});
    if (out != nullptr)
        std::fclose(out);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return readings;
}

std::string Hz(double f)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", f);
    return text;
}

std::vector<Class> MakeClasses()
{
    const double male[] = {82.4, 98.0, 110.0, 130.8, 164.8, 196.0, 246.9, 293.7, 349.2, 392.0};
    const double female[] = {174.6, 220.0, 261.6, 329.6, 392.0, 440.0, 523.3, 587.3, 698.5, 784.0, 880.0, 987.8};
    const Vowel vowels[] = {Vowel::A, Vowel::I, Vowel::U};
    std::vector<Class> classes;
    const auto sung = [&](const char* name, double vibrato, double snr) {
        Class c{name, {}};
        for (Voice voice : {Voice::Male, Voice::Female}) {
            const auto& list = voice == Voice::Male ? std::vector<double>(std::begin(male), std::end(male))
                                                    : std::vector<double>(std::begin(female), std::end(female));
            for (double f : list)
                for (Vowel v : vowels) {
                    SungSpec spec;
                    spec.f0 = f;
                    spec.vowel = v;
                    spec.voice = voice;
                    spec.vibratoCents = vibrato;
                    spec.snrDb = snr;
                    c.notes.push_back({std::string(voice == Voice::Male ? "male " : "female ") +
                                           PitchVoices::VowelName(v) + " " + Hz(f),
                                       f, PitchVoices::Sung(spec)});
                }
        }
        return c;
    };
    classes.push_back(sung("sung", 0.0, kInf));
    classes.push_back(sung("sung, vibrato", 35.0, kInf));
    Class played{"instruments", {}};
    const double playedFreqs[] = {82.4, 110.0, 146.8, 196.0, 261.6, 349.2, 440.0, 587.3, 784.0, 987.8};
    for (Instrument i : {Instrument::Trumpet, Instrument::Cello, Instrument::Clarinet})
        for (double f : playedFreqs)
            played.notes.push_back({std::string(PitchVoices::InstrumentName(i)) + " " + Hz(f), f,
                                    PitchVoices::Played(i, f)});
    classes.push_back(played);
    classes.push_back(sung("sung, 20 dB noise", 0.0, 20.0));
    classes.push_back(sung("sung, 10 dB noise", 0.0, 10.0));
    return classes;
}

void PrintScore(const Score& s)
{
    std::printf(" %6.1f%% %5.1f%% %5.0f ms", s.Share(), s.OctaveShare(), s.MedianFirstMs());
}

}  // namespace

int main(int argc, char** argv)
{
    bool verbose = false;
    std::string part;
    for (int a = 1; a < argc; ++a) {
        if (std::strcmp(argv[a], "-v") == 0)
            verbose = true;
        else
            part = argv[a];
    }
    const bool aubio = OnPath("aubiopitch");
    std::string folder;
    if (aubio) {
        char pattern[] = "/tmp/pitch_accuracy_XXXXXX";
        if (::mkdtemp(pattern) != nullptr)
            folder = pattern;
    }
    const Placement at;
    std::printf("Frames within 50 cents, frames an octave off, median time to the first right reading\n");
    std::printf("%-20s %6s | %-26s | %-26s | %s\n", "class", "notes", "program", "plug-in selection",
                aubio ? "aubio yin" : "(aubio-tools not installed)");
    Score programAll, pluginAll, aubioAll;
    bool loaded = true;
    for (const Class& c : MakeClasses()) {
        Score program, plugin, yin;
        std::size_t notes = 0;
        for (const Note& note : c.notes) {
            if (note.name.find(part) == std::string::npos)
                continue;
            ++notes;
            std::vector<float> signal = note.signal;
            signal.resize((signal.size() / kPitchBufferFrames + 1) * kPitchBufferFrames, 0.0f);
            const Score p = ScoreReadings(ProgramReadings(signal, loaded), note.f0, at);
            if (!loaded) {
                std::printf("CantorixPitch.so not found in %s\n", Paths::ExeDir().c_str());
                return 1;
            }
            const Score s = ScoreReadings(PluginReadings(signal), note.f0, at);
            program.Add(p);
            plugin.Add(s);
            Score a;
            if (!folder.empty() && WriteWav(folder + "/note.wav", note.signal)) {
                a = ScoreReadings(AubioReadings(folder + "/note.wav"), note.f0, at);
                yin.Add(a);
            }
            if (verbose) {
                std::printf("  %-26s", note.name.c_str());
                PrintScore(p);
                std::printf(" |");
                PrintScore(s);
                if (a.frames > 0) {
                    std::printf(" |");
                    PrintScore(a);
                }
                std::printf("\n");
            }
        }
        if (notes == 0)
            continue;
        std::printf("%-20s %6zu |", c.name.c_str(), notes);
        PrintScore(program);
        std::printf(" |");
        PrintScore(plugin);
        if (yin.frames > 0) {
            std::printf(" |");
            PrintScore(yin);
        }
        std::printf("\n");
        programAll.Add(program);
        pluginAll.Add(plugin);
        aubioAll.Add(yin);
    }
    std::printf("%-20s %6s |", "all", "");
    PrintScore(programAll);
    std::printf(" |");
    PrintScore(pluginAll);
    if (aubioAll.frames > 0) {
        std::printf(" |");
        PrintScore(aubioAll);
    }
    std::printf("\n");
    if (!folder.empty()) {
        std::remove((folder + "/note.wav").c_str());
        ::rmdir(folder.c_str());
    }
    return 0;
}
