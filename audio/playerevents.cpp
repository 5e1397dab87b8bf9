/*
 * Writes voices and metronome beats as wait, MIDI and notify events into m_buffer. Track 0 carries
 * the metronome, and the voices go on tracks from 1 up. AddVoiceToTrack picks output, profile and
 * note range, then lets a tTrackWriter lay out the notes according to the play type. Time exists
 * only as wait events, so a track's length is the sum of its waits, and tracks stay together only
 * if each gets the same total. For that reason the voices are written first, and CoverTicks then
 * tells how much metronome is needed to reach their end.
 */
#include "audio/playerevents.h"

#include <algorithm>
#include <vector>

#include "audio/midiplayer.h"
#include "music/notes.h"

using MIDIPlayer::PackShortMsg;

// A voice is silent through its own flag or through its index in m_muted; a null voice can be
// muted only by index.
bool tStaffVoiceListView::IsMuted(int index) const
{
    const tCXVoice* voice = m_list.GetVoice(index);
    return (voice && voice->Muted) || std::find(m_muted.begin(), m_muted.end(), index) != m_muted.end();
}

namespace PlayerEvents {

tCadenceDurations CadenceDurations(int preset, int style)
{
    // The preset's play ticks hold, in order: style 2 (4 chords, final),
    // style 3 (chord), style 1 (2 tones), style 4 (9 tones, final),
    // style 5 (4 tones, final), style 6 (8 tones, final).
    struct Layout { int first, count, final; };
    // Each row gives the first tone's index in playTicks, the number of tones and the index of the
    // final, where -1 means a whole bar. Style 2 reads tones 0 to 3 and final 4; style 1 reads
    // tones 6 and 7 and ends with barTicks.
    static constexpr Layout kLayouts[kCadenceStyleCount + 1] = {
        {0, 0, -1}, {6, 2, -1}, {0, 4, 4}, {5, 1, -1}, {8, 9, 17}, {18, 4, 22}, {23, 8, 31},
    };
    const tTimeSignatureRecord& record = MusicDef::TimeSignaturePreset(preset);
    tCadenceDurations d;
    // An unknown style returns the default durations, while style 0 has no tones but still gets a
    // final of one bar.
    if (style < 0 || style > kCadenceStyleCount)
        return d;
    const Layout& l = kLayouts[style];
    d.count = l.count;
    for (int i = 0; i < l.count; ++i)
        d.tones[static_cast<std::size_t>(i)] = record.playTicks[static_cast<std::size_t>(l.first + i)];
    d.final = l.final < 0 ? record.barTicks : record.playTicks[static_cast<std::size_t>(l.final)];
    return d;
}

// Divides a note's time into a sounding part and a silent gap that always add up to totalTicks, so
// articulation never shifts the notes that follow. Articulations other than 3 and 4 leave no gap.
tNoteSplit SplitNote(std::int32_t totalTicks, int articulation, int tempo)
{
    std::int32_t gap = 0;
    if (articulation == 3)
        gap = totalTicks / 2;
    else if (articulation == 4)
        gap = totalTicks / 6;
    // Integer division: tempi above 300 give 0 and those from 151 to 300 give 1, and both leave
    // the gap as it is. For 480 ticks with articulation 4, the gap of 80 becomes 160 - 80 / 5 =
    // 144 at tempo 60, leaving 336 to sound.
    const int k = tempo > 0 ? 300 / tempo : 0;
    if (k > 0)
        gap = 2 * gap - gap / k;   // longer gaps at slow tempi, still below the total
    return {totalTicks - gap, gap};
}

}  // namespace PlayerEvents

namespace {

using NoteRange = std::vector<const tCXNoteEx*>;

// Writes one voice's events on one track with one profile and output.
class tTrackWriter {
public:
    // Keeps references to the buffer and the profile, so both must outlive the writer. device may
    // be null; the events are still added and keep their time.
    tTrackWriter(tCXBufferPlayer& buffer, int track, tMIDIOut* device, const tCXProfile& profile, int tempo)
        : m_buffer(buffer), m_track(track), m_device(device), m_profile(profile), m_tempo(tempo)
    {
    }

