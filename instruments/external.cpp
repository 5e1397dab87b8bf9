/*
 * Turns raw MIDI messages and analysed microphone buffers into messages for the instrument
 * manager. The manager's mode picks the path: chords, taps and pitch lists go out directly, while
 * single tones pass through KeyEvent, which also drives a timer. That timer releases a tone held
 * unchanged for InsertTime, so a note can be entered without letting go. Both TimerTick overrides
 * run the base version first because they test the elapsed flag it has just set.
 */
#include "instruments/external.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "audio/midiin.h"
#include "instruments/managerbase.h"
#include "music/builtintones.h"
#include "music/notes.h"
#include "music/playorder.h"
#include "music/tonedata.h"
#include "music/tonenaming.h"
#include "music/voicelists.h"

namespace {

constexpr int kTimerInterval = 100;
// Qualities the chord recognition tries: cqNone .. cq7s9.
constexpr int kLastRecognisedQuality = cq7s9;
// Sung notes below this count as silence.
constexpr int kLowestSungNote = 32;

std::unique_ptr<tCXNoteEx> NewNote(int pitch)
{
    return std::make_unique<tCXNoteEx>(pitch, atNoAccidental, -1, 7);
}

// An empty chord, count 0, means that the quality has no known tones, and the caller must skip it.
// Loaded tone data takes precedence over the built-in table; an id past the end of that table has
// no fallback.
tChordItem ChordOfQuality(int quality)
{
    const int id = MusicDef::ChordForQuality(quality);
    if (id < 0)
        return {};
    if (const tToneDataV6* data = ToneData())
        if (const tToneDefinitionList* chords = data->GetList(kToneKindChord))
            return chords->Definition(id).chord;
    if (id < kBuiltInChords)
        return PredefinedTones().chords[static_cast<std::size_t>(id)].chord;
    return {};
}

// The added 12 is needed because % keeps the sign of the dividend: -1 % 12 is -1, which becomes 11
// here.
int Mod12(int value) { return ((value % 12) + 12) % 12; }

}  // namespace

namespace ExternalInstruments {

std::uint8_t BestChordQuality(const std::uint8_t* notes, int count, std::uint32_t allowed)
{
    if (count < 2)
        return cqNone;
    // One bit per pitch class above the first note, so octave doublings fall together: 60, 64, 67
    // and 72 set bits 0, 4 and 7.
    std::uint16_t held = 0;
    for (int i = 0; i < count; ++i)
        held |= static_cast<std::uint16_t>(1u << Mod12(notes[i] - notes[0]));
    std::uint8_t best = cqNone;
    int bestScore = 1;
    for (int q = cqNone; q <= kLastRecognisedQuality; ++q) {
        if ((allowed & (1u << q)) == 0)
            continue;
        const tChordItem chord = ChordOfQuality(q);
        if (chord.count == 0)
            continue;
        int found = 0;
        for (int t = 0; t < chord.count; ++t)
            if (held & (1u << Mod12(chord.tones[t].pitch - chord.tones[0].pitch)))
                ++found;
        // The extra point goes to a chord that accounts for as many tones as keys are held. For
        // 60, 64, 67 a chord with steps 0, 4, 7 scores 3 + 1 = 4, while one with 0, 3, 7 finds two
        // and scores 2.
        const int score = found + (found == count ? 1 : 0);
        // Strictly greater, so on a tie the lower quality number wins. Starting from 1 keeps a
        // chord that matches in its root alone from being chosen.
        if (score > bestScore) {
            bestScore = score;
            best = static_cast<std::uint8_t>(q);
        }
    }
    return best;
}

}  // namespace ExternalInstruments

// ---- tCXExternalInstrument ----

tCXExternalInstrument::tCXExternalInstrument() : m_timer(MainTimers::Make())
{
    m_timer->SetEnabled(false);
    m_timer->SetInterval(kTimerInterval);
    m_timer->SetTag(0);
    m_timer->SetOnTimer([this](TMainTimer&) { TimerTick(); });
}

