// Play operations of the MIDI player, the recorded takes turned back into
// sound, and the direct notes of instruments that sound while a key is held.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "audio/midiplayer.h"
#include "music/chordvoices.h"
#include "music/notes.h"
#include "music/voicelists.h"
#include "platform/random.h"

using MIDIPlayer::PackShortMsg;

namespace {

void AddMidi(tCXBufferPlayer& buffer, tMIDIOut* device, int track, std::uint32_t message)
{
    buffer.AddEvent(device, track, MIDIPlayer::kEventMidi, static_cast<std::int32_t>(message));
}

// A track carries no absolute times here: an event sounds after the waits queued before it on the
// same track.
void AddWait(tCXBufferPlayer& buffer, tMIDIOut* device, int track, int ticks)
{
    buffer.AddEvent(device, track, MIDIPlayer::kEventWait, ticks);
}

// Also null for a null voice, since dynamic_cast of a null pointer gives null.
const tTimeSignature* SignatureOfVoice(const tCXVoice* voice)
{
    const auto* staff = dynamic_cast<const tCXStaffVoice*>(voice);
    return staff ? staff->TimeSignature() : nullptr;
}

}  // namespace

// --- takes ---

void tCXMidiPlayer::AddClapVoice(const tPlayerClapTake& take)
{
    SelectProfile(3);
    if (!take.claps || take.claps->IsEmpty() || !m_currentProfile)
        return;
    tMIDIOut* output = OutputFor(m_currentProfile);
    const tCXProfile& p = *m_currentProfile;
    const tListOfClaps& claps = *take.claps;
    const int firstMs = claps.GetClap(0)->Time;
    const int t = NoteDef::MsToTicks(std::abs(firstMs), take.tempo);
    if (firstMs < 0) {
        // The take began during the count-in.
        if (!m_buffer.ShortenLastWait(t, 1))
            AddWait(m_buffer, output, 0, t);
    } else {
        AddWait(m_buffer, output, 1, t);
    }
    // Later waits are worked out against this position. With claps at ticks 100 to 150 and 300 to
    // 350, the first is struck at 100, `at` becomes 150, and a wait of 150 leads to the second.
    int at = firstMs < 0 ? -t : t;   // ticks from the take's start
    // Stays at 1 or more because a MIDI note-on with velocity 0 counts as a note-off.
    const int velocity = std::clamp(p.NoteVelocity(0) - 20, 1, 127);
    for (int i = 0; i < claps.Count(); ++i) {
        const tClap& clap = *claps.GetClap(i);
        const int start = NoteDef::MsToTicks(clap.Time, take.tempo);
        // A release earlier than its strike gives a length of 0 instead of a negative wait.
        const int end = std::max(start, NoteDef::MsToTicks(clap.ReleaseTime, take.tempo));
        AddMidi(m_buffer, output, 1, PackShortMsg(0x90 + p.Channel, p.Note, velocity));
        AddWait(m_buffer, output, 1, end - start);
        AddMidi(m_buffer, output, 1, PackShortMsg(0x80 + p.Channel, p.Note, 0));
        // A clap that begins before the previous one ended is struck at the position already
        // reached, and its full length counts from there: with `at` at 250, a clap from 200 to 300
        // ends at 350.
        at = std::max(at, start) + (end - start);
        // After the last clap the target is the end of the take's bars: with 1000 ticks a bar, 2
        // bars and a last release at 1700, 300 ticks are added. Without a usable time signature
        // the target is `at` itself, so no wait follows.
        const int until = i + 1 < claps.Count() ? NoteDef::MsToTicks(claps.GetClap(i + 1)->Time, take.tempo)
                          : take.timeSignature && take.timeSignature->BarTicks() > 0
                              ? take.timeSignature->BarTicks() * take.barCount
                              : at;
        if (until > at) {
            AddWait(m_buffer, output, 1, until - at);
            at = until;
        }
    }
    AddMetronomeToCover(CoverTicks(), take.timeSignature);
}

