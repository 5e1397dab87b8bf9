// How well sung and played notes are read, on test audio made here: sung
// vowels from a formant synthesizer (male and female, a/i/u, with and
// without vibrato) from 80 to 1000 Hz, instrument-like tones with weak
// fundamentals, sung vowels in noise at 20 and 10 dB, additive tones whose
// octave partials stand 17 dB above their fundamental (as an organ pipe's)
// and sawtooth tones, clean and in noise, and, where the General MIDI
// SoundFont is installed, FluidSynth renders of its brass, reed, organ and
// string presets across their ranges, clean and in 20 and 10 dB noise; each
// note with silence before and after. A render is scored against the pitch
// it sounds: the key's, or an octave or two below where the preset's stops
// sound there (the render then repeats only after two or four key periods);
// a key the preset has no sample for is left out.
//
// Scored paths: the program's analysis (tAudioPitchDetect through the
// loaded CantorixPitch.so, per-block mode, as the exercise kernel calls it)
// and the plug-in's own selection (parameter 1); where aubio's `aubiopitch`
// is installed, aubio's YIN on the same audio written as WAV files.
//
// Per class: the share of frames within 50 cents of the note (from 100 ms
// after its start to its end), the share an octave off, and the median time
// from the note's start to the first right reading; at the end, the CPU
// time each path takes per second of audio.
//
//   pitch_accuracy_bench [-v] [part]   -v prints every note with each path's
//                                      median reading (Hz); part keeps the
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
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <fluidsynth.h>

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
const char* kGmSoundFont = "/usr/share/sounds/sf2/FluidR3_GM.sf2";

// CPU seconds of this thread, and of the waited-for children (aubio).
double ThreadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + t.tv_nsec / 1e9;
}
double g_aubioCpu = 0.0;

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
    std::vector<double> readings;     // the non-zero readings scored, for -v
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
        if (r.frequency > 0.0)
            s.readings.push_back(r.frequency);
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
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    g_aubioCpu += static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
                  + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    return readings;
}

std::string Hz(double f)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", f);
    return text;
}

void AddToneClasses(std::vector<Class>& classes);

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
    AddToneClasses(classes);
    return classes;
}

// Partials k = 1.. with the given amplitudes, fixed unequal start phases.
std::vector<double> Additive(double f0, int frames, double (*amplitude)(int k))
{
    std::vector<double> tone(static_cast<std::size_t>(frames), 0.0);
    for (int k = 1; k * f0 < 0.45 * kRate && k <= 60; ++k) {
        const double a = amplitude(k);
        const double w = 2.0 * M_PI * k * f0 / kRate;
        const double phase0 = 0.37 * k * k;
        for (int i = 0; i < frames; ++i)
            tone[static_cast<std::size_t>(i)] += a * std::sin(w * i + phase0);
    }
    return tone;
}

// An organ pipe's spectrum: the octave partials 2, 4 and 8 stand 17 dB
// above the fundamental, the others fall off.
double OctavePartials(int k)
{
    const double fundamental = std::pow(10.0, -17.0 / 20.0);
    if (k == 1)
        return fundamental;
    if (k == 2 || k == 4 || k == 8)
        return 1.0 / std::sqrt(static_cast<double>(k) / 2.0);
    return 0.3 * fundamental / k;
}

double Sawtooth(int k) { return 1.0 / k; }

double MidiHz(int note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }

// One note of a General MIDI preset rendered by FluidSynth (mono, the mean
// of both channels), held for the tone's length.
std::vector<double> Rendered(fluid_synth_t* synth, int program, int note, int frames)
{
    fluid_synth_program_change(synth, 0, program);
    fluid_synth_noteon(synth, 0, note, 100);
    std::vector<float> left(static_cast<std::size_t>(frames)), right(static_cast<std::size_t>(frames));
    fluid_synth_write_float(synth, frames, left.data(), 0, 1, right.data(), 0, 1);
    fluid_synth_noteoff(synth, 0, note);
    // Let the release die away before the next note.
    std::vector<float> tail(44100);
    fluid_synth_all_sounds_off(synth, 0);
    fluid_synth_write_float(synth, 4410, tail.data(), 0, 1, tail.data(), 0, 1);
    std::vector<double> tone(static_cast<std::size_t>(frames));
    for (int i = 0; i < frames; ++i)
        tone[static_cast<std::size_t>(i)] = 0.5 * (left[static_cast<std::size_t>(i)] + right[static_cast<std::size_t>(i)]);
    return tone;
}