    void Wait(int ticks) { m_buffer.AddEvent(m_device, m_track, MIDIPlayer::kEventWait, ticks); }
    void Pause() { Wait(PlayerEvents::kPauseTicks); }
    void Send(std::uint32_t message)
    {
        m_buffer.AddEvent(m_device, m_track, MIDIPlayer::kEventMidi, static_cast<std::int32_t>(message));
    }
    // The channel is added to the status byte, so channel 9 gives 0x99.
    void On(int pitch, int velocity) { Send(PackShortMsg(0x90 + m_profile.Channel, pitch, velocity)); }
    void Off(int pitch, int velocity) { Send(PackShortMsg(0x80 + m_profile.Channel, pitch, velocity)); }

    // Notes without a usable pitch take the profile's fixed note; the others are converted by the
    // profile. Note Off has to use this same result, or the sounding note would not be released.
    int PitchOf(const tCXNoteEx& note) const
    {
        return note.Unpitched || note.GetPitch() < 0 ? m_profile.Note : m_profile.ToSounding(note.GetPitch());
    }
    int VelocityOf(const tCXNoteEx& note) const
    {
        // Unpitched notes keep their accent: only the pitch is the profile's.
        return m_profile.NoteVelocity(note.Accent);
    }

    // Every chord group sounds together for the duration of its last note;
    // each Note Off repeats its Note On's pitch and velocity.
    void Harmonic(const NoteRange& notes)
    {
        std::vector<std::pair<int, int>> group;
        for (std::size_t i = 0; i < notes.size(); ++i) {
            const tCXNoteEx& note = *notes[i];
            if (!note.Rest) {
                group.emplace_back(PitchOf(note), VelocityOf(note));
                On(group.back().first, group.back().second);
            }
            // The end of the range also closes an open group, so no note is left sounding. In a
            // chord of 480, 480 and 960 ticks only the last value is waited for; a rest adds no
            // sound, but its duration counts if it comes last.
            if (note.GroupEnd || i + 1 == notes.size()) {
                Wait(note.GetDurationTicks());
                for (const auto& [pitch, velocity] : group)
                    Off(pitch, velocity);
                group.clear();
            }
        }
    }

    // extraTicks lengthens the note before the split, so tied time is shared between sound and
    // gap. A rest waits for both parts and takes exactly as long as a sounding note.
    void SingleNote(const tCXNoteEx& note, int articulation, int extraTicks)
    {
        const auto split = PlayerEvents::SplitNote(note.GetDurationTicks() + extraTicks, articulation, m_tempo);
        if (note.Rest) {
            Wait(split.sound);
            Wait(split.gap);
            return;
        }
        const int pitch = PitchOf(note);
        On(pitch, VelocityOf(note));
        Wait(split.sound);
        Off(pitch, 0);
        Wait(split.gap);
    }

    // Step k sounds note order[k] for the duration of note k; all are held
    // until 840 ticks after the last step.
    void HeldArpeggio(const NoteRange& notes, const std::vector<std::uint8_t>& order)
    {
        std::vector<int> sounded;
        for (std::size_t k = 0; k < notes.size(); ++k) {
            // A rest at position k gets neither a sound nor a wait. A rest reached through
            // order[k] instead leaves its step silent but keeps the step's time.
            if (notes[k]->Rest)
                continue;
            // An order that is too short or points past the range falls back to position k.
            const std::size_t pick = k < order.size() && order[k] < notes.size() ? order[k] : k;
            const tCXNoteEx& step = *notes[pick];
            if (!step.Rest) {
                sounded.push_back(PitchOf(step));
                On(sounded.back(), VelocityOf(step));
            }
            // The wait comes from note k and not from the picked one, so a shuffled order changes
            // the pitches but keeps the rhythm.
            Wait(notes[k]->GetDurationTicks());
        }
        Wait(PlayerEvents::kPauseTicks);
        for (const int pitch : sounded)
            Off(pitch, 0);
    }

