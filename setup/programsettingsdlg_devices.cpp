// The live half of the program settings dialog: the MIDI devices, the
// SoundFonts, the instrument rows with their demos, and the rhythm
// synchronisation test.

#include "setup/programsettingsdlg.h"

#include <algorithm>
#include <charconv>
#include <utility>

#include "audio/audioinput.h"
#include "audio/audiooutput.h"
#include "audio/midiin.h"
#include "audio/midiplayer.h"
#include "audio/soundfont.h"
#include "core/datafolder.h"
#include "core/globaltexts.h"
#include "core/settingsaccess.h"
#include "music/notes.h"
#include "music/profiles.h"
#include "platform/langtexts.h"

namespace {

constexpr int kTxtPitchGroup = 199;
constexpr int kTxtPercussionGroup = 201;
// MIDI channels count from 0 here, so 9 is the channel General MIDI reserves for percussion.
constexpr int kDrumChannel = 9;
// Bank 128 is where SoundFonts keep their drum kits. ChooseChannel pairs it with the drum channel,
// and StoreRows falls back to it for percussion rows.
constexpr int kDrumBank = 128;
constexpr int kSyncTag = 254;
constexpr int kRhythmProfileRole = 3;
constexpr std::size_t kRecClicksAudible = 2202;
constexpr std::size_t kRecUserClap = 2376;

// Index into m_rows of a tag's lists; the first beat shares the metronome's.
int ListRow(int tag)
{
    switch (tag) {
    case kRowPiano: return 0;
    case kRowGuitar: return 1;
    case kRowRhythmSust: return 2;
    case kRowRhythm: return 3;
    case kRowMetronome:
    case kRowFirstBeat: return 4;
    // Callers test for -1 before they touch a row, because Row() itself answers an unknown tag
    // with row 0.
    default: return -1;
    }
}

bool IsPitchRow(int tag) { return tag == kRowPiano || tag == kRowGuitar || tag == kRowRhythmSust; }
bool IsPercussionRow(int tag) { return tag == kRowFirstBeat || tag == kRowMetronome || tag == kRowRhythm; }

// The whole text as a number; fallback when it is not one.
int NumberOr(const std::string& text, int fallback)
{
    // from_chars skips no blanks and takes no plus sign, and the end check rejects trailing
    // characters. "12" gives 12 and "-1" gives -1, while "", " 12", "12a" and a number too large
    // for int all give the fallback.
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end && !text.empty() ? value : fallback;
}

// Builds a throwaway settings record, lays the chosen defaults over its device block and reads one
// instrument from it. The instrument blocks are 10 bytes apart, so block 2 starts 20 bytes after
// kDbInstrumentPart. The live settings are not touched.
PlaybackSettingsRecord DefaultBlock(bool preset1, int block)
{
    tProgramSettingsRec scratch = BuiltInProgramSettings();
    DataAxs::LoadSettingsDefaultsBlock(scratch.DeviceBlock(), preset1);
    return ReadPlaybackSettings(scratch.DeviceBlock().subspan(kDbInstrumentPart + 10 * static_cast<std::size_t>(block)));
}

int BuiltInBank(std::size_t offset) { return BuiltInProgramSettings().SmallInt(offset); }

}  // namespace

tProgramSettingsDevices ProgramDevices()
{
    return {MIDIOutList(), MIDIInList(), SoundFonts(), CXMidiPlayer, AudioOutput(), AudioInput};
}

tProgramSettings::~tProgramSettings()
{
    // The installed handlers capture this, so they must be gone before the object is. Handing the
    // saved ones back also keeps the earlier listeners working.
    if (m_devices.Outputs) {
        m_devices.Outputs->OnDeviceAdded = std::move(m_previousAdded);
        m_devices.Outputs->OnDeviceRemoved = std::move(m_previousRemoved);
    }
    if (m_devices.AudioOut)
        m_devices.AudioOut->OnDeviceChanged = std::move(m_previousAudioChanged);
}

// Hooks the dialog into the device events and then fills the lists. Call it once for a given set
// of devices: a second call would save the dialog's own handler as the previous one, and that
// handler would then call itself without end.
void tProgramSettings::AttachDevices(const tProgramSettingsDevices& devices)
{
    m_devices = devices;
    if (tMIDIOutList* outputs = m_devices.Outputs) {
        // The player already listens to removals: chain behind whoever was first.
        m_previousAdded = outputs->OnDeviceAdded;
        m_previousRemoved = outputs->OnDeviceRemoved;
        // The earlier listener runs first, then the dialog updates its own lists. The saved
        // handler may be empty, and calling an empty std::function throws, hence the test.
        outputs->OnDeviceAdded = [this](tMIDIOutList& sender, tMIDIOut& device) {
            if (m_previousAdded)
                m_previousAdded(sender, device);
            MidiOutputAdded(device);
        };
        outputs->OnDeviceRemoved = [this](tMIDIOutList& sender, tMIDIOut& device) {
            if (m_previousRemoved)
                m_previousRemoved(sender, device);
            MidiOutputRemoved(device);
        };
    }
    if (tAudioOutputApi* audio = m_devices.AudioOut) {
        m_previousAudioChanged = audio->OnDeviceChanged;
        audio->OnDeviceChanged = [this](tAudioOutputApi& sender) {
            if (m_previousAudioChanged)
                m_previousAudioChanged(sender);
            AudioOutputDeviceChanged();
        };
    }
    FillDeviceLists();
}

