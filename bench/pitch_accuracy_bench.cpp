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
// With --set DIR it scores the outside set instead: the WAV files that
// bench/pitch_outside_set.py wrote into DIR, each with its class, its
// truth and the spans to score from DIR/manifest.tsv, and prints both
// halves of the set (A and B) apart as well as together.
//
// Scored paths: the program's analysis (tAudioPitchDetect through the
// loaded CantorixPitch.so, per-block mode, as the exercise kernel calls it)
// and the plug-in's own selection (parameter 1); where aubio's `aubiopitch`
// is installed, aubio's YIN on the same audio written as WAV files, and
// where `praat` is installed, Praat's autocorrelation pitch (50 to 2200 Hz).
//
// Per class: the share of frames within 50 cents of the note (from 100 ms
// after its start to its end), the share an octave off, and the median time
// from the note's start to the first right reading; at the end, the CPU
// time each path takes per second of audio.
//
//   pitch_accuracy_bench [-v] [--no-tools] [--set DIR [-j N]] [part]
//                                      --no-tools scores only the program and
//                                      the plug-in
//                                      -j runs the outside tools on N threads
//                                      (their readings of the set are kept
//                                      beside its files for later runs)
//                                      -v prints every note with each path's
//                                      median reading (Hz) and its frames
//                                      without one; part keeps the
//                                      notes whose name contains it

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include <atomic>
#include <mutex>
#include <thread>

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
    Note() = default;
    Note(std::string n, double f, std::vector<float> s) : name(std::move(n)), f0(f), signal(std::move(s)) {}
    std::string name;
    double f0 = 0.0;
    std::vector<float> signal;
    // Where the note is scored (s); empty: from 100 ms after the tone's start to its end.
    std::vector<std::pair<double, double>> spans;
    std::string file;   // the set's WAV file, for the outside tools
    char half = 0;      // 'A' or 'B' in the outside set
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

