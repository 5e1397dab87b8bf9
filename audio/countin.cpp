// The count-in: metronome bars, or a short cadence in the key followed by
// the question's first tone.

#include <array>
#include <initializer_list>

#include "audio/midiplayer.h"

using MIDIPlayer::PackShortMsg;

namespace {

// Cadence tones on track 1 with the current profile.
class tCadenceWriter {
public:
    tCadenceWriter(tCXBufferPlayer& buffer, tMIDIOut* device, const tCXProfile& profile, int tonic)
        : m_buffer(buffer), m_device(device), m_profile(profile), m_tonic(tonic)
    {
    }

    void Wait(int ticks) { m_buffer.AddEvent(m_device, 1, MIDIPlayer::kEventWait, ticks); }
    void Send(int status, int data1, int data2)
    {
        // The channel is added to the status, so callers pass a status whose low hex digit is
        // zero: 0x90 on channel 3 goes out as 0x93.
        m_buffer.AddEvent(m_device, 1, MIDIPlayer::kEventMidi,
                          static_cast<std::int32_t>(PackShortMsg(status + m_profile.Channel, data1, data2)));
    }
    int Sounding(int pitch) const { return m_profile.ToSounding(pitch); }
    void Tone(int pitch, int ticks)
    {
        Send(0x90, Sounding(pitch), m_profile.NoteVelocity(0));
        Wait(ticks);
        Send(0x80, Sounding(pitch), 0);
    }
    // The note-ons are written with no wait between them, so the tones start on the same tick; the
    // single wait then holds the chord until its releases.
    void Chord(std::initializer_list<int> steps, int ticks)
    {
        for (const int s : steps)
            Send(0x90, Sounding(m_tonic + s), m_profile.NoteVelocity(-2));
        Wait(ticks);
        for (const int s : steps)
            Send(0x80, Sounding(m_tonic + s), 0);
    }
    // Step i takes duration i, so d.tones needs at least as many entries as there are steps: nine
    // for style 4, eight for style 6.
    void Steps(std::initializer_list<int> steps, const PlayerEvents::tCadenceDurations& d)
    {
        int i = 0;
        for (const int s : steps)
            Tone(m_tonic + s, d.tones[static_cast<std::size_t>(i++)]);
    }

private:
    tCXBufferPlayer& m_buffer;
    tMIDIOut* m_device;
    const tCXProfile& m_profile;
    int m_tonic;
};

}  // namespace

// Writes the cadence and then the first tone, noting in result where the parts begin, with the
// beat as the unit. Without a current profile nothing is written and result stays as AddCountIn
// reset it.
void tCXMidiPlayer::AddCadence(const tKey& key, int preset, tCountInInfo& result, int firstTone)
{
    if (!m_currentProfile)
        return;
    const tTimeSignatureRecord& record = MusicDef::TimeSignaturePreset(preset);
    const int beat = record.beatTicks;
    const int t = key.GetTonicPitch();
    const int m = key.GetModeDegree() == 5 ? 1 : 0;   // minor third and sixth
    const auto d = PlayerEvents::CadenceDurations(preset, m_cadenceStyle);
    tCadenceWriter w(m_buffer, OutputFor(m_currentProfile), *m_currentProfile, t);
    result.positions[0] = GetLengthInUnits(beat);

    switch (m_cadenceStyle) {
    case 1: {
        const tCXNoteExList& refs = key.ReferenceTones();
        for (int i = 0; i < 2; ++i) {
            if (i == 1)
                result.positions[1] = GetLengthInUnits(beat);
            // A key whose reference tones were never built still counts in
            // with its tonic and octave, the tones it would build.
            const int pitch = i < refs.Count() ? refs.GetNote(i)->GetPitch() : t + 12 * i;
            // Held until the all-notes-off below.
            w.Send(0x90, w.Sounding(pitch), m_currentProfile->NoteVelocity(0));
            w.Wait(d.tones[static_cast<std::size_t>(i)]);
        }
        // Controller 123 releases both tones together; the first is still sounding under the
        // second.
        w.Send(0xB0, 123, 0);
        break;
    }
    case 2:
        // In C these are C, F, G7 and C. With m = 1 the steps 4 and 9 become 3 and 8, while the
        // dominant keeps step 11, the leading tone, in minor keys too.
        w.Chord({0, 4 - m, 7, 12}, d.tones[0]);
        w.Chord({-7, 5, 9 - m, 12}, d.tones[1]);
        w.Chord({-5, 2, 5, 11}, d.tones[2]);
        w.Chord({0, 4 - m, 7, 12}, d.tones[3]);
        break;
    case 3:
        w.Chord({0, 4 - m, 7, 12}, d.tones[0]);
        break;
    case 4:
        w.Steps({0, 2, 4, 5, 7, 5, 4, 2, 0}, d);   // major steps in minor keys too
        break;
    case 5: {
        const std::array<int, 4> steps{0, 4 - m, 7, 12};
        // The tones pile up into a chord, since nothing is released until the last duration has
        // passed.
        for (std::size_t i = 0; i < steps.size(); ++i) {
            w.Send(0x90, w.Sounding(t + steps[i]), m_currentProfile->NoteVelocity(0));
            w.Wait(d.tones[i]);
        }
        for (const int s : steps)
            w.Send(0x80, w.Sounding(t + s), 0);
        break;
    }
    case 6:
        w.Steps({0, 2, 4, 5, 7, 9, 11, 12}, d);
        break;
    default:
        break;
    }
    result.positions[3] = GetLengthInUnits(beat);
    // A negative firstTone means no tone; its duration is still written, as a rest.
    if (firstTone < 0) {
        w.Wait(d.final);
        return;
    }
    result.positions[4] = GetLengthInUnits(beat);
    w.Tone(firstTone, d.final);
    // The closing bar of rest counts towards the track length, from which AddCountIn works out the
    // number of metronome bars and the lead-in.
    w.Wait(record.barTicks);
}

void tCXMidiPlayer::AddCountIn(const tTimeSignature* signature, const tKey* key, tCountInInfo& result, int firstTone)
{
    result = tCountInInfo{};
    // With the option at 0 a key can still bring a count-in, if there is a cadence style or a
    // first tone to play.
    if (m_countInOption == 0 && ((m_cadenceStyle == 0 && firstTone < 0) || !key))
        return;
    const int preset = signature ? signature->Preset() : 0;
    const tTimeSignatureRecord& record = MusicDef::TimeSignaturePreset(preset);
    const int bar = record.barTicks;
    int length = 0;
    if (key) {
        AddCadence(*key, preset, result, firstTone);
        length = m_buffer.LongestTrackLength();
    }
    if (preset != 0) {
        if (length == 0)
            length = bar;
        // Only whole bars get clicks: with a bar of 100 ticks, a length of 250 gives two, while
        // the lead-in stays 250.
        const int bars = length / bar;
        if (bars >= 1) {
            // The flag is false for the bars before the last; the last one is written with the
            // value found on entry.
            const bool saved = m_clicksWritten;
            m_clicksWritten = false;
            for (int i = 0; i < bars - 1; ++i)
                AddMetronomeBar(signature, false);
            m_clicksWritten = saved;
            AddMetronomeBar(signature, false);
        }
    } else {
        AddRestTicks(length);
    }
    result.length = length;
    // Where the last bar of the count-in begins, in beats; a count-in shorter than a bar leaves
    // the reset value.
    if (length >= bar)
        result.positions[5] = (length - bar) / record.beatTicks;
    m_buffer.SetLeadIn(length);
}
