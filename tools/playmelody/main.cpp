// Plays a small melody through the MIDI player and the SoundFont synthesizer,
// so that a person can listen to what an exercise plays.
//
// Usage: cx_playmelody [options] note...
//   note         C4, F#4/8, Bb3/2, 67/4 or r/4 (a rest); /1 whole .. /32; quarter by default
//   --tempo N    quarter notes per minute (90)
//   --play P     as-written (default), harmonic, up, down, random
//   --art A      articulation 1 held, 2 legato, 3 staccato, 4 normal (4); 4
//                plays a melody as written whatever --play says
//   --metronome  4/4 metronome clicks under the melody
//   --count-in S cadence style 1..6 in C major before the melody
//   --soundfont F the SoundFont (/usr/share/sounds/sf2/default-GM.sf2)
//   --driver D   FluidSynth audio driver (pulseaudio, alsa, jack, ...)
//   --wav FILE   render to FILE instead of a device. A .wav file is rendered
//                offline in sample time, so its timing is exact whatever the
//                machine's speed; other endings (.flac, .ogg, ...) go through
//                FluidSynth's file driver, which runs in real time.

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <fluidsynth.h>

#include "audio/midiplayer.h"
#include "audio/soundfont.h"
#include "audio/wavfile.h"
#include "core/streams.h"
#include "core/timerthread.h"
#include "music/profiles.h"
#include "platform/clock.h"
#include "platform/messages.h"

namespace {

struct Options {
    int tempo = 90;
    std::string play = "as-written";
    int articulation = 4;
    bool metronome = false;
    int countIn = 0;
    std::string soundFont = "/usr/share/sounds/sf2/default-GM.sf2";
    std::string driver;
    std::string wav;
    std::vector<std::string> notes;
};

int Usage()
{
    std::fprintf(stderr,
                 "usage: cx_playmelody [--tempo N] [--play as-written|harmonic|up|down|random] [--art 1-4]\n"
                 "                     [--metronome] [--count-in 1-6] [--soundfont F] [--driver D] [--wav FILE]\n"
                 "                     note...   (C4, F#4/8, Bb3/2, 67/4, r/4)\n");
    return 2;
}

bool ParseArgs(int argc, char** argv, Options& o)
{
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
        if (a == "--tempo")
            o.tempo = std::atoi(value().c_str());
        else if (a == "--play")
            o.play = value();
        else if (a == "--art")
            o.articulation = std::atoi(value().c_str());
        else if (a == "--metronome")
            o.metronome = true;
        else if (a == "--count-in")
            o.countIn = std::atoi(value().c_str());
        else if (a == "--soundfont")
            o.soundFont = value();
        else if (a == "--driver")
            o.driver = value();
        else if (a == "--wav")
            o.wav = value();
        else if (a.rfind("--", 0) == 0)
            return false;
        else
            o.notes.push_back(a);
    }
    return !o.notes.empty() && o.tempo > 0 && o.tempo < 1000 && o.articulation >= 1 && o.articulation <= 4;
}

// "F#4/8" into a note; nullptr when it cannot be read.
std::unique_ptr<tCXNoteEx> ParseNote(const std::string& text)
{
    const auto slash = text.find('/');
    const std::string name = text.substr(0, slash);
    int value = 4;
    if (slash != std::string::npos) {
        switch (std::atoi(text.c_str() + slash + 1)) {
        case 1: value = 6; break;
        case 2: value = 5; break;
        case 4: value = 4; break;
        case 8: value = 3; break;
        case 16: value = 2; break;
        case 32: value = 1; break;
        default: return nullptr;
        }
    }
    if (name.empty())
        return nullptr;
    int pitch = 60;
    bool rest = false;
    if (name == "r" || name == "R") {
        rest = true;
    } else if (std::isdigit(static_cast<unsigned char>(name[0]))) {
        pitch = std::atoi(name.c_str());
    } else {
        static constexpr int kLetters[7] = {9, 11, 0, 2, 4, 5, 7};   // A..G
        const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
        if (letter < 'A' || letter > 'G')
            return nullptr;
        std::size_t at = 1;
        int alter = 0;
        while (at < name.size() && (name[at] == '#' || name[at] == 'b'))
            alter += name[at++] == '#' ? 1 : -1;
        if (at >= name.size())
            return nullptr;
        pitch = (std::atoi(name.c_str() + at) + 1) * 12 + kLetters[letter - 'A'] + alter;
    }
    if (pitch < 0 || pitch > 127)
        return nullptr;
    auto note = std::make_unique<tCXNoteEx>(pitch, atNoAccidental, 1, 7);
    note->SetNoteValue(value, 0, rest);
    return note;
}