    // Articulation 1 holds the notes as an arpeggio; the others play them singly. A random order
    // can cross group borders, so groups are then ignored and no pauses are written between them.
    void Ascending(const NoteRange& notes, const std::vector<std::uint8_t>& order, int articulation, bool random)
    {
        if (articulation == 1) {
            if (random || !HasGroupEnds(notes)) {
                HeldArpeggio(notes, order);
                return;
            }
            for (const NoteRange& group : Groups(notes)) {
                // order indexes the whole range and would not fit a single group, so each group
                // gets its own identity order.
                HeldArpeggio(group, tPlayType::GetIdentityOrder(static_cast<int>(group.size())));
                Pause();
            }
            return;
        }
        for (std::size_t k = 0; k < notes.size(); ++k) {
            const std::size_t pick = k < order.size() && order[k] < notes.size() ? order[k] : k;
            // Here the picked note brings its own duration, unlike in HeldArpeggio.
            SingleNote(*notes[pick], articulation, 0);
            if (!random && notes[k]->GroupEnd)
                Pause();
        }
    }

    // Groups keep their sequence and only the notes inside each are reversed: C E G, D F A is
    // played as G E C, A F D, with a pause after each group.
    void Descending(const NoteRange& notes, int articulation)
    {
        if (!HasGroupEnds(notes)) {
            PlayDownward(notes, articulation);
            return;
        }
        for (const NoteRange& group : Groups(notes)) {
            PlayDownward(group, articulation);
            Pause();
        }
    }

    // One by one; a note followed by tied notes sounds for all of them.
    void AsWritten(const NoteRange& notes)
    {
        for (std::size_t i = 0; i < notes.size();) {
            // j starts past i, so the loop always advances. A note of 480 followed by tied notes
            // of 240 and 240 is played once as 960 ticks. A tied note that opens the range has
            // nothing to join and sounds on its own.
            std::size_t j = i + 1;
            int extra = 0;
            while (j < notes.size() && notes[j]->Tied)
                extra += notes[j++]->GetDurationTicks();
            SingleNote(*notes[i], 4, extra);
            i = j;
        }
    }

private:
    void PlayDownward(const NoteRange& notes, int articulation)
    {
        // Reversing moves the GroupEnd flags to the wrong end of the group, which does no harm
        // because neither HeldArpeggio nor SingleNote looks at them.
        const NoteRange reversed(notes.rbegin(), notes.rend());
        if (articulation == 1) {
            HeldArpeggio(reversed, tPlayType::GetIdentityOrder(static_cast<int>(reversed.size())));
            return;
        }
        for (const tCXNoteEx* note : reversed)
            SingleNote(*note, articulation, 0);
    }

    static bool HasGroupEnds(const NoteRange& notes)
    {
        return std::any_of(notes.begin(), notes.end(), [](const tCXNoteEx* n) { return n->GroupEnd; });
    }

    // Cuts after every note with GroupEnd; notes behind the last mark form a group of their own.
    // Seven notes with marks on the third and sixth give groups of 3, 3 and 1.
    static std::vector<NoteRange> Groups(const NoteRange& notes)
    {
        std::vector<NoteRange> groups(1);
        for (const tCXNoteEx* note : notes) {
            groups.back().push_back(note);
            if (note->GroupEnd)
                groups.emplace_back();
        }
        // Removes the empty group opened after a mark on the last note, which would otherwise add
        // a pause; an empty range ends up with no groups at all.
        if (groups.back().empty())
            groups.pop_back();
        return groups;
    }

    tCXBufferPlayer& m_buffer;
    int m_track;
    tMIDIOut* m_device;
    const tCXProfile& m_profile;
    int m_tempo;
};

// Clamps both ends to the voice, because a second voice is read with the first one's limits and
// may be shorter. The result is empty when nothing remains.
NoteRange RangeOf(const tCXVoice& voice, int first, int last)
{
    NoteRange notes;
    last = std::min(last, voice.Count() - 1);
    for (int i = std::max(first, 0); i <= last; ++i)
        notes.push_back(voice.GetNote(i));
    return notes;
}

// Follow-up 1 adds the opposite direction, 2 the chord after, 3 the chord before.
template <class Main, class Opposite, class Together>
void PlayWithFollowUp(tTrackWriter& w, int followUp, const Main& main, const Opposite& opposite, const Together& together)
{
    switch (followUp) {
    case 1: main(); w.Pause(); opposite(); break;
    case 2: main(); w.Pause(); together(); break;
    case 3: together(); w.Pause(); main(); break;
    default: main(); break;
    }
}

const tTimeSignature* SignatureOf(const tCXVoice* voice)
{
    // A null voice passes through the cast as null, so it also yields no signature and the
    // metronome falls back to plain quarters.
    const auto* staff = dynamic_cast<const tCXStaffVoice*>(voice);
    return staff ? staff->TimeSignature() : nullptr;
}

}  // namespace