Score ScoreReadings(const std::vector<Reading>& readings, const Note& note, const Placement& at)
{
    const double f0 = note.f0;
    std::vector<std::pair<double, double>> spans = note.spans;
    if (spans.empty())
        spans.push_back({at.silenceBefore / kRate + kSettleSeconds, (at.silenceBefore + at.toneFrames) / kRate});
    // The set's files, too, start their tone after the placement's silence.
    const double start = at.silenceBefore / kRate;
    const double end = spans.back().second;
    const auto scored = [&](double t) {
        for (const auto& span : spans)
            if (t >= span.first && t <= span.second)
                return true;
        return false;
    };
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
        if (!scored(r.time))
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

// Runs a tool (argument vector, no shell) with its standard output into
// the file `out` (or nowhere when empty); the CPU time of its process.
double RunTool(std::vector<std::string> args, const std::string& out)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.empty() ? "/dev/null" : out.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return 0.0;
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Pairs of numbers (time, frequency) from a tool's output, a word that is
// not a number reading as 0 (Praat's "--undefined--"); `late` is added to
// each time.
std::vector<Reading> ReadPairs(const std::string& path, double late)
{
    std::vector<Reading> readings;
    std::FILE* in = std::fopen(path.c_str(), "r");
    char time[64], value[64];
    while (in != nullptr && std::fscanf(in, "%63s %63s", time, value) == 2) {
        char* endTime = nullptr;
        char* endValue = nullptr;
        const double t = std::strtod(time, &endTime);
        const double f = std::strtod(value, &endValue);
        if (endTime != time)
            readings.push_back({t + late, endValue != value && f > 0.0 ? f : 0.0});
    }
    if (in != nullptr)
        std::fclose(in);
    return readings;
}

double g_praatCpu = 0.0;
std::mutex g_cpuLock;

// The outside tools' readings of a WAV file are kept beside it (".yin",
// ".praat"): they do not change between runs of the bench.
enum class Tool { Yin, Praat };

std::string CachePath(const std::string& wav, Tool tool)
{
    return wav + (tool == Tool::Yin ? ".yin" : ".praat");
}

void RunOutsideTool(Tool tool, const std::string& wav, const std::string& praatScript)
{
    // Written aside and renamed, so an interrupted run leaves no half file.
    const std::string cache = CachePath(wav, tool);
    const std::string partial = cache + ".part";
    const double cpu =
        tool == Tool::Yin
            ? RunTool({"aubiopitch", "-i", wav, "-p", "yin", "-r", "44100", "-B", "2048", "-H", "128"}, partial)
            : RunTool({"praat", "--run", praatScript, wav, partial}, {});
    std::rename(partial.c_str(), cache.c_str());
    std::lock_guard<std::mutex> hold(g_cpuLock);
    (tool == Tool::Yin ? g_aubioCpu : g_praatCpu) += cpu;
}

// aubiopitch's YIN: its time stamps mark the start of each hop, so the
// reading's audio ends one window later. Praat's pitch (autocorrelation,
// 50 to 2200 Hz, one reading per 128 samples): its times are the centres
// of its 60 ms windows.
std::vector<Reading> ToolReadings(Tool tool, const std::string& wav, const std::string& praatScript, bool keep)
{
    const std::string cache = CachePath(wav, tool);
    if (::access(cache.c_str(), R_OK) != 0)
        RunOutsideTool(tool, wav, praatScript);
    std::vector<Reading> readings = ReadPairs(cache, tool == Tool::Yin ? 2048 / kRate : 0.030);
    if (!keep)
        std::remove(cache.c_str());
    return readings;
}

// Fills the tools' readings of the set's files that have none yet, on
// `jobs` threads, each running one tool process at a time.
void FillToolCaches(const std::vector<std::string>& wavs, bool aubio, bool praat, const std::string& praatScript,
                    int jobs)
{
    std::vector<std::pair<Tool, std::string>> work;
    for (const std::string& wav : wavs)
        for (Tool tool : {Tool::Yin, Tool::Praat})
            if (((tool == Tool::Yin && aubio) || (tool == Tool::Praat && praat)) &&
                ::access(CachePath(wav, tool).c_str(), R_OK) != 0)
                work.push_back({tool, wav});
    std::atomic<std::size_t> next{0};
    std::vector<std::thread> threads;
    for (int j = 0; j < std::max(1, jobs); ++j)
        threads.emplace_back([&] {
            for (std::size_t k = next++; k < work.size(); k = next++)
                RunOutsideTool(work[k].first, work[k].second, praatScript);
        });
    for (std::thread& t : threads)
        t.join();
}

bool WritePraatScript(const std::string& path)
{
    std::FILE* f = std::fopen(path.c_str(), "w");
    if (f == nullptr)
        return false;
    std::fputs("form Pitch\n  sentence In\n  sentence Out\nendform\n"
                "sound = Read from file: in$\n"
                "pitch = To Pitch: 128 / 44100, 50, 2200\n"
                "n = Get number of frames\n"
                "writeFile: out$, \"\"\n"
                "for i to n\n"
                "  t = Get time from frame number: i\n"
                "  f = Get value in frame: i, \"Hertz\"\n"
                "  appendFileLine: out$, fixed$(t, 5), \" \", f\n"
                "endfor\n",
                f);
    return std::fclose(f) == 0;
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
        std::printf(" %7s %4s", "-", "");
        return;
    }
    std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
    // and the frames that read no pitch at all
    std::printf(" %7.1f %4d", v[v.size() / 2], s.frames - static_cast<int>(s.readings.size()));
}

// A 16-bit mono WAV file at 44.1 kHz; empty when it is not one.
std::vector<float> ReadWav(const std::string& path)
{
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr)
        return {};
    std::vector<unsigned char> bytes;
    unsigned char chunk[65536];
    std::size_t n = 0;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0)
        bytes.insert(bytes.end(), chunk, chunk + n);
    std::fclose(f);
    const auto u32 = [&](std::size_t at) {
        return static_cast<uint32_t>(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | bytes[at + 3] << 24);
    };
    std::vector<float> signal;
    bool format = false;
    for (std::size_t at = 12; at + 8 <= bytes.size();) {
        const std::string tag(bytes.begin() + static_cast<long>(at), bytes.begin() + static_cast<long>(at + 4));
        const uint32_t size = u32(at + 4);
        if (at + 8 + size > bytes.size())
            break;
        if (tag == "fmt ")
            format = size >= 16 && (bytes[at + 8] | bytes[at + 9] << 8) == 1 && (bytes[at + 10] | bytes[at + 11] << 8) == 1 &&
                     u32(at + 12) == static_cast<uint32_t>(kRate) && (bytes[at + 22] | bytes[at + 23] << 8) == 16;
        if (tag == "data" && format)
            for (uint32_t k = 0; k + 1 < size; k += 2)
                signal.push_back(static_cast<int16_t>(bytes[at + 8 + k] | bytes[at + 9 + k] << 8) / 32768.0f);
        at += 8 + size + (size & 1);
    }
    return signal;
}

