// The six areas answered by voice and by claps, end to end in the real
// program: the home screen, Begin, New Question, then the answer through the
// audio input layer fed from WAV files the test makes (tones at the
// question's pitches, noise bursts at the rhythm's onsets) and the real pitch
// plug-in and onset detection, or through the staff where that is the area's
// input. One question right and one wrong; the score, the feedback text, the
// marks on the staff and the user's results file are checked.
//
// The program runs on a clock the test drives: every millisecond the timer
// queue's due events run, and a microphone buffer is fed when its 2048
// frames have passed, so beats and claps carry exact times and nothing waits.

#include "shell/ui/realprogram.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "audio/audioinput.h"
#include "audio/midiplayer.h"
#include "audio/wavfile.h"
#include "platform/langtexts.h"
#include "core/dialoghelpers.h"
#include "core/maintimer.h"
#include "core/ui/qtmaintimer.h"
#include "core/results.h"
#include "core/programsettings.h"
#include "core/tests/fake_dialog_host.h"
#include "core/timerthread.h"
#include "audio/midiout.h"
#include "audio/soundfont.h"
#include "setups/exsetups.h"
#include "exercises/chordprogid.h"
#include "music/chordvoices.h"
#include "exercises/exbases.h"
#include "exercises/intervalsing.h"
#include "exercises/tonesid.h"
#include "exercises/kernel.h"
#include "exercises/meloimit.h"
#include "exercises/meloread.h"
#include "exercises/evaluators.h"
#include "exercises/realtime.h"
#include "exercises/rhythmcorrection.h"
#include "instruments/ui/skinbutton.h"
#include "instruments/ui/piano.h"
#include "instruments/ui/staff.h"
#include "music/rhythm.h"
#include "music/editvoice.h"
#include "exercises/rhythmimitation.h"
#include "exercises/rhythmreading.h"
#include "music/realtimelists.h"
#include "music/timesig.h"
#include "music/voicelists.h"
#include "platform/audiodevice.h"
#include "platform/clock.h"
#include "core/streams.h"
#include "platform/messages.h"
#include "platform/midiports.h"
#include "platform/paths.h"
#include "platform/tests/temp_folder.h"
#include "platform/wavinput.h"
#include "shell/ui/cantorixmain.h"
#include "shell/ui/tests/listener_run.h"
#include "shell/ui/tests/program_run.h"
#include "shell/ui/tests/test_app.h"

namespace {

constexpr double kFramesPerMs = kMicSampleRate / 1000.0;

// ---- the clock and the microphone

// The program's clock: moved by the driver while the test runs; free again
// (real time from where it stood) once the windows are closing, so the
// shut-down's own waits end.
class tDrivenClock final : public IClock {
public:
    std::uint32_t NowMs() const override
    {
        if (!m_free.load())
            return m_now.load();
        return (m_now.load() + (MilliClockOf(MonotonicMicroseconds()) - m_freedAt.load())) & kMilliClockMask;
    }
    std::uint32_t Driven() const { return m_now.load(); }
    void Step() { m_now.store(m_now.load() + 1); }
    void Free()
    {
        m_freedAt.store(MilliClockOf(MonotonicMicroseconds()));
        m_free.store(true);
    }

private:
    std::atomic<std::uint32_t> m_now{100000};
    std::atomic<bool> m_free{false};
    std::atomic<std::uint32_t> m_freedAt{0};
};

// The test's tick is the only one to run the timer events on the driven clock:
// the program's timer thread, woken in real time, could take an event off
// during a burst of driven milliseconds and run it a few of them late.
void TakeOverTimerEvents()
{
    if (TimerThread != nullptr)
        TimerThread->Terminate();
}

// The program's main-thread timers on the same clock: each counts from its
// last restart and ticks when the driven time has passed its interval.
class tDrivenTimers {
public:
    explicit tDrivenTimers(const tDrivenClock& clock) : m_clock(clock)
    {
        m_previous = MainTimers::SetMaker([this] { return std::make_unique<tTimer>(*this); });
    }
    ~tDrivenTimers() { MainTimers::SetMaker(m_previous); }

    // Ticks every timer that is due now; a handler may make, change or free timers.
    void Tick()
    {
        const std::uint32_t now = m_clock.Driven();
        const std::vector<tTimer*> timers = m_timers;
        for (tTimer* timer : timers)
            if (std::find(m_timers.begin(), m_timers.end(), timer) != m_timers.end() && timer->Due(now))
                timer->Tick(now);
    }

private:
    class tTimer final : public TMainTimer {
    public:
        explicit tTimer(tDrivenTimers& pool) : m_pool(pool)
        {
            m_pool.m_timers.push_back(this);
            m_start = m_pool.m_clock.Driven();
        }
        ~tTimer() override { std::erase(m_pool.m_timers, this); }
        bool Due(std::uint32_t now) const { return Running() && now - m_start >= static_cast<std::uint32_t>(Interval()); }
        void Tick(std::uint32_t now)
        {
            m_start = now;
            Fire();   // may free this timer
        }

    protected:
        void Restart() override { m_start = m_pool.m_clock.Driven(); }

    private:
        tDrivenTimers& m_pool;
        std::uint32_t m_start = 0;
    };

    const tDrivenClock& m_clock;
    std::vector<tTimer*> m_timers;
    MainTimers::TMaker m_previous;
};

// Sound out through the null device, sound in from the WAV input.
class tTestAudio final : public AudioDevice::IAudioBackend {
public:
    std::string Name() const override { return out.Name(); }   // as the null sound system
    std::vector<AudioDevice::tDeviceInfo> ListDevices() override
    {
        std::vector<AudioDevice::tDeviceInfo> all = out.ListDevices();
        for (const AudioDevice::tDeviceInfo& d : in.ListDevices()) {
            all.push_back(d);
            all.back().id = d.id + 100;
        }
        return all;
    }
    std::unique_ptr<AudioDevice::OutputStream> OpenOutput(int deviceId, const AudioDevice::tStreamFormat& format,
                                                          AudioDevice::RenderCallback render) override
    {
        return out.OpenOutput(deviceId >= 100 ? 0 : deviceId, format, std::move(render));
    }
    std::unique_ptr<AudioDevice::InputStream> OpenInput(int deviceId, const AudioDevice::tStreamFormat& format,
                                                        AudioDevice::CaptureCallback capture) override
    {
        auto stream = in.OpenInput(deviceId >= 100 ? deviceId - 100 : deviceId, format, std::move(capture));
        if (stream == nullptr || deviceDelayMs < 0)
            return stream;
        return std::make_unique<tDelayedInput>(std::move(stream), kMicBufferMs + deviceDelayMs);
    }

    AudioDevice::NullBackend out;
    AudioDevice::WavInputBackend in;
    // A device that hands each buffer on this much after its last frame and
    // reports its first frame's age (the buffer and the delay), as ALSA's
    // PortAudio streams do; negative: the WAV input as it is.
    int deviceDelayMs = -1;

private:
    class tDelayedInput final : public AudioDevice::InputStream {
    public:
        tDelayedInput(std::unique_ptr<AudioDevice::InputStream> inner, double reportedMs)
            : m_inner(std::move(inner)), m_reportedMs(reportedMs)
        {
        }
        bool Start() override { return m_inner->Start(); }
        void Stop() override { m_inner->Stop(); }
        bool IsRunning() const override { return m_inner->IsRunning(); }
        double InputLatencyMs() const override { return m_reportedMs; }

    private:
        std::unique_ptr<AudioDevice::InputStream> m_inner;
        double m_reportedMs;
    };
};

// What reaches the microphone: sounds placed at clock times, fed buffer by
// buffer as the clock passes their end.
class tMicrophoneTape {
public:
    explicit tMicrophoneTape(tTestAudio& audio) : m_audio(audio) {}

    // Places the samples of a WAV file so that its first frame sounds at atMs.
    void Place(std::uint32_t atMs, const std::vector<std::int16_t>& samples) { m_sounds.push_back({atMs, samples}); }
    void Clear() { m_sounds.clear(); }