// --- voices ---

tCXProfile* tCXMidiPlayer::ProfileForVoice(const tCXVoice& voice) const
{
    const tCXProfiles* profiles = Profiles();
    // Without a profile list every kind of voice uses the current profile. With one, the chosen
    // entry may be null, which the caller checks.
    if (!profiles)
        return m_currentProfile;
    switch (voice.Kind) {
    case 2: return profiles->PlaybackProfile;
    case 3: return profiles->GetAlternativeProfile();
    case 4: return profiles->ChordsProfile;
    default: return m_currentProfile;   // kinds 0 and 1
    }
}

void tCXMidiPlayer::AddVoiceToTrack(const tCXVoice* voice, const tPlayType* playType, const tCXVoice* secondVoice,
                                    int track, int last, int first)
{
    if (!voice || voice->Muted || !m_currentProfile)
        return;
    // The output follows the current profile even when the voice's kind selects another profile
    // for channel, pitch and velocity.
    tMIDIOut* output = OutputFor(m_currentProfile);
    const int count = voice->Count();
    if (count == 0)
        return;
    // Without an open output the notes keep their time in silence: an
    // exercise that waits for the question's end must still get there.
    if (output != nullptr && !output->IsOpen())
        output = nullptr;
    // A negative or too large last means the final note, so -1 with first 0 plays the whole voice.
    if (last < 0 || last >= count)
        last = count - 1;
    first = std::max(first, 0);
    if (last < first)
        return;
    const tCXProfile* profile = ProfileForVoice(*voice);
    if (!profile)
        return;
    // Without a second voice, an ascending scale with follow-up 1 comes back down over its own
    // notes.
    const tCXVoice& second = secondVoice ? *secondVoice : *voice;
    const tPlayType& type = playType ? *playType : m_defaultPlayType;
    const int articulation = type.Options[2];
    tTrackWriter w(m_buffer, track, output, *profile, m_buffer.Tempo());
    const NoteRange notes = RangeOf(*voice, first, last);

    // Articulation 4 overrides the play choice: harmony voices sound chord by chord, and others
    // play in written order with ties joined.
    if (articulation == 4) {
        if (dynamic_cast<const tCXHarmonyVoice*>(voice))
            w.Harmonic(notes);
        else
            w.AsWritten(notes);
        return;
    }
    const auto order = type.GetPlayOrder(static_cast<int>(notes.size()));
    const auto identity = tPlayType::GetIdentityOrder(static_cast<int>(notes.size()));
    // The choices are wrapped as callables because a follow-up may need any of them, in either
    // order, and calling one writes its events at once.
    const auto up = [&] { w.Ascending(notes, identity, articulation, false); };
    const auto down = [&] { w.Descending(notes, articulation); };
    const auto secondDown = [&] { w.Descending(RangeOf(second, first, last), articulation); };
    const auto together = [&] { w.Harmonic(notes); };
    switch (type.PlayChoice()) {
    case pcHarmonic:
        together();
        break;
    case pcAscending:
        PlayWithFollowUp(w, type.Options[0], up, secondDown, together);
        break;
    case pcDescending:
        PlayWithFollowUp(w, type.Options[1], down, up, together);
        break;
    case pcRandom:
        w.Ascending(notes, order, articulation, true);
        break;
    }
}

void tCXMidiPlayer::AddVoice(const tCXVoice* voice, int first, const tCXVoice* secondVoice, const tPlayType* playType,
                             int last)
{
    // The voice has to be written first, since CoverTicks measures what it added beyond track 0.
    AddVoiceToTrack(voice, playType, secondVoice, 1, last, first);
    AddMetronomeToCover(CoverTicks(), SignatureOf(voice));
}