tPlayChoice ChoiceOf(const std::string& play)
{
    if (play == "harmonic")
        return pcHarmonic;
    if (play == "up")
        return pcAscending;
    if (play == "down")
        return pcDescending;
    if (play == "random")
        return pcRandom;
    return pcHarmonic;
}

// Ends the wait when the player posts the end of playback.
struct EndWatcher final : Messages::IMessageReceiver {
    bool ended = false;
    void HandleMessage(unsigned message, std::intptr_t, std::intptr_t lParam) override
    {
        if (message == WM_PLAYEREVENT &&
            MIDIPlayer::DecodePlayerMessage(static_cast<std::int32_t>(lParam)).value == MIDIPlayer::kEndValue)
            ended = true;
    }
};

bool EndsWithWav(const std::string& path)
{
    if (path.size() < 4)
        return false;
    std::string ending = path.substr(path.size() - 4);
    std::transform(ending.begin(), ending.end(), ending.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ending == ".wav";
}

constexpr int kRingOutMs = 1500;   // let the last notes ring out

// Offline rendering: the player runs on a clock that moves one millisecond
// at a time; the events due in a millisecond reach the synthesizer before
// that millisecond's samples are written, so every event sits at its own
// sample position.
class OfflineRender {
public:
    OfflineRender(fluid_synth_t* synth, double sampleRate) : m_synth(synth), m_rate(sampleRate) {}

    // Runs one millisecond: due events, then its samples.
    void Step()
    {
        (void)ThreadTimer::DispatchDueEvents();
        (void)Messages::DefaultQueue().Deliver();
        ++m_ms;
        const auto target = static_cast<std::size_t>(static_cast<double>(m_ms) * m_rate / 1000.0 + 0.5);
        const std::size_t frames = target - m_left.size();
        if (frames > 0) {
            const std::size_t at = m_left.size();
            m_left.resize(target);
            m_right.resize(target);
            fluid_synth_write_s16(m_synth, static_cast<int>(frames), m_left.data() + at, 0, 1, m_right.data() + at,
                                  0, 1);
        }
        m_clock.Set(kStartMs + static_cast<std::uint32_t>(m_ms));
    }

    std::int64_t Milliseconds() const { return m_ms; }

    bool Write(const std::string& path)
    {
        tSoundObject sound;
        sound.channels = {std::move(m_left), std::move(m_right)};
        sound.valid = true;
        auto file = tFileStream::Create(path);
        return file && WavFile::WriteWav(*file, sound);
    }

private:
    static constexpr std::uint32_t kStartMs = 1000;

    fluid_synth_t* m_synth;
    double m_rate;
    std::int64_t m_ms = 0;
    ManualClock m_clock{kStartMs};
    ScopedClock m_clockScope{m_clock};
    tSoundBuffer m_left;
    tSoundBuffer m_right;
};

}  // namespace

