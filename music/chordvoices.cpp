/*
 * Turns a voice of chord symbols into the sounding tones of a companion harmony voice. When notes
 * change or layout is switched on, RebuildChords empties the harmony voice, lets
 * BuildChordVoicings compute the pitches of all chords, and appends one copy of the chord's note
 * per tone. A voicing starts from the chord definition in root position, may be folded around a
 * reference pitch, and can get a bass tone. The harmony voice is owned here until it is handed to
 * a voice list; a plain pointer to it remains, so rebuilding goes on afterwards.
 */
#include "music/chordvoices.h"

#include <algorithm>
#include <cstdlib>

#include "music/builtintones.h"
#include "music/keys.h"
#include "music/tonedata.h"
#include "music/tonenaming.h"
#include "platform/random.h"

namespace {

constexpr std::uint32_t kLabelFrameColour = 0x5C5C5C;
constexpr int kFifthAboveC = 67;

// Chord definition id of a quality; -1 for none.
int DefinitionForQuality(tChordQuality quality)
{
    // The results are row positions in kChords, such as 25 for cq9, which is 60 64 67 70b 74.
    // cqNone falls to -1, and BuildChordVoicings then writes a single tone.
    switch (quality) {
    case cqMaj: return 0;
    case cqMi: return 1;
    case cqMb5: return 2;
    case cqPlus: return 4;
    case cqSus2: return 5;
    case cqSus4: return 6;
    case cq7: return 7;
    case cqMi7: return 8;
    case cqMaj7: return 9;
    case cqMiMaj7: return 10;
    case cqDim7: return 11;
    case cq7b5: return 12;
    case cqMi7b5: return 13;
    case cq7s5: return 14;
    case cqSus47: return 15;
    case cq6: return 16;
    case cqMi6: return 17;
    case cq7b9: return 24;
    case cq7s9: return 26;
    case cq9: return 25;
    default: return -1;
    }
}

bool DropsFifth(int id) { return id == 6 || id == 8 || id == 11 || id == 13 || id == 17 || id == 18; }

// Prefers the loaded tone data, whose definition may differ from the built-in one, and falls back
// to the built-in table. The id must be a valid row; BuildChordVoicings filters out -1 before.
tChordItem ChordDefinition(int id)
{
    if (tToneDataV6* data = ToneData())
        if (tToneDefinitionList* chords = data->GetList(kToneKindChord))
            return chords->Definition(id).chord;
    return PredefinedTones().chords[static_cast<std::size_t>(id)].chord;
}

// The chord in root position, lowest first.
std::vector<tVoicedTone> RootPosition(const tCXNoteEx& note, int id, bool omitFifth)
{
    tChordItem chord = ChordDefinition(id);
    std::vector<tToneItem> items(chord.tones.begin(), chord.tones.begin() + std::min<int>(chord.count, kMaxChordTones));
    // The search is for pitch 67 exactly, so an altered fifth stays: a minor seventh 60 63 67 70
    // becomes 60 63 70, while the 66 of a half-diminished chord is kept.
    if (omitFifth && DropsFifth(id)) {
        const auto fifth = std::find_if(items.begin(), items.end(), [](const tToneItem& t) { return t.pitch == kFifthAboveC; });
        if (fifth != items.end())
            items.erase(fifth);
    }
    std::vector<tVoicedTone> tones;
    const int root = note.GetChordRootPitch();
    const int rootDegree = note.GetRootDegree();
    for (const tToneItem& item : items) {
        const int step = NoteDef::ToneItemStep(item);
        tones.push_back({item.pitch - 60 + root, step, PosMod(rootDegree + step, 7)});
    }
    return tones;
}

// Folds the difference into 0 to 6, the shorter way round the octave: 65 to 72 is 7, then (7 + 6)
// % 12 - 6 = -5, so 5.
int PitchClassDistance(int reference, int pitch) { return std::abs((std::abs(reference - pitch) + 6) % 12 - 6); }

// Moves the chord so that its tone nearest the reference in pitch class lies next to it, on top.
void LeadToReference(std::vector<tVoicedTone>& tones, int reference, tChordQuality quality)
{
    std::size_t chosen = 0;
    int best = PitchClassDistance(reference, tones[0].Pitch);
    for (std::size_t i = 1; i < tones.size(); ++i) {
        const int d = PitchClassDistance(reference, tones[i].Pitch);
        if (d < best) {
            best = d;
            chosen = i;
        }
    }
    // The chosen tone can land best semitones under the reference or above it, but only a shift by
    // whole octaves keeps its pitch class. For reference 65 and tone 67, below is -4, so the other
    // side applies and the shift is 0.
    const int below = reference - tones[chosen].Pitch - best;
    const int shift = below % 12 == 0 ? below : reference - tones[chosen].Pitch + best;
    if (chosen + 1 == tones.size()) {
        for (auto& tone : tones)
            tone.Pitch += shift;
        return;
    }
    // Tones above the chosen one drop an octave to go beneath it. With reference 65, the chord 60
    // 64 67 chooses 64 and becomes 55 60 64.
    std::vector<tVoicedTone> placed;
    for (std::size_t i = chosen + 1; i < tones.size(); ++i) {
        placed.push_back(tones[i]);
        placed.back().Pitch += shift - 12;
    }
    for (std::size_t i = 0; i <= chosen; ++i) {
        tVoicedTone tone = tones[i];
        tone.Pitch += shift;
        // Chords wider than an octave interleave here, so tones are inserted in pitch order: when
        // 64 leads 60 64 67 70 74, the 74 has become 62 and 60 goes before it.
        auto at = placed.end();
        while (at != placed.begin() && (at - 1)->Pitch > tone.Pitch)
            --at;
        placed.insert(at, tone);
    }
    // Folding brings the flat ninth next to the root, 73 down to 61 beside 60. The lower tone of
    // the first such pair is removed, so the root goes; AddBassTone can still supply it.
    if (quality == cq7b9)
        for (std::size_t i = 0; i + 1 < placed.size(); ++i)
            if (placed[i + 1].Pitch - placed[i].Pitch <= 1) {
                placed.erase(placed.begin() + static_cast<std::ptrdiff_t>(i));
                break;
            }
    tones = std::move(placed);
}

// root is the root-position tone from before leading; a slash chord uses the note's own pitch
// instead. The bass goes down an octave, and one more if it is then less than 7 semitones under
// the lowest tone: below 59 62 67 with root 67 it moves from 55 to 43.
void AddBassTone(std::vector<tVoicedTone>& tones, const tCXNoteEx& note, const tVoicedTone& root)
{
    tVoicedTone bass = root;
    if (note.HasChordRoot())
        bass = {note.GetPitch(), note.Degree, note.Degree};
    bass.Pitch -= 12;
    if (!tones.empty() && tones.front().Pitch - bass.Pitch < 7)
        bass.Pitch -= 12;
    tones.insert(tones.begin(), bass);
}

}  // namespace