void tCXMidiPlayer::AddVoiceBars(const tCXVoice* voice, const tPlayType* playType, int track, int lastBar, int firstBar)
{
    if (!voice || voice->Count() == 0)
        return;
    int first = -1;
    int last = -1;
    for (int i = 0; i < voice->Count(); ++i) {
        const int bar = voice->GetNote(i)->BarNumber;
        // Takes the first note of firstBar and, below, the last note of lastBar; a negative bar
        // leaves that end open. With notes in bars 1, 1, 2, 2, 3, asking for bar 2 gives notes 2
        // to 3. A bar without notes writes nothing.
        if (first < 0 && (firstBar < 0 || bar == firstBar))
            first = i;
        if (lastBar < 0 || bar == lastBar)
            last = i;
    }
    if (first < 0 || last < first)
        return;
    AddVoiceToTrack(voice, playType, nullptr, track, last, first);
}

void tCXMidiPlayer::ScheduleVoiceList(const IPlayerVoiceList& list, int firstBar, int lastBar)
{
    // Levels the tracks first so that all voices of this list start at the same moment, after
    // whatever is already scheduled.
    AlignTrackEnds();
    int track = 1;
    for (int i = 0; i < list.VoiceCount() && track < MIDIPlayer::kMaxTracks; ++i) {
        if (list.IsMuted(i))
            continue;   // the next voice takes this track
        if (firstBar < 0 && lastBar < 0)
            AddVoiceToTrack(list.Voice(i), list.PlayType(), nullptr, track, -1, 0);
        else
            AddVoiceBars(list.Voice(i), list.PlayType(), track, lastBar, firstBar);
        ++track;
    }
    AddMetronomeToCover(CoverTicks(), list.TimeSignature());
    // The metronome is rounded up to whole bars and can run past the voices, so the tracks are
    // levelled again for whatever follows.
    AlignTrackEnds();
}

void tCXMidiPlayer::AlignTrackEnds()
{
    // Measured once before padding: with lengths 1920 and 1440 the second track gets a wait of
    // 480. Tracks reporting a negative length are left alone.
    const int longest = m_buffer.LongestTrackLength();
    for (int t = 0; t < m_buffer.TrackCount(); ++t)
        if (const int length = m_buffer.TrackLength(t); length >= 0 && length < longest)
            m_buffer.AddEvent(nullptr, t, MIDIPlayer::kEventWait, longest - length);
}

int tCXMidiPlayer::CoverTicks() const
{
    // What the voice tracks reach beyond the metronome track.
    int longest = 0;
    for (int t = 1; t < m_buffer.TrackCount(); ++t)
        longest = std::max(longest, m_buffer.TrackLength(t));
    // Zero or less means the metronome already reaches far enough. Voices up to 3000 against a
    // metronome of 1920 leave 1080 ticks to cover.
    return longest - std::max(0, m_buffer.TrackLength(0));
}

// --- metronome ---

void tCXMidiPlayer::AddMetronomeToCover(int ticks, const tTimeSignature* signature)
{
    if (ticks <= 0)
        return;
    if (!signature || signature->Preset() == 0) {
        AddRestTicks(ticks);
        return;
    }
    const int bar = signature->BarTicks();
    // Rounds up to whole bars: 2000 ticks with a bar of 1920 need two. Other tracks are not
    // padded, because the voices already occupy this time.
    for (int bars = (ticks + bar - 1) / bar; bars > 0; --bars)
        AddMetronomeBar(signature, false);
}

// Advances track 0 in whole quarters, so a remainder is rounded up. Zero beats per bar suppresses
// the beat notification, but the play tag is still sent, and clicks still sound if they are
// switched on.
void tCXMidiPlayer::AddRestTicks(int ticks)
{
    for (int at = 0; at < ticks; at += NoteDef::kQuarterTicks)
        AddMetronomeClick(NoteDef::kQuarterTicks, 0, false, 0);
}