// Rebuilds the device lists from nothing. The MIDI choices go back to -1 because an old index
// could point at another device in the new list; the SoundFont choice goes to the first entry if
// there is one.
void tProgramSettings::FillDeviceLists()
{
    m_pitchList.clear();
    m_soundFontList.clear();
    m_inputList.clear();
    if (m_devices.Outputs) {
        m_devices.Outputs->ListDevices(&m_pitchList);
        m_devices.Outputs->ListSoundFontDevices(&m_soundFontList);
    }
    // Both lists start with the same entries in the same order, and additions and removals are
    // applied to both. PercussionOutputChange relies on this when it uses the pitch index for the
    // percussion list.
    m_percussionList = m_pitchList;
    if (m_devices.Inputs)
        m_devices.Inputs->ListInputs(&m_inputList);
    m_pitchIndex = m_percussionIndex = m_inputIndex = -1;
    m_soundFontIndex = -1;
    if (!m_soundFontList.empty())
        m_soundFontIndex = 0;
    m_audioOutputIds.clear();
    m_audioOutputNames.clear();
    m_audioInputNames.clear();
    if (m_devices.AudioOut) {
        std::vector<tOutputDevice> outputs;
        m_devices.AudioOut->ListDevices(outputs);
        // Ids and names are filled in step, so one index serves both: SelectAudioDevices searches
        // the names and ChooseAudioOutput passes on the id at the same place.
        for (const tOutputDevice& d : outputs) {
            m_audioOutputIds.push_back(d.id);
            m_audioOutputNames.push_back(d.name);
        }
    }
    if (m_devices.AudioIn) {
        std::vector<tInputDevice> inputs;
        m_devices.AudioIn->ListDevices(inputs);
        for (const tInputDevice& d : inputs)
            m_audioInputNames.push_back(d.name);
    }
}

// LoadSettings step 5: the devices in use, the output set again.
void tProgramSettings::SelectAudioDevices()
{
    // Gives the position of the name, 0 when a filled list does not contain it, and -1 when the
    // list is empty. A device that has been unplugged therefore falls back to the first one
    // offered.
    const auto find = [](const std::vector<std::string>& list, const std::string& name) {
        const auto at = std::find(list.begin(), list.end(), name);
        return at != list.end() ? static_cast<int>(at - list.begin()) : list.empty() ? -1 : 0;
    };
    if (m_devices.AudioOut) {
        m_audioOutputIndex = find(m_audioOutputNames, m_devices.AudioOut->SelectedDeviceName());
        ChooseAudioOutput(m_audioOutputIndex);
    }
    if (m_devices.AudioIn)
        m_audioInputIndex = find(m_audioInputNames, m_devices.AudioIn->DeviceName());
    // Reads the volume after the output has been set, so the slider shows the value of the device
    // now in use.
    AudioOutputDeviceChanged();
}

void tProgramSettings::ChooseAudioOutput(int index)
{
    // The index is kept even when it is out of range, for example -1 with no devices; the device
    // itself is then left as it is.
    m_audioOutputIndex = index;
    if (m_devices.AudioOut && index >= 0 && index < static_cast<int>(m_audioOutputIds.size()))
        m_devices.AudioOut->SetDevice(m_audioOutputIds[static_cast<std::size_t>(index)]);
}

void tProgramSettings::ChooseAudioInput(int index)
{
    m_audioInputIndex = index;
    // Until FormShow sets m_visible, a choice is remembered but the input device is not switched.
    if (m_devices.AudioIn && m_visible && index >= 0 && index < static_cast<int>(m_audioInputNames.size()))
        m_devices.AudioIn->SelectDeviceByName(m_audioInputNames[static_cast<std::size_t>(index)]);
}

void tProgramSettings::AudioOutputDeviceChanged()
{
    if (!m_devices.AudioOut)
        return;
    // The device is the source of the value here; ChangeWaveVolume works the other way and pushes
    // the dialog's value to the device.
    m_waveVolume = m_devices.AudioOut->GetVolume();
    m_waveVolumeEnabled = true;
}

void tProgramSettings::ChangeWaveVolume(int volume)
{
    // The clamp to 0..100 comes before the cast to an unsigned type, where a negative volume would
    // turn into a large one.
    m_waveVolume = std::clamp(volume, 0, 100);
    if (m_devices.AudioOut)
        m_devices.AudioOut->SetVolume(static_cast<std::uint16_t>(m_waveVolume));
}

void tProgramSettings::PlaySound(const std::vector<std::string>& list, int index)
{
    // Entry 0 of the list plays nothing, so the first file that can sound is at index 1. The
    // result is dropped on purpose: a file that fails to play is not reported from here.
    if (m_devices.AudioOut && index > 0 && index < static_cast<int>(list.size()))
        (void)m_devices.AudioOut->PlaySoundFile(DataAxs::Folders().MediaDir + list[static_cast<std::size_t>(index)], true);
}

// Stops whatever is sounding, stores the choice and previews it. The result is false only when the
// preview could not get its sound; while loading, while hidden, or for entry 0 there is no preview
// and the answer is true.
bool tProgramSettings::RhythmWaveChanged(int index)
{
    if (m_devices.AudioOut)
        m_devices.AudioOut->StopAllSounds();
    m_rhythmWaveIndex = index;
    if (m_loading || !m_visible || index <= 0)
        return true;
    return PlayWaveDown(false);
}

// Serves both the preview (held false) and the pressed play button (held true). For a press the
// playlist item is kept in m_heldWave so that PlayWaveUp can end that one sound; a preview keeps
// no item.
bool tProgramSettings::PlayWaveDown(bool held)
{
    // Lets go of the item from an earlier press first, so a later PlayWaveUp cannot act on it if
    // this call returns early.
    m_heldWave.reset();
    if (!m_devices.AudioOut || m_rhythmWaveIndex <= 0 || m_rhythmWaveIndex >= static_cast<int>(m_rhythmWaves.size()))
        return true;
    auto sound = m_devices.AudioOut->GetCachedSound(DataAxs::Folders().MediaDir +
                                                    m_rhythmWaves[static_cast<std::size_t>(m_rhythmWaveIndex)]);
    if (!sound)
        return held;   // a press stays silent; only the preview reports it
    tPlaylistItem item = m_devices.AudioOut->PlaySound(std::move(sound), !held);
    if (held)
        m_heldWave = std::move(item);
    return true;
}

void tProgramSettings::PlayWaveUp()
{
    if (!m_heldWave)
        return;
    // The playlist is given the raw pointer, so the item has to be removed before the handle is
    // reset.
    if (m_devices.AudioOut)
        m_devices.AudioOut->RemovePlaylistItem(m_heldWave.get());
    m_heldWave.reset();
}