    // Called each driven millisecond.
    void Feed(std::uint32_t nowMs)
    {
        const std::size_t opened = m_audio.in.openedDevices.size();
        if (opened != m_opened) {   // a new input stream: its first buffer starts now
            m_opened = opened;
            m_streamStart = nowMs;
            m_fed = 0;
        }
        if (m_opened == 0)
            return;
        const double end = (m_fed + kMicBufferFrames) / kFramesPerMs + std::max(0, m_audio.deviceDelayMs);
        if (nowMs - m_streamStart < end)
            return;
        std::vector<std::int16_t> block(kMicBufferFrames, 0);
        for (const tSound& sound : m_sounds) {
            const double first = (static_cast<double>(sound.at) - m_streamStart) * kFramesPerMs;
            for (int f = 0; f < kMicBufferFrames; ++f) {
                const double at = static_cast<double>(m_fed + f) - first;
                if (at >= 0 && at < sound.samples.size()) {
                    const int v = block[f] + sound.samples[static_cast<std::size_t>(at)];
                    block[f] = static_cast<std::int16_t>(std::clamp(v, -32768, 32767));
                }
            }
        }
        m_audio.in.AppendSamples(block);
        m_fed += kMicBufferFrames;
        (void)m_audio.in.Pump(1);
    }

private:
    struct tSound {
        std::uint32_t at;
        std::vector<std::int16_t> samples;
    };
    tTestAudio& m_audio;
    std::vector<tSound> m_sounds;
    std::size_t m_opened = 0;
    std::uint32_t m_streamStart = 0;
    std::uint64_t m_fed = 0;
};

// A take written as a WAV file and read back as the WAV input reads files.
std::vector<std::int16_t> ThroughWavFile(const std::vector<std::int16_t>& samples, const std::string& name)
{
    const std::string path = Paths::PrivateTempDir() + name + ".wav";
    {
        tSoundObject sound;
        sound.channels.push_back(samples);
        sound.valid = true;
        auto file = tFileStream::Create(path);
        if (!file || !WavFile::WriteWav(*file, sound))
            return {};
    }
    std::vector<std::int16_t> read;
    (void)AudioInputFiles::LoadWavSamples(path, read);
    std::filesystem::remove(path);
    return read;
}

// Claps: a 20 ms noise burst at each onset (ms from the take's start).
std::vector<std::int16_t> ClapTake(const std::vector<double>& onsets)
{
    const double last = onsets.empty() ? 0 : onsets.back();
    std::vector<std::int16_t> samples(static_cast<std::size_t>((last + 200) * kFramesPerMs), 0);
    std::mt19937 noise(7);
    std::uniform_int_distribution<int> amplitude(-20000, 20000);
    for (double onset : onsets) {
        const auto first = static_cast<std::size_t>(onset * kFramesPerMs);
        for (std::size_t i = 0; i < static_cast<std::size_t>(20 * kFramesPerMs) && first + i < samples.size(); ++i)
            samples[first + i] = static_cast<std::int16_t>(amplitude(noise));
    }
    return ThroughWavFile(samples, "claps");
}

// Sung tones: {pitch, start ms, end ms} from the take's start; a voice-like
// tone with two overtones.
struct tSungTone {
    int pitch;
    double startMs;
    double endMs;
};
std::vector<std::int16_t> SungTake(const std::vector<tSungTone>& tones)
{
    double last = 0;
    for (const tSungTone& t : tones)
        last = std::max(last, t.endMs);
    std::vector<std::int16_t> samples(static_cast<std::size_t>(last * kFramesPerMs), 0);
    for (const tSungTone& t : tones) {
        const double hz = 440.0 * std::pow(2.0, (t.pitch - 69) / 12.0);
        const auto first = static_cast<std::size_t>(t.startMs * kFramesPerMs);
        const auto end = std::min(samples.size(), static_cast<std::size_t>(t.endMs * kFramesPerMs));
        for (std::size_t i = first; i < end; ++i) {
            const double x = 2.0 * M_PI * hz * static_cast<double>(i - first) / kMicSampleRate;
            samples[i] = static_cast<std::int16_t>(9000.0 * std::sin(x) + 2500.0 * std::sin(2 * x) + 1000.0 * std::sin(3 * x));
        }
    }
    return ThroughWavFile(samples, "sung");
}

// ---- the player's beats, seen as they are posted

struct tBeat {
    std::uint32_t playback;
    std::uint32_t time;
    int value;
};

class tBeatSpy final : public Messages::IMessagePoster {
public:
    explicit tBeatSpy(Messages::IMessagePoster& inner) : m_inner(inner) {}
    bool Post(Messages::IMessageReceiver* receiver, unsigned message, std::intptr_t wParam, std::intptr_t lParam) override
    {
        if (message == WM_PLAYEREVENT) {
            const MIDIPlayer::tPlayerMessage decoded = MIDIPlayer::DecodePlayerMessage(MIDIPlayer::PlayerMessageOf(lParam));
            std::lock_guard guard(m_lock);
            if (decoded.kind >= 1 && decoded.kind <= 14)   // an exercise's beat or end
                m_beats.push_back({MIDIPlayer::PlaybackIdOf(lParam), static_cast<std::uint32_t>(wParam), decoded.value});
        }
        return m_inner.Post(receiver, message, wParam, lParam);
    }
    void Discard(Messages::IMessageReceiver* receiver) override { m_inner.Discard(receiver); }

    std::size_t Count() const
    {
        std::lock_guard guard(m_lock);
        return m_beats.size();
    }
    std::vector<tBeat> Beats() const
    {
        std::lock_guard guard(m_lock);
        return m_beats;
    }

private:
    Messages::IMessagePoster& m_inner;
    mutable std::mutex m_lock;
    std::vector<tBeat> m_beats;
};

// ---- the program

using ListenerRun::PressKey;
using ProgramRun::FindAction;
using ProgramRun::FindMainWindow;
using ProgramRun::FindWidget;

// The windows a newcomer meets: the first start's configuration wizard is
// cancelled, the exercise setup confirmed, the microphone wizard walked
// through with Next. Any other modal window is noted and closed.
class tModalWatcher : public ProgramRun::tModalWatcher {
public:
    tModalWatcher()
        : ProgramRun::tModalWatcher({.settings = false, .tips = false, .results = false, .microphone = true, .intervalMs = 20})
    {
    }
};

// The exercise page's labels (the home screen has an info label of its own).
std::string LabelText(const char* name)
{
    const QLabel* label = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->objectName() == "TalMainCommon" || qobject_cast<tCantorixMain*>(top) != nullptr)
            for (QLabel* l : top->findChildren<QLabel*>(name))
                if (l->isVisible())
                    label = l;
    return label != nullptr ? label->text().toStdString() : std::string("(no ") + name + ")";
}

// ---- one answered question

struct tAnswerSeen {
    bool answered = false;
    int score = -1;
    std::string info;
    std::string scoreLabel;
    std::vector<int> marks;   // colour of each note on the staff after scoring
    std::vector<int> clapOffsets;   // recorded clap time - clapped time (ms), for each clap
    bool staffShown = false;        // the staff is on the screen, or a button offers to show it
};

struct tAreaRun {
    int status = -1;
    int exercise = -1;
    bool micOn = false;
    bool micAfterSetup = true;
    std::string micState;   // as the area opened
    std::vector<std::string> reviewInfo;   // the info line as the own take starts and after it ended
    std::vector<tAnswerSeen> answers;   // right, then wrong
    std::vector<std::string> failures;   // where a step waited in vain
    int saved = 0;                       // results of this area with two questions
    int savedScore = -1;
    std::vector<std::string> windows;
    std::vector<std::string> unexpected;
    std::vector<std::string> boxes;
    std::vector<bool> marksShown;   // staff clicks that showed a mark at once
    std::vector<std::string> findings;
};

// The context an area's answer works in.
struct tDrive {
    tDrivenClock& clock;
    tMicrophoneTape& tape;
    std::optional<tBeatSpy>& spy;
    tCantorixMain& main;
    tExerciseBaseClass& exercise;
    bool right;
    std::vector<std::uint32_t>& taps;   // clock times at which the clap pad is pressed
    std::vector<bool>& shown;           // each clicked note showed its mark
    std::vector<std::string>& findings; // what the area saw go wrong on the way
    std::vector<double>& onsets;        // the claps placed, ms from the take's start
    int& phase;              // the answer's own steps, 0 at the question
    std::uint32_t& phaseAt;  // and a clock time it may wait for
    int shiftMs = 0;          // the right take's claps this much late (early when negative)
    bool singBetween = false; // a tone is sung between two claps of the right take
};

// Beats of the newest playback, and the time of beat k of it predicted from
// the spacing of its beats; 0 while fewer than two beats came.
std::vector<tBeat> NewestPlayback(const tBeatSpy& spy)
{
    std::vector<tBeat> beats = spy.Beats();
    if (beats.empty())
        return beats;
    const std::uint32_t id = beats.back().playback;
    std::vector<tBeat> newest;
    for (const tBeat& b : beats)
        if (b.playback == id && b.value >= 0)
            newest.push_back(b);
    return newest;
}

// Onsets (ms from the rhythm's start) of the notes of a rhythm voice.
std::vector<double> Onsets(const tCXStaffVoice& voice, double msPerTick)
{
    std::vector<double> onsets;
    int ticks = 0;
    for (int i = 0; i < voice.Count(); ++i) {
        const tCXNoteEx* note = voice.Item(i);
        if (!note->Rest && !note->Tied)
            onsets.push_back(ticks * msPerTick);
        ticks += note->GetDurationTicks();
    }
    return onsets;
}

std::vector<int> Colours(const tCXStaffVoice* voice)
{
    std::vector<int> colours;
    if (voice != nullptr)
        for (int i = 0; i < voice->Count(); ++i)
            if (!voice->Item(i)->Rest)
                colours.push_back(voice->Item(i)->ColourIndex);
    return colours;
}

// An area: how it is answered and what its staff marks are.
struct tMicArea {
    const char* name;
    int number;
    const char* input;
    // Called every tick once the question is asked, until it returns true
    // (the answer is given; the test then waits for the score).
    std::function<bool(tDrive&)> answer;
    // The notes whose marks show the result.
    std::function<const tCXStaffVoice*(tExerciseBaseClass&)> marked;
    bool marksNotes = true;   // interval singing marks no tones
    bool setupAgain = false;  // the exercise setup is confirmed once more before the questions
    bool reviewOwnTake = false;  // the own take is played back after the right answer
    int deviceDelayMs = -1;      // the input device's own delay (tTestAudio)
    int shiftMs = 0;             // the right take's claps this much off the beat
    bool singBetween = false;    // and a tone sung between them
};

// Claps in time: the take starts at the bar line after the given beat.
bool ClapAt(tDrive& d, int startBeat, bool pad, const tCXStaffVoice& voice)
{
    const std::vector<tBeat> beats = NewestPlayback(*d.spy);
    if (beats.size() < 2 || static_cast<int>(beats.size()) > startBeat)
        return false;
    const double beatMs = static_cast<double>(beats.back().time - beats[beats.size() - 2].time);
    const auto* list = dynamic_cast<const tCXVoiceListStaff*>(d.exercise.AnswerList());
    if (list == nullptr || beatMs <= 0)
        return false;
    const int barTicks = list->TimeSignature().BarTicks();
    const int beatsPerBar = list->TimeSignature().Numerator() > 0 ? list->TimeSignature().Numerator() : 4;
    const double msPerTick = beatMs * beatsPerBar / barTicks;
    const auto start = static_cast<std::uint32_t>(
        std::lround(beats.front().time + startBeat * beatMs));
    std::vector<double> onsets = Onsets(voice, msPerTick);
    if (!d.right && onsets.size() > 1)
        onsets.resize(1);   // only the first clap: the rest is missing
    if (d.right && d.shiftMs != 0) {
        // The take starts after the bar line: the clock can move the whole take.
        for (double& onset : onsets)
            onset += d.shiftMs;
    }
    d.onsets = onsets;
    if (pad) {
        for (double onset : onsets)
            d.taps.push_back(start + static_cast<std::uint32_t>(std::lround(onset)));
        return true;
    }
    // An early take may begin before the bar line: the tape starts at its first clap then.
    const double first = onsets.empty() ? 0 : std::min(0.0, onsets.front());
    std::vector<double> fromFirst = onsets;
    for (double& onset : fromFirst)
        onset -= first;
    d.tape.Place(start + static_cast<std::uint32_t>(std::lround(first)), ClapTake(fromFirst));
    if (d.right && d.singBetween) {
        // A sung "la" in the widest gap between claps, or after the last clap
        // until the rhythm's end, clear of both claps.
        int ticks = 0;
        for (int i = 0; i < voice.Count(); ++i)
            ticks += voice.Item(i)->GetDurationTicks();
        const double rhythmEnd = ticks * msPerTick;
        double from = 0;
        double widest = 0;
        for (std::size_t i = 0; i < onsets.size(); ++i) {
            const double next = i + 1 < onsets.size() ? onsets[i + 1] : rhythmEnd;
            if (next - onsets[i] > widest) {
                widest = next - onsets[i];
                from = onsets[i];
            }
        }
        if (widest < 300) {
            d.findings.push_back("no gap of 300 ms between claps for the sung tone: " + std::to_string(widest));
            return true;
        }
        const double length = std::min(400.0, widest - 200);
        const int pitch = 57;   // A3, a comfortable "la"
        d.tape.Place(start + static_cast<std::uint32_t>(std::lround(from + 100)), SungTake({{pitch, 0, length}}));
    }
    return true;
}

