#pragma once

// The MIDI player: per-track lists of timed events that the timer thread
// sends on time to the MIDI outputs, with player events posted to the main
// window as WM_PLAYEREVENT. The tracks, their states, the tempo and the
// playing flag exist once per program and are guarded by one recursive lock.
// Filling runs on the main thread; the dispatcher on the timer thread.

#include <cstdint>
#include <span>
#include <vector>

#include "audio/midiout.h"
#include "audio/playerevents.h"
#include "music/keys.h"
#include "platform/messages.h"

constexpr unsigned WM_PLAYEREVENT = 1280;

// One timed event of a track.
struct tPlayerEvent {
    // kind 1: packed MIDI message; kind 2: wait in ticks; kind 3: player event value or -1.
    std::int32_t data = 0;
    std::uint8_t kind = 0;           // 0 none, 1 MIDI, 2 wait, 3 notification
    tMIDIOut* device = nullptr;      // receives a kind-1 event; may be null (nothing sent)
};

struct tTrackState {
    std::int32_t due = 0;            // 0.1 ms since the start time
    std::int32_t index = 1;          // next event to dispatch
    std::int32_t last = 0;           // last event appended, 0 = empty
};

namespace MIDIPlayer {

constexpr std::uint8_t kEventNone = 0;
constexpr std::uint8_t kEventMidi = 1;
constexpr std::uint8_t kEventWait = 2;
constexpr std::uint8_t kEventNotify = 3;
constexpr std::int32_t kTrackFinished = 0x0FFFFFFF;
constexpr int kTrackGrowth = 250;
constexpr int kMaxTracks = 256;
constexpr int kDirectCallMs = 4;      // events closer than this are sent in one run
constexpr std::uint8_t kBeatKind = 255;
constexpr std::int16_t kEndValue = -2;

struct tPlayerMessage {
    int kind = 0;      // 0..255
    int value = 0;     // signed 16-bit
    int extra = 0;     // 0..255
};
// Kind in bits 0-7, value masked to bits 8-23, extra in bits 24-31.
std::int32_t MakePlayerMessage(int kind, int extra, int value);
tPlayerMessage DecodePlayerMessage(std::int32_t message);

// lParam of WM_PLAYEREVENT: the playback id (31 bits) in the high half, the
// message zero-extended in the low half. A playback gets a new id when it
// starts from idle and at Stop, Reset and Attach; a Start while playing and
// the natural end keep it.
constexpr std::uint32_t kPlaybackIdMask = 0x7FFFFFFF;
constexpr std::intptr_t MakePlayerEventParam(std::uint32_t id, std::int32_t message)
{
    return static_cast<std::intptr_t>((static_cast<std::uint64_t>(id & kPlaybackIdMask) << 32) |
                                      static_cast<std::uint32_t>(message));
}
constexpr std::uint32_t PlaybackIdOf(std::intptr_t lParam)
{
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(lParam) >> 32) & kPlaybackIdMask;
}
constexpr std::int32_t PlayerMessageOf(std::intptr_t lParam)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(lParam) & 0xFFFFFFFFu));
}
// The id of the current (or last ended) playback.
std::uint32_t CurrentPlaybackId();

// The synchronisation delay (low 16 bits kept); timing does not use it.
void SetSyncOffset(int milliseconds);
std::uint16_t SyncOffset();

// Packed short messages.
constexpr std::uint32_t PackShortMsg(int status, int data1, int data2)
{
    return static_cast<std::uint32_t>(status & 0xFF) | (static_cast<std::uint32_t>(data1 & 0x7F) << 8) |
           (static_cast<std::uint32_t>(data2 & 0x7F) << 16);
}

// The timer call-back; value = playback generation x 256 + track.
void MidiTrackTimerCallback(std::int32_t value);

}  // namespace MIDIPlayer

// The event tracks. Every operation takes the player lock unless said otherwise.
class tCXBufferPlayer {
public:
    // Resets: two empty tracks.
    tCXBufferPlayer();
    ~tCXBufferPlayer();
    tCXBufferPlayer(const tCXBufferPlayer&) = delete;
    tCXBufferPlayer& operator=(const tCXBufferPlayer&) = delete;