// The outside set: its manifest's rows (file, class, truth Hz, half, spans
// "start-end,...", name), classes in the order they first appear.
std::vector<Class> LoadSet(const std::string& folder)
{
    std::vector<Class> classes;
    std::FILE* f = std::fopen((folder + "/manifest.tsv").c_str(), "r");
    if (f == nullptr) {
        std::printf("no %s/manifest.tsv: run bench/pitch_outside_set.py %s first\n", folder.c_str(), folder.c_str());
        return classes;
    }
    char line[4096];
    while (std::fgets(line, sizeof line, f) != nullptr) {
        std::vector<std::string> fields;
        std::string field;
        for (const char* c = line; *c != 0 && *c != '\n'; ++c)
            if (*c == '\t') {
                fields.push_back(field);
                field.clear();
            } else {
                field += *c;
            }
        fields.push_back(field);
        if (fields.size() < 6)
            continue;
        Note note;
        note.file = folder + "/" + fields[0];
        note.f0 = std::atof(fields[2].c_str());
        note.half = fields[3].empty() ? 0 : fields[3][0];
        note.name = fields[5];
        for (std::size_t at = 0; at < fields[4].size();) {
            double a = 0.0, b = 0.0;
            if (std::sscanf(fields[4].c_str() + at, "%lf-%lf", &a, &b) == 2)
                note.spans.push_back({a, b});
            const std::size_t comma = fields[4].find(',', at);
            at = comma == std::string::npos ? fields[4].size() : comma + 1;
        }
        note.signal = ReadWav(note.file);
        if (note.signal.empty() || note.spans.empty() || !(note.f0 > 0.0))
            continue;
        auto c = std::find_if(classes.begin(), classes.end(), [&](const Class& k) { return k.name == fields[1]; });
        if (c == classes.end()) {
            classes.push_back({fields[1], {}});
            c = classes.end() - 1;
        }
        c->notes.push_back(std::move(note));
    }
    std::fclose(f);
    return classes;
}

// The four paths' scores of one class, half or set.
struct PathScores {
    Score program, plugin, yin, praat;
    void Add(const PathScores& o)
    {
        program.Add(o.program);
        plugin.Add(o.plugin);
        yin.Add(o.yin);
        praat.Add(o.praat);
    }
};

void PrintRow(const char* name, const std::string& notes, const PathScores& s)
{
    std::printf("%-30s %6s |", name, notes.c_str());
    PrintScore(s.program);
    std::printf(" |");
    PrintScore(s.plugin);
    if (s.yin.frames > 0) {
        std::printf(" |");
        PrintScore(s.yin);
    }
    if (s.praat.frames > 0) {
        std::printf(" |");
        PrintScore(s.praat);
    }
    std::printf("\n");
}

}  // namespace