// x[at - lag] for a fractional lag (Hann-windowed sinc over 16 samples).
double Delayed(const std::vector<double>& x, int at, double lag)
{
    const double position = at - lag;
    const int base = static_cast<int>(std::floor(position));
    const double frac = position - base;
    double sum = 0.0;
    for (int k = -7; k <= 8; ++k) {
        const double t = k - frac;
        const double sinc = std::fabs(t) < 1e-9 ? 1.0 : std::sin(M_PI * t) / (M_PI * t);
        sum += x[static_cast<std::size_t>(base + k)] * sinc * (0.5 + 0.5 * std::cos(M_PI * t / 8.0));
    }
    return sum;
}

// How far the middle of a tone is from repeating after `lag` samples, the
// best lag within 30 cents of it: 0 for a perfect repeat, 1 for none.
double RepeatMisfit(const std::vector<double>& tone, double lag)
{
    const int window = 8192;
    const int from = static_cast<int>(tone.size()) / 2 - window / 2;
    if (from < lag + 16)
        return 1.0;
    double best = 1.0;
    for (double l = lag * std::pow(2.0, -30.0 / 1200.0); l <= lag * std::pow(2.0, 30.0 / 1200.0); l += 0.25) {
        double diff = 0.0, energy = 0.0;
        for (int n = from; n < from + window; n += 2) {
            const double a = tone[static_cast<std::size_t>(n)];
            const double b = Delayed(tone, n, l);
            diff += (a - b) * (a - b);
            energy += a * a + b * b;
        }
        if (energy > 0.0)
            best = std::min(best, diff / energy);
    }
    return best;
}

// The pitch a render sounds: the key's, or one or two octaves below it when
// the render repeats only after two or four of the key's periods (FluidR3's
// drawbar organ sounds two octaves below its keys, its church organ one on
// some keys). 0 for a silent render (a key outside the preset's samples).
double SoundingFrequency(const std::vector<double>& tone, double key)
{
    double largest = 0.0;
    for (double v : tone)
        largest = std::fmax(largest, std::fabs(v));
    if (largest < 1e-4)
        return 0.0;
    constexpr double kRepeats = 0.05;
    for (int k : {1, 2, 4})
        if (RepeatMisfit(tone, k * kRate / key) < kRepeats)
            return key / k;
    return key;
}

void AddToneClasses(std::vector<Class>& classes)
{
    const Placement at;
    const double snrs[] = {kInf, 20.0, 10.0};
    const char* suffix[] = {"", ", 20 dB noise", ", 10 dB noise"};
    const double organFreqs[] = {65.4, 98.0, 130.8, 196.0, 261.6, 392.0, 523.3, 784.0};
    const double sawFreqs[] = {110.0, 220.0, 440.0, 880.0, 1318.5};
    for (int n = 0; n < 3; ++n) {
        Class octave{std::string("octave partials") + suffix[n], {}};
        for (double f : organFreqs)
            octave.notes.push_back({"octave partials " + Hz(f), f,
                                    PitchVoices::Place(Additive(f, at.toneFrames, OctavePartials), at, 0.5, snrs[n],
                                                       kRate, 4242 + static_cast<uint32_t>(f))});
        classes.push_back(std::move(octave));
        Class saw{std::string("sawtooth") + suffix[n], {}};
        for (double f : sawFreqs)
            saw.notes.push_back({"sawtooth " + Hz(f), f,
                                 PitchVoices::Place(Additive(f, at.toneFrames, Sawtooth), at, 0.5, snrs[n], kRate,
                                                    5151 + static_cast<uint32_t>(f))});
        classes.push_back(std::move(saw));
    }
    if (::access(kGmSoundFont, R_OK) != 0) {
        std::printf("(%s not installed: no General MIDI renders)\n", kGmSoundFont);
        return;
    }
    struct Preset {
        const char* name;
        int program;
        int low, high;   // MIDI notes of its range
    };
    struct Family {
        const char* name;
        std::vector<Preset> presets;
    };
    const Family families[] = {
        {"GM brass", {{"trumpet", 56, 55, 82}, {"trombone", 57, 40, 72}, {"tuba", 58, 28, 58}, {"horn", 60, 41, 77}}},
        {"GM reed", {{"alto sax", 65, 49, 81}, {"oboe", 68, 58, 91}, {"bassoon", 70, 34, 72}, {"clarinet", 71, 50, 89}}},
        {"GM organ", {{"drawbar organ", 16, 36, 96}, {"church organ", 19, 24, 96}, {"reed organ", 20, 36, 89}}},
        {"GM strings", {{"violin", 40, 55, 96}, {"viola", 41, 48, 84}, {"cello", 42, 36, 76}, {"contrabass", 43, 28, 60}}},
    };
    fluid_settings_t* settings = new_fluid_settings();
    fluid_settings_setnum(settings, "synth.sample-rate", kRate);
    fluid_settings_setint(settings, "synth.reverb.active", 0);
    fluid_settings_setint(settings, "synth.chorus.active", 0);
    fluid_synth_t* synth = new_fluid_synth(settings);
    if (fluid_synth_sfload(synth, kGmSoundFont, 1) >= 0) {
        for (int n = 0; n < 3; ++n)
            for (const Family& family : families) {
                Class c{std::string(family.name) + suffix[n], {}};
                for (const Preset& preset : family.presets)
                    for (int i = 0; i < 4; ++i) {
                        const int note = preset.low + (preset.high - preset.low) * i / 3;
                        const double key = MidiHz(note);
                        std::vector<double> tone = Rendered(synth, preset.program, note, at.toneFrames);
                        const double f = SoundingFrequency(tone, key);
                        std::string name = std::string(preset.name) + " " + Hz(key);
                        if (f == 0.0) {
                            if (n == 0)
                                std::printf("(%s is silent in the SoundFont: left out)\n", name.c_str());
                            continue;
                        }
                        if (f != key)
                            name += " sounds " + Hz(f);
                        c.notes.push_back({name, f,
                                           PitchVoices::Place(std::move(tone), at, 0.5, snrs[n], kRate,
                                                              6161 + static_cast<uint32_t>(note))});
                    }
                classes.push_back(std::move(c));
            }
    }
    delete_fluid_synth(synth);
    delete_fluid_settings(settings);
}