void tProgramSettings::PlayCorrectSound() { PlaySound(m_correctSounds, m_correctIndex); }
void tProgramSettings::PlayWrongSound() { PlaySound(m_wrongSounds, m_wrongIndex); }

// Compares addresses, not names, so two outputs with the same name stay distinct. Gives -1 when
// the output is not in the list.
int tProgramSettings::IndexOf(const tDeviceList& list, const tMIDIOut* output) const
{
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].second == output)
            return static_cast<int>(i);
    return -1;
}

// Edit_PitchLatencyChange: a shared percussion output follows the pitch latency.
void tProgramSettings::SetOutputLatency(int i, int ms)
{
    // Slot 0 is pitch and slot 1 is percussion. With a shared output, setting slot 0 to 40 makes
    // both 40, while setting slot 1 leaves slot 0 alone.
    m_latency[static_cast<std::size_t>(i)] = ms;
    if (i == 0 && m_percussionSame)
        m_latency[1] = ms;
}

// Derives the delay from the chosen audio buffer size, so m_bufferIndex must be a valid index into
// kBufferSizes.
int tProgramSettings::AutomaticLatency() const { return DataAxs::DefaultSyncroDelay(kBufferSizes[m_bufferIndex]); }

std::string tProgramSettings::PitchGroupCaption() const
{
    // With no output chosen, or an empty entry in the list, the caption is the plain text without
    // a name.
    const tMIDIOut* out = m_pitchIndex >= 0 ? m_pitchList[static_cast<std::size_t>(m_pitchIndex)].second : nullptr;
    return LangText(kTxtPitchGroup) + (out ? " " + out->Name() : std::string());
}

std::string tProgramSettings::PercussionGroupCaption() const
{
    const tMIDIOut* out =
        m_percussionIndex >= 0 ? m_percussionList[static_cast<std::size_t>(m_percussionIndex)].second : nullptr;
    return LangText(kTxtPercussionGroup) + (out ? " " + out->Name() : std::string());
}

void tProgramSettings::ListBanks(tMIDIOut* output, std::initializer_list<int> tags)
{
    // The output is asked once and each row gets its own copy of the list. The pointer is used
    // unchecked, so callers pass an output they have just opened.
    std::vector<std::string> banks;
    output->ListBanks(&banks);
    for (int tag : tags)
        Row(tag).Banks = banks;
}

// The built-in SoundFont plays other programs than a GM set: its defaults
// replace the piano and guitar rows (pitch) or the metronome rows.
void tProgramSettings::TakeDefaultBlock(bool preset1, bool pitch)
{
    // Copies channel and program from a default block into a row. A program is selected by its
    // number in the row's current list; if the list does not hold it, the selection stays as it
    // was.
    const auto take = [this](int tag, const PlaybackSettingsRecord& block) {
        tInstrumentRow& row = Row(tag);
        row.Channel = std::clamp<int>(block.Channel, 0, 15);
        for (std::size_t i = 0; i < row.Programs.size(); ++i)
            if (row.Programs[i].value == block.Program)
                row.ProgramIndex = static_cast<int>(i);
    };
    if (pitch) {
        take(kRowPiano, DefaultBlock(preset1, 0));
        take(kRowGuitar, DefaultBlock(preset1, 1));
        return;
    }
    // Block 2 sets the shared metronome row and its note. From block 3 just the note is used,
    // because the first beat has no row of its own. The rhythm row keeps its values.
    const PlaybackSettingsRecord other = DefaultBlock(preset1, 2);
    take(kRowMetronome, other);
    m_metronomeTone = std::clamp<int>(other.Note, 0, 127);
    m_firstBeatTone = std::clamp<int>(DefaultBlock(preset1, 3).Note, 0, 127);
}

// Opens the chosen pitch output, makes it the active one and brings latency, banks, programs and
// volume into line with it. sender is true for a choice in the window, which is ignored during
// loading, and false for calls from within the dialog, which run regardless.
void tProgramSettings::PitchOutputChange(bool sender)
{
    if (sender && m_loading)
        return;
    // Holds off further window changes and demos while the rows are being rewritten. The old value
    // is put back rather than false, because this can run during loading.
    const bool savedLoading = std::exchange(m_loading, true);
    tMIDIOut* out = m_pitchIndex >= 0 ? m_pitchList[static_cast<std::size_t>(m_pitchIndex)].second : nullptr;
    m_pitchPlayEnabled = out != nullptr;
    // If the output will not open, the active output, latency, banks and volume stay as they were.
    // A shared percussion output is still updated below.
    if (out && out->Open()) {
        const int kind = out->Kind();
        const bool soundFont = kind == tMIDIOut::kKindDefaultSoundFont || kind == tMIDIOut::kKindUserSoundFont;
        // A synthesizer renders through the audio buffer; a hardware port or system synth has no such delay.
        SetOutputLatency(0, soundFont ? AutomaticLatency() : 0);
        m_pitchPcShown = !soundFont;
        // Has to be read before SelectPitchOutput replaces it; the check for the default SoundFont
        // below compares old and new.
        tMIDIOut* previous = m_devices.Outputs ? m_devices.Outputs->GetOutput(0) : nullptr;
        if (m_devices.Outputs)
            m_devices.Outputs->SelectPitchOutput(out);
        m_previousPitch = previous;
        ListBanks(out, {kRowPiano, kRowGuitar, kRowRhythmSust});
        // A choice by the user lists the programs again, since the new output may offer others.
        // BankNumChange keeps each row's program number where the new list has it.
        if (sender)
            for (int tag : {kRowPiano, kRowGuitar, kRowRhythmSust})
                BankNumChange(tag);
        m_pitchBanksShown = kind == tMIDIOut::kKindPort || kind == tMIDIOut::kKindUserSoundFont;
        // With the bank choice hidden, the profiles go back to the built-in banks. This is audible
        // in PlayDemo, which takes the bank from the profile and not from the row's text.
        if (!m_pitchBanksShown) {
            if (m_profiles.PianoProfile)
                m_profiles.PianoProfile->Bank = static_cast<std::int16_t>(BuiltInBank(1086));
            if (m_profiles.StringInstrument)
                m_profiles.StringInstrument->Bank = static_cast<std::int16_t>(BuiltInBank(1096));
            if (m_profiles.SustainedClapProfile)
                m_profiles.SustainedClapProfile->Bank = static_cast<std::int16_t>(BuiltInBank(1136));
        }
        // Defaults are loaded when the default SoundFont is entered or left. Going from it to a
        // port loads the block for other outputs; going from one port to another changes nothing,
        // so the user's programs survive.
        const bool toDefault = out->IsDefaultSoundFont();
        if (toDefault || (previous && previous != out && previous->IsDefaultSoundFont()))
            TakeDefaultBlock(toDefault, true);
        m_pitchVolume = out->Volume();
    }
    // Limited to sender because MidiOutputRemoved calls the percussion change itself after the
    // pitch change; doing it here as well would run it twice.
    if (m_percussionSame && sender)
        PercussionOutputChange(false);
    m_loading = savedLoading;
}

