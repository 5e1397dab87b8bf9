/*
 * Plays per-track lists of timed MIDI and notification events against one program-wide state that
 * every buffer object shares. Events are appended first; starting playback serves the tracks on
 * the caller's thread until the next event lies far enough ahead, then hands over to a timer
 * call-back that continues the same loop. Each run sends a track's events up to its next wait,
 * moves its due time on, and picks the unfinished track that is due first. The state outlives the
 * player objects and its events hold plain device pointers, so playback must be stopped and the
 * tracks emptied before a device is freed.
 */
#include "audio/midiplayer.h"

#include <atomic>
#include <cmath>
#include <mutex>

#include "audio/soundfont.h"
#include "core/timerthread.h"
#include "music/notes.h"
#include "platform/clock.h"

tCXMidiPlayer* CXMidiPlayer = nullptr;

namespace {

// The program-wide player state. Everything but the atomics is guarded by
// lock; the dispatcher takes it again while holding it.
struct tPlayerState {
    std::recursive_mutex lock;
    // Slot 0 of a track's array is never written and stays of kind none; events start at slot 1.
    std::vector<std::vector<tPlayerEvent>> tracks;
    // Kept at the same length as tracks, since both are indexed by track number.
    std::vector<tTrackState> states;
    std::atomic<int> tempo{90};
    std::atomic<int> pendingTempo{90};
    std::atomic<bool> tempoPending{false};
    std::atomic<bool> playing{false};
    // Zero point of all due times. A tempo change moves it, and the due times have to be rebased
    // in the same step.
    std::uint32_t startTime = 0;
    Messages::IMessageReceiver* notifyWindow = nullptr;
    std::atomic<std::uint16_t> syncOffset{0};
    int leadIn = 0;
    // Timer events carry it: a call-back of an earlier playback finds it
    // changed and sends nothing, so ClearTimerEvents need not wait.
    std::uint32_t generation = 0;
    // Player options the dispatcher reads.
    std::atomic<bool> notifyAll{false};
    std::atomic<bool> clicksAudible{false};
    std::atomic<int> playTag{0};
    // Rides in the high half of every posted event's lParam, so that the
    // receiver can drop events of a playback that was stopped since.
    std::atomic<std::uint32_t> playbackId{1};
};

tPlayerState& State()
{
    // Created at the first call, so a player built during static initialisation already finds it.
    static tPlayerState state;
    return state;
}

using Lock = std::lock_guard<std::recursive_mutex>;

// 23 bits of generation and 8 bits of track fill 31 bits, which keeps the timer value
// non-negative. Both sides of the comparison in the call-back must use this mask.
constexpr std::uint32_t kGenerationMask = 0x7FFFFF;

// Generation 5 and track 2 give 5 x 256 + 2 = 1282; the call-back splits it again into the same
// two parts.
std::int32_t TimerValue(std::uint32_t generation, int track)
{
    return static_cast<std::int32_t>(((generation & kGenerationMask) << 8) | static_cast<std::uint32_t>(track & 0xFF));
}

// True once the index has moved past the last event. An empty track, with last 0 and index 1,
// therefore counts as finished from the start.
bool IsFinished(const tTrackState& s)
{
    return s.last + 1 <= s.index;
}

// Rounds to tenths of a millisecond, so a wait of 20.83 ms becomes 208 units. Whole milliseconds
// would let the rounding errors of many short waits add up to audible drift between tracks.
std::int32_t WaitUnits(std::int32_t ticks, int tempo)
{
    return static_cast<std::int32_t>(std::lround(NoteDef::TicksToMs(ticks, tempo) * 10.0));
}

// The subtraction is unsigned, so a clock that has wrapped past zero since the start still yields
// the elapsed time.
std::int32_t ElapsedMs(std::uint32_t now, std::uint32_t start)
{
    return static_cast<std::int32_t>((now - start) & kMilliClockMask);
}

static_assert(sizeof(std::intptr_t) == 8, "the playback id needs a 64-bit lParam");

void NewPlaybackId(tPlayerState& g)
{
    // Stays within the 31 bits the lParam has room for and skips 0: after 0x7FFFFFFF comes 1.
    std::uint32_t id = (g.playbackId.load() + 1) & MIDIPlayer::kPlaybackIdMask;
    if (id == 0)
        id = 1;
    g.playbackId = id;
}

// The current clock reading travels as the other message parameter, so the receiver knows when the
// event was posted, however late it handles it.
void PostPlayerEvent(tPlayerState& g, std::int32_t value)
{
    // Posting never blocks; without a window the event is lost.
    const std::intptr_t lParam = MIDIPlayer::MakePlayerEventParam(g.playbackId.load(), value);
    (void)Messages::PostMessage(g.notifyWindow, WM_PLAYEREVENT, static_cast<std::intptr_t>(Clock().NowMs()), lParam);
}

// Step 1 and 2: sends the track's events up to its next wait.
void DispatchTrack(tPlayerState& g, int track)
{
    tTrackState& s = g.states[static_cast<std::size_t>(track)];
    const std::vector<tPlayerEvent>& events = g.tracks[static_cast<std::size_t>(track)];
    // Track 0 carries the clicks. Muting drops only its note-ons; its waits and notifications
    // still run, so the timing stays the same.
    const bool muteClicks = track == 0 && !g.clicksAudible.load();
    // The bound is last, not the array size, because the array grows in blocks and may hold older
    // events beyond last.
    while (s.index != s.last + 1 && s.index < static_cast<int>(events.size())) {
        const tPlayerEvent& e = events[static_cast<std::size_t>(s.index)];
        if (e.kind == MIDIPlayer::kEventWait)
            break;
        if (e.kind == MIDIPlayer::kEventMidi) {
            const bool noteOn = (e.data & 0xF0) == 0x90;
            if (e.device && !(muteClicks && noteOn))
                (void)e.device->ShortMsg(static_cast<std::uint32_t>(e.data));
        } else if (e.kind == MIDIPlayer::kEventNotify) {
            // The -1 filler that follows a wait is never posted. Values 0 to 14 are posted only
            // with notify-all, higher ones in any case.
            if (e.data >= 0 && (e.data > 14 || g.notifyAll.load()))
                PostPlayerEvent(g, e.data);
        }
        ++s.index;
    }
    if (s.index >= s.last + 1 || s.index >= static_cast<int>(events.size())) {
        // Sets exactly the state IsFinished tests for, also when the loop ended at the array's
        // end.
        s.index = s.last + 1;
        s.due = MIDIPlayer::kTrackFinished;
    } else {
        // Adds to the previous due time, not to the current time, so a late run does not delay the
        // events after it. The index stays on the wait; ServeTracks steps over it.
        s.due += WaitUnits(events[static_cast<std::size_t>(s.index)].data, g.tempo.load());
    }
}

void EndPlayback(tPlayerState& g)
{
    g.playing = false;
    // Makes a timer call-back that is already under way fail its generation check.
    ++g.generation;
    ThreadTimer::ClearTimerEvents();
    if (g.notifyAll.load())
        PostPlayerEvent(g, MIDIPlayer::MakePlayerMessage(g.playTag.load(), 0, MIDIPlayer::kEndValue));
}

// Serves tracks in due order until the next one lies 4 ms or more ahead,
// then schedules one timer event for it. Overdue tracks (after a stall) are
// served in this loop rather than by recursion. Caller holds the lock.
void ServeTracks(tPlayerState& g, int track)
{
    for (;;) {
        if (track < 0 || track >= static_cast<int>(g.states.size()))
            return;
        DispatchTrack(g, track);
        int next = -1;
        for (int t = 0; t < static_cast<int>(g.states.size()); ++t) {
            const tTrackState& s = g.states[static_cast<std::size_t>(t)];
            // With equal due times the lower track number is served first, because only a smaller
            // due time replaces the choice.
            if (!IsFinished(s) && (next < 0 || s.due < g.states[static_cast<std::size_t>(next)].due))
                next = t;
        }
        if (next < 0) {
            EndPlayback(g);
            return;
        }
        std::int32_t delay;
        const std::uint32_t now = Clock().NowMs();
        // The flag is taken before the tempo is read, so a SetTempo arriving in between raises it
        // again for the next run.
        if (g.tempoPending.exchange(false)) {
            const std::int64_t oldTempo = g.tempo.load();
            const std::int64_t newTempo = std::max(1, g.pendingTempo.load());
            const std::int64_t elapsed = ElapsedMs(now, g.startTime);
            // Only the time still to go is scaled. With a due time of 20000 units and 1500 ms
            // elapsed, 5000 units remain; going from tempo 90 to 180 leaves 2500, a delay of 250
            // ms from the new start time. The 64-bit values keep the product from overflowing, and
            // the common factor keeps the order of the tracks, so next remains valid.
            for (tTrackState& s : g.states)
                if (!IsFinished(s))
                    s.due = static_cast<std::int32_t>((s.due - elapsed * 10) * oldTempo / newTempo);
            g.startTime = now;
            g.tempo = static_cast<int>(newTempo);
            delay = g.states[static_cast<std::size_t>(next)].due / 10;
        } else {
            // A due time of 10400 units with 1037 ms elapsed gives a delay of 3, which is served
            // at once. Overdue tracks give a negative delay and take the same path.
            delay = g.states[static_cast<std::size_t>(next)].due / 10 - ElapsedMs(now, g.startTime);
        }
        tTrackState& current = g.states[static_cast<std::size_t>(track)];
        // Steps past the wait whose length was just added to the due time. Without this the track
        // would meet the same wait again and never advance.
        if (!IsFinished(current))
            ++current.index;
        if (delay < MIDIPlayer::kDirectCallMs) {
            track = next;
            continue;
        }
        (void)ThreadTimer::ScheduleTimerEvent(delay, TimerValue(g.generation, next), &MIDIPlayer::MidiTrackTimerCallback);
        return;
    }
}

tMIDIOutList* ProgramOutputs(tMIDIOutList* given)
{
    return given ? given : MIDIOutList();
}

}  // namespace