// Sung in time: the melody's tones from beat startBeat on, each a little
// shorter than its note; a wrong take is sung a fourth too high.
bool SingAt(tDrive& d, int startBeat, const tCXStaffVoice& voice)
{
    const std::vector<tBeat> beats = NewestPlayback(*d.spy);
    if (beats.size() < 2 || static_cast<int>(beats.size()) > startBeat)
        return false;
    const double beatMs = static_cast<double>(beats.back().time - beats[beats.size() - 2].time);
    const auto* list = dynamic_cast<const tCXVoiceListStaff*>(d.exercise.AnswerList());
    if (list == nullptr || beatMs <= 0)
        return false;
    const int beatsPerBar = list->TimeSignature().Numerator() > 0 ? list->TimeSignature().Numerator() : 4;
    const double msPerTick = beatMs * beatsPerBar / list->TimeSignature().BarTicks();
    std::vector<tSungTone> tones;
    int ticks = 0;
    for (int i = 0; i < voice.Count(); ++i) {
        const tCXNoteEx* note = voice.Item(i);
        const int length = note->GetDurationTicks();
        if (!note->Rest && note->GetPitch() > 0)
            tones.push_back({note->GetPitch() + (d.right ? 0 : 5), ticks * msPerTick + 15, (ticks + length) * msPerTick - 40});
        ticks += length;
    }
    const auto start = static_cast<std::uint32_t>(std::lround(beats.front().time + startBeat * beatMs));
    d.tape.Place(start, SungTake(tones));
    return true;
}

// A visible control button of the main window by its caption (mnemonics aside).
TzqSkinButton* ButtonCaptioned(tCantorixMain& main, const QString& caption)
{
    for (TzqSkinButton* button : main.findChildren<TzqSkinButton*>())
        if (button->isVisible() && QString(button->Caption()).remove('&') == caption)
            return button;
    return nullptr;
}

// Where a note of the staff is clicked: its drawn position in the widget.
QPoint NotePoint(tStaffWidget& staff, const tCXNoteEx& note)
{
    const tRect interior = staff.Staff().InteriorRect();
    const tNotePoint p = note.GetDrawPosition();
    return {interior.Left + p.x, interior.Top + p.y - staff.Staff().ViewRect().Top};
}

// Whether the picture changed within a note's width of a point.
bool ChangedNear(const QImage& before, const QImage& after, QPoint at)
{
    if (before.size() != after.size())
        return true;
    for (int y = std::max(0, at.y() - 30); y < std::min(before.height(), at.y() + 30); ++y)
        for (int x = std::max(0, at.x() - 15); x < std::min(before.width(), at.x() + 15); ++x)
            if (before.pixel(x, y) != after.pixel(x, y))
                return true;
    return false;
}

const tCXStaffVoice* QuestionVoiceOf(tExerciseBaseClass& e)
{
    return e.AnswerList() != nullptr ? e.AnswerList()->MainVoice() : nullptr;
}

// Interval singing: the other tone sung after the reference, `shift`
// semitones off the target for the right answer, a semitone off for the
// wrong one; with `pianoFirst` the right answer is played on the on-screen
// piano instead, and the sung answer after it must still be entered.
bool SingInterval(tDrive& d, int shift, bool pianoFirst)
{
    auto& e = dynamic_cast<tExIntervalSing&>(d.exercise);
    const tCXStaffVoice* question = e.QuestionVoice();
    if (!e.QuestionPosed() || question == nullptr || question->Count() < 2)
        return false;
    const std::uint32_t now = d.clock.Driven();
    const int target = question->Item(e.TargetToneIndex())->GetPitch();
    if (d.phase == 0) {
        if (pianoFirst && d.right) {
            auto* piano = d.main.PageArea()->findChild<tPianoWidget*>("Piano");
            if (piano == nullptr || !piano->isVisible()) {
                if (QAction* input = ListenerRun::FindAction("Action_AnswerInput_Piano"); input != nullptr && !input->isChecked())
                    input->trigger();
                return false;
            }
            const tRect key = piano->Piano().KeyRectOf(target);
            ListenerRun::HandClick(piano, QPoint((key.Left + key.Right) / 2, key.Bottom - 10));
        } else {
            // An octave off that lands on the reference itself is the other octave.
            const int reference = question->Item(e.ReferenceToneIndex)->GetPitch();
            const int sung = std::abs(shift) == 12 && target + shift == reference ? target - shift : target + shift;
            d.tape.Place(now + 1500, SungTake({{d.right ? sung : target + 1, 0, 1200}}));
        }
        d.phase = 1;
        d.phaseAt = now + 3000;
        return false;
    }
    if (now < d.phaseAt)
        return false;
    PressKey(d.main, Qt::Key_F8);
    return true;
}

const std::vector<tMicArea>& Areas()
{
    static const std::vector<tMicArea> areas = {
        {"RhythmImitation", 4, "microphone claps",
         [](tDrive& d) {
             auto& e = dynamic_cast<tRhythmImitation&>(d.exercise);
             // Once the question has played: the take begins a bar after it.
             if (e.EndBeat < 0 || e.PlayerEventCount < e.EndBeat || QuestionVoiceOf(e) == nullptr)
                 return false;
             const auto* list = dynamic_cast<const tCXVoiceListStaff*>(e.AnswerList());
             return ClapAt(d, e.EndBeat + list->TimeSignature().Numerator(), false, *QuestionVoiceOf(e));
         },
         QuestionVoiceOf, true, true},
        {"RhythmicSightReading", 5, "clap pad",
         [](tDrive& d) {
             auto& e = dynamic_cast<tMeterExercise&>(d.exercise);
             if (e.PlayerEventCount < 1 || QuestionVoiceOf(e) == nullptr)
                 return false;
             return ClapAt(d, e.CountInLength, true, *QuestionVoiceOf(e));
         },
         QuestionVoiceOf},
        {"IntervalSinging", 12, "microphone pitch",
         [](tDrive& d) {
             auto& e = dynamic_cast<tExIntervalSing&>(d.exercise);
             const tCXStaffVoice* question = e.QuestionVoice();
             if (!e.QuestionPosed() || question == nullptr || question->Count() < 2)
                 return false;
             const std::uint32_t now = d.clock.Driven();
             // The reference tone sounds first; the other tone is sung after it, then checked.
             if (d.phase == 0) {
                 const int target = question->Item(e.TargetToneIndex())->GetPitch();
                 d.tape.Place(now + 1500, SungTake({{d.right ? target : target + 1, 0, 1200}}));
                 d.phase = 1;
                 d.phaseAt = now + 3000;
                 return false;
             }
             if (now < d.phaseAt)
                 return false;
             PressKey(d.main, Qt::Key_F8);
             return true;
         },
         [](tExerciseBaseClass& e) -> const tCXStaffVoice* { return dynamic_cast<tExIntervalSing&>(e).EditVoice(); },
         false},
        {"IntervalSingingAfterThePiano", 12, "microphone pitch", [](tDrive& d) { return SingInterval(d, 0, true); },
         [](tExerciseBaseClass& e) -> const tCXStaffVoice* { return dynamic_cast<tExIntervalSing&>(e).EditVoice(); },
         false},
        {"MelodicSightReading", 13, "microphone pitch",
         [](tDrive& d) {
             auto& e = dynamic_cast<tExRealTime&>(d.exercise);
             const tCXStaffVoice* question = e.QuestionVoice();
             if (e.PlayerEventCount < 1 || question == nullptr)
                 return false;
             return SingAt(d, e.CountInLength, *question);
         },
         [](tExerciseBaseClass& e) -> const tCXStaffVoice* { return dynamic_cast<tExRealTime&>(e).QuestionVoice(); },
         true, false, true},
        {"MelodicImitation", 14, "microphone pitch",
         [](tDrive& d) {
             auto& e = dynamic_cast<tExMeloImit&>(d.exercise);
             const tCXStaffVoice* question = e.QuestionVoice();
             // Once the melody has played: sung back from the bar after it.
             if (e.EndBeat < 0 || e.PlayerEventCount < e.EndBeat || question == nullptr)
                 return false;
             const auto* list = dynamic_cast<const tCXVoiceListStaff*>(e.AnswerList());
             return SingAt(d, e.EndBeat + list->TimeSignature().Numerator(), *question);
         },
         [](tExerciseBaseClass& e) -> const tCXStaffVoice* { return dynamic_cast<tExRealTime&>(e).QuestionVoice(); },
         true, false, true},
        {"RhythmErrorDetection", 6, "staff clicks",
         [](tDrive& d) {
             auto& e = dynamic_cast<tRhythmCorrection&>(d.exercise);
             tCXEditVoice* written = e.WrittenVoice();
             auto* staff = FindWidget<tStaffWidget>("Staff");
             if (!e.Posed || written == nullptr || staff == nullptr || !staff->isVisible() || e.Correction().Changes.empty())
                 return false;
             if (d.phase == 0 && d.right) {
                 // The button captioned for the written rhythm plays the written rhythm.
                 TzqSkinButton* original = ButtonCaptioned(d.main, "Play Original");
                 if (original == nullptr || !original->isEnabled())
                     return false;
                 QTest::mouseClick(original, Qt::LeftButton, {}, original->rect().center());
                 if (e.PlayingQuestion)
                     d.findings.push_back("\"Play Original\" plays the changed rhythm");
                 if (QAction* stop = FindAction("Action_ExCtrl_Stop"); stop != nullptr && stop->isEnabled())
                     stop->trigger();
                 d.phase = 1;
                 return false;
             }
             if (d.phase <= 1) {
                 // The changed notes, or a note that was not changed.
                 std::vector<int> clicks;
                 for (const tCorrectionRhythm::tChange& change : e.Correction().Changes)
                     clicks.push_back(change.NoteIndex);
                 if (!d.right) {
                     int unchanged = 0;
                     while (std::find(clicks.begin(), clicks.end(), unchanged) != clicks.end() ||
                            written->GetNote(unchanged)->Rest)
                         ++unchanged;
                     clicks = {unchanged};
                 }
                 for (int index : clicks) {
                     const QImage before = staff->grab().toImage();
                     const QPoint at = NotePoint(*staff, *written->GetNote(index));
                     QTest::mouseMove(staff, at);
                     QTest::mouseClick(staff, Qt::LeftButton, {}, at);
                     d.shown.push_back(written->GetNote(index)->IsUserMarked() &&
                                       ChangedNear(before, staff->grab().toImage(), at));
                 }
                 d.phase = 2;
                 return false;
             }
             // Show Errors.
             QAction* check = FindAction("Action_ExCtrl_Button4");
             if (check == nullptr || !check->isEnabled())
                 return false;
             check->trigger();
             return true;
         },
         [](tExerciseBaseClass& e) -> const tCXStaffVoice* { return dynamic_cast<tRhythmCorrection&>(e).WrittenVoice(); }},
    };
    return areas;
}

