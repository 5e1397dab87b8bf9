/*
 * Plays MIDI through a FluidSynth synthesizer shared by the SoundFont outputs, and starts and
 * stops the MIDI module around it. StartMidi builds the device lists, creates the synthesizer and
 * an audio driver, finds a default font and lets it load on a second thread. A channel message
 * goes from an output to the shared synthesizer under the output's send lock, after a wait for a
 * font still loading. Sound leaves through a FluidSynth driver, or through a source that the
 * program's JACK client calls each cycle. Public font calls wait for the background load first;
 * the Do variants skip that wait because the load itself uses them.
 */
#include "audio/soundfont.h"

#include <algorithm>
#include <cstdlib>
#include <system_error>
#include <sys/stat.h>

#include <fluidsynth.h>

#include "platform/jackclient.h"
#include "platform/langtexts.h"
#include "core/dialoghelpers.h"
#include "core/regaccess.h"

namespace {

// Follows symbolic links, so a link to a font file counts; a folder, a device, an empty path or a
// failed lookup gives false.
bool FileExists(const std::string& path)
{
    struct stat info {};
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// Only the last extension goes: "/fonts/Piano.v2.sf2" gives "Piano.v2". A name that starts with
// its only dot, such as ".sf2", is kept whole, so the result is not emptied.
std::string BaseNameWithoutExtension(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.find_last_of('.');
    if (dot != std::string::npos && dot > 0)
        name.erase(dot);
    return name;
}

std::unique_ptr<tMIDIOutList> g_outputs;
std::unique_ptr<tMIDIInList> g_inputs;
std::unique_ptr<tSoundFonts> g_soundFonts;

}  // namespace

// The synthesizer as a sound source of the program's JACK client. While no
// voice sounds and nothing was sent for a few seconds (the reverb's tail),
// the cycle renders nothing: the ports keep the client's silence.
class tJackSynth final : public Jack::ISource {
public:
    // Both buffers get their full chunk size here, so that Mix allocates nothing while the JACK
    // cycle waits for it.
    tJackSynth(Jack::tClient& client, fluid_synth_t* synth, std::atomic<bool>& activity)
        : m_client(client), m_synth(synth), m_activity(activity), m_left(kChunk), m_right(kChunk)
    {
    }
    ~tJackSynth() override { m_client.RemoveSource(this); }
    bool Attach() { return m_client.AddSource(this); }