namespace MIDIPlayer {

// A negative value keeps its low 16 bits: kind 3, extra 0 and value -2 give 0x00FFFE03.
std::int32_t MakePlayerMessage(int kind, int extra, int value)
{
    const std::uint32_t packed = (static_cast<std::uint32_t>(kind) & 0xFF) |
                                 ((static_cast<std::uint32_t>(value) & 0xFFFF) << 8) |
                                 ((static_cast<std::uint32_t>(extra) & 0xFF) << 24);
    return static_cast<std::int32_t>(packed);
}

tPlayerMessage DecodePlayerMessage(std::int32_t message)
{
    const auto bits = static_cast<std::uint32_t>(message);
    tPlayerMessage m;
    m.kind = static_cast<int>(bits & 0xFF);
    // The 16-bit cast brings the sign back: 0xFFFE becomes -2.
    m.value = static_cast<std::int16_t>((bits >> 8) & 0xFFFF);
    m.extra = static_cast<int>((bits >> 24) & 0xFF);
    return m;
}

void SetSyncOffset(int milliseconds)
{
    State().syncOffset = static_cast<std::uint16_t>(milliseconds & 0xFFFF);
}

std::uint16_t SyncOffset()
{
    return State().syncOffset.load();
}

// The receiver compares this with PlaybackIdOf of the event's lParam to recognise events of an
// earlier playback.
std::uint32_t CurrentPlaybackId()
{
    return State().playbackId.load();
}

void MidiTrackTimerCallback(std::int32_t value)
{
    tPlayerState& g = State();
    const Lock lock(g.lock);
    // A call-back of a stopped playback may still arrive once the lock is free.
    const auto bits = static_cast<std::uint32_t>(value);
    // Checked under the lock, since a stop may have happened while this call waited for it.
    if (!g.playing || ((bits >> 8) & kGenerationMask) != (g.generation & kGenerationMask))
        return;
    ServeTracks(g, static_cast<int>(bits & 0xFF));
}

}  // namespace MIDIPlayer

