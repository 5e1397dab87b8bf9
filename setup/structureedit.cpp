/*
 * Edits one tone structure as notes of a single voice and builds chord inversions from a chord
 * list. Load fills the voice from a definition and Store packs the voice back into one. For the
 * inversion kind the notes are not edited but derived: the chord and inversion numbers travel in
 * the first two tones, Load recovers them, and ChordChanged rebuilds voice, inversion list and
 * name after each accepted choice. The chord list passed to Load is kept as a pointer and read
 * again on later selections, so it must outlive them.
 */
#include "setup/structureedit.h"

#include <algorithm>

#include "music/editvoice.h"
#include "music/tonenaming.h"
#include "platform/langtexts.h"

namespace ChrdEdit {

namespace {
constexpr int kTxtNoChord = 1520;
constexpr int kTxtMajorMode = 2215;
constexpr int kTxtMinorMode = 2216;
constexpr int kMaxInversions = 6;
// Semitones above C of each mode's root; entry 5 is 9, the A of A minor.
constexpr std::array<int, kScaleModeCount> kModeRoots = {0, 2, 4, 5, 7, 9, 11};
}  // namespace

// Checks that each tone lies a multiple of 12 / count above the lowest, octaves ignored. Pitches
// 60, 64, 68 give step 4 and offsets 0, 4, 8, so the result is true; 60, 64, 67 fail because 7 % 4
// is 3. Five tones fail at once, as 12 is not divisible by 5.
bool IsOctaveSymmetric(const tChordItem& chord)
{
    const int n = chord.count;
    if (n < 1 || n > kMaxChordTones || 12 % n != 0)
        return false;
    int lowest = chord.tones[0].pitch;
    for (int i = 1; i < n; ++i)
        lowest = std::min<int>(lowest, chord.tones[static_cast<std::size_t>(i)].pitch);
    const int step = 12 / n;
    for (int i = 0; i < n; ++i)
        if (PosMod(chord.tones[static_cast<std::size_t>(i)].pitch - lowest, 12) % step != 0)
            return false;
    return true;
}

// An inversion number outside the chord counts as 0, the root position. For 60, 64, 67 and
// inversion 1, the tones 64 and 67 are taken first and 60 is raised to 72, giving 64, 67, 72.
std::vector<tToneItem> InvertChord(const tChordItem& chord, int id, int inv)
{
    const int n = std::min<int>(chord.count, kMaxChordTones);
    if (inv < 0 || inv >= n)
        inv = 0;
    std::vector<tToneItem> tones;
    for (int i = inv; i < n; ++i)
        tones.push_back(chord.tones[static_cast<std::size_t>(i)]);
    for (int i = 0; i < inv; ++i) {
        tToneItem raised = chord.tones[static_cast<std::size_t>(i)];
        raised.pitch = static_cast<std::int8_t>(raised.pitch + 12);
        tones.push_back(raised);
    }
    // Chords wider than an octave can come out of order after the raising, and the two marks below
    // must sit on the lowest tones, so the sort comes first.
    std::stable_sort(tones.begin(), tones.end(), [](const tToneItem& a, const tToneItem& b) { return a.pitch < b.pitch; });
    if (!tones.empty())
        tones[0].code2 = static_cast<std::uint8_t>(id);
    if (tones.size() > 1)
        tones[1].code2 = static_cast<std::uint8_t>(inv);
    return tones;
}

std::array<std::string, kScaleModeCount> ScaleModeEntries()
{
    std::array<std::string, kScaleModeCount> entries;
    for (int i = 0; i < kScaleModeCount; ++i) {
        const std::string mode = i == 0   ? LangText(kTxtMajorMode)
                                 : i == 5 ? LangText(kTxtMinorMode)
                                          : PredefinedTones().scales[static_cast<std::size_t>(i)].name;
        // Note 60 is a C, so entry 1 asks for 62 and reads as three spaces, the name of D and the
        // mode name in brackets.
        const std::string tone = ToneNaming().GetAbsoluteToneName(60 + kModeRoots[static_cast<std::size_t>(i)], atNoAccidental);
        const bool church = i != 0 && i != 5;
        entries[static_cast<std::size_t>(i)] = (church ? "   " : "") + tone + " (" + mode + ")";
    }
    return entries;
}

// Ids and Position are inverses of each other. If identifiers 0 and 2 have three tones and 1 has
// two, Ids is {0, 2}, Position[2] is 1 and Position[1] stays -1.
tChordChoice BuildChordChoice(const tToneDefinitionList& chords)
{
    tChordChoice choice;
    choice.Position.fill(-1);
    for (int id = 0; id < kChordIdLimit; ++id) {
        const tChordDefinition def = chords.Definition(id);
        if (def.chord.count >= 3) {
            choice.Position[static_cast<std::size_t>(id)] = static_cast<int>(choice.Ids.size());
            choice.Ids.push_back(id);
        }
    }
    return choice;
}

tStructureEditModel::tStructureEditModel() : m_list(std::make_unique<tCXVoiceListEdit>(true, 0, false))
{
    m_list->System().AddStave(0, false);
    auto voice = tCXEditVoice::CreateOnStaff(true, 0, true, true, 0, true, 2, 0, "unnamed");
    // The raw pointer is taken before ownership moves to the list; it stays valid as long as the
    // list keeps the voice.
    m_voice = voice.get();
    m_list->Add(std::move(voice));
    (void)m_list->SetCurrentVoice(m_voice);   // an edit voice of the list: always taken
}

tStructureEditModel::~tStructureEditModel() = default;

void tStructureEditModel::AppendTone(const tToneItem& item, bool endsChord)
{
    tCXNoteEx* note = m_voice->AddToneItem(item);
    note->SetNoteValue(6, 0, false);
    note->GroupEnd = endsChord;
}

void tStructureEditModel::Load(const tChordDefinition& definition, int kind, int inputKind, bool nameEditable,
                               const tToneDefinitionList* chords)
{
    m_kind = kind;
    m_inputKind = inputKind;
    m_nameEditable = nameEditable;
    m_chords = chords;
    Name = definition.name;
    m_voice->Clear();
    // Set before the tones are added, because the loop reads it to decide whether the last note
    // ends a chord.
    m_voice->ChordGrouping = kind != kKindScale;
    const int n = std::min<int>(definition.chord.count, kMaxChordTones);
    for (int i = 0; i < n; ++i)
        AppendTone(definition.chord.tones[static_cast<std::size_t>(i)], m_voice->ChordGrouping && i == n - 1);

    m_chordEntries.clear();
    m_inversionItems.clear();
    m_chordEntry = 0;
    m_inversion = 0;
    m_inversionEnabled = false;
    if (kind != kKindInversion)
        return;
    m_choice = chords ? BuildChordChoice(*chords) : tChordChoice{};
    // A default tChordChoice has zeros in Position, which would read as offered at place 0.
    if (!chords)
        m_choice.Position.fill(-1);
    m_chordEntries.push_back(LangText(kTxtNoChord));
    for (const int id : m_choice.Ids)
        m_chordEntries.push_back(chords->Definition(id).name);
    // The stored choice is read from the notes just loaded, before ChordChanged clears them. Entry
    // 0 means no chord, hence the + 1: an identifier at place 1 becomes entry 2. An identifier not
    // offered leaves entry 0, and ChordChanged then empties voice and name.
    if (m_voice->Count() >= 2) {
        const int id = static_cast<int>(m_voice->Item(0)->ChordTypeIndex);
        const int inv = static_cast<int>(m_voice->Item(1)->ChordTypeIndex);
        if (id < kChordIdLimit && m_choice.Position[static_cast<std::size_t>(id)] >= 0) {
            m_chordEntry = m_choice.Position[static_cast<std::size_t>(id)] + 1;
            m_inversion = inv;
        }
    }
    ChordChanged(true);
}

void tStructureEditModel::SelectChord(int entry)
{
    if (m_kind != kKindInversion || entry < 0 || entry >= static_cast<int>(m_chordEntries.size()))
        return;
    m_chordEntry = entry;
    ChordChanged(true);
}

void tStructureEditModel::SelectInversion(int item)
{
    if (m_kind != kKindInversion || !m_inversionEnabled || item < 0 || item >= static_cast<int>(m_inversionItems.size()))
        return;
    m_inversion = item;
    ChordChanged(false);
}

// fromChordList is true when the chord may have changed, and the inversion items are then rebuilt;
// a new inversion of the same chord keeps them.
void tStructureEditModel::ChordChanged(bool fromChordList)
{
    if (m_chordEntry < 0 || m_chordEntry >= static_cast<int>(m_chordEntries.size()))
        m_chordEntry = 0;
    m_voice->Clear();
    if (m_chordEntry == 0 || !m_chords) {
        m_chordEntry = 0;
        m_inversionEnabled = false;
        m_inversion = 0;
        if (fromChordList)
            m_inversionItems.clear();
        Name.clear();
        return;
    }
    const int id = m_choice.Ids[static_cast<std::size_t>(m_chordEntry - 1)];
    const tChordDefinition def = m_chords->Definition(id);
    const int n = def.chord.count;
    m_inversionEnabled = !IsOctaveSymmetric(def.chord);
    // The inversion carries over to a newly chosen chord if it fits: 3 falls back to 0 on a triad,
    // while 2 stays.
    if (m_inversion < 0 || m_inversion >= n || !m_inversionEnabled)
        m_inversion = 0;
    if (fromChordList) {
        m_inversionItems.clear();
        for (int i = 0; i < std::min(n, kMaxInversions); ++i)
            m_inversionItems.push_back(PredefinedTones().inversionNames[static_cast<std::size_t>(i)]);
        // At most six inversions are offered, so a loaded inversion 7 of an eight-tone chord
        // passes the check against n but falls back to 0 here.
        if (m_inversion >= static_cast<int>(m_inversionItems.size()))
            m_inversion = 0;
    }
    const std::vector<tToneItem> tones = InvertChord(def.chord, id, m_inversion);
    for (std::size_t i = 0; i < tones.size(); ++i)
        AppendTone(tones[i], i + 1 == tones.size());
    const std::string inversionName = m_inversion < static_cast<int>(m_inversionItems.size())
                                          ? m_inversionItems[static_cast<std::size_t>(m_inversion)]
                                          : std::string();
    Name = def.name + " (" + inversionName + ")";
}

tChordDefinition tStructureEditModel::Store(const tChordDefinition& definition) const
{
    tChordDefinition result = definition;
    result.name = Name;
    const int count = std::min(m_voice->Count(), kMaxChordTones);
    result.chord.count = static_cast<std::uint8_t>(count);
    // The voice keeps its notes sorted by pitch, so these are the lowest ones.
    for (int i = 0; i < count; ++i)
        result.chord.tones[static_cast<std::size_t>(i)] = m_voice->Item(i)->PackChordSymbol();
    return result;
}

}  // namespace ChrdEdit