tAreaRun DriveArea(const tMicArea& area)
{
    EnsureTestApplication();
    TempFolder shared(std::string("endtoend_") + area.name);
    setenv("CANTORIX_SHARED_DIR", shared.Path().c_str(), 1);
    setenv("CANTORIX_AUDIO", "null", 1);
    MidiPorts::LoopbackBackend loopback;
    MidiPorts::ScopedMidiBackend midi(loopback);
    tTestAudio audio;
    audio.deviceDelayMs = area.deviceDelayMs;
    audio.in.SetPace(AudioDevice::tWavInputPace::Manual);
    AudioDevice::ScopedAudioBackend audioBackend(audio);
    tDrivenClock clock;
    ScopedClock scopedClock(clock);
    tDrivenTimers timers(clock);
    tMicrophoneTape tape(audio);
    FakeDialogHost host;
    host.defaultAnswer = DialogHelpers::idYes;   // save the results as the program closes
    DialogHelpers::ScopedDialogHost dialogs(host);
    tProgramForms forms;
    tModalWatcher watcher;
    std::optional<tBeatSpy> spy;
    std::optional<Messages::ScopedMessagePoster> spyInstalled;

    tAreaRun run;
    int step = 0;
    int waits = 0;
    int phase = 0;
    std::uint32_t phaseAt = 0;
    std::vector<std::uint32_t> taps;
    std::vector<std::uint32_t> releases;
    std::vector<double> onsets;
    int previousAnswered = 0;
    int previousScoreSum = 0;
    bool given = false;
    std::string traced;
    QTimer driver;
    QObject::connect(&driver, &QTimer::timeout, [&] {
        tCantorixMain* main = FindMainWindow();
        if (main == nullptr)
            return;
        TakeOverTimerEvents();
        if (!spy) {   // the windows' poster is in place now
            spy.emplace(Messages::Poster());
            spyInstalled.emplace(*spy);
        }
        // The program's time moves on, a millisecond at a time; a beat is
        // taken in before the clock moves past it.
        for (int ms = 0; ms < 20; ++ms) {
            clock.Step();
            const std::size_t beatsBefore = spy->Count();
            (void)ThreadTimer::DispatchDueEvents();
            timers.Tick();
            tape.Feed(clock.Driven());
            if (spy->Count() != beatsBefore)
                QCoreApplication::sendPostedEvents();
            // The clap pad pressed with the mouse, as a hand taps it.
            if (!taps.empty() && clock.Driven() >= taps.front()) {
                taps.erase(taps.begin());
                QWidget* found = FindWidget<QWidget>("ClapControl");
                if (std::getenv("CX_E2E_TRACE") != nullptr)
                    std::fprintf(stderr, "tap at %u pad %p visible %d\n", clock.Driven(), (void*)found, found && found->isVisible());
                if (QWidget* pad = found) {
                    QTest::mousePress(pad, Qt::LeftButton, {}, pad->rect().center());
                    releases.push_back(clock.Driven() + 40);
                }
            }
            if (!releases.empty() && clock.Driven() >= releases.front()) {
                releases.erase(releases.begin());
                if (QWidget* pad = FindWidget<QWidget>("ClapControl"))
                    QTest::mouseRelease(pad, Qt::LeftButton, {}, pad->rect().center());
            }
        }
        tExerciseBaseClass* exercise = TalKernel != nullptr ? TalKernel->CurrentExercise() : nullptr;
        // The driver ticks every millisecond: a step that waits gives up after
        // about half a minute, far beyond what a loaded machine needs for a
        // window to open, and well inside the test's own time limit.
        const auto waitAt = [&](int again, const char* what) {
            if (++waits < 30000) {
                step = again;
                return;
            }
            run.failures.push_back(what);
            step = 100;   // give up: close
        };
        switch (step++) {
        case 0:
            if (main->size() != QSize(1280, 1024))
                main->resize(1280, 1024);
            break;
        case 1:
            for (QAbstractButton* button : main->PageArea()->findChildren<QAbstractButton*>())
                if (button->property("Tag").toInt() == area.number && button->isVisible()) {
                    QTest::mouseClick(button, Qt::LeftButton);
                    break;
                }
            break;
        case 2:
            if (auto* begin = main->PageArea()->findChild<QAbstractButton*>("Button_Begin"))
                QTest::mouseClick(begin, Qt::LeftButton);
            break;
        case 3:
            run.exercise = TalKernel != nullptr ? TalKernel->CurrentExerciseNumber() : -1;
            // The switch is pressed over the running exercise, as a hand can.
            if (run.exercise != area.number || QApplication::activeModalWidget() != nullptr || exercise == nullptr ||
                exercise->State() != 2) {
                waitAt(3, "the area to open");
                break;
            }
            if (std::string(area.input).find("microphone") != std::string::npos) {
                // The area's microphone, switched on as the user does when it is off,
                // once its switch can be pressed: the exercise's start enables it.
                QAction* mic = FindAction("Action_AnswerInput_Microphone");
                if (mic == nullptr || !mic->isEnabled()) {
                    waitAt(3, "the microphone switch to be enabled");
                    break;
                }
                run.micOn = mic->isChecked();
                run.micState = std::string("checked ") + std::to_string(run.micOn) + " running " +
                               std::to_string(AudioInput != nullptr && AudioInput->IsRunning()) + " configured " +
                               std::to_string(ProgramSettingsRec.Byte(2342)) + " owner " + std::to_string(AudioInputMode) +
                               " device " + (AudioInput != nullptr ? AudioInput->DeviceName() : std::string("-"));
                if (mic != nullptr && !mic->isChecked())
                    mic->trigger();
            }
            break;
        case 4:
            if (QApplication::activeModalWidget() != nullptr) {
                waitAt(4, "the microphone wizard to close");
                break;
            }
            if (std::string(area.input).find("microphone") != std::string::npos) {
                QAction* mic = FindAction("Action_AnswerInput_Microphone");
                // On a loaded machine the wizard may not be up yet at this tick: wait
                // until it has been walked through and the microphone runs.
                const bool wizardDone = std::count(watcher.answered.begin(), watcher.answered.end(), "microphone") > 0;
                if (!run.micOn && !(wizardDone && AudioInput != nullptr && AudioInput->IsRunning())) {
                    waitAt(4, "the microphone wizard to open and the microphone to run");
                    break;
                }
                run.micOn = mic != nullptr && mic->isChecked() && AudioInput != nullptr && AudioInput->IsRunning();
                if (area.setupAgain) {
                    // The exercise setup opened again and confirmed: the microphone stays on.
                    // (Its window runs its own loop inside the trigger; the driver ticks there too.)
                    step = 41;
                    if (QAction* setup = FindAction("Action_ExSetup"))
                        setup->trigger();
                    break;
                }
            }
            [[fallthrough]];
        case 40:
            step = 5;
            previousAnswered = exercise != nullptr ? exercise->AnsweredCount : 0;
            previousScoreSum = exercise != nullptr ? exercise->ScoreSum : 0;
            tape.Clear();
            taps.clear();
            onsets.clear();
            PressKey(*main, Qt::Key_F5);
            phase = 0;
            phaseAt = 0;
            given = false;
            break;
        case 41: {
            if (QApplication::activeModalWidget() != nullptr) {
                waitAt(41, "the exercise setup to close");
                break;
            }
            QAction* mic = FindAction("Action_AnswerInput_Microphone");
            run.micAfterSetup = mic != nullptr && mic->isChecked() && AudioInput != nullptr && AudioInput->IsRunning();
            step = 40;
            break;
        }
        case 5: {
            if (exercise == nullptr) {
                waitAt(5, "an exercise");
                break;
            }
            if (std::getenv("CX_E2E_TRACE") != nullptr) {
                const auto* rhythm = dynamic_cast<tCXVoiceListRhythm*>(exercise->AnswerList());
                std::string answer;
                if (auto* tones = dynamic_cast<tExTonesID*>(exercise); tones != nullptr && tones->EditVoice() != nullptr)
                    for (int i = 0; i < tones->EditVoice()->Count(); ++i)
                        answer += std::to_string(tones->EditVoice()->Item(i)->GetPitch()) + " ";
                if (auto* imitation = dynamic_cast<tRhythmImitation*>(exercise))
                    answer += "take " + std::to_string(imitation->TakeBar) + " end " + std::to_string(imitation->EndBeat) +
                              " started " + std::to_string(rhythm != nullptr && rhythm->Started());
                const std::vector<tBeat> beats = spy->Beats();
                if (!beats.empty())
                    answer += " value " + std::to_string(beats.back().value);
                char line[600];
                std::snprintf(line, sizeof line, "beat %d countIn %d given %d phase %d mic %d/%d owner %d claps %d answer %s info \"%s\"",
                             exercise->PlayerEventCount,
                             dynamic_cast<tMeterExercise*>(exercise) ? dynamic_cast<tMeterExercise*>(exercise)->CountInLength : -9,
                             given, phase, AudioInput && AudioInput->IsRunning(), AudioInput ? AudioInput->Mode() : -1,
                             AudioInputMode, rhythm ? rhythm->Claps().Count() : -1, answer.c_str(), LabelText("Label_Info").c_str());
                if (line != traced) {
                    traced = line;
                    std::fprintf(stderr, "[%u] %s\n", clock.Driven(), line);
                }
            }
            if (!given) {
                tDrive d{clock, tape, spy, *main, *exercise, run.answers.empty(), taps, run.marksShown, run.findings, onsets, phase, phaseAt,
                         area.shiftMs, area.singBetween};
                given = area.answer(d);
            }
            if (exercise->AnsweredCount == previousAnswered) {
                waitAt(5, run.answers.empty() ? "the right answer to be scored" : "the wrong answer to be scored");
                break;
            }
            tAnswerSeen seen;
            seen.answered = true;
            // The score the answer added (a stop afterwards puts the last score back to 100).
            seen.score = exercise->ScoreSum - previousScoreSum;
            seen.info = LabelText("Label_Info");
            seen.scoreLabel = LabelText("Label_Score");
            seen.marks = Colours(area.marked(*exercise));
            {
                const QWidget* staff = main->findChild<QWidget*>("Staff");
                const QAction* show = FindAction("Action_ExCtrl_Button4");
                seen.staffShown = (staff != nullptr && staff->isVisible()) || (show != nullptr && show->isEnabled());
            }
            // How far the recorded claps lie from where they were clapped.
            if (const auto* rhythm = dynamic_cast<tCXVoiceListRhythm*>(exercise->AnswerList());
                rhythm != nullptr && !onsets.empty() && rhythm->Claps().Count() == static_cast<int>(onsets.size()))
                for (int i = 0; i < rhythm->Claps().Count(); ++i)
                    seen.clapOffsets.push_back(rhythm->Claps().Item(i)->Time - static_cast<int>(std::lround(onsets[i])));
            // For a person to look at: the window as the answer was scored.
            if (const char* shots = std::getenv("CX_E2E_SHOTS"); shots != nullptr && *shots != '\0')
                (void)main->grab().save(QString("%1/%2-%3.png").arg(shots, area.name, run.answers.empty() ? "right" : "wrong"));
            run.answers.push_back(seen);
            if (run.answers.size() < 2) {
                step = area.reviewOwnTake ? 50 : 40;
                waits = 0;
            }
            break;
        }
        case 50: {
            // The own take played back after the right answer, until it ends by itself.
            QAction* own = FindAction("Action_ExCtrl_Button3");
            if (own == nullptr || !own->isEnabled()) {
                waitAt(50, "the own take to be playable");
                break;
            }
            own->trigger();
            run.reviewInfo.push_back(LabelText("Label_Info"));
            break;
        }
        case 51:
            if (QAction* stop = FindAction("Action_ExCtrl_Stop"); stop != nullptr && stop->isEnabled()) {
                waitAt(51, "the own take's playback to end");
                break;
            }
            run.reviewInfo.push_back(LabelText("Label_Info"));
            step = 40;
            break;
        case 6:
        case 7:
            // Stop whatever still plays, so that closing finds the exercise at rest.
            if (QAction* stop = FindAction("Action_ExCtrl_Stop"); stop != nullptr && stop->isEnabled())
                stop->trigger();
            break;
        default:
            spyInstalled.reset();
            clock.Free();
            driver.stop();
            main->close();
            break;
        }
    });
    driver.start(1);
    run.status = RunCantorixProgram({});
    spyInstalled.reset();
    clock.Free();

    QDirIterator files(QString::fromStdString(shared.Path()), {"Res*.da6"}, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        std::ifstream in(files.next().toStdString(), std::ios::binary);
        const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
        tResultMemoryList list;
        ParseResultEntries(bytes, -10, false, list);
        for (int i = 0; i < list.Count(); ++i)
            if (list.GetResult(i)->Header.ExerciseType == area.number) {
                ++run.saved;
                run.savedScore = list.GetResult(i)->Header.Score;
                if (list.GetResult(i)->Header.Asked != 2)
                    run.failures.push_back("a result of " + std::to_string(list.GetResult(i)->Header.Asked) +
                                           " questions");
            }
    }
    for (const FakeDialogHost::Box& box : host.boxes)
        run.boxes.push_back(box.message + (box.details.empty() ? "" : " | " + box.details));
    run.windows = watcher.answered;
    run.unexpected = watcher.unexpected;
    unsetenv("CANTORIX_SHARED_DIR");
    unsetenv("CANTORIX_AUDIO");
    return run;
}