// --- tCXBufferPlayer ---

tCXBufferPlayer::tCXBufferPlayer()
{
    Reset();
}

tCXBufferPlayer::~tCXBufferPlayer()
{
    Reset();
}

void tCXBufferPlayer::AddEvent(tMIDIOut* device, int track, std::uint8_t kind, std::int32_t data)
{
    if (track < 0 || track >= MIDIPlayer::kMaxTracks)
        return;
    tPlayerState& g = State();
    const Lock lock(g.lock);
    // Comes before the append, so a new track gets its lead-in first. With a lead-in of 480, the
    // first event lands in slot 3, behind the wait and its filler.
    EnsureTracks(track + 1);
    auto append = [&](std::uint8_t k, std::int32_t d) {
        tTrackState& s = g.states[static_cast<std::size_t>(track)];
        std::vector<tPlayerEvent>& events = g.tracks[static_cast<std::size_t>(track)];
        // Incremented before writing, which leaves slot 0 unused and makes last 0 mean empty.
        ++s.last;
        if (s.last >= static_cast<int>(events.size()))
            events.resize(events.size() + MIDIPlayer::kTrackGrowth);
        events[static_cast<std::size_t>(s.last)] = tPlayerEvent{d, k, device};
    };
    append(kind, data);
    // The filler keeps a final wait from being cut off. With only a wait in slot 1, stepping past
    // it would give index 2 = last + 1 and finish the track at once; with the filler in slot 2 the
    // track stays alive until the wait has passed.
    if (kind == MIDIPlayer::kEventWait)
        append(MIDIPlayer::kEventNotify, -1);
}