// The percussion counterpart of PitchOutputChange, with the same meaning of sender. With a shared
// output it first takes over the pitch choice, so the pitch change has to run before it.
void tProgramSettings::PercussionOutputChange(bool sender)
{
    if (sender && m_loading)
        return;
    const bool savedLoading = std::exchange(m_loading, true);
    // A pitch index of -1 is taken over too, which leaves percussion without an output.
    if (m_percussionSame && m_pitchIndex < static_cast<int>(m_percussionList.size()))
        m_percussionIndex = m_pitchIndex;
    tMIDIOut* out =
        m_percussionIndex >= 0 ? m_percussionList[static_cast<std::size_t>(m_percussionIndex)].second : nullptr;
    // The pitch change opened a shared output already.
    const bool open = out && (m_percussionSame ? out->IsOpen() || out->Open() : out->Open());
    if (open) {
        const int kind = out->Kind();
        const bool soundFont = kind == tMIDIOut::kKindDefaultSoundFont || kind == tMIDIOut::kKindUserSoundFont;
        SetOutputLatency(1, soundFont ? AutomaticLatency() : 0);
        m_percussionPcShown = !soundFont;
        tMIDIOut* previous = m_devices.Outputs ? m_devices.Outputs->GetOutput(1) : nullptr;
        if (m_devices.Outputs)
            m_devices.Outputs->SelectPercussionOutput(out);
        m_previousPercussion = previous;
        ListBanks(out, {kRowRhythm, kRowMetronome});
        m_percussionBanksShown = kind == tMIDIOut::kKindPort || kind == tMIDIOut::kKindUserSoundFont;
        if (!m_percussionBanksShown) {
            // The metronome and its first beat are two profiles behind one row, so both get the
            // same built-in bank.
            for (tCXProfile* p : {m_profiles.MetronomeProfile, m_profiles.MetronomeBeatProfile})
                if (p)
                    p->Bank = static_cast<std::int16_t>(BuiltInBank(1106));
            if (m_profiles.ClapProfile)
                m_profiles.ClapProfile->Bank = static_cast<std::int16_t>(BuiltInBank(1126));
        }
        const bool toDefault = out->IsDefaultSoundFont();
        if (toDefault || (previous && previous != out && previous->IsDefaultSoundFont()))
            TakeDefaultBlock(toDefault, false);
        if (sender)
            for (int tag : {kRowRhythm, kRowMetronome})
                BankNumChange(tag);
        m_percussionVolume = out->Volume();
    }
    // With a shared output, the separate percussion play button is switched off.
    m_percussionPlayEnabled = out != nullptr && !m_percussionSame;
    m_loading = savedLoading;
}

void tProgramSettings::ChoosePitchOutput(int index)
{
    m_pitchIndex = index;
    PitchOutputChange(true);
}

void tProgramSettings::ChoosePercussionOutput(int index)
{
    // While the output is shared, PercussionOutputChange replaces this index with the pitch index.
    // During loading, the index is stored and nothing is opened.
    m_percussionIndex = index;
    PercussionOutputChange(true);
}

void tProgramSettings::PercussionSameClicked(bool on)
{
    m_percussionSame = on;
    // Switching sharing on adopts the pitch output; switching it off keeps the percussion output
    // that was last in use until another is chosen.
    if (!m_loading)
        PercussionOutputChange(false);
}

void tProgramSettings::ChooseMidiInput(int index)
{
    // The index is stored even during loading, so FormShow can pass it in again once loading is
    // over and have the input started.
    m_inputIndex = index;
    if (m_loading || index < 0 || index >= static_cast<int>(m_inputList.size()) || !m_devices.Inputs)
        return;
    // An entry may hold no input: it is then passed on as the active input and nothing is started.
    tMIDIIn* input = m_inputList[static_cast<std::size_t>(index)].second;
    m_devices.Inputs->SetActiveInput(input);
    if (input)
        input->Start();
}

void tProgramSettings::ChooseSoundFont(int index) { m_soundFontIndex = index; }

void tProgramSettings::ChangePitchVolume(int volume)
{
    m_pitchVolume = volume;
    if (m_pitchIndex >= 0)
        if (tMIDIOut* out = m_pitchList[static_cast<std::size_t>(m_pitchIndex)].second)
            out->SetVolume(volume);
}

void tProgramSettings::ChangePercussionVolume(int volume)
{
    m_percussionVolume = volume;
    if (m_percussionIndex >= 0)
        if (tMIDIOut* out = m_percussionList[static_cast<std::size_t>(m_percussionIndex)].second)
            out->SetVolume(volume);
}

bool tProgramSettings::AddSoundFont(const std::string& path)
{
    if (!m_devices.Fonts || !m_devices.Fonts->IsLoaded())
        return false;
    // Opening the output is the test of the file. The result is true only if an output was created
    // and could be opened.
    TSF2MIDIOut* output = m_devices.Fonts->CreateOutput(tMIDIOut::kKindUserSoundFont, path);
    if (output && output->Open())
        return true;
    if (output && m_devices.Outputs)
        m_devices.Outputs->RemoveDevice(output);   // a file that is no SoundFont leaves nothing behind
    return false;
}