// The running program's main-thread timers tick with Qt's clock (a program
// whose automatic new question, replays and playback ends never came), and
// the timers made after it has closed are the plain ones again.
TEST(ProgramTimers, TickWhileTheProgramRuns)
{
    EnsureTestApplication();
    TempFolder shared("program_timers");
    setenv("CANTORIX_SHARED_DIR", shared.Path().c_str(), 1);
    setenv("CANTORIX_AUDIO", "null", 1);
    MidiPorts::LoopbackBackend loopback;
    MidiPorts::ScopedMidiBackend midi(loopback);
    FakeDialogHost host;
    host.defaultAnswer = DialogHelpers::idNo;   // nothing to save as it closes
    DialogHelpers::ScopedDialogHost dialogs(host);
    tProgramForms forms;
    tModalWatcher watcher;
    bool qtTimer = false;
    int ticks = 0;
    QTimer driver;
    QObject::connect(&driver, &QTimer::timeout, [&] {
        tCantorixMain* main = FindMainWindow();
        // Some ticks after the first start's wizard was answered the program runs its own loop.
        if (main == nullptr || TalKernel == nullptr || QApplication::activeModalWidget() != nullptr ||
            watcher.answered.empty() || ++ticks < 5)
            return;
        qtTimer = dynamic_cast<TQtMainTimer*>(MainTimers::Make().get()) != nullptr;
        main->close();
    });
    driver.start(20);
    EXPECT_EQ(RunCantorixProgram({}), 0);
    unsetenv("CANTORIX_SHARED_DIR");
    unsetenv("CANTORIX_AUDIO");
    EXPECT_TRUE(qtTimer);
    EXPECT_NE(dynamic_cast<TManualMainTimer*>(MainTimers::Make().get()), nullptr);
}

// ---- what the program plays and what a MIDI keyboard answers, on the driven clock

// An output in the program's list that notes every message with the driven
// time it went out at (the timer thread sends them).
class tTimedMidiOut final : public tMIDIOut {
public:
    struct tSent {
        std::uint32_t ms;
        std::uint32_t message;
    };

    tTimedMidiOut() : tMIDIOut(0, kKindPort, "Timed recorder") {}

    bool IsOpen() const override { return true; }
    bool Open() override { return true; }
    void ListBanks(std::vector<std::string>*) override {}
    void ListPrograms(int, tProgramList*) override {}
    void SelectProgram(int, int, int) override {}
    int ShortMsg(std::uint32_t message) override
    {
        std::lock_guard guard(m_lock);
        m_sent.push_back({Clock().NowMs(), message});
        return 0;
    }
    int NoteOff(int channel, int note) override { return ShortMsg(MIDIPlayer::PackShortMsg(0x80 + channel, note, 0)); }
    int NoteOn(int channel, int note, int velocity) override
    {
        return ShortMsg(MIDIPlayer::PackShortMsg(0x90 + channel, note, velocity));
    }
    int ProgramChange(int channel, int program) override { return ShortMsg(MIDIPlayer::PackShortMsg(0xC0 + channel, program, 0)); }
    int ControlChange(int channel, int controller, int value) override
    {
        return ShortMsg(MIDIPlayer::PackShortMsg(0xB0 + channel, controller, value));
    }
    int PitchBend(int, int, int) override { return -1; }
    int KeyPressure(int, int) override { return -1; }
    int ChannelPressure(int, int) override { return -1; }

    // Note-ons at or after a time: (time, pitch), percussion left out.
    std::vector<std::pair<std::uint32_t, int>> NoteOns(std::uint32_t from) const
    {
        std::lock_guard guard(m_lock);
        std::vector<std::pair<std::uint32_t, int>> ons;
        for (const tSent& sent : m_sent)
            if ((sent.message & 0xF0) == 0x90 && ((sent.message >> 16) & 0x7F) > 0 && (sent.message & 0x0F) != 9 &&
                sent.ms >= from)
                ons.emplace_back(sent.ms, static_cast<int>((sent.message >> 8) & 0x7F));
        return ons;
    }

private:
    mutable std::mutex m_lock;
    std::vector<tSent> m_sent;
};

// The context of one step of a driven program run.
struct tDrivenStep {
    tCantorixMain& main;
    tExerciseBaseClass* exercise;
    std::uint32_t now;
};

struct tDrivenRun {
    int status = -1;
    std::vector<std::string> stuck;   // steps that waited in vain
    std::vector<std::string> unexpected;
    std::vector<std::string> windows;
};