// Plays with whatever profile is current; unlike AddClapVoice it selects none itself, so the
// caller has to do that first.
void tCXMidiPlayer::AddSungNotes(const tPlayerPitchTake& take)
{
    if (!take.items || !m_currentProfile)
        return;
    tMIDIOut* output = OutputFor(m_currentProfile);
    const tListOfPitch& items = *take.items;
    for (int i = 0; i < items.Count(); ++i) {
        const tPitchItem& item = *items.GetPitchItem(i);
        if (item.Pitch < 0)
            continue;   // no note: adds neither its length nor the wait after it
        const int pitch = m_currentProfile->ToSounding(item.Pitch);
        AddMidi(m_buffer, output, 1, PackShortMsg(0x90, pitch, 100));
        AddWait(m_buffer, output, 1, std::max(0, NoteDef::MsToTicks(item.EndTime - item.StartTime, take.tempo)));
        AddMidi(m_buffer, output, 1, PackShortMsg(0x80, pitch, 0));
        if (i + 1 < items.Count()) {
            // Negative when two items overlap, in which case the wait below becomes 0. An item
            // ending at 500 ms followed by one starting at 700 ms gives 200 ms of silence.
            const int gap = items.GetPitchItem(i + 1)->StartTime - item.EndTime;
            AddWait(m_buffer, output, 1, std::max(0, NoteDef::MsToTicks(gap, take.tempo)));
        }
    }
    AddMetronomeToCover(CoverTicks(), take.timeSignature);
}

// --- play operations ---

void tCXMidiPlayer::PlayVoice(const tCXVoice* voice, const tPlayType* playType, const tCXVoice* secondVoice, int last,
                              int first)
{
    Stop();
    // The count-in has to be queued before the voice so that it is heard first. `info` only
    // satisfies the call; its positions are not used here. A voice that is not a staff voice gets
    // neither key nor time signature.
    if (m_countInOption != 0 || m_cadenceStyle != 0) {
        const auto* staff = dynamic_cast<const tCXStaffVoice*>(voice);
        tCountInInfo info;
        AddCountIn(SignatureOfVoice(voice), staff ? staff->Key() : nullptr, info, -1);
    }
    AddVoice(voice, first, secondVoice, playType, last);
    Start(false);
}

// Plays without clicks, count-in or cadence by clearing the three settings that PlayVoice and its
// helpers read from the members, then putting the saved values back. The restore must stay after
// the call, because the events are built inside it.
void tCXMidiPlayer::PlayVoicePlain(const tCXVoice* voice, const tPlayType* playType, const tCXVoice* secondVoice)
{
    const bool clicks = m_clicksWritten;
    const std::uint8_t countIn = m_countInOption;
    const std::uint8_t cadence = m_cadenceStyle;
    m_clicksWritten = false;
    m_countInOption = 0;
    m_cadenceStyle = 0;
    PlayVoice(voice, playType, secondVoice, -1, 0);
    m_clicksWritten = clicks;
    m_countInOption = countIn;
    m_cadenceStyle = cadence;
}

// Does not call AddCountIn, unlike PlayVoice. The last bar comes before the first in the
// parameters, the reverse of PlayVoiceList; both are ints, so the compiler does not notice a swap.
void tCXMidiPlayer::PlayVoiceBars(const tCXVoice* voice, const tPlayType* playType, int lastBar, int firstBar)
{
    Stop();
    AddVoiceBars(voice, playType, 1, lastBar, firstBar);
    AddMetronomeToCover(CoverTicks(), SignatureOfVoice(voice));
    Start(false);
}

void tCXMidiPlayer::PlayVoiceList(const IPlayerVoiceList& list, int firstBar, int lastBar)
{
    Stop();
    ScheduleVoiceList(list, firstBar, lastBar);
    Start(false);
}

// The two flags let a caller build a sequence: the first call with stopFirst, the last with start,
// and those between with neither. Each tone brings its own wait on track 1, so the tones follow
// one another. A null profile adds no tone, but stopping and starting still happen.
void tCXMidiPlayer::PlayToneEx(tCXProfile* profile, int pitch, bool start, bool stopFirst, int noteValue)
{
    if (stopFirst)
        Stop();
    if (profile) {
        tMIDIOut* output = OutputFor(profile);
        // Serves only to turn the note value into ticks; the sounding pitch comes from the profile
        // below.
        tCXNoteEx note(pitch, atNoAccidental, 1, 7);
        note.SetNoteValue(noteValue, 0, false);
        const int channel = profile->Channel;
        // A MIDI program number has 7 bits, so a larger value sends no program change and the
        // channel keeps its sound.
        if (profile->Program <= 127)
            AddMidi(m_buffer, output, 1, PackShortMsg(0xC0 + channel, profile->Program, 0));
        const int sounding = profile->ToSounding(pitch);
        AddMidi(m_buffer, output, 1, PackShortMsg(0x90 + channel, sounding, profile->NoteVelocity(0)));
        AddWait(m_buffer, output, 1, note.GetDurationTicks());
        AddMidi(m_buffer, output, 1, PackShortMsg(0x80 + channel, sounding, 0));
    }
    if (start)
        Start(false);
}

