/*
 * Works out tonics, accidentals and note spellings from a key held as a signature (negative for
 * flats, positive for sharps) and a mode offset in semitones above the major tonic. SetSignature
 * and SetTonicPitch also rebuild the reference tones, of which SelectReferenceTones lists a part
 * by pointer. Spelling compares a pitch with the natural pitch of a letter, where an offset of -1
 * is a sharp and 1 a flat. The current-accidentals table starts from a key and is then changed
 * position by position.
 */
#include "music/keys.h"

#include <algorithm>

#include "music/tonenaming.h"

namespace {

constexpr int kScaleSemitones[7] = {0, 2, 4, 5, 7, 9, 11};
// Indexed by signature + 6, with bit n for step n. Signature 1 reads entry 7, which is 8, so step
// 3 alone is altered.
constexpr int kAlteredMasks[13] = {119, 118, 102, 100, 68, 64, 0, 8, 9, 25, 27, 59, 63};
// Inverse of MajorTonicPitchClass: signature 1 gives class 7, and entry 7 is 1. Both 6 and -6 give
// class 6, which leads back to -6.
constexpr int kMajorSignatures[12] = {0, -5, 2, -3, 4, -1, -6, 1, -4, 3, -2, 5};

// Brings a signature into -6..6 the way SetSignature does.
int NormalSignature(int s)
{
    // Twelve signature steps return to the same tonic class, so 7 becomes -5 without moving the
    // tonic. Both 6 and -6 are left as they are.
    while (s < -6)
        s += 12;
    while (s > 6)
        s -= 12;
    return s;
}

}  // namespace

void tCXNoteExList::CopyFrom(const tCXNoteExList* source)
{
    Clear();
    if (!source)
        return;
    // Copies are added, so the two lists share no notes. A null source leaves this list empty.
    for (const tCXNoteEx* note : *source)
        Add(tCXNoteEx::CreateCopy(*note));
}

namespace MusicDef {

int MajorScaleSemitones(int degree)
{
    // Rounds down for negative degrees too, which keeps the table index in 0..6: degree -1 is
    // octave -1 plus entry 6, so -12 + 11 = -1. Degree 8 gives 12 + 2 = 14.
    const int octave = degree >= 0 ? degree / 7 : -((-degree + 6) / 7);
    return 12 * octave + kScaleSemitones[degree - 7 * octave];
}

// One signature step is a fifth, seven semitones here and four letters in MajorTonicStep.
// Signature 2 gives class 2 and step 1.
int MajorTonicPitchClass(int signature) { return PosMod(7 * signature, 12); }

int MajorTonicStep(int signature) { return PosMod(4 * signature, 7); }

int MajorKeySignature(int tonicPitchClass) { return kMajorSignatures[PosMod(tonicPitchClass, 12)]; }

int AlteredStepMask(int signature) { return kAlteredMasks[NormalSignature(signature) + 6]; }

}  // namespace MusicDef

// ---- tKey ----

tKey::tKey(int signature) : m_signature(signature) {}

void tKey::CopyKeyFrom(const tKey* key)
{
    if (!key)
        return;
    m_signature = key->m_signature;
    m_modeOffset = key->m_modeOffset;
    m_explicitTonic = key->m_explicitTonic;
    m_referenceTonic = key->m_referenceTonic;
}

void tKey::SetSignature(int value)
{
    if (value == m_signature)
        return;
    m_signature = NormalSignature(value);
    // An explicit tonic belonged to the old key and is dropped. The reference tonic moves to the
    // nearest pitch of the new tonic class, which also rebuilds the reference tones.
    m_explicitTonic = -1;
    SetTonicPitch(m_referenceTonic, false);
}

// Adding 120 does not change the class; -3 becomes 9, the offset of mode degree 5.
void tKey::SetModeOffset(int value) { m_modeOffset = PosMod(value + 120, 12); }

void tKey::SetModeDegree(int degree) { SetModeOffset(MusicDef::MajorScaleSemitones(degree)); }

int tKey::GetModeDegree() const { return NoteDef::FlatStep(m_modeOffset); }

void tKey::RecalcSignatureForMode(int shift)
{
    // With shift 0 the former major tonic becomes the tonic of the mode: signature 0 with offset 9
    // gives 24 - 9 = 15, class 3, and so signature -3.
    m_signature = MusicDef::MajorKeySignature(GetMajorTonicPitchClass() + 24 - m_modeOffset - shift);
}