// The real program on the driven clock with the test backends: the area is
// chosen and begun, then each step runs every tick until it says it is done.
tDrivenRun RunDriven(const char* folder, int area, MidiPorts::LoopbackBackend& loopback,
                     std::vector<std::pair<const char*, std::function<bool(tDrivenStep&)>>> steps,
                     std::function<bool(QWidget&)> modal = {})
{
    EnsureTestApplication();
    TempFolder shared(folder);
    setenv("CANTORIX_SHARED_DIR", shared.Path().c_str(), 1);
    setenv("CANTORIX_AUDIO", "null", 1);
    MidiPorts::ScopedMidiBackend midi(loopback);
    tDrivenClock clock;
    ScopedClock scopedClock(clock);
    tDrivenTimers timers(clock);
    FakeDialogHost host;
    host.defaultAnswer = DialogHelpers::idNo;   // nothing to keep as it closes
    DialogHelpers::ScopedDialogHost dialogs(host);
    tProgramForms forms;
    tModalWatcher watcher;
    watcher.custom = std::move(modal);
    tDrivenRun run;
    std::size_t next = 0;
    std::uint32_t stepSince = 0;
    int phase = 0;
    QTimer driver;
    QObject::connect(&driver, &QTimer::timeout, [&] {
        tCantorixMain* main = FindMainWindow();
        if (main == nullptr || QApplication::activeModalWidget() != nullptr)
            return;
        TakeOverTimerEvents();
        for (int ms = 0; ms < 20; ++ms) {
            clock.Step();
            if (ThreadTimer::DispatchDueEvents() > 0)
                QCoreApplication::sendPostedEvents();
            timers.Tick();
        }
        tExerciseBaseClass* exercise = TalKernel != nullptr ? TalKernel->CurrentExercise() : nullptr;
        if (phase == 0) {
            if (main->size() != QSize(1280, 1024))
                main->resize(1280, 1024);
            for (QAbstractButton* button : main->PageArea()->findChildren<QAbstractButton*>())
                if (button->property("Tag").toInt() == area && button->isVisible()) {
                    QTest::mouseClick(button, Qt::LeftButton);
                    phase = 1;
                }
            return;
        }
        if (phase == 1) {
            if (auto* begin = main->PageArea()->findChild<QAbstractButton*>("Button_Begin"); begin && begin->isEnabled()) {
                QTest::mouseClick(begin, Qt::LeftButton);
                phase = 2;
            }
            return;
        }
        if (phase == 2) {
            if (exercise != nullptr && TalKernel->CurrentExerciseNumber() == area && exercise->State() == 2) {
                phase = 3;
                stepSince = clock.Driven();
            }
            return;
        }
        if (next < steps.size()) {
            tDrivenStep step{*main, exercise, clock.Driven()};
            if (steps[next].second(step)) {
                ++next;
                stepSince = clock.Driven();
            } else if (clock.Driven() - stepSince > 60000) {
                run.stuck.push_back(steps[next].first);
                next = steps.size();
            }
            return;
        }
        if (QAction* stop = FindAction("Action_ExCtrl_Stop"); stop != nullptr && stop->isEnabled())
            stop->trigger();
        clock.Free();
        driver.stop();
        main->close();
    });
    driver.start(1);
    run.status = RunCantorixProgram({});
    clock.Free();
    run.unexpected = watcher.unexpected;
    run.windows = watcher.answered;
    unsetenv("CANTORIX_SHARED_DIR");
    unsetenv("CANTORIX_AUDIO");
    return run;
}

// A melody without rhythm sounds one tone per tone distance that the
// setup shows (120 / tempo seconds), and its first tone comes after the
// tonic's cadence alone. Times are those at which the notes left for the
// synthesizer on the driven clock.
TEST(Playback, MelodicDictationTonesAtTheSetupsDistance)
{
    MidiPorts::LoopbackBackend loopback;
    tTimedMidiOut* out = nullptr;
    std::uint32_t asked = 0;
    int tempo = 0;
    std::vector<int> melody;
    std::vector<std::pair<std::uint32_t, int>> ons;
    const tDrivenRun run = RunDriven(
        "playback_melodic", 9, loopback,
        {{"the recorder in place",
          [&](tDrivenStep& s) {
              tMIDIOutList* outputs = MIDIOutList();
              if (outputs == nullptr)
                  return false;
              out = static_cast<tTimedMidiOut*>(outputs->AddDevice(std::make_unique<tTimedMidiOut>()));
              outputs->SelectPitchOutput(out);
              outputs->SelectPercussionOutput(out);
              if (const tMelodyExSetupV6* setup = DataAxs::AsMelodyExSetup(s.exercise->Setup()))
                  tempo = setup->Tempo;
              asked = s.now;
              PressKey(s.main, Qt::Key_F5);
              return true;
          }},
         {"the melody played",
          [&](tDrivenStep& s) {
              auto* tones = dynamic_cast<tExTonesID*>(s.exercise);
              if (tones == nullptr || !tones->QuestionPosed() || tones->QuestionVoice() == nullptr)
                  return false;
              melody.clear();
              for (int i = 0; i < tones->QuestionVoice()->Count(); ++i)
                  melody.push_back(tones->QuestionVoice()->Item(i)->GetPitch());
              ons = out->NoteOns(asked);
              return ons.size() >= melody.size() && !CXMidiPlayer->BufferPlayer().IsPlaying();
          }}});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.stuck, std::vector<std::string>{});
    EXPECT_EQ(run.unexpected, std::vector<std::string>{});
    ASSERT_GT(tempo, 0);
    ASSERT_GE(melody.size(), 2u);
    ASSERT_GE(ons.size(), melody.size());
    // The melody is the last of what sounded, one tone at a time.
    const std::vector<std::pair<std::uint32_t, int>> tones(ons.end() - static_cast<std::ptrdiff_t>(melody.size()), ons.end());
    std::vector<int> played;
    for (const auto& [ms, pitch] : tones)
        played.push_back(pitch);
    EXPECT_EQ(played, melody);
    const double distance = 120000.0 / tempo;
    for (std::size_t i = 1; i < tones.size(); ++i)
        EXPECT_NEAR(static_cast<double>(tones[i].first - tones[i - 1].first), distance, 3.0) << "tone " << i;
    // Before it the tonic's cue: the key's two reference tones a tone
    // distance apart, then a bar (two tone distances) of silence, so the
    // first melody tone comes four tone distances after New Question.
    const std::vector<std::pair<std::uint32_t, int>> cue(ons.begin(), ons.end() - static_cast<std::ptrdiff_t>(melody.size()));
    ASSERT_EQ(cue.size(), 2u);
    EXPECT_NEAR(static_cast<double>(cue[0].first - asked), 0.0, 3.0);
    EXPECT_NEAR(static_cast<double>(cue[1].first - cue[0].first), distance, 3.0);
    EXPECT_NEAR(static_cast<double>(tones.front().first - asked), 4 * distance, 3.0);
}

// A chord progression sounds as its chords voiced: every chord's tones
// start together, each chord once, and nothing else sounds with it (no
// root of the chord symbols held under the next chord as a pedal).
TEST(Playback, ChordProgressionSoundsItsVoicedChords)
{
    MidiPorts::LoopbackBackend loopback;
    tTimedMidiOut* out = nullptr;
    std::uint32_t asked = 0;
    std::vector<std::vector<int>> voiced;   // the harmony voice's chords, as written
    std::vector<std::pair<std::uint32_t, int>> ons;
    const tDrivenRun run = RunDriven(
        "playback_progression", 10, loopback,
        {{"the recorder in place",
          [&](tDrivenStep& s) {
              tMIDIOutList* outputs = MIDIOutList();
              if (outputs == nullptr)
                  return false;
              out = static_cast<tTimedMidiOut*>(outputs->AddDevice(std::make_unique<tTimedMidiOut>()));
              outputs->SelectPitchOutput(out);
              outputs->SelectPercussionOutput(out);
              asked = s.now;
              PressKey(s.main, Qt::Key_F5);
              return true;
          }},
         {"the progression played",
          [&](tDrivenStep& s) {
              auto* e = dynamic_cast<tExChordProgID*>(s.exercise);
              if (e == nullptr || !e->QuestionPosed() || e->QuestionChords() == nullptr ||
                  e->QuestionChords()->HarmonyVoice() == nullptr || CXMidiPlayer->BufferPlayer().IsPlaying())
                  return false;
              voiced.clear();
              const tCXStaffVoice* harmony = e->QuestionChords()->HarmonyVoice();
              std::vector<int> chord;
              for (int i = 0; i < harmony->Count(); ++i) {
                  chord.push_back(harmony->Item(i)->GetPitch());
                  if (harmony->Item(i)->GroupEnd) {
                      voiced.push_back(chord);
                      chord.clear();
                  }
              }
              ons = out->NoteOns(asked);
              return !ons.empty();
          }}});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.stuck, std::vector<std::string>{});
    ASSERT_GE(voiced.size(), 2u);
    // What sounded, grouped by the time it started.
    std::vector<std::vector<int>> sounded;
    std::uint32_t at = 0;
    for (const auto& [ms, pitch] : ons) {
        if (sounded.empty() || ms != at)
            sounded.emplace_back();
        at = ms;
        sounded.back().push_back(pitch);
    }
    for (auto& chord : sounded)
        std::sort(chord.begin(), chord.end());
    for (auto& chord : voiced)
        std::sort(chord.begin(), chord.end());
    // The key's tonic may be sounded first; the chords are the last of it.
    ASSERT_GE(sounded.size(), voiced.size());
    const std::vector<std::vector<int>> chords(sounded.end() - static_cast<std::ptrdiff_t>(voiced.size()), sounded.end());
    EXPECT_EQ(chords, voiced);
}

// Interval singing answered on a MIDI keyboard through the loopback input:
// the reference tone sounds, the other tone is played and let go, then the
// answer is checked. With one-by-one input (the program settings' box) and
// without it, the answer holds both tones and the right one scores 100.
struct tKeyboardAnswer {
    int score = -1;
    std::vector<int> answer;     // the edit voice's pitches after scoring
    std::vector<int> question;
    std::string info;
};