int main(int argc, char** argv)
{
    bool verbose = false;
    int jobs = 1;
    bool tools = true;
    std::string part, set;
    for (int a = 1; a < argc; ++a) {
        if (std::strcmp(argv[a], "-v") == 0)
            verbose = true;
        else if (std::strcmp(argv[a], "--set") == 0 && a + 1 < argc)
            set = argv[++a];
        else if (std::strcmp(argv[a], "--no-tools") == 0)
            tools = false;
        else if (std::strcmp(argv[a], "-j") == 0 && a + 1 < argc)
            jobs = std::atoi(argv[++a]);
        else
            part = argv[a];
    }
    const bool aubio = tools && OnPath("aubiopitch");
    const bool praat = tools && OnPath("praat");
    std::string folder;
    if (aubio || praat) {
        char pattern[] = "/tmp/pitch_accuracy_XXXXXX";
        if (::mkdtemp(pattern) != nullptr)
            folder = pattern;
    }
    const std::string praatScript = folder + "/pitch.praat";
    const bool usePraat = praat && !folder.empty() && WritePraatScript(praatScript);
    const std::vector<Class> classes = set.empty() ? MakeClasses() : LoadSet(set);
    if (!set.empty()) {
        std::vector<std::string> wavs;
        for (const Class& c : classes)
            for (const Note& note : c.notes)
                if (note.name.find(part) != std::string::npos)
                    wavs.push_back(note.file);
        FillToolCaches(wavs, aubio, usePraat, praatScript, jobs);
    }
    const Placement at;
    std::printf("Frames within 50 cents, frames an octave off, median time to the first right reading\n");
    std::printf("%-30s %6s | %-26s | %-26s | %-26s | %s\n", "class", "notes", "program", "plug-in selection",
                aubio ? "aubio yin" : "(aubio-tools not installed)", usePraat ? "Praat" : "(praat not installed)");
    PathScores all, halves[2];
    bool loaded = true;
    double audioSeconds = 0.0, programCpu = 0.0, pluginCpu = 0.0;
    for (const Class& c : classes) {
        PathScores scores;
        std::size_t notes = 0;
        for (const Note& note : c.notes) {
            if (note.name.find(part) == std::string::npos)
                continue;
            ++notes;
            std::vector<float> signal = note.signal;
            signal.resize((signal.size() / kPitchBufferFrames + 1) * kPitchBufferFrames, 0.0f);
            audioSeconds += static_cast<double>(signal.size()) / kRate;
            PathScores one;
            double started = ThreadCpuSeconds();
            const std::vector<Reading> programReadings = ProgramReadings(signal, loaded);
            programCpu += ThreadCpuSeconds() - started;
            one.program = ScoreReadings(programReadings, note, at);
            if (!loaded) {
                std::printf("CantorixPitch.so not found in %s\n", Paths::ExeDir().c_str());
                return 1;
            }
            started = ThreadCpuSeconds();
            const std::vector<Reading> pluginReadings = PluginReadings(signal);
            pluginCpu += ThreadCpuSeconds() - started;
            one.plugin = ScoreReadings(pluginReadings, note, at);
            std::string wav = note.file;
            if (wav.empty() && !folder.empty() && WriteWav(folder + "/note.wav", note.signal))
                wav = folder + "/note.wav";
            const bool keep = !note.file.empty();
            if (aubio && !wav.empty())
                one.yin = ScoreReadings(ToolReadings(Tool::Yin, wav, praatScript, keep), note, at);
            if (usePraat && !wav.empty())
                one.praat = ScoreReadings(ToolReadings(Tool::Praat, wav, praatScript, keep), note, at);
            scores.Add(one);
            if (note.half == 'A' || note.half == 'B')
                halves[note.half - 'A'].Add(one);
            if (verbose) {
                std::printf("  %-26s", note.name.c_str());
                for (const Score* s : {&one.program, &one.plugin, &one.yin, &one.praat}) {
                    if (s != &one.program && s->frames == 0)
                        continue;
                    if (s != &one.program)
                        std::printf(" |");
                    PrintScore(*s);
                    PrintMedianReading(*s);
                }
                std::printf("\n");
            }
        }
        if (notes == 0)
            continue;
        PrintRow(c.name.c_str(), std::to_string(notes), scores);
        all.Add(scores);
    }
    if (halves[0].program.frames > 0 && halves[1].program.frames > 0) {
        PrintRow("all, half A", "", halves[0]);
        PrintRow("all, half B", "", halves[1]);
    }
    PrintRow("all", "", all);
    if (audioSeconds > 0.0) {
        std::printf("CPU per second of audio: program %.1f ms, plug-in selection %.1f ms", 1000.0 * programCpu / audioSeconds,
                    1000.0 * pluginCpu / audioSeconds);
        if (g_aubioCpu > 0.0)
            std::printf(", aubio yin %.1f ms", 1000.0 * g_aubioCpu / audioSeconds);
        if (g_praatCpu > 0.0)
            std::printf(", Praat %.1f ms", 1000.0 * g_praatCpu / audioSeconds);
        std::printf(" (the tools' whole processes; none for readings kept from an earlier run)\n");
    }
    if (!folder.empty()) {
        std::remove((folder + "/note.wav").c_str());
        std::remove(praatScript.c_str());
        ::rmdir(folder.c_str());
    }
    return 0;
}