int tKey::GetMajorTonicPitchClass() const { return MusicDef::MajorTonicPitchClass(m_signature); }

int tKey::GetTonicPitchClass() const { return PosMod(GetMajorTonicPitchClass() + m_modeOffset + 12, 12); }

int tKey::GetTonicStep() const { return PosMod(MusicDef::MajorTonicStep(m_signature) + 7 + GetModeDegree(), 7); }

int tKey::GetTonicPitch() const { return m_explicitTonic >= 0 ? m_explicitTonic : m_referenceTonic; }

void tKey::SetTonicPitch(int pitch, bool atOrBelow)
{
    const int tonicClass = GetTonicPitchClass();
    int tonic = pitch;
    if (PosMod(pitch, 12) != tonicClass) {
        // The tonic in the octave of pitch, moved by an octave where needed. At or below 62 with
        // class 7, 67 becomes 55. In the nearest search a distance of six goes up: from 66 with
        // class 0 the result is 72. The test for c >= 12 keeps the tonic from going negative.
        const int c = (pitch / 12) * 12 + tonicClass;
        tonic = c;
        if (atOrBelow) {
            if (c > pitch)
                tonic = c - 12;
            else if (c <= pitch - 12)
                tonic = c + 12;
        } else {
            if (c >= 12 && c - pitch > 6)
                tonic = c - 12;
            else if (pitch - c >= 6)
                tonic = c + 12;
        }
    }
    m_referenceTonic = tonic;
    RebuildReferenceTones();
}

void tKey::RebuildReferenceTones()
{
    // The selection points into the old tones: drop it before they go.
    m_selectedTones.Clear();
    m_referenceTones.Clear();
    auto tonic = std::make_unique<tCXNoteEx>(m_referenceTonic, atNoAccidental, -1, 7);
    // Copied to the octave below as well, so each of the two tones forms its own group for
    // SelectReferenceTones.
    tonic->GroupEnd = true;
    tonic->NoteValue = 0;
    tonic->SetMarked(true);
    tonic->Rest = false;
    tonic->GetAccidental().SetType(GetKeyAccidentalAtPitch(m_referenceTonic));
    // The copy has to be made before tonic is moved into the list, which leaves the pointer empty.
    auto octave = tCXNoteEx::CreateCopy(*tonic);
    octave->SetPitch(m_referenceTonic + 12);
    m_referenceTones.Add(std::move(tonic));
    m_referenceTones.Add(std::move(octave));
}

int tKey::IntervalFromTonic(int pitch) const
{
    return ToneNaming().IntervalFromReference(pitch, this, false, CompoundIntervals);
}

int tKey::PitchDegree(int pitch) const
{
    const int cls = PosMod(pitch - GetTonicPitchClass() + 12, 12);
    // Notes between the scale steps count as lowered degrees for signatures up to 0 and as raised
    // ones above.
    return m_signature < 1 ? NoteDef::FlatStep(cls) : NoteDef::SharpStep(cls);
}

void tKey::AssignNoteDegree(tCXNoteEx& note) const
{
    if (note.Rest)
        return;
    // Uses the staff pitch, so the degree follows the written letter and not the sounding pitch.
    // Rests keep their old degree.
    note.Degree = static_cast<std::int8_t>(PosMod(NoteDef::FlatStep(note.GetStaffPitch()) - GetTonicStep() + 14, 7));
}

tToneItem tKey::DegreeToPitch(int degree, int alteration) const
{
    const int tonicClass = GetTonicPitchClass();
    const int s0 = m_signature > 0 ? NoteDef::SharpStep(tonicClass) : NoteDef::FlatStep(tonicClass);
    const int tonic = GetTonicPitch();
    // The natural pitch of the degree's letter; its distance from the sounding pitch is the
    // accidental. In signature 2 with tonic 62, degree 2 has letter pitch 65 and sounds 66, which
    // gives -1, a sharp.
    const int letterPitch = (tonic / 12) * 12 + MusicDef::MajorScaleSemitones(degree + s0);
    int pitch = tonic + MusicDef::MajorScaleSemitones(degree);
    if (alteration != atNatural)
        pitch -= alteration;
    tToneItem item;
    item.pitch = static_cast<std::int8_t>(pitch);
    item.accidental = static_cast<std::int8_t>(letterPitch - pitch);
    return item;
}

int tKey::GetAlteredStepMask() const { return MusicDef::AlteredStepMask(m_signature); }