tCXExternalInstrument::~tCXExternalInstrument() { m_timer->SetOnTimer(nullptr); }

void tCXExternalInstrument::TimerTick()
{
    m_timer->SetTag(m_timer->Tag() + 1);
    // With an interval of 100 ms and an InsertTime of 2000 the twentieth tick ends the count.
    // Elapsed then stays true until a later tick clears it.
    if (m_timer->Tag() * m_timer->Interval() >= InsertTime) {
        m_timer->SetEnabled(false);
        m_timer->SetTag(0);
        m_elapsed = true;
    } else {
        m_elapsed = false;
    }
}

void tCXExternalInstrument::KeyEvent(int kind, int)
{
    if (kind == kKeyUp) {
        m_timer->SetEnabled(false);
        return;
    }
    m_timer->SetTag(0);
    // Off and on again, so that a running count starts anew.
    m_timer->SetEnabled(false);
    m_timer->SetEnabled(true);
}

std::uint8_t tCXExternalInstrument::ManagerMidiMode() const
{
    return InstrumentManager() ? InstrumentManager()->MidiInputMode : 0;
}

std::uint8_t tCXExternalInstrument::ManagerMicMode() const
{
    return InstrumentManager() ? InstrumentManager()->MicInputMode : 0;
}

// ---- tCXMidiInput ----

void tCXMidiInput::HandleMidiMessage(std::uint32_t message)
{
    const std::uint8_t mode = ManagerMidiMode();
    if (mode == 0)
        return;
    // The low four bits are the channel, dropped so that all channels play alike. The message
    // 0x403C90 gives status 0x90, pitch 60 and velocity 64, a key down; with velocity 0 it counts
    // as a key up, as MIDI defines it.
    const std::uint32_t status = message & 0xF0;
    const int data1 = static_cast<int>((message >> 8) & 0xFF);
    const int data2 = static_cast<int>((message >> 16) & 0xFF);
    int kind = kKeyOther;
    if (status == 0x90 && data2 > 0)
        kind = kKeyDown;
    else if (status == 0x80 || status == 0x90)
        kind = kKeyUp;
    switch (mode) {
    case 1:
    case 2:
        // Data 1 of a controller or program change is no pitch: a pedal
        // would otherwise become a tone.
        if (status == 0x80 || status == 0x90)
            KeyEvent(kind, data1);
        break;
    case 3:
        if (kind == kKeyDown)
            RecogniseChord();
        else if (Midi::HeldNotes().count == 0)
            SendMessage(imChordReleased, {});
        break;
    case 4:
        if (kind == kKeyDown)
            SendMessage(imTapDown, {});
        else if (kind == kKeyUp)
            SendMessage(imTapUp, {});
        break;
    default:
        break;
    }
}

void tCXMidiInput::TimerTick()
{
    tCXExternalInstrument::TimerTick();
    if (Elapsed() && Midi::HeldNotes().count > 0)
        SendMessage(imRelease, Tone());
}

void tCXMidiInput::KeyEvent(int kind, int pitch)
{
    tCXExternalInstrument::KeyEvent(kind, pitch);
    // The held notes already include this event: 0 means that the last key went up, and 1 on a key
    // down means that it is the only key. A second key played over a held one therefore moves the
    // tone without a second press.
    const int held = Midi::HeldNotes().count;
    if (OneNoteInput) {
        if (held > 0 || kind != kKeyUp) {
            SetTonePitch(pitch);
        } else {
            // Released while the key is still the instrument's tone: once it
            // has left, the manager takes the release for a drag gone astray
            // and enters nothing (as the microphone's tone).
            SendMessage(imRelease, {});
            SetTonePitch(-1);
        }
        if (held == 1 && kind == kKeyDown)
            SendMessage(imPress, Tone());
        return;
    }
    std::unique_ptr<tCXNoteEx> note = NewNote(pitch);
    if (kind != kKeyDown) {
        SendMessage(imToneReleased, note.get());
        return;
    }
    if (ManagerMidiMode() == 2 && held == 1)
        SendMessage(imInputRestart, {});
    if (tCXInstrumentManagerBase* manager = InstrumentManager())
        manager->InstrumentMessage(*this, imTonePlayed, std::move(note));
}