    void Mix(float* left, float* right, int frames) override
    {
        // Reading and clearing the flag in one step means that a NoteActivity arriving at this
        // moment is seen either now or in the next cycle, never lost between a read and a reset.
        const bool sent = m_activity.exchange(false, std::memory_order_relaxed);
        if (sent || fluid_synth_get_active_voice_count(m_synth) > 0) {
            m_quietFrames = 0;
        } else {
            // At 48000 Hz the tail is 144000 frames; with cycles of 256 frames, 563 quiet cycles
            // are still rendered before this returns early. The lower bound of 1 keeps the tail
            // above zero should the client report no rate.
            const long tail = static_cast<long>(kTailSeconds * std::max(1, m_client.SampleRate()));
            if (m_quietFrames >= tail)
                return;
            m_quietFrames += frames;
        }
        // A cycle may be longer than the buffers: 1200 frames are rendered as 512, 512 and 176.
        // The samples are added to the ports' contents, not stored over them, so that other
        // sources of the client stay audible.
        for (int done = 0; done < frames;) {
            const int n = std::min(kChunk, frames - done);
            fluid_synth_write_float(m_synth, n, m_left.data(), 0, 1, m_right.data(), 0, 1);
            for (int f = 0; f < n; ++f) {
                left[done + f] += m_left[static_cast<std::size_t>(f)];
                right[done + f] += m_right[static_cast<std::size_t>(f)];
            }
            done += n;
        }
    }

private:
    static constexpr int kChunk = 512;
    static constexpr double kTailSeconds = 3.0;
    Jack::tClient& m_client;
    fluid_synth_t* m_synth;
    std::atomic<bool>& m_activity;
    std::vector<float> m_left;
    std::vector<float> m_right;
    long m_quietFrames = 0;   // process thread only
};

// --- tSoundFonts ---

tSoundFonts::tSoundFonts(tMIDIOutList& outputs, std::string libraryPath, std::string audioDriver)
    : m_outputs(outputs), m_libraryPath(std::move(libraryPath)), m_audioDriverName(std::move(audioDriver))
{
    // If this fails, the object still exists but IsLoaded stays false; the setters then do nothing
    // and CreateSynth returns -1.
    m_settings = new_fluid_settings();
    if (!m_settings)
        return;
    // A preset's samples are read when a channel selects it: loading the
    // 140 MB General MIDI font then reads its preset tables and the few
    // presets in use, not every sample.
    fluid_settings_setint(m_settings, "synth.dynamic-sample-loading", 1);
    // The cached fields start at 0, so these four calls differ from them and do reach the
    // settings. They come before any synthesizer or driver exists, since both take their values
    // from the settings when created.
    SetPeriods(8);
    SetPeriodSize(256);
    SetSampleRate(44100.0);
    SetGain(0.9);
}

const std::vector<std::string>& tSoundFonts::AutomaticAudioDrivers()
{
    static const std::vector<std::string> drivers{"pulseaudio", "jack", "alsa"};
    return drivers;
}

// An explicitly named driver is the only candidate, with no fallback to the others. With no name
// and the JACK client open, the result is "jack", "pulseaudio", "alsa"; the filter keeps "jack"
// from being tried twice.
std::vector<std::string> tSoundFonts::AudioDriverCandidates() const
{
    if (m_audioDriverName == kNoAudioDriver)
        return {};
    if (!m_audioDriverName.empty())
        return {m_audioDriverName};
    if (Jack::ClientOpen()) {
        std::vector<std::string> drivers{"jack"};
        for (const std::string& driver : AutomaticAudioDrivers())
            if (driver != "jack")
                drivers.push_back(driver);
        return drivers;
    }
    return AutomaticAudioDrivers();
}

// The synthesizer was created from the settings and uses them while it lives, so the settings go
// last.
tSoundFonts::~tSoundFonts()
{
    DeleteSynth();
    if (m_settings)
        delete_fluid_settings(m_settings);
}

// The library writes straight into the cached field, so the cache follows the settings. Without
// settings the last known value is returned. The other three getters work the same way.
int tSoundFonts::GetPeriods()
{
    if (m_settings)
        fluid_settings_getint(m_settings, "audio.periods", &m_periods);
    return m_periods;
}

void tSoundFonts::SetPeriods(int value)
{
    // A value equal to the cached one is skipped. After a write the setting is read back, because
    // the library may refuse a value outside its range; the cache then holds what is really in
    // force.
    if (!m_settings || value == m_periods)
        return;
    fluid_settings_setint(m_settings, "audio.periods", value);
    GetPeriods();
}

int tSoundFonts::GetPeriodSize()
{
    if (m_settings)
        fluid_settings_getint(m_settings, "audio.period-size", &m_periodSize);
    return m_periodSize;
}

void tSoundFonts::SetPeriodSize(int value)
{
    if (!m_settings || value == m_periodSize)
        return;
    fluid_settings_setint(m_settings, "audio.period-size", value);
    GetPeriodSize();
}

double tSoundFonts::GetSampleRate()
{
    if (m_settings)
        fluid_settings_getnum(m_settings, "synth.sample-rate", &m_sampleRate);
    return m_sampleRate;
}

void tSoundFonts::SetSampleRate(double value)
{
    // The exact comparison of doubles is enough: it only spares writing the same value again, and
    // a tiny difference merely causes one more write.
    if (!m_settings || value == m_sampleRate)
        return;
    fluid_settings_setnum(m_settings, "synth.sample-rate", value);
    GetSampleRate();
}

double tSoundFonts::GetGain()
{
    if (m_settings)
        fluid_settings_getnum(m_settings, "synth.gain", &m_gain);
    return m_gain;
}

void tSoundFonts::SetGain(double value)
{
    if (!m_settings || value == m_gain)
        return;
    fluid_settings_setnum(m_settings, "synth.gain", value);
    GetGain();
}

bool tSoundFonts::SetAudioFileName(const std::string& path)
{
    return m_settings && fluid_settings_setstr(m_settings, "audio.file.name", path.c_str()) == FLUID_OK;
}

std::string tSoundFonts::GetAudioFileName()
{
    char name[4096] = {};
    if (!m_settings || fluid_settings_copystr(m_settings, "audio.file.name", name, sizeof name) != FLUID_OK)
        return {};
    return name;
}

// Starts from nothing: an earlier synthesizer and its loaded fonts are dropped first, and the
// fonts are not loaded again here. Only missing settings or a missing synthesizer count as
// failure.
int tSoundFonts::CreateSynth()
{
    DeleteSynth();
    if (!IsLoaded())
        return -1;
    // The JACK client runs at the server's rate; the synthesizer renders at it.
    const std::vector<std::string> drivers = AudioDriverCandidates();
    // The rate has to be in the settings before new_fluid_synth reads them. Only the first
    // candidate matters: it is "jack" when named as the driver, or when the choice is automatic
    // and the client is open.
    if (!drivers.empty() && drivers.front() == "jack" && Jack::ClientOpen())
        SetSampleRate(Jack::Client()->SampleRate());
    m_synth = new_fluid_synth(m_settings);
    if (!m_synth)
        return -1;
    (void)CreateAudioDriver();   // without a driver fonts still load: nothing is heard
    return 0;
}

// Stops at the first driver that opens and records its name. If none does, the synthesizer stays
// usable and m_openedDriver stays empty.
int tSoundFonts::CreateAudioDriver()
{
    DeleteAudioDriver();
    if (!m_settings || !m_synth)
        return -1;
    for (const std::string& driver : AudioDriverCandidates()) {
        if (driver == "jack")
            if (Jack::tClient* client = Jack::Client()) {
                // If attaching fails, this source is destroyed at the end of the block, and the
                // same "jack" candidate goes on to FluidSynth's own driver below.
                auto jack = std::make_unique<tJackSynth>(*client, m_synth, m_activity);
                if (jack->Attach()) {
                    m_jackSynth = std::move(jack);
                    m_openedDriver = driver;
                    return 0;
                }
            }
        if (fluid_settings_setstr(m_settings, "audio.driver", driver.c_str()) != FLUID_OK)
            continue;   // not built into this FluidSynth
        m_audioDriver = new_fluid_audio_driver(m_settings, m_synth);
        if (m_audioDriver) {
            m_openedDriver = driver;
            return 0;
        }
    }
    return -1;
}

void tSoundFonts::DeleteAudioDriver()
{
    if (m_audioDriver)
        delete_fluid_audio_driver(m_audioDriver);
    m_audioDriver = nullptr;
    m_jackSynth.reset();   // returns after its last cycle
    m_openedDriver.clear();
}

// The order matters: a running load still uses the synthesizer, and a driver or JACK source still
// renders from it, so both must end before fonts and synthesizer are freed. Fonts go newest first,
// which keeps the three parallel vectors equal in length at each step.
void tSoundFonts::DeleteSynth()
{
    WaitForLoads();
    DeleteAudioDriver();
    while (!m_fontPaths.empty()) {
        if (m_synth)
            fluid_synth_sfunload(m_synth, m_fontIds.back(), 0);
        m_fontPaths.pop_back();
        m_fontOutputs.pop_back();
        m_fontIds.pop_back();
    }
    if (m_synth)
        delete_fluid_synth(m_synth);
    m_synth = nullptr;
}

// The wait is kept apart from the work because the background thread calls DoLoadFont itself;
// waiting there would mean waiting for its own end.
int tSoundFonts::LoadFont(const std::string& path, TSF2MIDIOut* output)
{
    WaitForLoads();
    return DoLoadFont(path, output);
}

int tSoundFonts::DoLoadFont(const std::string& path, TSF2MIDIOut* output)
{
    // An empty path skips both checks and is left to the synthesizer to judge. The search stops
    // the same path from being loaded twice, which would break lookup by path in UnloadFont.
    if (!path.empty()
        && (!FileExists(path) || std::find(m_fontPaths.begin(), m_fontPaths.end(), path) != m_fontPaths.end()))
        return 0;
    if (!IsLoaded() || !m_synth)
        return 0;
    // The last argument asks for a reset of the channels' presets: 0 for the first font, 1 for
    // later ones. The program reset below reassigns the presets in either case.
    const int id = fluid_synth_sfload(m_synth, path.c_str(), m_fontPaths.empty() ? 0 : 1);
    if (id < 0)
        return 0;
    // Path, output and id share one index across the three vectors, so they must be added and
    // removed together.
    m_fontPaths.push_back(path);
    m_fontOutputs.push_back(output);
    m_fontIds.push_back(id);
    fluid_synth_program_reset(m_synth);
    NoteActivity();
    return id;
}

bool tSoundFonts::LoadFontInBackground(TSF2MIDIOut* output)
{
    // The future stays valid after the load has finished, so a second call is refused for the
    // whole life of this object, not just while the load runs.
    if (!output || m_loading.valid() || output->m_fontId != 0)
        return false;
    // Set before the thread starts; set later, it could overwrite the false that a quick load had
    // already stored, and the output would seem to load for ever.
    output->m_loading.store(true, std::memory_order_release);
    try {
        m_loading = std::async(std::launch::async, [this, output] {
                        const int id = DoLoadFont(output->m_path, output);
                        // Id and font pointer are written before the flag is cleared with release
                        // order. A thread that reads the flag as false with acquire order
                        // therefore sees both values without taking a lock.
                        output->m_fontId = id;
                        output->m_font = id != 0 ? DoFindSfont(id) : nullptr;
                        output->m_loading.store(false, std::memory_order_release);
                    }).share();
    } catch (const std::system_error&) {
        // No thread to be had: load here, as Open does.
        output->m_loading.store(false, std::memory_order_release);
        return false;
    }
    output->FireOpen();   // it reads as open from here on
    return true;
}

void tSoundFonts::WaitForLoads() const
{
    // A future that was never given a load is not valid and must not be waited on. Once the load
    // is done, the wait returns immediately.
    if (m_loading.valid())
        m_loading.wait();
}

// Forgets the font, takes it out of the synthesizer and removes its output from the list. An
// unknown path changes nothing and returns false. The path must not belong to the output being
// removed, which is why Close passes a copy.
bool tSoundFonts::UnloadFont(const std::string& path, int fontId)
{
    WaitForLoads();
    const auto it = std::find(m_fontPaths.begin(), m_fontPaths.end(), path);
    if (it == m_fontPaths.end())
        return false;
    // Index and output are taken before the first erase, which invalidates the iterator and shifts
    // later entries.
    const auto index = it - m_fontPaths.begin();
    TSF2MIDIOut* output = m_fontOutputs[static_cast<std::size_t>(index)];
    m_fontPaths.erase(it);
    m_fontOutputs.erase(m_fontOutputs.begin() + index);
    m_fontIds.erase(m_fontIds.begin() + index);
    // The 1 makes the synthesizer reassign presets, so that no channel keeps one from the font
    // just removed.
    if (m_synth)
        fluid_synth_sfunload(m_synth, fontId, 1);
    NoteActivity();
    m_outputs.RemoveDevice(output);
    return true;
}

// Does not wait for a load itself; SelectProgram has done so and holds its send lock during this
// call.
void tSoundFonts::ProgramSelect(int channel, int fontId, int bank, int program)
{
    if (m_synth)
        fluid_synth_program_select(m_synth, channel, fontId, bank, program);
    NoteActivity();
}

int tSoundFonts::FontCount() const
{
    WaitForLoads();
    return m_synth ? fluid_synth_sfcount(m_synth) : 0;
}

_fluid_sfont_t* tSoundFonts::FindSfont(int fontId) const
{
    WaitForLoads();
    return DoFindSfont(fontId);
}

// Walks the synthesizer's font stack comparing ids, since a position in the stack shifts as fonts
// come and go while an id does not. The pointer is good only until that font is unloaded.
_fluid_sfont_t* tSoundFonts::DoFindSfont(int fontId) const
{
    const int count = m_synth ? fluid_synth_sfcount(m_synth) : 0;
    for (int i = 0; i < count; ++i) {
        fluid_sfont_t* font = fluid_synth_get_sfont(m_synth, i);
        if (font && fluid_sfont_get_id(font) == fontId)
            return font;
    }
    return nullptr;
}

TSF2MIDIOut* tSoundFonts::CreateOutput(std::uint8_t kind, const std::string& path, const std::string& name)
{
    // Ids run 1001, 1002 and so on and are not given out again after an output is removed. The
    // output list takes ownership; the returned pointer is only borrowed.
    const int id = m_nextId++;
    auto output = std::make_unique<TSF2MIDIOut>(*this, id, kind, path, name);
    return static_cast<TSF2MIDIOut*>(m_outputs.AddDevice(std::move(output)));
}

// --- TSF2MIDIOut ---

TSF2MIDIOut::TSF2MIDIOut(tSoundFonts& owner, int deviceIndex, std::uint8_t kind, std::string path, std::string name)
    : tMIDIOut(deviceIndex, kind, name.empty() ? BaseNameWithoutExtension(path) : std::move(name)), m_owner(owner),
      m_path(std::move(path))
{
}

// With no font, the output survives and true is returned. With a font, the result is that of
// UnloadFont, and this object is gone by then.
bool TSF2MIDIOut::Close()
{
    WaitForFont();
    tMIDIOut::Close();
    if (m_fontId == 0)
        return true;
    int kept;
    {
        // The lock covers only the clearing of the font. It has to be released before UnloadFont,
        // which frees this output.
        std::lock_guard guard(m_sendLock);   // no send may use the font after this
        kept = m_fontId;
        m_fontId = 0;
        m_font = nullptr;
    }
    // Frees this output: copy what the call needs first.
    tSoundFonts& owner = m_owner;
    const std::string path = m_path;
    return owner.UnloadFont(path, kept);
}

// An output that already has its font only announces the opening again. A failed load leaves the
// id at 0, so a later call tries once more.
bool TSF2MIDIOut::Open()
{
    // Selecting the output while its font loads need not wait for the font.
    if (m_loading.load(std::memory_order_acquire)) {
        FireOpen();
        return true;
    }
    if (m_fontId == 0) {
        // The slow load runs outside the send lock; only the result is stored under it, so that a
        // sender sees either no font or the complete one.
        const int id = m_owner.LoadFont(m_path, this);
        std::lock_guard guard(m_sendLock);
        m_fontId = id;
        m_font = id != 0 ? m_owner.FindSfont(id) : nullptr;
    }
    if (m_fontId == 0)
        return false;
    FireOpen();
    return true;
}

void TSF2MIDIOut::AllNotesOff(bool pause)
{
    // Nothing sounds on a font that is still loading (every note waits for
    // it), and the synthesizer is busy with the load: nothing to silence.
    if (m_loading.load(std::memory_order_acquire))
        return;
    tMIDIOut::AllNotesOff(pause);
}

bool TSF2MIDIOut::IsDefaultSoundFont() const
{
    return m_path.find("FluidR3 Cantorix") != std::string::npos;
}

// Presets on banks 0, 128, 0 and 8 give "0", "8", "128": duplicates are dropped, and sorting
// happens while they are numbers, as text would put "128" before "8". Without a font the list ends
// up empty.
void TSF2MIDIOut::ListBanks(std::vector<std::string>* list)
{
    if (!list)
        return;
    list->clear();
    WaitForFont();
    std::vector<int> banks;
    if (fluid_sfont_t* font = m_owner.FindSfont(m_fontId)) {
        fluid_sfont_iteration_start(font);
        while (fluid_preset_t* preset = fluid_sfont_iteration_next(font)) {
            const int bank = fluid_preset_get_banknum(preset);
            if (std::find(banks.begin(), banks.end(), bank) == banks.end())
                banks.push_back(bank);
        }
    }
    std::sort(banks.begin(), banks.end());
    for (const int bank : banks)
        list->push_back(std::to_string(bank));
}

// Keeps the order in which the font yields its presets. An entry reads like "0 - Piano" and
// carries the number 0 beside the text; a preset without a name ends after the dash.
void TSF2MIDIOut::ListPrograms(int bank, tProgramList* list)
{
    if (!list)
        return;
    list->clear();
    WaitForFont();
    fluid_sfont_t* font = m_owner.FindSfont(m_fontId);
    if (!font)
        return;
    fluid_sfont_iteration_start(font);
    while (fluid_preset_t* preset = fluid_sfont_iteration_next(font)) {
        if (fluid_preset_get_banknum(preset) != bank)
            continue;
        const int program = fluid_preset_get_num(preset);
        const char* name = fluid_preset_get_name(preset);
        list->push_back({std::to_string(program) + " - " + (name ? name : ""), program});
    }
}

void TSF2MIDIOut::SelectProgram(int channel, int bank, int program)
{
    WaitForFont();
    // The bank is set even when no font is loaded; only the synthesizer call depends on the font.
    SetBank(bank);
    std::lock_guard guard(m_sendLock);
    if (m_fontId != 0)
        m_owner.ProgramSelect(channel & 0x0F, m_fontId, bank, std::clamp(program, 0, 127));
}

// Splits a packed channel message, status in the lowest byte. 0x00643C90 has kind 9 and channel 0,
// then note 0x3C = 60 and velocity 0x64 = 100, so it goes to NoteOn. System messages (kind 0xF)
// and values without a status bit give -1.
int TSF2MIDIOut::ShortMsg(std::uint32_t message)
{
    const int channel = message & 0x0F;
    const int data1 = (message >> 8) & 0xFF;
    const int data2 = (message >> 16) & 0xFF;
    switch ((message >> 4) & 0x0F) {
    case 0x8: return NoteOff(channel, data1);
    case 0x9: return NoteOn(channel, data1, data2);
    case 0xA: return KeyPressure(channel, data1);
    case 0xB: return ControlChange(channel, data1, data2);
    case 0xC: return ProgramChange(channel, data1);
    case 0xD: return ChannelPressure(channel, data1);
    case 0xE: return PitchBend(channel, data1, data2);
    default: return -1;
    }
}

// The pattern of all the senders: wait for the font before taking the lock, then test the font
// under the lock, because Close clears it there. The id only decides whether to send; which font
// sounds depends on the preset selected on that channel of the shared synthesizer. The result is 0
// once sent, whatever FluidSynth answers.
int TSF2MIDIOut::NoteOff(int channel, int note)
{
    WaitForFont();
    std::lock_guard guard(m_sendLock);
    if (m_fontId == 0 || !m_owner.Synth())
        return -1;
    fluid_synth_noteoff(m_owner.Synth(), channel & 0x0F, std::clamp(note, 0, 127));
    m_owner.NoteActivity();
    return 0;
}

int TSF2MIDIOut::NoteOn(int channel, int note, int velocity)
{
    WaitForFont();   // a question asked while the font loads waits for it
    std::lock_guard guard(m_sendLock);
    if (m_fontId == 0 || !m_owner.Synth())
        return -1;
    fluid_synth_noteon(m_owner.Synth(), channel & 0x0F, std::clamp(note, 0, 127), std::clamp(velocity, 1, 127));
    m_owner.NoteActivity();
    return 0;
}

// Unlike SelectProgram, this names no font or bank: FluidSynth resolves the program from the
// channel's current state.
int TSF2MIDIOut::ProgramChange(int channel, int program)
{
    WaitForFont();
    std::lock_guard guard(m_sendLock);
    if (m_fontId == 0 || !m_owner.Synth())
        return -1;
    fluid_synth_program_change(m_owner.Synth(), channel & 0x0F, std::clamp(program, 0, 127));
    m_owner.NoteActivity();
    return 0;
}

int TSF2MIDIOut::ControlChange(int channel, int controller, int value)
{
    WaitForFont();
    std::lock_guard guard(m_sendLock);
    if (m_fontId == 0 || !m_owner.Synth())
        return -1;
    fluid_synth_cc(m_owner.Synth(), channel & 0x0F, std::clamp(controller, 0, 127), std::clamp(value, 0, 127));
    m_owner.NoteActivity();
    return 0;
}

int TSF2MIDIOut::PitchBend(int channel, int low, int high)
{
    WaitForFont();
    std::lock_guard guard(m_sendLock);
    if (m_fontId == 0 || !m_owner.Synth())
        return -1;
    // Joins two 7-bit halves into 14 bits: low 0 and high 64 give 8192, the centre position; 127
    // and 127 give 16383, the top.
    fluid_synth_pitch_bend(m_owner.Synth(), channel & 0x0F, std::clamp(low, 0, 127) + std::clamp(high, 0, 127) * 128);
    m_owner.NoteActivity();
    return 0;
}

// --- module ---

namespace {
bool g_noOutputUntold = false;   // StartMidi made no output; the box is yet to come
}  // namespace

tMIDIOutList* MIDIOutList() { return g_outputs.get(); }
tMIDIInList* MIDIInList() { return g_inputs.get(); }
tSoundFonts* SoundFonts() { return g_soundFonts.get(); }

namespace Midi {

// For "/opt/share:rel:/usr/share/" the two fixed folders are followed by "/opt/share/sounds/sf2/"
// alone: "rel" is not absolute, and the last entry leads to a folder already listed. Folders are
// not checked for existence.
std::vector<std::string> SoundFontFoldersFor(const char* xdgDataDirs)
{
    std::vector<std::string> list = {"/usr/share/sounds/sf2/", "/usr/share/soundfonts/"};
    const std::string dirs =
        xdgDataDirs != nullptr && *xdgDataDirs != '\0' ? xdgDataDirs : "/usr/local/share:/usr/share";
    std::size_t start = 0;
    while (start <= dirs.size()) {
        // Without a further colon, find gives npos and the minimum turns it into the string's
        // length; start then passes the end and the loop stops.
        const std::size_t end = std::min(dirs.find(':', start), dirs.size());
        std::string dir = dirs.substr(start, end - start);
        // Relative entries are invalid in the variable and would depend on the working folder.
        if (!dir.empty() && dir[0] == '/') {
            if (dir.back() != '/')
                dir += '/';
            dir += "sounds/sf2/";
            if (std::find(list.begin(), list.end(), dir) == list.end())
                list.push_back(dir);
        }
        start = end + 1;
    }
    return list;
}

std::vector<std::string>& SystemSoundFontFolders()
{
    // Filled once, so a later change of the variable goes unnoticed. The reference lets a caller
    // replace the list.
    static std::vector<std::string> folders = SoundFontFoldersFor(std::getenv("XDG_DATA_DIRS"));
    return folders;
}

// The name is the outer loop, so the first name in the data folder beats the second name in the
// resources folder. Both folder arguments must end in '/', because "Soundfonts/" is appended
// directly.
tDefaultFont FindDefaultSoundFont(const std::string& resourcesDir, const std::string& dataDir)
{
    tDefaultFont result;
    for (const char* name : {"FluidR3 GM Cantorix", "FluidR3 Cantorix"})
        for (const std::string* base : {&resourcesDir, &dataDir}) {
            const std::string folder = *base + "Soundfonts/";
            if (FileExists(folder + name + ".sf2")) {
                result.found = true;
                result.folder = folder;
                result.path = folder + name + ".sf2";
                DefaultSoundFontName() = name;
                return result;
            }
        }
    // The package installed the font after the program was built, or the build never had it.
    for (const char* name : kSystemSoundFontNames)
        for (const std::string& folder : SystemSoundFontFolders())
            if (FileExists(folder + name + ".sf2")) {
                result.found = true;
                result.folder = folder;
                result.path = folder + name + ".sf2";
                DefaultSoundFontName() = "FluidR3 GM Cantorix";
                return result;
            }
    // A name is set even when nothing was found, so the outcome must be read from found and not
    // from the name.
    DefaultSoundFontName() = "FluidR3 Cantorix";
    return result;
}

void StartMidi(const std::string& exeDir, const std::string& resourcesDir, const std::string& dataDir,
               const std::string& audioDriver)
{
    // A program started again in the same process (a restart in the tests)
    // hears its keyboard again after the last one's shutdown muted it.
    MIDIInputMuted() = false;
    g_inputs = std::make_unique<tMIDIInList>();
    g_inputs->AddSources(nullptr);
    // Has to exist before the SoundFont binding, which keeps a reference to this list and adds
    // outputs to it.
    g_outputs = std::make_unique<tMIDIOutList>();
    std::string driver = audioDriver;
    // A stored driver wins; without one the machine's drivers are tried in turn.
    if (driver.empty())
        if (tOSregAccess* store = OSregAccess(); store && store->IniFile())
            driver = store->IniFile()->ReadString(kMainKeyPath, kAudioDriverSetting, "");
    // FluidSynth is linked in, so the binding always exists.
    g_soundFonts = std::make_unique<tSoundFonts>(*g_outputs, exeDir, driver);
    (void)g_soundFonts->CreateSynth();   // a synthesizer without driver still loads fonts
    // A driver of "none" is a choice of silence and brings no box. Otherwise the box lists what
    // was tried, for example "pulseaudio, jack, alsa".
    if (g_soundFonts->IsLoaded() && !g_soundFonts->HasAudioDriver() && driver != tSoundFonts::kNoAudioDriver) {
        std::string tried;
        for (const std::string& name : g_soundFonts->AudioDriverCandidates())
            tried += (tried.empty() ? "" : ", ") + name;
        DialogHelpers::ShowAppMessageBox(kNoAudioDriverMessage,
                                         "No audio driver could be opened (tried: " + tried +
                                             "). Sounds played through the SoundFont synthesizer are not heard.",
                                         DialogHelpers::mbOk | DialogHelpers::mbIconWarning);
    }
    const tDefaultFont font = FindDefaultSoundFont(resourcesDir, dataDir);
    if (font.found) {
        TSF2MIDIOut* output =
            g_soundFonts->CreateOutput(tMIDIOut::kKindDefaultSoundFont, font.path, DefaultSoundFontName());
        // The windows come up while the font loads; its first use waits.
        if (!g_soundFonts->LoadFontInBackground(output))
            output->Open();
        output->SetEnabled(false);
    }
    g_outputs->AddHardwareOutputs();
    // A SoundFont the synthesizer rejected is no output; a port opens when chosen.
    bool anyOutput = false;
    // An output that is not a SoundFont counts by being in the list, while a SoundFont must read
    // as open. One still loading reads as open too, so this loop does not wait for the font.
    for (int i = 0; i < g_outputs->Count(); ++i) {
        const tMIDIOut* output = g_outputs->Device(i);
        anyOutput = anyOutput || dynamic_cast<const TSF2MIDIOut*>(output) == nullptr || output->IsOpen();
    }
    g_noOutputUntold = !anyOutput;
}

void TellWhenNoOutput()
{
    // Questions still keep their length without an output; the user learns why they are silent.
    if (!g_noOutputUntold)
        return;
    // Cleared before the box is shown, so that a call arriving while the box is up cannot show a
    // second one.
    g_noOutputUntold = false;
    DialogHelpers::ShowAppMessageBox(LangText(kTxtNoMidiOutput), "", DialogHelpers::mbOk | DialogHelpers::mbIconWarning);
}

void ShutdownMidi()
{
    g_noOutputUntold = false;
    MIDIInputMuted() = true;
    g_outputs.reset();
    g_soundFonts.reset();
    g_inputs.reset();
    // These names outlive the lists, so they are emptied here; otherwise a later StartMidi in the
    // same process would find the previous run's choices.
    InputDeviceName().clear();
    MidiThruDeviceName().clear();
    PitchOutputDeviceName().clear();
    PercussionOutputDeviceName().clear();
}

}  // namespace Midi