    // Appends to track 0..255 (created as needed); a wait is followed by an
    // empty notification.
    void AddEvent(tMIDIOut* device, int track, std::uint8_t kind, std::int32_t data);
    // Extends to count tracks (at most 256); empty tracks get the lead-in wait.
    void EnsureTracks(int count);
    bool IsTrackEmpty(int track) const;
    // Sum of the waits in ticks; -1 for a track that does not exist.
    int TrackLength(int track) const;
    int LongestTrackLength() const;
    int TrackCount() const;
    // Shortens the track's last wait by ticks when it is that long.
    bool ShortenLastWait(int ticks, int track);
    // Clears the timer queue (never waits for the timer thread), empties the
    // tracks, stops, lead-in 0, two empty tracks.
    void Reset();
    // Sets the receiver of WM_PLAYEREVENT; every track counts as empty again.
    void Attach(Messages::IMessageReceiver* window);
    // While playing the tempo changes at the dispatcher's next run. No lock.
    void SetTempo(int tempo);
    int Tempo() const;
    // Starts when idle: due times 0, start time now, runs track 0 at once.
    void StartPlayback();
    bool IsPlaying() const;
    // Lead-in ticks: every still-empty track gets a first wait of them.
    void SetLeadIn(int ticks);
    int LeadIn() const;

    // Copies for tests and tools.
    std::vector<tPlayerEvent> TrackEvents(int track) const;   // events 1..last
    tTrackState TrackState(int track) const;

private:
    void PadEmptyTracks();
};

class tCXBasicMidiPlayer {
public:
    virtual ~tCXBasicMidiPlayer() = default;
};

class tCXMidiPlayer : public tCXBasicMidiPlayer {
public:
    // Null: the program's profile list (ProfilesUnit) and MIDIOutList(), read at each use.
    // A given output list must outlive the player (or be replaced first): the
    // player stops when a device leaves it.
    explicit tCXMidiPlayer(tCXProfiles* profiles = nullptr, tMIDIOutList* outputs = nullptr);
    ~tCXMidiPlayer() override;

    tCXBufferPlayer& BufferPlayer() { return m_buffer; }
    void SetProfiles(tCXProfiles* profiles) { m_profiles = profiles; }
    // Hooks the list's OnDeviceRemoved (chaining an earlier handler) and unhooks the previous list.
    void SetOutputs(tMIDIOutList* outputs);

    // --- playback (main thread) ---
    void Start(bool notifyAll);
    // Resets the tracks and silences every open output.
    void Stop();
    // bpm in beats of the preset's lower number; the buffer keeps quarters.
    void SetTempo(int bpm, int meter);
    int GetTempo(bool converted) const;
    void SetNotifyWindow(Messages::IMessageReceiver* window) { m_buffer.Attach(window); }

    // --- options ---
    void ResetOptions();
    void SetPlayStyle(int countInOption) { m_countInOption = static_cast<std::uint8_t>(countInOption); }
    int PlayStyle() const { return m_countInOption; }
    void SetClicksWritten(bool on) { m_clicksWritten = on; }
    bool ClicksWritten() const { return m_clicksWritten; }
    void SetClicksAudible(bool on);
    bool ClicksAudible() const;
    void SetCadenceStyle(int style) { m_cadenceStyle = static_cast<std::uint8_t>(style); }
    int CadenceStyle() const { return m_cadenceStyle; }
    void SetPlayTag(int tag);
    int PlayTag() const;
    void SetAccentMode(int mode) { m_accentMode = static_cast<std::uint8_t>(mode); }
    int AccentMode() const { return m_accentMode; }
    tPlayType& DefaultPlayType() { return m_defaultPlayType; }
    void SelectProfile(int role);
    int ProfileRole() const { return m_profileRole; }
    tCXProfile* CurrentProfile() const { return m_currentProfile; }