// --- tChordProgVoice ---

tChordProgVoice::tChordProgVoice(int staffIndex, const std::string& name)
    : tCXEditVoice(true, 0, false, false, name + " - ChordProgVoice")
{
    SetStaffIndex(staffIndex);
    ChordGrouping = false;
    SetStemMode(0);
    ColourMark = 0;
    SetSequential(true);
    NoteByNoteCursor = true;
    SetSorted(false);
    // Called on the base class because the override only forwards to the harmony voice, which does
    // not exist yet.
    tCXStaffVoice::SetChordSymbolFlag(true);

    m_ownedHarmony = std::make_unique<tCXHarmonyVoice>(true, "unnamed");
    m_harmony = m_ownedHarmony.get();
    m_harmony->SetStaffIndex(staffIndex);
    m_harmony->ChordGrouping = true;
    m_harmony->AccentsOn = false;
    m_harmony->SetChordSymbolFlag(false);
    m_harmony->DisplayStyle = DisplayStyle;
}

tChordProgVoice::~tChordProgVoice()
{
    // The harmony voice belongs to its list by now, which may free it first.
    m_harmony = nullptr;
}

void tChordProgVoice::SetHarmonyAccent(int value)
{
    m_harmonyAccent = value;
    if (LayoutOn())
        RebuildChords();
}