void tCXBufferPlayer::EnsureTracks(int count)
{
    count = std::min(count, MIDIPlayer::kMaxTracks);
    tPlayerState& g = State();
    const Lock lock(g.lock);
    if (static_cast<int>(g.tracks.size()) >= count)
        return;
    // Both arrays must have their new size before padding: PadEmptyTracks calls AddEvent, which
    // calls back here and has to return at the size test.
    g.tracks.resize(static_cast<std::size_t>(count));
    g.states.resize(static_cast<std::size_t>(count), tTrackState{0, 0, 0});
    PadEmptyTracks();
}

// Can be called repeatedly, because a padded track ends in a notification and no longer counts as
// empty.
void tCXBufferPlayer::PadEmptyTracks()
{
    tPlayerState& g = State();
    const Lock lock(g.lock);
    if (g.leadIn <= 0)
        return;
    for (int t = 0; t < static_cast<int>(g.tracks.size()); ++t)
        if (IsTrackEmpty(t))
            AddEvent(nullptr, t, MIDIPlayer::kEventWait, g.leadIn);
}

bool tCXBufferPlayer::IsTrackEmpty(int track) const
{
    tPlayerState& g = State();
    const Lock lock(g.lock);
    if (track < 0 || track >= static_cast<int>(g.states.size()))
        return false;
    const int last = g.states[static_cast<std::size_t>(track)].last;
    const auto& events = g.tracks[static_cast<std::size_t>(track)];
    if (last < 0)
        return false;
    // An empty track has last 0, which is either beyond an unallocated array or on the unused slot
    // 0.
    return last >= static_cast<int>(events.size()) || events[static_cast<std::size_t>(last)].kind == MIDIPlayer::kEventNone;
}

int tCXBufferPlayer::TrackLength(int track) const
{
    // Under the lock: an append may grow the array meanwhile.
    tPlayerState& g = State();
    const Lock lock(g.lock);
    if (track < 0 || track >= static_cast<int>(g.states.size()))
        return -1;
    const int last = g.states[static_cast<std::size_t>(track)].last;
    if (last < 0)
        return -1;
    const auto& events = g.tracks[static_cast<std::size_t>(track)];
    int sum = 0;
    for (int i = 0; i <= last && i < static_cast<int>(events.size()); ++i)
        if (events[static_cast<std::size_t>(i)].kind == MIDIPlayer::kEventWait)
            sum += events[static_cast<std::size_t>(i)].data;
    return sum;
}

int tCXBufferPlayer::LongestTrackLength() const
{
    tPlayerState& g = State();
    const Lock lock(g.lock);
    int longest = 0;
    for (int t = 0; t < static_cast<int>(g.tracks.size()); ++t)
        longest = std::max(longest, TrackLength(t));
    return longest;
}

int tCXBufferPlayer::TrackCount() const
{
    tPlayerState& g = State();
    const Lock lock(g.lock);
    return static_cast<int>(g.tracks.size());
}

// Only the latest wait is considered. A wait of 480 shortened by 120 becomes 360; by 500 it stays
// as it is and the result is false, without trying earlier waits. A wait may shrink to 0.
bool tCXBufferPlayer::ShortenLastWait(int ticks, int track)
{
    tPlayerState& g = State();
    const Lock lock(g.lock);
    if (track < 0 || track >= static_cast<int>(g.states.size()) || IsTrackEmpty(track))
        return false;
    auto& events = g.tracks[static_cast<std::size_t>(track)];
    for (int i = g.states[static_cast<std::size_t>(track)].last; i >= 1; --i) {
        tPlayerEvent& e = events[static_cast<std::size_t>(i)];
        if (e.kind != MIDIPlayer::kEventWait)
            continue;
        if (e.data < ticks)
            return false;
        e.data -= ticks;
        return true;
    }
    return false;
}