std::vector<tKeyboardAnswer> IntervalSingingOnTheKeyboard(bool oneByOne, tDrivenRun& run)
{
    MidiPorts::LoopbackBackend loopback;
    const int keyboard = loopback.AddSource("Keyboard");
    std::vector<tKeyboardAnswer> answers;
    std::uint32_t at = 0;
    int played = -1;
    std::vector<std::pair<const char*, std::function<bool(tDrivenStep&)>>> steps = {
        {"MIDI input on",
         [](tDrivenStep&) {
             QAction* midi = FindAction("Action_AnswerInput_MidiIn");
             if (midi == nullptr || !midi->isEnabled())
                 return false;
             if (!midi->isChecked())
                 midi->trigger();
             return midi->isChecked();
         }},
        {"the keyboard named in the settings",
         [](tDrivenStep& s) {
             QAction* settings = s.main.Entry("Menub_Programsettings");
             if (settings == nullptr)
                 return false;
             settings->trigger();
             return true;
         }},
    };
    for (const bool right : {true, false}) {
        steps.push_back({"new question", [](tDrivenStep& s) {
                             PressKey(s.main, Qt::Key_F5);
                             return true;
                         }});
        steps.push_back({"the reference tone sounded", [&, right](tDrivenStep& s) {
                             auto* e = dynamic_cast<tExIntervalSing*>(s.exercise);
                             if (e == nullptr || e->Answered() || !e->QuestionPosed() || e->QuestionVoice() == nullptr ||
                                 e->QuestionVoice()->Count() < 2 || CXMidiPlayer->BufferPlayer().IsPlaying())
                                 return false;
                             const int target = e->QuestionVoice()->Item(e->TargetToneIndex())->GetPitch();
                             played = right ? target : target + 1;
                             loopback.Inject(keyboard, {0x90, static_cast<std::uint8_t>(played), 90});
                             at = s.now;
                             return true;
                         }});
        steps.push_back({"the key let go", [&](tDrivenStep& s) {
                             if (s.now - at < 400)
                                 return false;
                             loopback.Inject(keyboard, {0x80, static_cast<std::uint8_t>(played), 0});
                             at = s.now;
                             return true;
                         }});
        steps.push_back({"checked", [&](tDrivenStep& s) {
                             if (s.now - at < 200)
                                 return false;
                             if (s.exercise != nullptr && !s.exercise->Answered())
                                 PressKey(s.main, Qt::Key_F8);
                             return true;
                         }});
        steps.push_back({"scored", [&](tDrivenStep& s) {
                             auto* e = dynamic_cast<tExIntervalSing*>(s.exercise);
                             if (e == nullptr || !e->Answered())
                                 return false;
                             tKeyboardAnswer a;
                             a.score = e->LastScore;
                             for (int i = 0; e->EditVoice() != nullptr && i < e->EditVoice()->Count(); ++i)
                                 a.answer.push_back(e->EditVoice()->Item(i)->GetPitch());
                             for (int i = 0; i < e->QuestionVoice()->Count(); ++i)
                                 a.question.push_back(e->QuestionVoice()->Item(i)->GetPitch());
                             a.info = LabelText("Label_Info");
                             answers.push_back(a);
                             return true;
                         }});
    }
    run = RunDriven(oneByOne ? "keyboard_singing_one" : "keyboard_singing", 12, loopback, steps,
                    [oneByOne](QWidget& modal) {
                        if (modal.objectName() == "Tipform") {   // a tip of the day
                            modal.close();
                            return true;
                        }
                        if (modal.objectName() != "tProgramSettings")
                            return false;
                        for (QAbstractButton* box : modal.findChildren<QAbstractButton*>("CheckBox_OneByOneInput"))
                            if (box->isChecked() != oneByOne)
                                box->click();
                        if (auto* ok = modal.findChild<QAbstractButton*>("Button_Ok"))
                            QTest::mouseClick(ok, Qt::LeftButton);
                        return true;
                    });
    return answers;
}

class Keyboard : public testing::TestWithParam<bool> {};

TEST_P(Keyboard, IntervalSingingAnswered)
{
    const bool oneByOne = GetParam();
    tDrivenRun run;
    const std::vector<tKeyboardAnswer> answers = IntervalSingingOnTheKeyboard(oneByOne, run);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.stuck, std::vector<std::string>{});
    EXPECT_EQ(run.unexpected, std::vector<std::string>{});
    ASSERT_EQ(answers.size(), 2u);
    std::vector<int> rightQuestion = answers[0].question;
    std::vector<int> rightAnswer = answers[0].answer;
    std::sort(rightQuestion.begin(), rightQuestion.end());
    std::sort(rightAnswer.begin(), rightAnswer.end());
    EXPECT_EQ(rightAnswer, rightQuestion) << answers[0].info;
    EXPECT_EQ(answers[0].score, 100) << answers[0].info;
    EXPECT_EQ(answers[1].answer.size(), 2u) << answers[1].info;
    EXPECT_LT(answers[1].score, 100) << answers[1].info;
    EXPECT_GE(answers[1].score, 0) << answers[1].info;
    EXPECT_NE(answers[0].info, answers[1].info);
}

// One program run per process: each input road on a fresh start.
INSTANTIATE_TEST_SUITE_P(EndToEnd, Keyboard, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) { return std::string(info.param ? "OneByOne" : "Chords"); });

// Melodic sight-reading played on a MIDI keyboard in time, one note of the
// melody left out: that note alone is marked wrong, and the feedback counts
// as right exactly the notes marked right.
TEST(KeyboardTake, MelodicSightReadingWithANoteLeftOut)
{
    MidiPorts::LoopbackBackend loopback;
    const int keyboard = loopback.AddSource("Keyboard");
    struct tKey {
        std::uint32_t at;
        std::uint8_t status;
        std::uint8_t pitch;
    };
    std::vector<tKey> keys;
    std::size_t next = 0;
    int leftOut = -1;
    int score = -1;
    std::vector<int> colours;
    int acceptable = -1;
    int scored = -1;
    std::string info;
    std::vector<std::pair<const char*, std::function<bool(tDrivenStep&)>>> steps = {
        {"MIDI input on",
         [](tDrivenStep&) {
             QAction* midi = FindAction("Action_AnswerInput_MidiIn");
             if (midi == nullptr || !midi->isEnabled())
                 return false;
             if (!midi->isChecked())
                 midi->trigger();
             return midi->isChecked();
         }},
        {"the keyboard named in the settings",
         [](tDrivenStep& s) {
             QAction* settings = s.main.Entry("Menub_Programsettings");
             if (settings == nullptr)
                 return false;
             settings->trigger();
             return true;
         }},
        {"new question",
         [](tDrivenStep& s) {
             PressKey(s.main, Qt::Key_F5);
             return true;
         }},
        {"the take begins",
         [&](tDrivenStep& s) {
             auto* e = dynamic_cast<tExMeloRead*>(s.exercise);
             if (e == nullptr || e->QuestionVoice() == nullptr || e->QuestionVoice()->Count() == 0 || e->GetPitchVoiceList() == nullptr
                 || e->PlayerEventCount < e->CountInLength || e->CountInLength <= 0)
                 return false;
             const tCXStaffVoice& melody = *e->QuestionVoice();
             const tCXVoiceListPitch& take = *e->GetPitchVoiceList();
             const double tempo = take.Tempo() > 0 ? take.Tempo() : 90;
             std::vector<int> pitched;
             for (int i = 0; i < melody.Count(); ++i)
                 if (!melody.Item(i)->Rest && !melody.Item(i)->Tied)
                     pitched.push_back(i);
             if (pitched.size() < 3)
                 return false;
             leftOut = pitched[pitched.size() / 2];
             double ms = 0;
             for (int i = 0; i < melody.Count(); ++i) {
                 const tCXNoteEx& note = *melody.Item(i);
                 const double length = note.GetDurationTicks() * 60000.0 / 840.0 / tempo;
                 if (!note.Rest && i != leftOut) {
                     const auto pitch = static_cast<std::uint8_t>(note.GetPitch());
                     keys.push_back({static_cast<std::uint32_t>(take.TimeOffset() + std::lround(ms + 15)), 0x90, pitch});
                     keys.push_back({static_cast<std::uint32_t>(take.TimeOffset() + std::lround(ms + length - 40)), 0x80, pitch});
                 }
                 ms += length;
             }
             return true;
         }},
        {"the keys played",
         [&](tDrivenStep& s) {
             while (next < keys.size() && keys[next].at <= s.now) {
                 loopback.Inject(keyboard, {keys[next].status, keys[next].pitch, static_cast<std::uint8_t>(keys[next].status == 0x90 ? 90 : 0)});
                 ++next;
             }
             return next == keys.size();
         }},
        {"scored",
         [&](tDrivenStep& s) {
             auto* e = dynamic_cast<tExMeloRead*>(s.exercise);
             if (e == nullptr || !e->Answered())
                 return false;
             score = e->LastScore;
             for (int i = 0; i < e->QuestionVoice()->Count(); ++i)
                 colours.push_back(e->QuestionVoice()->Item(i)->ColourIndex);
             if (const tAEPitch* evaluator = e->GetPitchEvaluator()) {
                 acceptable = evaluator->AcceptableCount();
                 scored = evaluator->ScoredCount();
             }
             info = LabelText("Label_Info");
             return true;
         }},
    };
    const tDrivenRun run = RunDriven("keyboard_sightreading", 13, loopback, steps, [](QWidget& modal) {
        if (modal.objectName() == "Tipform") {
            modal.close();
            return true;
        }
        if (modal.objectName() != "tProgramSettings")
            return false;
        if (auto* ok = modal.findChild<QAbstractButton*>("Button_Ok"))
            QTest::mouseClick(ok, Qt::LeftButton);
        return true;
    });
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.stuck, std::vector<std::string>{});
    ASSERT_GE(leftOut, 0);
    ASSERT_EQ(colours.size() > static_cast<std::size_t>(leftOut), true);
    std::vector<int> wrong;
    for (std::size_t i = 0; i < colours.size(); ++i)
        if (colours[i] != 5 && colours[i] != 7)
            wrong.push_back(static_cast<int>(i));
    EXPECT_EQ(wrong, std::vector<int>{leftOut}) << info << " score " << score;
    EXPECT_EQ(acceptable, scored - 1) << info;
    EXPECT_EQ(info, std::to_string(scored - 1) + " of " + std::to_string(scored) + " notes right.");
    EXPECT_GE(score, 100 * (scored - 1) / scored - 1);
}

void PrintTo(const tMicArea& area, std::ostream* out) { *out << area.name; }

class MicArea : public testing::TestWithParam<tMicArea> {};