// With layout off, edits cost no rebuild; SetLayoutOn makes up for them.
void tChordProgVoice::Notify(tCXNoteEx* note, tListNotification action)
{
    if (LayoutOn())
        RebuildChords();
    tCXEditVoice::Notify(note, action);
}

void tChordProgVoice::SetLayoutOn(bool on)
{
    tCXStaffVoice::SetLayoutOn(on);
    if (on)
        RebuildChords();
}

void tChordProgVoice::UpdateLayout()
{
    ComputeStartTicks();
    ComputeBarNumbers();
}

void tChordProgVoice::SetChordSymbolFlag(bool on)
{
    if (m_harmony)
        m_harmony->SetChordSymbolFlag(on);
}

void tChordProgVoice::SetVisible(bool on)
{
    // Without a system the staff voice skips its beam and stem passes.
    tSystem* staves = Staves();
    SetStaves(nullptr);
    tCXStaffVoice::SetVisible(on);
    SetStaves(staves);
    if (ForwardToHarmony && m_harmony)
        m_harmony->SetVisible(on);
}

// Without forwarding the harmony voice keeps its staff, yet tones from the next rebuild carry this
// voice's index.
void tChordProgVoice::SetStaffIndex(int index)
{
    tCXStaffVoice::SetStaffIndex(index);
    if (ForwardToHarmony && m_harmony)
        m_harmony->SetStaffIndex(index);
}

void tChordProgVoice::CopyFrom(const tCXNoteExList* source)
{
    tCXEditVoice::CopyFrom(source);
    // ReferencePitch and the harmony accent are not taken over here. The rebuild comes last so
    // that it uses the copied options.
    if (const auto* chords = dynamic_cast<const tChordProgVoice*>(source)) {
        AddBass = chords->AddBass;
        OmitFifth = chords->OmitFifth;
        VoicingMode = chords->VoicingMode;
    }
    if (LayoutOn())
        RebuildChords();
}

void tChordProgVoice::RebuildChords()
{
    if (!m_harmony)
        return;
    const bool wasOn = m_harmony->LayoutOn();
    m_harmony->SetLayoutOn(false);
    m_harmony->Clear();
    if (!IsEmpty()) {
        std::vector<int> firstTones;
        std::vector<tVoicedTone> tones;
        BuildChordVoicings(*this, ReferencePitch, firstTones, tones, OmitFifth, AddBass, VoicingMode);
        // firstTones has one entry more than there are chords, so j + 1 is valid for the last one;
        // 0, 4, 8 means two chords of four tones.
        for (int j = 0; j < Count(); ++j)
            AppendChordTones(*GetNote(j), tones.data() + firstTones[static_cast<std::size_t>(j)],
                             firstTones[static_cast<std::size_t>(j) + 1] - firstTones[static_cast<std::size_t>(j)]);
    }
    m_harmony->SetLayoutOn(wasOn);
}

void tChordProgVoice::AppendChordTones(const tCXNoteEx& chord, const tVoicedTone* tones, int count)
{
    const bool restChord = chord.GetChordQuality() == cqNone && chord.GetPitch() < 0 && !chord.Rest;
    for (int t = 0; t < count; ++t) {
        auto tone = tCXNoteEx::CreateCopy(chord);
        tone->SetPitch(tones[t].Pitch);
        tone->Degree = static_cast<std::int8_t>(tones[t].Degree);
        tone->LetterStep = static_cast<std::int8_t>(tones[t].LetterStep);
        tone->FlagWord = 1u << kNoteFlagNew;
        tone->ChordQuality = cqNone;
        tone->StaveIndex = StaffIndex();
        tone->ColourIndex = 7;
        // Only the last tone closes the group and keeps the barline, so a chord does not repeat it
        // for each tone.
        tone->GroupEnd = t == count - 1;
        if (!tone->GroupEnd)
            tone->SetBarlineAfter(0);
        tone->Accent = static_cast<std::int8_t>(m_harmonyAccent & 0xFF);
        if (restChord)
            tone->Rest = true;
        if (tone->GetPitch() >= 0 && Key())
            Key()->SpellNoteInKey(*tone, false);
        // The first tone, the bass if one was added, carries the symbol. The name comes from a
        // fresh copy of the chord because the quality of tone was cleared above.
        if (!LeadSheetMark && t == 0) {
            tCXNoteEx symbol(-1, atNoAccidental, 1, 7);
            symbol.Assign(chord);
            const std::string text = ToneNaming().GetChordSymbolName(symbol, Key());
            tone->SetText(text, true);
            tCXLabelNote* label = tone->GetLabel();
            label->HorzAlign = 2;
            if (!text.empty()) {
                label->Framed = true;
                label->FrameColour = kLabelFrameColour;
            }
        }
        m_harmony->AddNote(std::move(tone));
    }
}