    // --- scheduling (nothing sounds until Start) ---
    void AddVoiceToTrack(const tCXVoice* voice, const tPlayType* playType, const tCXVoice* secondVoice, int track,
                         int last, int first);
    void AddVoice(const tCXVoice* voice, int first, const tCXVoice* secondVoice, const tPlayType* playType, int last);
    void AddVoiceBars(const tCXVoice* voice, const tPlayType* playType, int track, int lastBar, int firstBar);
    void ScheduleVoiceList(const IPlayerVoiceList& list, int firstBar, int lastBar);
    void AlignTrackEnds();
    void AddMetronomeToCover(int ticks, const tTimeSignature* signature);
    void AddRestTicks(int ticks);
    void AddRestToAllTracks(int ticks);
    void AddMetronomeClick(int ticks, int beatsPerBar, bool accent, int beat);
    void AddMetronomeBar(const tTimeSignature* signature, bool padOtherTracks);
    void AddMetronomeBars(int count, const tTimeSignature* signature, bool padOtherTracks, bool endMarker);
    void AddMetronomeWithEnd(const tTimeSignature* signature, int initialWait, int bars);
    // firstTone: a pitch, below 0 none.
    void AddCountIn(const tTimeSignature* signature, const tKey* key, tCountInInfo& result, int firstTone);
    void AddClapVoice(const tPlayerClapTake& take);
    void AddSungNotes(const tPlayerPitchTake& take);

    // --- play operations: stop, schedule, start with notify-all false ---
    void PlayVoice(const tCXVoice* voice, const tPlayType* playType, const tCXVoice* secondVoice, int last, int first);
    void PlayVoicePlain(const tCXVoice* voice, const tPlayType* playType, const tCXVoice* secondVoice);
    void PlayVoiceBars(const tCXVoice* voice, const tPlayType* playType, int lastBar, int firstBar);
    void PlayVoiceList(const IPlayerVoiceList& list, int firstBar, int lastBar);
    // noteValue: 1 32nd .. 6 whole.
    void PlayToneEx(tCXProfile* profile, int pitch, bool start, bool stopFirst, int noteValue);
    void PlayTone(tCXProfile* profile, int pitch, int noteValue) { PlayToneEx(profile, pitch, true, true, noteValue); }
    // Tone items relative to 60, at most 12; null play type: the default.
    void PlayToneStructure(const tToneItem* items, int count, const tPlayType* playType);
    void PlayToneStructure(const tChordItem& item) { PlayToneStructure(item.tones.data(), item.count, nullptr); }
    // Plays one of the given demo structures, chosen at random, legato at 120.
    void PlayInstrumentDemo(std::span<const tChordItem> demos);
    void PlayPercussionDemo(int soundA, int soundB, int soundC);

    // --- direct messages (instruments that sound while a key is held) ---
    void NoteOn(const tCXNoteEx* note, int role);
    void NoteOff(const tCXNoteEx* note, int role);

    // Longest track length divided by unit.
    int GetLengthInUnits(int unit) const;

private:
    tCXProfiles* Profiles() const;
    tMIDIOut* OutputFor(const tCXProfile* profile) const;
    tMIDIOut* MetronomeOutput() const;
    tCXProfile* ProfileForVoice(const tCXVoice& voice) const;
    int CoverTicks() const;
    void AddCadence(const tKey& key, int preset, tCountInInfo& result, int firstTone);

    tCXBufferPlayer m_buffer;
    tCXProfiles* m_profiles;
    tMIDIOutList* m_outputs;
    tMIDIOutList::DeviceEvent m_previousOnDeviceRemoved;
    tCXProfile* m_currentProfile = nullptr;
    tPlayType m_defaultPlayType{pcHarmonic, 0, 0, 4};
    std::uint8_t m_countInOption = 0;
    bool m_clicksWritten = false;
    std::uint8_t m_cadenceStyle = 0;
    std::uint8_t m_profileRole = 0;
    std::uint8_t m_meter = 0;
    std::uint8_t m_accentMode = 0;
};

// The program's player, created at start-up; may be null.
extern tCXMidiPlayer* CXMidiPlayer;