void tProgramSettings::RemoveSoundFont()
{
    // Only a SoundFont added by the user can be removed. The lists are not edited here;
    // MidiOutputRemoved does that when the output list announces the removal.
    if (m_soundFontIndex < 0 || !m_devices.Outputs || !SoundFontRemoveEnabled())
        return;
    m_devices.Outputs->RemoveDevice(m_soundFontList[static_cast<std::size_t>(m_soundFontIndex)].second);
}

void tProgramSettings::ToggleSoundFont()
{
    if (m_soundFontIndex < 0)
        return;
    // The list holds general MIDI outputs, so an entry that is not a TSF2MIDIOut is left alone.
    if (auto* font = dynamic_cast<TSF2MIDIOut*>(m_soundFontList[static_cast<std::size_t>(m_soundFontIndex)].second))
        font->SetEnabled(!font->Enabled());
}

bool tProgramSettings::SoundFontRemoveEnabled() const
{
    return m_soundFontIndex >= 0 &&
           m_soundFontList[static_cast<std::size_t>(m_soundFontIndex)].second->Kind() == tMIDIOut::kKindUserSoundFont;
}

void tProgramSettings::MidiOutputAdded(tMIDIOut& output)
{
    // Appending keeps the present indexes valid and the pitch and percussion lists in step.
    m_pitchList.emplace_back(output.Name(), &output);
    m_percussionList.emplace_back(output.Name(), &output);
    if (output.IsSoundFont()) {
        m_soundFontList.emplace_back(output.Name(), &output);
        // The first SoundFont to arrive becomes the selected one; later arrivals do not move the
        // selection.
        if (m_soundFontIndex < 0)
            m_soundFontIndex = 0;
    }
}

void tProgramSettings::MidiOutputRemoved(tMIDIOut& output)
{
    // Removes the output from one list and keeps the index on the same device. With index 3,
    // removing entry 1 gives 2, removing entry 3 gives -1, and removing entry 5 changes nothing.
    const auto drop = [&output](tDeviceList& list, int& index) {
        const int at = [&] {
            for (std::size_t i = 0; i < list.size(); ++i)
                if (list[i].second == &output)
                    return static_cast<int>(i);
            return -1;
        }();
        if (at < 0)
            return;
        list.erase(list.begin() + at);
        if (index == at)
            index = -1;
        else if (index > at)
            --index;
    };
    drop(m_pitchList, m_pitchIndex);
    // The output list clears the freed output's selections before it frees
    // it; run the changes after that, so no selection keeps the freed output.
    const bool pitchLost = m_pitchIndex < 0 && !m_pitchList.empty();
    // All lists are cleaned before any change runs, so neither the pitch nor the percussion change
    // can pick up the removed output from a list.
    drop(m_percussionList, m_percussionIndex);
    const bool percussionLost = m_percussionIndex < 0 && !m_percussionList.empty();
    drop(m_soundFontList, m_soundFontIndex);
    if (m_soundFontIndex < 0 && !m_soundFontList.empty())
        m_soundFontIndex = 0;
    // The first remaining output takes over. Pitch goes first because a shared percussion output
    // copies its index. This also applies when no output had been chosen before the removal.
    if (pitchLost) {
        m_pitchIndex = 0;
        PitchOutputChange(false);
    }
    // An empty percussion choice would leave rhythm and metronome silent.
    if (percussionLost) {
        m_percussionIndex = 0;
        PercussionOutputChange(false);
    }
}

tInstrumentRow& tProgramSettings::Row(int tag)
{
    // An unknown tag yields row 0, the piano, so the reference is valid for any tag. Methods that
    // must not touch the piano by mistake check ListRow first.
    const int i = ListRow(tag);
    return m_rows[static_cast<std::size_t>(i < 0 ? 0 : i)];
}

tCXProfile* tProgramSettings::RowProfile(int tag) const
{
    // The first beat has its own profile here, although it shares the metronome's row in ListRow.
    switch (tag) {
    case kRowPiano: return m_profiles.PianoProfile;
    case kRowGuitar: return m_profiles.StringInstrument;
    case kRowRhythmSust: return m_profiles.SustainedClapProfile;
    case kRowRhythm: return m_profiles.ClapProfile;
    case kRowMetronome: return m_profiles.MetronomeProfile;
    case kRowFirstBeat: return m_profiles.MetronomeBeatProfile;
    default: return nullptr;
    }
}

tMIDIOut* tProgramSettings::RowOutput(int tag) const
{
    if (IsPitchRow(tag))
        return m_pitchIndex >= 0 ? m_pitchList[static_cast<std::size_t>(m_pitchIndex)].second : nullptr;
    if (IsPercussionRow(tag))
        return m_percussionIndex >= 0 ? m_percussionList[static_cast<std::size_t>(m_percussionIndex)].second : nullptr;
    return nullptr;
}

int tProgramSettings::RowChannel(int tag) const
{
    if (ListRow(tag) < 0)
        return 0;
    // A row with no channel chosen, stored as a negative value, counts as channel 0.
    return std::max(0, Row(tag).Channel);
}

// Text that is not a number reads as bank 0 for listing and playing; StoreRows parses the text
// itself with a fallback for each row.
int tProgramSettings::RowBank(int tag) const { return ListRow(tag) < 0 ? 0 : NumberOr(Row(tag).BankText, 0); }

int tProgramSettings::RowProgram(int tag) const
{
    if (ListRow(tag) < 0)
        return 0;
    // ProgramIndex is a position in the list, not a program number; the number is that entry's
    // value. Since 0 also stands for nothing selected, callers that must tell the two apart look
    // at ProgramIndex.
    const tInstrumentRow& row = Row(tag);
    if (row.ProgramIndex >= 0 && row.ProgramIndex < static_cast<int>(row.Programs.size()))
        return row.Programs[static_cast<std::size_t>(row.ProgramIndex)].value;
    return 0;
}

int tProgramSettings::RowVelocity(int tag) const
{
    // Checked before the row, since the first beat shares the metronome's row but has its own
    // velocity.
    if (tag == kRowFirstBeat)
        return m_firstBeatVelocity;
    return ListRow(tag) < 0 ? 100 : Row(tag).Velocity;
}