void tChordProgVoice::BuildChordVoicings(const tCXNoteExList& chords, int referencePitch, std::vector<int>& firstTones,
                                         std::vector<tVoicedTone>& tones, bool omitFifth, bool addBass, int voicingMode)
{
    const int n = chords.Count();
    std::vector<std::vector<tVoicedTone>> voiced(static_cast<std::size_t>(n));
    // One reference serves all chords. If it is 0, the last chord with tones sets it, so the loop
    // has to run backwards: with 60 64 67 at the end, mode 1 makes it 67, and 67 71 74 before it
    // becomes 59 62 67.
    int reference = referencePitch;
    for (int j = n - 1; j >= 0; --j) {
        const tCXNoteEx& note = *chords.GetNote(j);
        auto& chord = voiced[static_cast<std::size_t>(j)];
        const int pitch = note.GetPitch();
        const int id = DefinitionForQuality(note.GetChordQuality());
        // Still adds one tone, so a note without a sounding pitch keeps its place in the harmony
        // voice.
        if (pitch <= 0) {
            chord.push_back({pitch, 0, 0});
            continue;
        }
        if (id < 0) {
            chord.push_back({addBass ? pitch - 12 : pitch, 0, note.Degree});
            continue;
        }
        chord = RootPosition(note, id, omitFifth);
        if (chord.empty())
            continue;   // an emptied user definition gives no tones
        // Copied before leading, which reorders the tones and may remove the root.
        const tVoicedTone root = chord.front();
        if (voicingMode != 0) {
            if (reference == 0)
                reference = voicingMode == 1
                                ? chord.back().Pitch
                                : chord[static_cast<std::size_t>(Rand::Random().below(static_cast<int>(chord.size())))].Pitch;
            LeadToReference(chord, reference, note.GetChordQuality());
        }
        if (addBass)
            AddBassTone(chord, note, root);
    }
    firstTones.clear();
    tones.clear();
    for (const auto& chord : voiced) {
        firstTones.push_back(static_cast<int>(tones.size()));
        tones.insert(tones.end(), chord.begin(), chord.end());
    }
    firstTones.push_back(static_cast<int>(tones.size()));
}

// --- tChordLeadSheetVoice ---

tChordLeadSheetVoice::tChordLeadSheetVoice() : tChordProgVoice(0, "unnamed")
{
    ReferencePitch = 65;
    LeadSheetMark = true;
    SetHarmonyAccent(-2);
    DisplayStyle = 4;
    // The base constructor copied the earlier style, so the harmony voice has to be set again.
    if (HarmonyVoice())
        HarmonyVoice()->DisplayStyle = 4;
}

// --- song stream support ---

namespace ChordVoices {

namespace {

class tSongStreamSupport final : public SongStream::IChordVoiceSupport {
public:
    std::unique_ptr<tCXStaffVoice> CreateLeadSheetVoice() override { return std::make_unique<tChordLeadSheetVoice>(); }
    tCXStaffVoice* HarmonyVoiceOf(tCXStaffVoice& chordVoice) override
    {
        // Gives nullptr for a voice of another class and on a second call, since ownership is
        // handed over once.
        auto* chords = dynamic_cast<tChordProgVoice*>(&chordVoice);
        return chords ? chords->ReleaseHarmonyVoice() : nullptr;
    }
};

}  // namespace

SongStream::IChordVoiceSupport& SongStreamSupport()
{
    static tSongStreamSupport support;
    return support;
}

}  // namespace ChordVoices