TEST_P(MicArea, RightAndWrong)
{
    const std::string plugin = Paths::ExeDir() + "CantorixPitch.so";
    ASSERT_TRUE(std::filesystem::exists(plugin)) << "the pitch plug-in belongs beside the program: " << plugin;
    const tMicArea& area = GetParam();
    ASSERT_TRUE(HasTestSoundOutput());
    const tAreaRun run = DriveArea(area);

    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.exercise, area.number);
    EXPECT_TRUE(run.micOn || std::string(area.input).find("microphone") == std::string::npos)
        << "the area's microphone is on once the microphone is set up; as the area opened: " << run.micState;
    EXPECT_TRUE(run.micAfterSetup) << "the exercise setup confirmed with OK leaves the microphone on";
    // A first start: the configuration wizard, the new user's exercise setup
    // and, for the microphone, its wizard.
    std::vector<std::string> windows{"wizard", "setup"};
    if (std::string(area.input).find("microphone") != std::string::npos)
        windows.push_back("microphone");
    if (area.setupAgain)
        windows.push_back("setup");
    EXPECT_EQ(run.windows, windows);
    EXPECT_EQ(run.failures, std::vector<std::string>{});
    ASSERT_EQ(run.answers.size(), 2u);
    const tAnswerSeen& right = run.answers[0];
    const tAnswerSeen& wrong = run.answers[1];
    std::string marks[2];
    for (int i = 0; i < 2; ++i)
        for (int c : run.answers[i].marks)
            marks[i] += std::to_string(c);
    std::fprintf(stderr, "%s: right \"%s\" %s marks %s; wrong \"%s\" %s marks %s\n", area.name, right.info.c_str(),
                 right.scoreLabel.c_str(), marks[0].c_str(), wrong.info.c_str(), wrong.scoreLabel.c_str(), marks[1].c_str());
    EXPECT_EQ(right.score, 100) << right.info;
    EXPECT_LT(wrong.score, 100) << wrong.info;
    EXPECT_FALSE(right.info.empty());
    EXPECT_NE(right.info, wrong.info);
    // Every answer here was sung, clapped or clicked: none says that nothing came in.
    EXPECT_EQ(wrong.info.find("recognized"), std::string::npos) << wrong.info;
    EXPECT_EQ(right.scoreLabel.rfind("100%", 0), 0u) << right.scoreLabel;
    if (area.marksNotes) {
        // After the right answer notes are marked right (5) or left neutral
        // (7), none wrong; after the wrong one some mark is not right.
        EXPECT_NE(marks[0].find('5'), std::string::npos) << marks[0];
        EXPECT_EQ(marks[0].find_first_not_of("57"), std::string::npos) << marks[0];
        EXPECT_NE(marks[1].find_first_not_of("57"), std::string::npos) << marks[1];
    }
    if (std::string(area.name).rfind("IntervalSinging", 0) == 0) {
        EXPECT_EQ(wrong.marks.size(), 2u) << "the given tone and the sung one: " << wrong.info;
    }
    EXPECT_TRUE(right.staffShown) << "the answered question can be seen on the staff";
    EXPECT_TRUE(wrong.staffShown) << "the answered question can be seen on the staff";
    EXPECT_EQ(run.saved, 1);
    EXPECT_EQ(run.unexpected, std::vector<std::string>{});
    EXPECT_EQ(run.boxes, std::vector<std::string>{"Do you want to save your results?"});
    EXPECT_EQ(run.findings, std::vector<std::string>{});
    // A clap is recorded at the time it was clapped, whatever the input device's own delay.
    for (int offset : right.clapOffsets)
        EXPECT_LE(std::abs(offset), 8) << "a clap recorded " << offset << " ms off";
    if (area.reviewOwnTake) {
        ASSERT_EQ(run.reviewInfo.size(), 2u);
        EXPECT_EQ(run.reviewInfo[0], "Playing your answer.");
        EXPECT_NE(run.reviewInfo[1], "Playing your answer.") << "the info line follows the playback's end";
    }
    EXPECT_EQ(std::count(run.marksShown.begin(), run.marksShown.end(), false), 0)
        << "a clicked note shows its mark at once";
}

INSTANTIATE_TEST_SUITE_P(EndToEnd, MicArea, testing::ValuesIn(Areas()),
                         [](const testing::TestParamInfo<tMicArea>& info) { return std::string(info.param.name); });

// No SoundFont anywhere and no MIDI port: the start says so once, what to
// install or choose, and the silent question still takes its time, so the
// exercises that count in after it take the answer and score it.
class SilentArea : public testing::TestWithParam<tMicArea> {};

TEST_P(SilentArea, WithoutAnySoundOutputTheQuestionEndsAndTheAnswerIsScored)
{
    const std::vector<std::string> saved = Midi::SystemSoundFontFolders();
    Midi::SystemSoundFontFolders().clear();
    const tAreaRun run = DriveArea(GetParam());
    Midi::SystemSoundFontFolders() = saved;

    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.exercise, GetParam().number);
    EXPECT_EQ(run.failures, std::vector<std::string>{});
    ASSERT_EQ(run.answers.size(), 2u);
    EXPECT_EQ(run.answers[0].score, 100) << run.answers[0].info;
    EXPECT_LT(run.answers[1].score, 100) << run.answers[1].info;
    ASSERT_FALSE(LangText(Midi::kTxtNoMidiOutput).empty());
    EXPECT_EQ(run.boxes, (std::vector<std::string>{LangText(Midi::kTxtNoMidiOutput), "Do you want to save your results?"}));
}

std::vector<tMicArea> CountedInAfterTheQuestion()
{
    std::vector<tMicArea> areas;
    for (const tMicArea& area : Areas())
        if (std::string(area.name) == "RhythmImitation" || std::string(area.name) == "MelodicImitation" ||
            std::string(area.name) == "RhythmErrorDetection")
            areas.push_back(area);
    return areas;
}

INSTANTIATE_TEST_SUITE_P(NoSound, SilentArea, testing::ValuesIn(CountedInAfterTheQuestion()),
                         [](const testing::TestParamInfo<tMicArea>& info) { return std::string(info.param.name); });

// Interval singing, the other tone sung an octave below the target (above
// it where below is the reference tone itself): the setup's "any octave"
// reaches the scoring, so it is right; with absolute identification (as a
// setup without that preset gives) it is wrong.
TEST(IntervalSingingOctave, AnOctaveBelowIsRightWhereOctavesDoNotCount)
{
    const auto editVoice = [](tExerciseBaseClass& e) -> const tCXStaffVoice* {
        return dynamic_cast<tExIntervalSing&>(e).EditVoice();
    };
    const tMicArea anyOctave{"IntervalSingingAnyOctave", 12, "microphone pitch",
                             [](tDrive& d) { return SingInterval(d, -12, false); }, editVoice, false};
    const tMicArea absolute{"IntervalSingingAbsolute", 12, "microphone pitch",
                            [](tDrive& d) {
                                if (d.right && NoteIdentificationMode != 0) {
                                    d.exercise.Controls().Bytes()[9] = 0;
                                    TalKernel->UpdateExerciseControls();
                                }
                                return SingInterval(d, -12, false);
                            },
                            editVoice, false};
    const tAreaRun preset = DriveArea(anyOctave);
    EXPECT_EQ(preset.failures, std::vector<std::string>{});
    ASSERT_EQ(preset.answers.size(), 2u);
    EXPECT_EQ(preset.answers[0].score, 100) << "an octave below with any octave: " << preset.answers[0].info;
    EXPECT_LT(preset.answers[1].score, 100) << "a semitone off: " << preset.answers[1].info;

    const tAreaRun exact = DriveArea(absolute);
    EXPECT_EQ(exact.failures, std::vector<std::string>{});
    ASSERT_EQ(exact.answers.size(), 2u);
    EXPECT_LT(exact.answers[0].score, 100) << "an octave below, absolute: " << exact.answers[0].info;
}

tMicArea RhythmImitationArea()
{
    for (const tMicArea& area : Areas())
        if (std::string(area.name) == "RhythmImitation")
            return area;
    return {};
}

// Claps off the beat by the same time, early or late, into a device that
// hands its buffers on 30 ms late and reports its first frame's age (the
// buffer and the delay, as ALSA's streams do): each clap is recorded when it
// was clapped, and the early take scores as the late one.
TEST(ClapTiming, EarlyAndLateByTheSameTimeScoreAlike)
{
    tMicArea area = RhythmImitationArea();
    ASSERT_EQ(area.number, 4);
    area.deviceDelayMs = 30;
    std::map<int, tAnswerSeen> takes;
    for (int shift : {-60, 60}) {
        area.shiftMs = shift;
        const tAreaRun run = DriveArea(area);
        EXPECT_EQ(run.failures, std::vector<std::string>{}) << shift;
        ASSERT_EQ(run.answers.size(), 2u) << shift;
        takes[shift] = run.answers[0];
        EXPECT_FALSE(run.answers[0].clapOffsets.empty()) << "every clap recorded, " << shift;
        for (int offset : run.answers[0].clapOffsets)
            EXPECT_LE(std::abs(offset), 8) << "a clap " << shift << " ms off the beat recorded " << offset << " ms off";
    }
    const tAnswerSeen& early = takes[-60];
    const tAnswerSeen& late = takes[60];
    std::fprintf(stderr, "60 ms early: %d \"%s\"; 60 ms late: %d \"%s\"\n", early.score, early.info.c_str(), late.score,
                 late.info.c_str());
    // 60 ms lies outside the exact window. The detector times a clap by its
    // 6 ms block, so the two takes may lie a block apart: a few points.
    EXPECT_LT(late.score, 100);
    EXPECT_GT(late.score, 75);
    EXPECT_NEAR(early.score, late.score, 4);
}

// A tone sung between two claps of the take is no clap: the take scores as
// the claps alone.
TEST(ClapTiming, AToneSungBetweenClapsIsNoClap)
{
    tMicArea area = RhythmImitationArea();
    ASSERT_EQ(area.number, 4);
    area.singBetween = true;
    const tAreaRun run = DriveArea(area);
    EXPECT_EQ(run.failures, std::vector<std::string>{});
    EXPECT_EQ(run.findings, std::vector<std::string>{});
    ASSERT_EQ(run.answers.size(), 2u);
    const tAnswerSeen& right = run.answers[0];
    EXPECT_EQ(right.score, 100) << right.info;
    EXPECT_FALSE(right.clapOffsets.empty()) << "as many claps recorded as clapped: " << right.info;
}

}  // namespace