tAccidentalType tKey::GetKeyAccidentalAtStep(int step) const
{
    if (!(GetAlteredStepMask() & (1 << PosMod(step, 7))))
        return atNoAccidental;
    return m_signature > 0 ? atSharp : atFlat;
}

tAccidentalType tKey::GetKeyAccidentalAtPitch(int pitch) const
{
    return GetKeyAccidentalAtStep(m_signature > 0 ? NoteDef::SharpStep(pitch) : NoteDef::FlatStep(pitch));
}

namespace {
int PreferenceIndex(int pitch, int reference)
{
    // Keeps pitches below and above the reference apart: with reference 60, pitch 55 gives 5 and
    // 65 gives 17. Whole octaves on either side share entry 12.
    const int d = (pitch > reference ? pitch - reference : reference - pitch) % 12;
    return (pitch < reference && d != 0) ? d : d + 12;
}
}  // namespace

tAccidentalType tKey::GetPreferredAccidental(int pitch) const
{
    // Before the first write every entry reads as it will start: a flat.
    if (!m_customTable)
        return atFlat;
    return (*m_customTable)[static_cast<std::size_t>(PreferenceIndex(pitch, PreferenceReferencePitch))];
}

void tKey::SetPreferredAccidental(int pitch, tAccidentalType accidental)
{
    // Filled before the first write, so entries not yet set keep reading as flats.
    if (!m_customTable)
        m_customTable.emplace().fill(atFlat);
    (*m_customTable)[static_cast<std::size_t>(PreferenceIndex(pitch, PreferenceReferencePitch))] = accidental;
}

tAccidentalType tKey::ChromaticAccidental(int interval) const
{
    const int cls = PosMod(interval, 12);
    if (IsWhiteKey(cls))
        return atNoAccidental;
    switch (AccidentalPreference) {
    case 1:
        return atSharp;
    case 2:
        // Compares the interval itself, not its class, so the octave matters: 15 is sharp while 3
        // is flat.
        return (interval == 8 || interval == 15 || interval == 18) ? atSharp : atFlat;
    case 3:
        if (GetModeDegree() == 5 && ToneNaming().Style != 3)
            return (cls == 1 || cls == 6) ? atSharp : atFlat;
        return (cls == 1 || cls == 6 || cls == 8) ? atSharp : atFlat;
    default:
        return atFlat;
    }
}

int tKey::SpellingOffset(int letter, int pitch) const
{
    const int letterClass = MusicDef::MajorScaleSemitones(PosMod(letter, 7));
    // The distance from pitch to the letter, folded into -5..6 so that octaves drop out. Letter 3
    // (class 5) and pitch 66 give (5 + 17 - 6) mod 12 - 5 = -1.
    return PosMod(letterClass + 17 - PosMod(pitch, 12), 12) - 5;
}

tAccidentalType tKey::ChooseAccidental(int pitch) const
{
    const bool white = IsWhiteKey(pitch);
    // Shifting by the major tonic turns the white-key test into a scale test: in signature 2,
    // pitch 66 becomes 76, a white key.
    const bool inScale = IsWhiteKey(pitch + 12 - GetMajorTonicPitchClass());
    const int interval = IntervalFromTonic(pitch);

    if (AccidentalPreference == 4)
        return GetPreferredAccidental(pitch);
    if (inScale) {
        const tAccidentalType a = GetKeyAccidentalAtPitch(pitch);
        return (white || a != atNoAccidental) ? a : atFlat;
    }
    const tAccidentalType c = ChromaticAccidental(interval);
    // The preferred accidental is used only if it leads to a natural letter; a white key for which
    // it does not is left without one.
    if (c != atNoAccidental && IsWhiteKey(pitch + c))
        return c;
    if (white && c != atNoAccidental)
        return atNoAccidental;
    if (m_explicitTonic != m_referenceTonic) {
        if (white)
            return atNoAccidental;
        return AccidentalPreference == 1 ? atSharp : atFlat;
    }
    // Takes the letter that the interval has above the tonic; 35 is a multiple of 7 and does not
    // change it. Offsets up to a double accidental are accepted.
    const int letter = (GetTonicStep() + 35 + NoteDef::FlatStep(interval)) % 7;
    const int off = SpellingOffset(letter, pitch);
    if (off >= -2 && off <= 2)
        return static_cast<tAccidentalType>(off);
    return white ? atNoAccidental : atFlat;
}