void tCXMidiPlayer::AddRestToAllTracks(int ticks)
{
    // Track 0 moves in whole quarters and the others by exactly ticks, so they stay level only for
    // a multiple of a quarter.
    AddRestTicks(ticks);
    for (int t = 1; t < m_buffer.TrackCount(); ++t)
        m_buffer.AddEvent(nullptr, t, MIDIPlayer::kEventWait, ticks);
}

// Notifications come before the click, so they fall at the start of the beat. The wait is written
// even when no click sounds, which keeps a silent metronome in time.
void tCXMidiPlayer::AddMetronomeClick(int ticks, int beatsPerBar, bool accent, int beat)
{
    tMIDIOut* output = MetronomeOutput();
    if (beatsPerBar > 0)
        m_buffer.AddEvent(output, 0, MIDIPlayer::kEventNotify,
                          MIDIPlayer::MakePlayerMessage(MIDIPlayer::kBeatKind, beatsPerBar, beat));
    m_buffer.AddEvent(output, 0, MIDIPlayer::kEventNotify, MIDIPlayer::MakePlayerMessage(PlayTag(), beatsPerBar, beat));
    // Chosen once, so that the Note Off after the wait matches the Note On; null means a silent
    // beat.
    tCXProfile* profile = nullptr;
    if (m_clicksWritten && Profiles())
        profile = accent ? Profiles()->MetronomeBeatProfile : Profiles()->MetronomeProfile;
    if (profile)
        m_buffer.AddEvent(output, 0, MIDIPlayer::kEventMidi,
                          static_cast<std::int32_t>(PackShortMsg(0x90 + profile->Channel, profile->Note,
                                                                 profile->NoteVelocity(0))));
    m_buffer.AddEvent(output, 0, MIDIPlayer::kEventWait, ticks);
    if (profile)
        m_buffer.AddEvent(output, 0, MIDIPlayer::kEventMidi,
                          static_cast<std::int32_t>(PackShortMsg(0x80 + profile->Channel, profile->Note, 0)));
}

void tCXMidiPlayer::AddMetronomeBar(const tTimeSignature* signature, bool padOtherTracks)
{
    if (!signature)
        return;
    const int beats = signature->Numerator();
    if (beats < 1)
        return;
    // m_clicksWritten serves as a per-beat switch for AddMetronomeClick and must be restored
    // afterwards, or the last beat's setting would carry into the next bar.
    const bool saved = m_clicksWritten;
    const int effective = signature->EffectiveAccentMode(m_accentMode);
    const bool clicks = saved && effective != 0;
    for (int beat = 1; beat <= beats; ++beat) {
        // Beat 1 clicks in every mode but 0. Later beats click only in effective modes 2 and 3,
        // and only where the signature accents them; its beats count from 0, hence beat - 1. Beats
        // left out still send notifications and take their time.
        m_clicksWritten = beat == 1 ? clicks
                                    : clicks && (effective == 2 || effective == 3) &&
                                          signature->IsAccentedBeat(beat - 1, m_accentMode);
        AddMetronomeClick(signature->BeatTicks(), beats, beat == 1, beat);
    }
    m_clicksWritten = saved;
    if (padOtherTracks)
        for (int t = 1; t < m_buffer.TrackCount(); ++t)
            m_buffer.AddEvent(nullptr, t, MIDIPlayer::kEventWait, signature->BarTicks());
}

void tCXMidiPlayer::AddMetronomeBars(int count, const tTimeSignature* signature, bool padOtherTracks, bool endMarker)
{
    // At most 256 bars are written per call, and a count of zero or less writes none.
    for (int i = 0; i < std::min(count, 256); ++i)
        AddMetronomeBar(signature, padOtherTracks);
    // The value -1 follows the last bar's waits, so it is reached only once all bars have elapsed.
    if (endMarker)
        m_buffer.AddEvent(MetronomeOutput(), 0, MIDIPlayer::kEventNotify, -1);
}

void tCXMidiPlayer::AddMetronomeWithEnd(const tTimeSignature* signature, int initialWait, int bars)
{
    // Only track 0 gets the initial wait, whereas the bars below also pad the other tracks.
    m_buffer.AddEvent(MetronomeOutput(), 0, MIDIPlayer::kEventWait, initialWait);
    AddMetronomeBars(bars, signature, true, true);
}