void tCXBufferPlayer::Reset()
{
    tPlayerState& g = State();
    const Lock lock(g.lock);
    ThreadTimer::ClearTimerEvents();
    // Together with the cleared queue this disarms a call-back that is already waiting for the
    // lock.
    ++g.generation;
    NewPlaybackId(g);
    g.tracks.clear();
    g.states.clear();
    g.playing = false;
    // Must precede EnsureTracks, or the two new tracks would get the old lead-in.
    g.leadIn = 0;
    EnsureTracks(2);
}

void tCXBufferPlayer::Attach(Messages::IMessageReceiver* window)
{
    tPlayerState& g = State();
    const Lock lock(g.lock);
    g.notifyWindow = window;
    // The event arrays keep their contents, but with last at 0 nothing reads them and new events
    // overwrite them from slot 1.
    for (tTrackState& s : g.states)
        s = tTrackState{0, 1, 0};
    g.playing = false;
    // The timer queue is not cleared here; the new generation makes whatever is still queued do
    // nothing.
    ++g.generation;
    NewPlaybackId(g);
    g.tempoPending = false;
    g.syncOffset = 0;
}

void tCXBufferPlayer::SetTempo(int tempo)
{
    tPlayerState& g = State();
    if (tempo < 1)
        tempo = 1;
    if (g.playing) {
        // Written before the flag, so a dispatcher that sees the flag also reads the new tempo.
        // Until it has run, Tempo still returns the old value.
        g.pendingTempo = tempo;
        g.tempoPending = true;
    } else {
        g.tempo = tempo;
        g.tempoPending = false;
    }
}

int tCXBufferPlayer::Tempo() const
{
    return State().tempo.load();
}

void tCXBufferPlayer::StartPlayback()
{
    tPlayerState& g = State();
    const Lock lock(g.lock);
    if (g.playing)
        return;
    g.playing = true;
    ++g.generation;
    NewPlaybackId(g);
    for (tTrackState& s : g.states) {
        s.due = 0;
        s.index = 1;
    }
    g.startTime = Clock().NowMs();
    ThreadTimer::SetEnabled(true);
    // The first events are sent from the caller's thread. The other tracks are also due at 0 and
    // normally follow within this call; if every track is empty, playback has already ended on
    // return.
    ServeTracks(g, 0);
}

bool tCXBufferPlayer::IsPlaying() const
{
    return State().playing.load();
}

void tCXBufferPlayer::SetLeadIn(int ticks)
{
    tPlayerState& g = State();
    const Lock lock(g.lock);
    // Affects only tracks without events, so it has to be set before they are filled.
    g.leadIn = ticks;
    PadEmptyTracks();
}

int tCXBufferPlayer::LeadIn() const
{
    tPlayerState& g = State();
    const Lock lock(g.lock);
    return g.leadIn;
}

std::vector<tPlayerEvent> tCXBufferPlayer::TrackEvents(int track) const
{
    tPlayerState& g = State();
    const Lock lock(g.lock);
    std::vector<tPlayerEvent> out;
    if (track < 0 || track >= static_cast<int>(g.states.size()))
        return out;
    const auto& events = g.tracks[static_cast<std::size_t>(track)];
    const int last = g.states[static_cast<std::size_t>(track)].last;
    for (int i = 1; i <= last && i < static_cast<int>(events.size()); ++i)
        out.push_back(events[static_cast<std::size_t>(i)]);
    return out;
}

tTrackState tCXBufferPlayer::TrackState(int track) const
{
    tPlayerState& g = State();
    const Lock lock(g.lock);
    if (track < 0 || track >= static_cast<int>(g.states.size()))
        return {};
    return g.states[static_cast<std::size_t>(track)];
}

// --- tCXMidiPlayer: playback and options ---

tCXMidiPlayer::tCXMidiPlayer(tCXProfiles* profiles, tMIDIOutList* outputs) : m_profiles(profiles), m_outputs(nullptr)
{
    SetOutputs(outputs);
    ResetOptions();
}

tCXMidiPlayer::~tCXMidiPlayer()
{
    // Unhooks first, because the installed handler captures this object.
    SetOutputs(nullptr);
    m_buffer.Reset();
}