void tKey::ShiftSpellingDegree(tCXNoteEx& note) const
{
    const int offset = note.GetAccidental().GetOffset();
    // A positive offset means the letter lies above the pitch, so it moves one down (+ 6 mod 7); a
    // negative one moves it up.
    if (offset >= 1)
        note.Degree = static_cast<std::int8_t>(PosMod(note.Degree + 6, 7));
    else if (offset < 0)
        note.Degree = static_cast<std::int8_t>(PosMod(note.Degree + 8, 7));
}

void tKey::SpellNoteInKey(tCXNoteEx& note, bool whiteKeysNatural) const
{
    const int pitch = note.GetPitch();
    if (pitch < 0)
        return;
    // Each shift moves the letter one step toward the pitch, so seven tries always end.
    for (int attempt = 0; attempt < 7; ++attempt) {
        // Starts from the degree already in the note, so that must be set before the call.
        const int letter = GetTonicStep() + 35 + note.Degree;
        note.GetAccidental().SetFromOffset(SpellingOffset(letter, pitch));
        if (IsWhiteKey(pitch + note.GetAccidental().GetOffset()))
            break;
        ShiftSpellingDegree(note);
    }
    // Respells a white key that got an accidental: pitch 65 on letter 2 has offset -1, so the
    // letter moves up to 3 and the accidental goes.
    if (whiteKeysNatural && IsWhiteKey(pitch)) {
        ShiftSpellingDegree(note);
        note.GetAccidental().SetType(atNoAccidental);
    }
}

std::uint16_t tKey::GetReferenceRange(std::uint16_t range) const
{
    if (m_referenceTones.Count() < 2)
        return range;
    // The low byte holds the lowest pitch, the high byte the highest. For 48..72 with tones 60 and
    // 84 the result is 48..84.
    int low = range & 0xFF;
    int high = range >> 8;
    for (const tCXNoteEx* note : m_referenceTones) {
        low = std::min(low, note->GetPitch());
        high = std::max(high, note->GetPitch());
    }
    return static_cast<std::uint16_t>((high & 0xFF) << 8 | (low & 0xFF));
}

void tKey::SelectReferenceTones(int code)
{
    m_selectedTones.Clear();
    int group = 0;
    switch (code) {
    case 32: group = 1; break;
    case 33: group = 2; break;
    case 34: return;
    default: break;
    }
    int current = 0;
    for (tCXNoteEx* note : m_referenceTones) {
        if (current == group)
            m_selectedTones.Add(note);
        // GroupEnd closes a group after its note has been handled. With the two tones
        // RebuildReferenceTones makes, code 32 selects the octave, 33 nothing, and a code not
        // listed the tonic.
        if (note->GroupEnd && ++current > group)
            break;
    }
}

bool tKey::IsMinorForNaming() const { return GetModeDegree() == 5 && ToneNaming().Style == 3; }

std::string tKey::GetToneName(int pitch, tAccidentalType accidental, bool option) const
{
    tCXToneNaming& naming = ToneNaming();
    // The naming object is shared, so its flag is set for this one call and then put back.
    const bool previous = naming.OptionFlag;
    naming.OptionFlag = option;
    std::string text = naming.GetToneName(pitch, accidental, this);
    naming.OptionFlag = previous;
    return text;
}

std::string tKey::GetToneNameEx(int pitch, tAccidentalType accidental, int style) const
{
    return ToneNaming().GetToneNameEx(pitch, accidental, style, this);
}

// ---- tCXCurrentAccidentals ----

int tCXCurrentAccidentals::Position(int pitch)
{
    if (pitch < 0)
        return -1;
    // Seven positions per octave with sharp spelling, so pitch 60 is position 35 and 61 shares it.
    // A negative pitch gives -1, which the readers and writers below treat as outside the table.
    return (pitch / 12) * 7 + NoteDef::SharpStep(pitch);
}

void tCXCurrentAccidentals::ResetToKey(const tKey& key)
{
    // A position modulo 7 is its step, so the key's accidentals repeat in each octave.
    for (int p = 0; p < kPositions; ++p)
        m_accidentals[static_cast<std::size_t>(p)] = key.GetKeyAccidentalAtStep(p);
}

tAccidentalType tCXCurrentAccidentals::GetAccidental(int pitch) const
{
    const int p = Position(pitch);
    return (p >= 0 && p < kPositions) ? m_accidentals[static_cast<std::size_t>(p)] : atNoAccidental;
}

void tCXCurrentAccidentals::SetAccidental(int pitch, tAccidentalType accidental)
{
    const int p = Position(pitch);
    if (p >= 0 && p < kPositions)
        m_accidentals[static_cast<std::size_t>(p)] = accidental;
}