int tProgramSettings::RowTone(int tag) const
{
    switch (tag) {
    case kRowFirstBeat: return m_firstBeatTone;
    case kRowMetronome: return m_metronomeTone;
    case kRowRhythm: return m_rhythmTone;
    // Rows without a tone of their own, such as the sustained rhythm, use note 60, middle C.
    default: return 60;
    }
}

bool tProgramSettings::RowSendsProgramChange(int tag) const
{
    // When the program change option is not shown, as for SoundFonts, the program is sent
    // regardless. For other outputs the user's setting decides.
    if (IsPitchRow(tag))
        return !m_pitchPcShown || m_programChange;
    if (IsPercussionRow(tag))
        return !m_percussionPcShown || m_programChange;
    return false;
}

void tProgramSettings::SetRowBank(int tag, int bank)
{
    // An unchanged bank returns early, which spares listing the programs again. The comparison
    // uses the parsed value, so unreadable text counts as 0 and is not overwritten by a 0.
    if (ListRow(tag) < 0 || bank < 0 || bank == RowBank(tag))
        return;
    Row(tag).BankText = std::to_string(bank);
    BankNumChange(tag);
}

// Lists the programs of the row's bank and keeps the program number selected if the new bank has
// it. If number 32 was chosen and is missing, the first entry is taken; an empty bank gives -1.
void tProgramSettings::BankNumChange(int tag)
{
    tMIDIOut* out = RowOutput(tag);
    if (!out || ListRow(tag) < 0)
        return;
    tInstrumentRow& row = Row(tag);
    // Must be read before the list is cleared, because RowProgram looks the number up in that
    // list.
    const int remembered = RowProgram(tag);
    row.Programs.clear();
    out->ListPrograms(RowBank(tag), &row.Programs);
    row.ProgramIndex = row.Programs.empty() ? -1 : 0;
    for (std::size_t i = 0; i < row.Programs.size(); ++i)
        if (row.Programs[i].value == remembered) {
            row.ProgramIndex = static_cast<int>(i);
            break;
        }
}

void tProgramSettings::ChooseChannel(int tag, int entry)
{
    if (ListRow(tag) < 0)
        return;
    Row(tag).Channel = entry;
    // Entering channel 9 selects the drum bank and leaving it returns to bank 0. From channel 2
    // with bank 5, going to 9 gives 128, and going on to 3 gives 0, not 5. Between other channels
    // the bank is kept.
    if (entry == kDrumChannel)
        SetRowBank(tag, kDrumBank);
    else if (RowBank(tag) == kDrumBank)
        SetRowBank(tag, 0);
}

void tProgramSettings::ChooseBankText(int tag, const std::string& text)
{
    if (ListRow(tag) < 0)
        return;
    // The text is kept as typed, and an unreadable one lists the programs of bank 0.
    Row(tag).BankText = text;
    BankNumChange(tag);
}

void tProgramSettings::ChooseProgram(int tag, int entry)
{
    if (ListRow(tag) < 0)
        return;
    // This changes the row alone; the profile gets the program in StoreRows. The demo still plays
    // the new choice because PlayDemo reads the row.
    Row(tag).ProgramIndex = entry;
    PlayDemo(tag);
}

void tProgramSettings::ChooseTone(int tag, int note)
{
    // Notes are limited to the MIDI range 0..127. A tag without a tone returns below without
    // storing or playing anything.
    note = std::clamp(note, 0, 127);
    if (tag == kRowFirstBeat)
        m_firstBeatTone = note;
    else if (tag == kRowMetronome)
        m_metronomeTone = note;
    else if (tag == kRowRhythm)
        m_rhythmTone = note;
    else
        return;
    PlayDemo(tag);
}

void tProgramSettings::SetRowVelocity(int tag, int velocity)
{
    velocity = std::clamp(velocity, 0, 127);
    if (tag == kRowFirstBeat)
        m_firstBeatVelocity = velocity;
    else if (ListRow(tag) >= 0)
        Row(tag).Velocity = velocity;
}

// Plays one note through the player with the row's unsaved values. They go into a separate demo
// profile, so trying out sounds does not alter the real one. Silent while loading.
void tProgramSettings::PlayDemo(int tag)
{
    tCXProfile* source = RowProfile(tag);
    if (m_loading || !source || !m_devices.Player)
        return;
    if (!m_demoProfile)
        m_demoProfile = std::make_unique<tCXProfile>(spPiano);
    // The source's settings are copied first, since the lines below put the row's channel, program
    // and velocity on top.
    m_demoProfile->ApplySettings(source->GetSettingsRecord());
    m_demoProfile->Bank = source->Bank;
    m_demoProfile->SetSoundProfile(source->SoundProfile);
    m_demoProfile->Channel = static_cast<std::int16_t>(RowChannel(tag));
    // With no instrument selected the profile's own program stays; RowProgram would answer 0 and
    // play a different sound.
    if (Row(tag).ProgramIndex >= 0)
        m_demoProfile->Program = static_cast<std::int16_t>(RowProgram(tag));
    m_demoProfile->Velocity = static_cast<std::int16_t>(RowVelocity(tag));
    int note = 60;
    if (tag == kRowGuitar)
        note = m_guitarLight ? 60 : 48;
    else if (IsPercussionRow(tag))
        note = RowTone(tag);
    m_devices.Player->PlayTone(m_demoProfile.get(), note, 4);
}

void tProgramSettings::PlayDown(int tag)
{
    tMIDIOut* out = RowOutput(tag);
    if (!out)
        return;
    // Sends the note straight to the output instead of through the player, and it sounds until
    // PlayUp. The program is selected before the note so that the note already uses it.
    const int ch = RowChannel(tag);
    if (RowSendsProgramChange(tag))
        out->SelectProgram(ch, RowBank(tag), RowProgram(tag));
    const int note = tag == kRowPiano || tag == kRowGuitar ? (m_guitarLight ? 72 : 60) : RowTone(tag);
    out->NoteOn(ch, note, RowVelocity(tag));
}