int main(int argc, char** argv)
{
    Options o;
    if (!ParseArgs(argc, argv, o))
        return Usage();
    tCXStaffVoice voice(true);
    for (const auto& text : o.notes) {
        auto note = ParseNote(text);
        if (!note) {
            std::fprintf(stderr, "cannot read the note \"%s\"\n", text.c_str());
            return 2;
        }
        voice.AddNote(std::move(note));
    }
    if (::access(o.soundFont.c_str(), R_OK) != 0) {
        std::fprintf(stderr, "cannot read the SoundFont %s\n", o.soundFont.c_str());
        return 1;
    }

    const bool offline = EndsWithWav(o.wav);
    std::string driver = o.driver.empty() ? Midi::kDefaultAudioDriver : o.driver;
    if (offline)
        driver = tSoundFonts::kNoAudioDriver;
    else if (!o.wav.empty())
        driver = "file";
    tMIDIOutList outputs;
    tSoundFonts fonts(outputs, "", driver);
    // The outputs go before the synthesizer: a SoundFont output unloads through it.
    struct CloseOutputs {
        tMIDIOutList& list;
        ~CloseOutputs()
        {
            while (list.Count() > 0)
                list.RemoveDevice(list.Device(list.Count() - 1));
        }
    } closeOutputs{outputs};
    if (!o.wav.empty() && !offline && !fonts.SetAudioFileName(o.wav)) {
        std::fprintf(stderr, "FluidSynth does not take the file name %s\n", o.wav.c_str());
        return 1;
    }
    if (offline)
        fonts.SetSampleRate(WavFile::kSampleRate);
    if (fonts.CreateSynth() != 0 || (!offline && !fonts.HasAudioDriver())) {
        std::fprintf(stderr, "the synthesizer did not start (driver \"%s\")\n", driver.c_str());
        return 1;
    }
    TSF2MIDIOut* synth = fonts.CreateOutput(tMIDIOut::kKindUserSoundFont, o.soundFont);
    if (!synth->Open()) {
        std::fprintf(stderr, "FluidSynth did not load the SoundFont %s\n", o.soundFont.c_str());
        return 1;
    }
    outputs.SelectPitchOutput(synth);
    outputs.SelectPercussionOutput(synth);

    // Offline, the clock and the dispatch are driven by the render loop.
    std::unique_ptr<OfflineRender> render;
    if (offline)
        render = std::make_unique<OfflineRender>(fonts.Synth(), fonts.GetSampleRate());
    TTimerThread timer;
    TimerThread = &timer;
    if (!offline)
        timer.Start();
    tCXProfiles profiles;
    tCXMidiPlayer player(&profiles, &outputs);
    EndWatcher watcher;
    player.SetNotifyWindow(&watcher);
    player.SetPlayTag(1);
    player.SetTempo(o.tempo, 4);

    tTimeSignature signature;
    signature.SetPreset(4);
    if (o.metronome) {
        voice.SetTimeSignature(&signature);
        player.SetClicksWritten(true);
        player.SetClicksAudible(true);
        player.SetAccentMode(1);
    }
    player.Stop();
    if (o.countIn > 0) {
        tKey key(0);
        key.SetTonicPitch(60, false);
        player.SetCadenceStyle(o.countIn);
        tCountInInfo info;
        player.AddCountIn(&signature, &key, info, voice.GetNote(0)->Rest ? -1 : voice.GetNote(0)->GetPitch());
    }
    const tPlayType type(ChoiceOf(o.play), 0, 0, static_cast<std::uint8_t>(o.articulation));
    player.AddVoice(&voice, 0, nullptr, &type, -1);
    const double seconds = NoteDef::TicksToMs(player.BufferPlayer().LongestTrackLength(), o.tempo) / 1000.0;
    std::printf("Playing %d notes, %.1f s%s\n", voice.Count(), seconds, o.wav.empty() ? "" : " into the file");
    player.Start(true);
    if (render) {
        const std::int64_t limitMs = static_cast<std::int64_t>(seconds * 1000) + 5000;
        while (!watcher.ended && render->Milliseconds() < limitMs)
            render->Step();
        for (int ms = 0; ms < kRingOutMs; ++ms)
            render->Step();
        player.Stop();
        TimerThread = nullptr;
        if (!render->Write(o.wav)) {
            std::fprintf(stderr, "cannot write %s\n", o.wav.c_str());
            return 1;
        }
        std::printf("Wrote %s\n", o.wav.c_str());
        return 0;
    }
    const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(static_cast<int>(seconds * 1000) + 5000);
    while (!watcher.ended && std::chrono::steady_clock::now() < limit) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        (void)Messages::DefaultQueue().Deliver();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(kRingOutMs));
    player.Stop();
    timer.Terminate();
    TimerThread = nullptr;
    if (!o.wav.empty())
        std::printf("Wrote %s\n", o.wav.c_str());
    return 0;
}