void tCXMidiPlayer::PlayToneStructure(const tToneItem* items, int count, const tPlayType* playType)
{
    Stop();
    // The chord voice voices the items into its harmony voice, which is what sounds.
    tCXChordProgVoiceList list(true, false);
    list.TimeSignature().SetPreset(4);
    auto owned = std::make_unique<tChordProgVoice>(0, "unnamed");
    // The raw pointer stays usable after the move below because the list then owns the voice and
    // lives until the end of this method.
    tChordProgVoice* voice = owned.get();
    list.Add(std::move(owned));
    voice->SetSorted(false);
    for (int i = 0; i < std::min(count, kMaxChordTones); ++i)
        voice->AddToneItem(items[i]);
    // Sorting is off while the items go in and must be on again before HarmonyVoice() is read.
    voice->SetSorted(true);
    AddVoiceToTrack(voice->HarmonyVoice(), playType ? playType : &m_defaultPlayType, nullptr, 1, -1, 0);
    Start(false);
}

void tCXMidiPlayer::PlayInstrumentDemo(std::span<const tChordItem> demos)
{
    m_buffer.SetTempo(120);
    if (demos.empty())
        return;
    const tChordItem& demo = demos[static_cast<std::size_t>(Rand::Random().below(static_cast<int>(demos.size())))];
    // Has to be set before PlayToneStructure, which builds its events from this play type.
    // Afterwards the option is 4, whatever it was before.
    m_defaultPlayType.Options[2] = 2;
    PlayToneStructure(demo.tones.data(), demo.count, &m_defaultPlayType);
    m_defaultPlayType.Options[2] = 4;
}

void tCXMidiPlayer::PlayPercussionDemo(int soundA, int soundB, int soundC)
{
    m_buffer.SetTempo(80);
    Stop();
    if (m_currentProfile) {
        tMIDIOut* output = OutputFor(m_currentProfile);
        const int channel = m_currentProfile->Channel;
        // Eight hits of 400 ticks, 3200 in all: soundA four times, soundB once, soundC three
        // times. The values go out as MIDI note numbers without passing through ToSounding.
        for (const int sound : {soundA, soundA, soundA, soundA, soundB, soundC, soundC, soundC}) {
            AddMidi(m_buffer, output, 1, PackShortMsg(0x90 + channel, sound, 112));
            AddWait(m_buffer, output, 1, 400);
        }
    }
    Start(false);
}

// --- direct messages ---

namespace {

// Filled in by ResolveDirect; the contents count only when that returned true.
struct tDirectNote {
    tMIDIOut* output = nullptr;
    int channel = 0;
    int pitch = 0;
    int velocity = 0;
};

// Shared by NoteOn and NoteOff so that both arrive at the same channel and pitch for the same
// note. A rest yields false and no message. A null, unpitched or negative-pitch note uses the
// profile's own note instead of a transposed pitch.
bool ResolveDirect(const tCXNoteEx* note, tCXProfile* profile, tMIDIOut* output, tDirectNote& out)
{
    if (!profile || !output || (note && note->Rest))
        return false;
    out.output = output;
    out.channel = profile->Channel;
    if (!note || note->Unpitched || note->GetPitch() < 0) {
        out.pitch = profile->Note;
        out.velocity = profile->NoteVelocity(0);
    } else {
        out.pitch = profile->ToSounding(note->GetPitch());
        out.velocity = profile->NoteVelocity(note->Accent);
    }
    // MIDI data bytes end at 127, and ToSounding may move a pitch past either end: 130 becomes
    // 127.
    out.pitch = std::clamp(out.pitch, 0, 127);
    return true;
}

}  // namespace

// Goes straight to the output, not through m_buffer, so the note has no length and sounds until
// NoteOff. Role 0, or having no profile set, means the current profile.
void tCXMidiPlayer::NoteOn(const tCXNoteEx* note, int role)
{
    tCXProfile* profile = role == 0 || !Profiles() ? m_currentProfile : Profiles()->ProfileForRole(role);
    tDirectNote d;
    if (ResolveDirect(note, profile, OutputFor(profile), d))
        (void)d.output->NoteOn(d.channel, d.pitch, d.velocity);
}

// Resolves the profile afresh, so it needs the same note and role as the NoteOn, with the profile
// unchanged in between; otherwise the message names another pitch or channel and the first note
// keeps sounding.
void tCXMidiPlayer::NoteOff(const tCXNoteEx* note, int role)
{
    tCXProfile* profile = role == 0 || !Profiles() ? m_currentProfile : Profiles()->ProfileForRole(role);
    tDirectNote d;
    if (ResolveDirect(note, profile, OutputFor(profile), d))
        (void)d.output->NoteOff(d.channel, d.pitch);
}