void PrintScore(const Score& s)
{
    std::printf(" %6.1f%% %5.1f%% %5.0f ms", s.Share(), s.OctaveShare(), s.MedianFirstMs());
}

// The median of a note's readings (-v): what a path hears where it is wrong.
void PrintMedianReading(const Score& s)
{
    std::vector<double> v = s.readings;
    if (v.empty()) {
        std::printf(" %7s", "-");
        return;
    }
    std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
    std::printf(" %7.1f", v[v.size() / 2]);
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
    std::printf("%-30s %6s | %-26s | %-26s | %s\n", "class", "notes", "program", "plug-in selection",
                aubio ? "aubio yin" : "(aubio-tools not installed)");
    Score programAll, pluginAll, aubioAll;
    bool loaded = true;
    double audioSeconds = 0.0, programCpu = 0.0, pluginCpu = 0.0;
    for (const Class& c : MakeClasses()) {
        Score program, plugin, yin;
        std::size_t notes = 0;
        for (const Note& note : c.notes) {
            if (note.name.find(part) == std::string::npos)
                continue;
            ++notes;
            std::vector<float> signal = note.signal;
            signal.resize((signal.size() / kPitchBufferFrames + 1) * kPitchBufferFrames, 0.0f);
            audioSeconds += static_cast<double>(signal.size()) / kRate;
            double started = ThreadCpuSeconds();
            const std::vector<Reading> programReadings = ProgramReadings(signal, loaded);
            programCpu += ThreadCpuSeconds() - started;
            const Score p = ScoreReadings(programReadings, note.f0, at);
            if (!loaded) {
                std::printf("CantorixPitch.so not found in %s\n", Paths::ExeDir().c_str());
                return 1;
            }
            started = ThreadCpuSeconds();
            const std::vector<Reading> pluginReadings = PluginReadings(signal);
            pluginCpu += ThreadCpuSeconds() - started;
            const Score s = ScoreReadings(pluginReadings, note.f0, at);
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
                PrintMedianReading(p);
                std::printf(" |");
                PrintScore(s);
                PrintMedianReading(s);
                if (a.frames > 0) {
                    std::printf(" |");
                    PrintScore(a);
                    PrintMedianReading(a);
                }
                std::printf("\n");
            }
        }
        if (notes == 0)
            continue;
        std::printf("%-30s %6zu |", c.name.c_str(), notes);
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
    std::printf("%-30s %6s |", "all", "");
    PrintScore(programAll);
    std::printf(" |");
    PrintScore(pluginAll);
    if (aubioAll.frames > 0) {
        std::printf(" |");
        PrintScore(aubioAll);
    }
    std::printf("\n");
    if (audioSeconds > 0.0) {
        std::printf("CPU per second of audio: program %.1f ms, plug-in selection %.1f ms", 1000.0 * programCpu / audioSeconds,
                    1000.0 * pluginCpu / audioSeconds);
        if (aubioAll.frames > 0)
            std::printf(", aubio yin %.1f ms (its whole process)", 1000.0 * g_aubioCpu / audioSeconds);
        std::printf("\n");
    }
    if (!folder.empty()) {
        std::remove((folder + "/note.wav").c_str());
        ::rmdir(folder.c_str());
    }
    return 0;
}