void tProgramSettings::PlayUp(int tag)
{
    tMIDIOut* out = RowOutput(tag);
    if (!out)
        return;
    // Has to work out the same note and channel as PlayDown; otherwise the note-off misses and the
    // note keeps sounding.
    const int note = tag == kRowPiano || tag == kRowGuitar ? (m_guitarLight ? 72 : 60) : RowTone(tag);
    out->NoteOff(RowChannel(tag), note);
}

void tProgramSettings::PlayPitchDemo()
{
    tCXMidiPlayer* player = m_devices.Player;
    if (!player)
        return;
    player->SelectProfile(0);
    player->SetClicksWritten(false);
    player->SetClicksAudible(false);
    player->SetPlayStyle(0);
    // A major and a minor triad, one of them chosen by the player.
    tChordItem major, minor;
    major.count = minor.count = 3;
    // Semitones above the root: 4 and 7 give the major third and the fifth, 3 and 7 the minor
    // third and the fifth.
    const int majorSteps[] = {0, 4, 7}, minorSteps[] = {0, 3, 7};
    for (int i = 0; i < 3; ++i) {
        major.tones[static_cast<std::size_t>(i)].pitch = static_cast<std::int8_t>(majorSteps[i]);
        minor.tones[static_cast<std::size_t>(i)].pitch = static_cast<std::int8_t>(minorSteps[i]);
    }
    const tChordItem demos[] = {major, minor};
    player->PlayInstrumentDemo(demos);
}

void tProgramSettings::PlayPercussionDemo()
{
    if (tCXMidiPlayer* player = m_devices.Player) {
        player->SelectProfile(kRhythmProfileRole);
        // The three notes come from the dialog's fields, so the demo plays tones that have not
        // been stored yet.
        player->PlayPercussionDemo(m_rhythmTone, m_firstBeatTone, m_metronomeTone);
    }
}

std::vector<std::string> tProgramSettings::DrumNames()
{
    std::vector<std::string> lines;
    lines.reserve(128);
    for (int n = 0; n < 128; ++n)
        lines.push_back(std::to_string(n) + " - " + GlobalTexts::PercussionName(n));
    return lines;
}

void tProgramSettings::LoadRows(const tProgramSettingsRec& settings)
{
    // Copies a profile into its row; without a profile the row is left alone. The program list
    // comes from the row's output, so the outputs must be chosen before the rows are loaded.
    const auto load = [this](int tag, const tCXProfile* p) {
        if (!p)
            return;
        tInstrumentRow& row = Row(tag);
        row.Channel = std::clamp<int>(p->Channel, 0, 15);
        row.BankText = std::to_string(p->Bank);
        if (RowOutput(tag)) {
            row.Programs.clear();
            RowOutput(tag)->ListPrograms(p->Bank, &row.Programs);
        }
        // A program missing from the list leaves nothing selected, where BankNumChange would take
        // the first entry. StoreRows then keeps the profile's program, so opening and saving does
        // not change it.
        row.ProgramIndex = -1;
        for (std::size_t i = 0; i < row.Programs.size(); ++i)
            if (row.Programs[i].value == p->Program)
                row.ProgramIndex = static_cast<int>(i);
        row.Velocity = std::clamp<int>(p->Velocity, 0, 127);
    };
    load(kRowPiano, m_profiles.PianoProfile);
    load(kRowGuitar, m_profiles.StringInstrument);
    load(kRowRhythmSust, m_profiles.SustainedClapProfile);
    load(kRowRhythm, m_profiles.ClapProfile);
    load(kRowMetronome, m_profiles.MetronomeProfile);
    if (const tCXStringProfile* strings = m_profiles.StringInstrument) {
        m_guitarCaption = strings->Name + ":";
        m_guitarLight = strings->OctaveTransposition() == 0;
    }
    if (m_profiles.ClapProfile)
        m_rhythmTone = std::clamp<int>(m_profiles.ClapProfile->Note, 0, 127);
    m_userClap = std::clamp<int>(settings.Byte(kRecUserClap), 0, 2);
    if (m_profiles.MetronomeProfile)
        m_metronomeTone = std::clamp<int>(m_profiles.MetronomeProfile->Note, 0, 127);
    // The first beat has no row to load; its note and velocity live in fields of their own, and
    // the rest comes from the metronome's row.
    if (const tCXProfile* beat = m_profiles.MetronomeBeatProfile) {
        m_firstBeatTone = std::clamp<int>(beat->Note, 0, 127);
        m_firstBeatVelocity = std::clamp<int>(beat->Velocity, 0, 127);
    }
}

void tProgramSettings::StoreRows()
{
    // With no instrument selected the profile keeps its program: a stored
    // -1 would send an invalid program change.
    const auto program = [this](int tag, const tCXProfile* p) {
        return Row(tag).ProgramIndex >= 0 ? RowProgram(tag) : (p ? p->Program : 0);
    };
    // Writes a row back to its profile. bankFallback is used when the bank text is not a number:
    // "abc" is stored as 0 for the piano but as 128 for the rhythm row.
    const auto store = [&](int tag, tCXProfile* p, int bankFallback) {
        if (!p)
            return;
        p->Channel = static_cast<std::int16_t>(RowChannel(tag));
        p->Program = static_cast<std::int16_t>(program(tag, p));
        p->Velocity = static_cast<std::int16_t>(RowVelocity(tag));
        p->Bank = static_cast<std::int16_t>(NumberOr(Row(tag).BankText, bankFallback));
    };
    store(kRowPiano, m_profiles.PianoProfile, 0);
    // The guitar goes through SetStringPlayback instead of store, with the same channel, program,
    // velocity and bank rules.
    if (m_profiles.StringInstrument)
        m_profiles.SetStringPlayback(RowChannel(kRowGuitar), program(kRowGuitar, m_profiles.StringInstrument),
                                     RowVelocity(kRowGuitar), NumberOr(Row(kRowGuitar).BankText, 0));
    store(kRowRhythmSust, m_profiles.SustainedClapProfile, 0);
    store(kRowRhythm, m_profiles.ClapProfile, kDrumBank);
    if (m_profiles.ClapProfile)
        m_profiles.ClapProfile->Note = static_cast<std::int16_t>(m_rhythmTone);
    store(kRowMetronome, m_profiles.MetronomeProfile, kDrumBank);
    if (m_profiles.MetronomeProfile)
        m_profiles.MetronomeProfile->Note = static_cast<std::int16_t>(m_metronomeTone);
    if (tCXProfile* beat = m_profiles.MetronomeBeatProfile) {
        // The first beat takes channel, program and bank from the metronome's row. store also
        // writes the metronome's velocity, so the first beat's own velocity has to be set after
        // it.
        store(kRowMetronome, beat, kDrumBank);
        beat->Velocity = static_cast<std::int16_t>(m_firstBeatVelocity);
        beat->Note = static_cast<std::int16_t>(m_firstBeatTone);
    }
    // The chords follow the piano but need a channel of their own. This stays last: the piano must
    // be stored before it is copied, and the other channels before a free one is looked for.
    if (m_profiles.ChordsProfile && m_profiles.PianoProfile) {
        m_profiles.ChordsProfile->ApplySettings(m_profiles.PianoProfile->GetSettingsRecord());
        m_profiles.ChordsProfile->Bank = m_profiles.PianoProfile->Bank;
        m_profiles.ChordsProfile->Channel = static_cast<std::int16_t>(m_profiles.FirstFreeChannel());
    }
}