void tCXMidiPlayer::SetOutputs(tMIDIOutList* outputs)
{
    if (m_outputs)
        m_outputs->OnDeviceRemoved = std::move(m_previousOnDeviceRemoved);
    m_previousOnDeviceRemoved = nullptr;
    m_outputs = outputs;
    if (!m_outputs)
        return;
    // Queued events point at the device: they must be gone before it is freed.
    m_previousOnDeviceRemoved = m_outputs->OnDeviceRemoved;
    m_outputs->OnDeviceRemoved = [this](tMIDIOutList& sender, tMIDIOut& device) {
        // Runs before the chained handler, so no queued event points at the device by the time
        // others react to its removal.
        Stop();
        if (m_previousOnDeviceRemoved)
            m_previousOnDeviceRemoved(sender, device);
    };
}

void tCXMidiPlayer::Start(bool notifyAll)
{
    // Takes effect even while a playback is running, although StartPlayback then does nothing.
    State().notifyAll = notifyAll;
    m_buffer.StartPlayback();
}

void tCXMidiPlayer::Stop()
{
    // Emptying the tracks comes first; otherwise the timer thread could start new notes after the
    // outputs have been silenced.
    m_buffer.Reset();
    tMIDIOutList* outputs = ProgramOutputs(m_outputs);
    if (!outputs)
        return;
    for (int i = 0; i < outputs->Count(); ++i)
        if (tMIDIOut* output = outputs->Device(i); output->IsOpen())
            output->AllNotesOff(false);   // Stop runs before every question and tone
}

void tCXMidiPlayer::SetTempo(int bpm, int meter)
{
    m_meter = static_cast<std::uint8_t>(meter);
    const int d = MusicDef::TimeSignaturePreset(meter).denominator;
    // Converts to quarters per minute: 120 with a denominator of 8 gives 120 / 2 = 60.
    m_buffer.SetTempo(static_cast<int>(std::nearbyint(bpm / (d / 4.0))));
}

int tCXMidiPlayer::GetTempo(bool converted) const
{
    const int tempo = m_buffer.Tempo();
    if (!converted)
        return tempo;
    const int d = MusicDef::TimeSignaturePreset(m_meter).denominator;
    // Rounding can shift the result by one: 75 with a denominator of 8 is stored as 38 quarters
    // and comes back as 76.
    return static_cast<int>(std::nearbyint(d / 4.0 * tempo));
}

// The accent mode, the default play type and the tempo keep their values.
void tCXMidiPlayer::ResetOptions()
{
    SetPlayTag(0);
    m_clicksWritten = false;
    SetClicksAudible(false);
    m_countInOption = 0;
    m_cadenceStyle = 0;
    SelectProfile(0);
}

void tCXMidiPlayer::SetClicksAudible(bool on)
{
    State().clicksAudible = on;
}

bool tCXMidiPlayer::ClicksAudible() const
{
    return State().clicksAudible.load();
}

void tCXMidiPlayer::SetPlayTag(int tag)
{
    // Limited to a byte because it becomes the kind field of the end message.
    State().playTag = tag & 0xFF;
}

int tCXMidiPlayer::PlayTag() const
{
    return State().playTag.load();
}

void tCXMidiPlayer::SelectProfile(int role)
{
    m_profileRole = static_cast<std::uint8_t>(role);
    // The pointer is looked up once and kept, so SetProfiles does not change it until a profile is
    // selected again.
    m_currentProfile = Profiles() ? Profiles()->ProfileForRole(role) : nullptr;
}

tCXProfiles* tCXMidiPlayer::Profiles() const
{
    return m_profiles ? m_profiles : ProfilesUnit::Profiles();
}

tMIDIOut* tCXMidiPlayer::OutputFor(const tCXProfile* profile) const
{
    tMIDIOutList* outputs = ProgramOutputs(m_outputs);
    if (!outputs || !profile)
        return nullptr;
    return outputs->GetOutput(profile->IsRhythmSound() ? 1 : 0);
}

tMIDIOut* tCXMidiPlayer::MetronomeOutput() const
{
    tMIDIOutList* outputs = ProgramOutputs(m_outputs);
    return outputs ? outputs->GetOutput(1) : nullptr;
}

int tCXMidiPlayer::GetLengthInUnits(int unit) const
{
    // Also guards the division below, which drops the remainder: 1000 ticks in units of 480 give
    // 2.
    if (unit <= 0)
        return 0;
    return m_buffer.LongestTrackLength() / unit;
}