void tCXMidiInput::RecogniseChord()
{
    const tHeldNotes& held = Midi::HeldNotes();
    if (held.count == 0)
        return;
    std::unique_ptr<tCXNoteEx> chord = NewNote(held.notes[0]);
    chord->ChordQuality = cqNone;
    if (held.count > 1) {
        // With a list of another type the mask stays 0, which allows no quality, so the chord
        // keeps cqNone on its lowest note.
        std::uint32_t allowed = 0;
        if (tCXInstrumentManagerBase* manager = InstrumentManager())
            if (const auto* list = dynamic_cast<const tCXChordProgVoiceList*>(manager->GetVoiceList()))
                allowed = list->ChordOptionMask;
        chord->ChordQuality =
            static_cast<tChordQuality>(ExternalInstruments::BestChordQuality(held.notes.data(), held.count, allowed));
    }
    if (tCXInstrumentManagerBase* manager = InstrumentManager())
        manager->InstrumentMessage(*this, imChordPlayed, std::move(chord));
}

// ---- tCXAudioInput ----

void tCXAudioInput::PitchFramesToList(const tPitchFrames& frames)
{
    const std::uint8_t mode = ManagerMicMode();
    if (mode == 2) {
        tListOfPitch list(true);
        for (const tPitchFrame& frame : frames) {
            auto item = std::make_unique<tPitchItem>();
            item->StartTime = frame.time;
            item->EndTime = 0;
            // Bit for bit: the evaluation reads the frequency back as a float.
            item->FrameValue1 = std::bit_cast<std::int32_t>(frame.frequency);
            item->FrameValue2 = std::bit_cast<std::int32_t>(frame.loudness);
            item->Pitch = static_cast<std::int16_t>(frame.note);
            item->Cents = frame.note <= 0 ? 0 : static_cast<std::int16_t>(frame.cents);
            static_assert(sizeof frame.samples == sizeof item->Samples);
            std::memcpy(item->Samples.data(), frame.samples.data(), sizeof item->Samples);
            list.Add(std::move(item));
        }
        SendMessage(imPitchDetected, &list);
        return;
    }
    if (mode != 3)
        return;
    // Only the first frame of the buffer counts in this mode. Negative notes are clamped to 0 and
    // so fall under the silence limit.
    const int pitch = std::clamp(frames[0].note, 0, 127);
    if (pitch < kLowestSungNote) {
        m_releasedHeldPitch = -1;
        if (OneNoteInput)
            KeyEvent(kKeyUp, -1);
        return;
    }
    // While a tone is held, an unchanged pitch sends nothing and the timer runs on; a different
    // one restarts the count without a new press. If 60 was released by the timer, further frames
    // of 60 are ignored until silence or another pitch comes.
    if (!OneNoteInput) {
        if (pitch != m_releasedHeldPitch)
            KeyEvent(kKeyDown, pitch);
    } else if (GetTonePitch() != pitch) {
        KeyEvent(kKeyOther, pitch);
    }
}

void tCXAudioInput::TimerTick()
{
    tCXExternalInstrument::TimerTick();
    if (Elapsed() && OneNoteInput) {
        OneNoteInput = false;
        m_releasedHeldPitch = GetTonePitch();
        SendMessage(imRelease, Tone());
    }
}

void tCXAudioInput::KeyEvent(int kind, int pitch)
{
    tCXExternalInstrument::KeyEvent(kind, pitch);
    if (kind == kKeyUp) {
        OneNoteInput = false;
        // Released while the tone is still the instrument's: once it has
        // left, the manager takes the release for a drag gone astray and
        // enters nothing.
        SendMessage(imRelease, {});
        SetTonePitch(-1);
        return;
    }
    SetTonePitch(pitch);
    if (kind == kKeyDown) {
        OneNoteInput = true;
        SendMessage(imPress, Tone());
    }
}