void tProgramSettings::StoreSoundFonts(tProgramSettingsRec& settings)
{
    // All slots are emptied first, so that a SoundFont which has been removed does not linger in a
    // slot that is not filled again below.
    for (int slot = 0; slot < kSoundFontSlotCount; ++slot)
        DataAxs::SetSettingsFileName(settings.DeviceBlock(), slot, "");
    int k = 0;
    for (const auto& [name, output] : m_soundFontList) {
        auto* font = dynamic_cast<TSF2MIDIOut*>(output);
        // Only the user's SoundFonts are stored, packed from slot 0. With the default font, A and
        // B in the list, A goes to slot 0 and B to slot 1. Fonts beyond the last slot are not
        // stored.
        if (!font || font->Kind() != tMIDIOut::kKindUserSoundFont || k >= kSoundFontSlotCount)
            continue;
        DataAxs::SetSettingsFileName(settings.DeviceBlock(), k, font->Path());
        settings.SetByte(kPsSoundFontEnabled + static_cast<std::size_t>(k), font->Enabled() ? 1 : 0);
        settings.SetByte(kPsSoundFontVolume + static_cast<std::size_t>(k), static_cast<std::uint8_t>(font->Volume()));
        ++k;
    }
}

// --- the rhythm synchronisation test ---

void tProgramSettings::AddSyncClick()
{
    tCXMidiPlayer* player = m_devices.Player;
    if (!player)
        return;
    // The sustained rhythm sound plays the clicks; the choice is given back
    // on every way out.
    const bool savedChoice = std::exchange(m_profiles.EvaluateNoteLength, true);
    // Set again for each click, so a delay changed during the test takes effect from the next
    // click.
    MIDIPlayer::SetSyncOffset(m_syncDelay);
    player->SelectProfile(kRhythmProfileRole);
    player->AddMetronomeClick(7 * player->BufferPlayer().Tempo(), 0, false, 0);   // 500 ms at any tempo
    m_profiles.EvaluateNoteLength = savedChoice;
}

void tProgramSettings::SyncBeginClick()
{
    tCXMidiPlayer* player = m_devices.Player;
    // The same button starts and stops the test. Stopping just clears the state; SyncTestBeat then
    // schedules no further clicks.
    if (m_syncRunning) {
        m_syncRunning = false;
        m_syncPhase = 0;
        return;   // the scheduled click still sounds
    }
    // Starting at 3 makes the first beat land on (3 + 1) % 4 = 0, the accented square.
    m_syncPhase = 3;
    m_syncRunning = true;
    if (!player)
        return;
    const bool savedChoice = std::exchange(m_profiles.EvaluateNoteLength, true);
    // The player is stopped and set up before the first click is added, and started last, so that
    // it starts with that click already scheduled.
    player->Stop();
    player->SetClicksWritten(true);
    player->SetClicksAudible(ProgramSettingsRec.Byte(kRecClicksAudible) != 0);
    player->SetPlayTag(kSyncTag);
    AddSyncClick();
    player->Start(true);
    m_profiles.EvaluateNoteLength = savedChoice;
}

void tProgramSettings::SyncTestBeat(int)
{
    // Each beat moves the square on and schedules the next click, which keeps the test going until
    // m_syncRunning is cleared.
    m_syncPhase = (m_syncPhase + 1) % 4;
    if (m_syncRunning)
        AddSyncClick();
}

tProgramSettings::tSyncSquare tProgramSettings::SyncSquare(int height) const
{
    if (!m_syncRunning)
        return {};
    // Each phase has a 32 pixel column with a 2 pixel margin. Phase 2 at height 20 gives left 64,
    // so the square runs from 66 to 94 across and from 2 to 18 down.
    const int left = m_syncPhase * 32;
    return {true, left + 2, 2, left + 30, height - 2, m_syncPhase == 0};
}

void tProgramSettings::FormShow()
{
    m_visible = true;
    // Saved because the synchronisation test overwrites the player's tag; FormHide puts it back.
    if (m_devices.Player)
        m_savedPlayTag = m_devices.Player->PlayTag();
    // Must come before ChooseMidiInput below, which during loading would store the index and start
    // nothing.
    m_loading = false;
    // The input the window shows plays into it (MIDI learn) before it is
    // chosen again; with none stored yet it shows the first.
    if (m_devices.Inputs && !m_devices.Inputs->ActiveInput())
        ChooseMidiInput(m_inputIndex);
}

void tProgramSettings::FormHide()
{
    m_visible = false;
    // Cleared before the player is stopped, so a beat that still arrives adds no new click.
    m_syncRunning = false;
    m_syncPhase = 0;
    if (m_devices.Inputs)
        m_devices.Inputs->DisableInputs();
    if (m_devices.Player) {
        m_devices.Player->Stop();
        m_devices.Player->SetPlayTag(m_savedPlayTag);
    }
}
