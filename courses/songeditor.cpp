/*
 * Keeps the state of a song editing form and turns its control events into changes on a working
 * copy of the song's voices. SetSong copies the stored voices into fresh edit voices, each handler
 * then updates a row field, the voice list and the view, and CloseQuery writes the result back to
 * the song when the form is accepted. With a chord line, the chord voice and its harmony voice
 * stand before the melody voices, so melody indexes are offset by m_specialVoiceCount. While
 * edited, the chord line is held as equal slots; it is merged for playback and storage. Row fields
 * must be set before SetVoiceCount, ApplyStaffType and FillEditVoiceList, which read them.
 */
#include "courses/songeditor.h"

#include <algorithm>
#include <cstdlib>

#include "courses/song.h"
#include "courses/songrefedit.h"
#include "music/chordvoices.h"
#include "music/sheetoptions.h"
#include "music/songstream.h"
#include "music/tonenaming.h"
#include "music/timesig.h"
#include "music/voicelists.h"
#include "platform/langtexts.h"

namespace {

// Pitch is the sounding tone from 60 to 71, and adding Accidental gives the written letter, so
// sharps carry -1 and flats 1: Db is 61 + 1 = 62, the letter D. The order also fixes the rows of
// the root and bass lists, where row 0 is "no chord" and entry n sits in row n + 1.
constexpr std::array<SongEditRules::tRootEntry, 17> kRoots = {{
    {"C", 60, 0},   {"C#", 61, -1}, {"Db", 61, 1},  {"D", 62, 0},   {"D#", 63, -1}, {"Eb", 63, 1},
    {"E", 64, 0},   {"F", 65, 0},   {"F#", 66, -1}, {"Gb", 66, 1},  {"G", 67, 0},   {"G#", 68, -1},
    {"Ab", 68, 1},  {"A", 69, 0},   {"A#", 70, -1}, {"Bb", 70, 1},  {"B", 71, 0},
}};

// Reads the leading digits and stops at the first other character, so "12a4" gives 12. empty stays
// true when the text does not begin with a digit, which tells "no number" from a typed 0.
int Digits(std::string_view text, bool& empty)
{
    int value = 0;
    empty = true;
    for (const char c : text) {
        if (c < '0' || c > '9')
            break;
        empty = false;
        // The cap keeps the next multiplication within int however long the text is: at worst
        // 99999 * 10 + 9.
        value = std::min(value * 10 + (c - '0'), 99999);
    }
    return value;
}

}  // namespace

const std::array<SongEditRules::tRootEntry, 17>& SongEditRules::RootTable() { return kRoots; }

// Finds the table entry for a written letter and its accidental, or -1 when the table lacks that
// spelling. Db comes in as letter 2 with accidental 1, sounds as 1 and gives index 2, while C#
// comes in as letter 0 with -1, sounds as 1 too and gives index 1. Cb (letter 0, accidental 1)
// sounds as 11, but entry 11 is only spelled B, so the result is -1.
int SongEditRules::RootToneIndex(int letterPitchClass, int accidental)
{
    if (accidental < -1 || accidental > 1)
        return -1;
    // The written letter's pitch class with the spelling gives the sounding one.
    const int sounding = ((letterPitchClass - accidental) % 12 + 12) % 12;
    for (std::size_t i = 0; i < kRoots.size(); ++i)
        if (kRoots[i].Accidental == accidental && kRoots[i].Pitch - 60 == sounding &&
            (kRoots[i].Pitch + kRoots[i].Accidental - 60) % 12 == letterPitchClass)
            return static_cast<int>(i);
    return -1;
}

// The length and note value of one chord slot under a meter preset. SplitIntoSlots and
// SyncChordSlots both build on it, so that loaded and newly added slots have the same size.
SongEditRules::tChordSlot SongEditRules::ChordSlot(int preset)
{
    if (preset == 0)
        return {4 * kTicksPerQuarter, 0, false};
    const tTimeSignatureRecord& record = MusicDef::TimeSignaturePreset(preset);
    // Eighth meters with a numerator divisible by three are counted in dotted quarters, so 6/8 has
    // two slots a bar; 5/8 gets five slots of an eighth each. Other denominators use quarter
    // slots.
    if (record.denominator == 8)
        return record.numerator % 3 == 0 ? tChordSlot{kTicksPerQuarter * 3 / 2, 4, true}
                                         : tChordSlot{kTicksPerQuarter / 2, 3, false};
    return {kTicksPerQuarter, 4, false};
}

// Rounds down: a voice of four and a half quarters gives four quarter slots, and the last half
// quarter gets none. A negative length counts as 0.
int SongEditRules::ChordSlotCount(int longestVoiceTicks, int preset)
{
    return std::max(0, longestVoiceTicks) / ChordSlot(preset).Ticks;
}

// The tempo the player gets, limited to kMinTempo..kMaxTempo. Text without a leading digit gives
// kMinTempo.
int SongEditRules::PlaybackTempo(std::string_view text)
{
    bool empty = true;
    const int value = Digits(text, empty);
    return empty ? kMinTempo : std::clamp(value, kMinTempo, kMaxTempo);
}

// The tempo written into the song. Unlike PlaybackTempo it does not limit a typed number to the
// playback range; only text without a leading digit falls back to kMinTempo.
int SongEditRules::StoredTempo(std::string_view text)
{
    bool empty = true;
    const int value = Digits(text, empty);
    return empty ? PlaybackTempo(text) : value;
}

// Filters typed text down to its first four digits, wherever they stand: "1a20" becomes "120" and
// "12345" becomes "1234".
std::string SongEditRules::TempoText(std::string_view typed)
{
    std::string digits;
    for (const char c : typed)
        if (c >= '0' && c <= '9' && digits.size() < 4)
            digits += c;
    return digits;
}

// Rows 0 to 11 stand for signatures -6 to 5, and a signature outside that range is shown as row 6,
// signature 0. RowSignature is the inverse and KeyEntries must list its rows in the same order.
int SongEditRules::KeyRow(int signature) { return signature >= -6 && signature <= 5 ? signature + 6 : 6; }

int SongEditRules::RowSignature(int row) { return row - 6; }

int SongEditRules::AllowedNoteValues(int preset) { return preset != 0 ? 254 : 129; }

// Offers at least four voices, and more when the loaded song already has more, so that its voice
// count remains a selectable row.
int SongEditRules::VoiceRowCount(int melodyVoices) { return std::max(4, melodyVoices); }

// ---- the model ------------------------------------------------------------

namespace {

constexpr int kTxtChordLine = 2202;
constexpr int kTxtMajor = 2215;
constexpr int kTxtNoChord = 102;
constexpr std::uint8_t kMelodyInputMask = 254;
constexpr std::uint8_t kChordInputMask = 1;
constexpr int kChordSlotPitch = 69;
// ModalityChanged writes this degree for row 1 and ShowSong recognises row 1 by it, so both must
// use the same value.
constexpr int kMinorModeDegree = 5;

// Clef rows and clef numbers are the same values up to kClefAlto. A missing stave or a clef beyond
// that shows as row 0.
int ClefRowOf(const tStave* stave)
{
    return stave && stave->Clef <= kClefAlto ? stave->Clef : 0;
}

// An empty slot is a rest with no chord quality. ChordRootChanged later turns it into a chord by
// clearing Rest and setting a root.
std::unique_ptr<tCXNoteEx> NewChordSlot(const SongEditRules::tChordSlot& slot)
{
    auto note = std::make_unique<tCXNoteEx>(kChordSlotPitch, atNoAccidental, 0, 7);
    note->SetNoteValue(slot.NoteValue, slot.Dotted ? 1 : 0, true);
    note->ChordQuality = cqNone;
    return note;
}

// Every chord or empty run longer than one slot becomes slots: the chord
// keeps the first, empty slots follow. (The voices' own long-note split
// leaves rests whole, and a stored song keeps its empty runs joined.)
void SplitIntoSlots(tCXStaffVoice& chords, const SongEditRules::tChordSlot& slot)
{
    tLayoutSuspender suspend(chords);
    for (int i = 0; i < chords.Count(); ++i) {
        tCXNoteEx* note = chords.GetNote(i);
        // With quarter slots, a chord lasting four quarters is shortened to one quarter and
        // followed by 4 - 1 = 3 empty slots.
        const int ticks = note->GetTableDurationTicks();
        if (ticks <= slot.Ticks)
            continue;
        note->SetNoteValue(slot.NoteValue, slot.Dotted ? 1 : 0, note->Rest);
        note->SetDurationTicks(-1);
        const int more = ticks / slot.Ticks - 1;   // a remainder below one slot is dropped
        for (int r = 0; r < more; ++r)
            chords.InsertNote(i + 1, NewChordSlot(slot));
        // Steps over the slots just inserted, so the next pass looks at the note that followed the
        // long one. The loop reads Count() anew each time and so covers the longer list.
        i += more;
    }
}

}  // namespace

// The view must outlive the model. The player may be null, in which case playback and tempo calls
// to it are skipped.
tSongEditorModel::tSongEditorModel(ISongEditorView& view, ISongPlayback* player)
    : m_view(view), m_player(player), m_voices(std::make_unique<tCXVoiceListEdit>(true, 0, false))
{
    // This text also serves as the key of the chord row: FillEditVoiceList appends it, and
    // EditVoiceChanged and UpdateChordControls find the row by comparing with it. The other
    // entries are plain numbers.
    ChordEntryText = LangText(kTxtChordLine);
}

tSongEditorModel::~tSongEditorModel() = default;

std::vector<std::string> tSongEditorModel::KeyEntries()
{
    std::vector<std::string> rows;
    for (int signature = -6; signature <= 5; ++signature)
        rows.push_back(ToneNaming().GetKeyName(signature, false) + "/" + ToneNaming().GetKeyName(signature, true));
    return rows;
}

std::vector<std::string> tSongEditorModel::TimeSignatureEntries()
{
    std::vector<MusicDef::tTimeSignatureListItem> items;
    MusicDef::FillTimeSignatureList(items);
    std::vector<std::string> rows;
    for (const auto& item : items)
        rows.push_back(item.text);
    return rows;
}

// Looks the row up in a freshly filled list, so it matches TimeSignatureEntries as long as both
// use FillTimeSignatureList. A row outside the list gives preset 0.
int tSongEditorModel::TimeSignatureRowPreset(int row)
{
    std::vector<MusicDef::tTimeSignatureListItem> items;
    MusicDef::FillTimeSignatureList(items);
    return row >= 0 && row < static_cast<int>(items.size()) ? items[static_cast<std::size_t>(row)].preset : 0;
}

std::vector<std::string> tSongEditorModel::QualityEntries()
{
    // cq9 is not offered: the list ends at cq7s9.
    std::vector<std::string> rows{LangText(kTxtMajor)};
    // Row r stands for the quality with value r + 1, and row 0 is major. ChordQualityChanged and
    // UpdateChordControls convert with this offset, so a change in the order of tChordQuality must
    // be matched here.
    for (int quality = cqMi; quality <= cq7s9; ++quality)
        rows.push_back(MusicDef::ChordSuffix(quality));
    return rows;
}

// Row 0 is "no chord", so a root table index is one less than its row. ChordRootChanged applies
// the same numbering to the bass row.
std::vector<std::string> tSongEditorModel::RootEntries()
{
    std::vector<std::string> rows{"(" + LangText(kTxtNoChord) + ")"};
    for (const SongEditRules::tRootEntry& entry : SongEditRules::RootTable())
        rows.emplace_back(entry.Name);
    return rows;
}

int tSongEditorModel::Preset() const { return m_voices->TimeSignature().Preset(); }

int tSongEditorModel::MelodyVoiceCount() const { return m_voices->Count() - m_specialVoiceCount; }

// Gives null when there is no chord line, or when the voice at the remembered index is of another
// type.
tChordProgVoice* tSongEditorModel::ChordVoice() const
{
    return m_chordVoiceIndex >= 0 ? dynamic_cast<tChordProgVoice*>(m_voices->GetVoice(m_chordVoiceIndex)) : nullptr;
}

// The chord under the cursor, but only while the chord line is the voice being edited. The chord
// handlers rely on the null result to do nothing when a melody voice is current.
tCXNoteEx* tSongEditorModel::CursorChord() const
{
    tChordProgVoice* chords = ChordVoice();
    if (!chords || m_voices->GetCurrentVoice() != chords)
        return nullptr;
    return chords->NoteAtCursor();
}

std::unique_ptr<tCXEditVoice> tSongEditorModel::NewMelodyVoice() const
{
    auto voice = std::make_unique<tCXEditVoice>(true, 0, true, false, "unnamed");
    voice->SetSequential(true);   // entry starts at the first note
    voice->SetSorted(false);
    voice->SetInputMask(kMelodyInputMask);
    voice->SetNoteInputMode(false);
    // Undo stays off while a voice is being filled; EditVoiceChanged turns it on for the voice it
    // finds current.
    voice->SetUndoEnabled(false);
    voice->SetLayoutOn(true);
    return voice;
}

// The song stays with its owner and must outlive the editing, since its address is kept for
// CloseQuery. Editing works on m_voices and leaves the song's title, tempo and other fields alone
// until then.
bool tSongEditorModel::SetSong(tCXSong& song)
{
    m_song = &song;
    tCXVoiceListEdit* source = song.GetVoices();
    if (!source)
        return false;
    source->SetVoicesDisplayFlag(true);
    // Brings over the staves, key, meter and swing that the code below reads from m_voices. The
    // voices themselves are made anew as edit voices and filled one by one with CopyFrom.
    m_voices->Assign(*source);
    m_voices->Clear();
    m_specialVoiceCount = 0;
    m_chordVoiceIndex = -1;
    ChordsChecked = false;
    StaffTypeRow = 0;
    ClefRowCount = kClefRows;
    if (source->Count() == 0) {
        std::unique_ptr<tCXEditVoice> voice = NewMelodyVoice();
        voice->SetStaffIndex(0);
        m_voices->Add(std::move(voice));
        // A song without voices starts on a single treble stave, whatever staves its empty list
        // carried.
        m_voices->System().Clear();
        m_voices->System().AddStave(kClefTreble, false);
        (void)m_voices->SetCurrentVoiceIndex(0);   // an edit voice: always taken
        VoicesRowCount = SongEditRules::VoiceRowCount(1);
    } else {
        const tStave* first = m_voices->System().GetStave(0);
        StaffTypeRow = first && first->Braced ? 1 : 0;
        // The voices decide, not the chords flag: a chord voice is kept either way.
        const bool chords = std::any_of(source->begin(), source->end(),
                                        [](const tCXStaffVoice* v) { return SongStream::IsChordProgVoice(*v); });
        // Counts at least one melody voice, so a song holding nothing but chords still gets a
        // voice to write in.
        const int melody = std::max(1, source->MelodyVoiceCount(false));
        VoicesRowCount = SongEditRules::VoiceRowCount(melody);
        VoicesRow = std::max(0, melody - 1);
        // Passing false keeps the staves that came with the song while the empty melody voices are
        // made for them.
        SetVoiceCount(0, false);
        FillEditVoiceList();
        if (chords) {
            // Must be set before SetVoiceCount(1, ...), which inserts or removes the chord line
            // according to this flag.
            ChordsChecked = true;
            SetVoiceCount(1, true);
            FillEditVoiceList();
        }
        // The chord voice goes to the chord line, the others to the melody
        // voices in their order (the stored order puts the chord voice first).
        int melodyIndex = m_specialVoiceCount;
        for (int i = 0; i < source->Count(); ++i) {
            const tCXStaffVoice* from = source->GetVoice(i);
            // A stored harmony voice is not copied, because InsertChordLine has already put in the
            // one belonging to the new chord voice. Counting it as a melody voice would shift
            // those after it.
            if (SongStream::IsHarmonyVoice(*from))
                continue;
            const bool chordVoice = chords && SongStream::IsChordProgVoice(*from);
            tCXStaffVoice* to = chordVoice ? ChordVoice() : m_voices->GetVoice(melodyIndex++);
            if (!to)
                continue;
            to->CopyFrom(from);
            to->SetVisible(true);
            to->SetLayoutOn(true);
        }
    }
    // The check box stands for bit 0 of the swing mode alone.
    Swing8Checked = (m_voices->SwingMode() & 1) != 0;
    for (tCXStaffVoice* voice : *m_voices)
        voice->ApplySwing(true);
    if (tChordProgVoice* chords = ChordVoice())
        SplitIntoSlots(*chords, SongEditRules::ChordSlot(Preset()));
    ShowSong();
    UpdateAllowedNoteValues();
    return true;
}

// Puts the chord voice at index 0 and its harmony voice at index 1, so melody voices begin at
// index 2. Staff clicks no longer select a staff while the line is there.
void tSongEditorModel::InsertChordLine()
{
    m_chordVoiceIndex = 0;
    m_view.SetClickSelectsStaff(false);
    auto chords = std::make_unique<tChordLeadSheetVoice>();
    chords->SetInputMask(kChordInputMask);
    chords->SetNoteInputMode(false);
    chords->SetStaffIndex(0);
    chords->SetVisible(true);
    // A lead-sheet line shows its chord symbols, not its slots as notes or rests.
    chords->Hidden = true;
    chords->SetLayoutOn(true);
    // Ownership of the harmony voice must be taken before the chord voice moves into the list,
    // since both end up as separate voices of that list.
    std::unique_ptr<tCXHarmonyVoice> harmony(chords->ReleaseHarmonyVoice());
    m_voices->Insert(0, std::move(chords));
    if (harmony) {
        harmony->Muted = false;   // made muted; the chords sound on playback
        harmony->SetVisible(false);
        harmony->SetLayoutOn(false);
        m_voices->Insert(1, std::move(harmony));
    }
    // Set before SyncChordSlots, which measures the voices from this index on; otherwise the chord
    // line itself would count towards the length it is fitted to.
    m_specialVoiceCount = 2;
    SyncChordSlots();
}

void tSongEditorModel::RemoveChordLine()
{
    if (m_chordVoiceIndex >= 0 && m_chordVoiceIndex < m_voices->Count()) {
        // The chord voice goes first: its harmony voice must outlive it.
        (void)m_voices->Delete(m_chordVoiceIndex);
        // With the chord voice gone, the harmony voice has moved down to the same index. The type
        // check keeps the first melody voice from being deleted in its place.
        if (m_chordVoiceIndex < m_voices->Count() &&
            dynamic_cast<tCXHarmonyVoice*>(m_voices->GetVoice(m_chordVoiceIndex)))
            (void)m_voices->Delete(m_chordVoiceIndex);
    }
    m_specialVoiceCount = 0;
    m_chordVoiceIndex = -1;
    m_view.SetClickSelectsStaff(true);
}

// With kind 1 it inserts or removes the chord line by ChordsChecked; otherwise it adds or deletes
// melody voices until they match VoicesRow. restaff tells whether staves follow the voices:
// loading passes false to keep the stored ones.
void tSongEditorModel::SetVoiceCount(int kind, bool restaff)
{
    Stop();
    tSystem& system = m_voices->System();
    if (kind == 1) {
        if (ChordsChecked)
            InsertChordLine();
        else
            RemoveChordLine();
    } else {
        // VoicesRow counts from 0: row 1 means two melody voices, and with a chord line the target
        // is 1 + 1 + 2 = 4.
        const int target = VoicesRow + 1 + m_specialVoiceCount;
        const bool grand = StaffTypeRow == 1;
        // Voices go from the end, so the chord line at the front and the remaining melody voices
        // keep their indexes.
        while (m_voices->Count() > target) {
            (void)m_voices->Delete(m_voices->Count() - 1);
            if (restaff) {
                if (!grand && !system.IsEmpty())
                    system.DeleteStave(system.Count() - 1);
                else if (grand && MelodyVoiceCount() == 0 && !system.IsEmpty())
                    system.DeleteStave(0);
            }
            // The voice just deleted may have been the longest one, in which case the chord line
            // has to become shorter.
            SyncChordSlots();
        }
        while (m_voices->Count() < target) {
            std::unique_ptr<tCXEditVoice> voice = NewMelodyVoice();
            if (grand) {
                // The melody voices share one grand staff, so it is added only when there are no
                // staves yet.
                if (restaff && system.IsEmpty())
                    system.AddGrandStaff();
                voice->SetStaffIndex(0);
            } else {
                if (restaff) {
                    const int clef = std::clamp(ClefRow, 0, kClefRows - 1);
                    system.AddStave(static_cast<std::uint8_t>(clef), false);
                }
                voice->SetStaffIndex(std::max(0, system.Count() - 1));
            }
            m_voices->Add(std::move(voice));
        }
    }
    // Deleting voices can leave no current one; the first melody voice then takes its place,
    // behind the chord line if there is one.
    if (!m_voices->GetCurrentVoice() && m_specialVoiceCount < m_voices->Count())
        (void)m_voices->SetCurrentVoiceIndex(m_specialVoiceCount);   // a melody voice: taken
    ApplyStaffType();
}

// Makes the staves agree with StaffTypeRow: one stave per melody voice for row 0, one shared grand
// staff otherwise. The present form is judged by the brace on the current voice's stave, or on the
// first stave without a current voice.
void tSongEditorModel::ApplyStaffType()
{
    Stop();
    m_voices->SetVoicesStaffFlag(false);
    tSystem& system = m_voices->System();
    const tCXEditVoice* current = m_voices->GetCurrentVoice();
    const tStave* stave = current ? system.GetStave(current->StaffIndex()) : system.GetStave(0);
    const bool braced = stave && stave->Braced;
    const int count = m_voices->Count();
    if (StaffTypeRow == 0) {
        if (braced) {
            // The new staves are added behind the grand staff before it is deleted, because their
            // clefs are read from it. With melody voices on staves 0, 1 and 1, staves 2, 3 and 4
            // take those clefs; deleting the braced pair turns them into 0, 1 and 2, the indexes
            // assigned below.
            for (int i = m_specialVoiceCount; i < count; ++i)
                system.AddStave(static_cast<std::uint8_t>(ClefRowOf(system.GetStave(m_voices->GetVoice(i)->StaffIndex()))),
                                false);
            system.DeleteStave(0);   // takes its braced partner along
        }
        for (int i = m_specialVoiceCount; i < count; ++i) {
            tCXStaffVoice* voice = m_voices->GetVoice(i);
            voice->SetStaffIndex(i - m_specialVoiceCount);
            voice->SetStemMode(2);
        }
    } else {
        if (!braced) {
            system.Clear();
            system.AddGrandStaff();
        }
        for (int i = m_specialVoiceCount; i < count; ++i)
            m_voices->GetVoice(i)->SetStaffIndex(0);
        // The voices start on the upper stave and the view then spreads them. Stem directions come
        // last, as in ClefChanged, because they follow the stave assignment.
        m_view.AdjustStavesToRange();
        m_view.AssignStemDirections();
    }
    for (tCXStaffVoice* voice : *m_voices)
        if (voice->LayoutOn())
            voice->UpdateLayout();
    m_view.Relayout(0);
}

void tSongEditorModel::FillEditVoiceList()
{
    // The selection is remembered by its text, since the chord entry changes row. Going from two
    // voices to three moves it from row 2 to row 3. An entry that has gone falls back to row 0;
    // the current voice is not switched here, which is left to the callers.
    const std::string remembered = EditVoiceRow >= 0 && EditVoiceRow < static_cast<int>(EditVoiceEntries.size())
                                       ? EditVoiceEntries[static_cast<std::size_t>(EditVoiceRow)]
                                       : std::string();
    EditVoiceEntries.clear();
    for (int i = 1; i <= VoicesRow + 1; ++i)
        EditVoiceEntries.push_back(std::to_string(i));
    if (ChordsChecked)
        EditVoiceEntries.push_back(ChordEntryText);
    const auto found = std::find(EditVoiceEntries.begin(), EditVoiceEntries.end(), remembered);
    EditVoiceRow = found == EditVoiceEntries.end() ? 0 : static_cast<int>(found - EditVoiceEntries.begin());
    UpdateChordControls();
}

void tSongEditorModel::ShowClefOf(const tCXStaffVoice* voice)
{
    if (!voice)
        return;
    // On a grand staff the clef row means the upper or lower stave, not the clef stored in the
    // stave.
    if (StaffTypeRow == 1)
        ClefRow = std::clamp(voice->StaffIndex(), 0, 1);
    else
        ClefRow = ClefRowOf(m_voices->System().GetStave(voice->StaffIndex()));
}

void tSongEditorModel::EditVoiceChanged(int row)
{
    EditVoiceRow = row;
    const std::string text = row >= 0 && row < static_cast<int>(EditVoiceEntries.size())
                                 ? EditVoiceEntries[static_cast<std::size_t>(row)]
                                 : std::string();
    const bool chordVoice = ChordsChecked && text == ChordEntryText;
    // Entry "2" with a chord line gives 2 + 2 - 1 = 3, the second melody voice behind the chord
    // and harmony voices; without one it gives 1.
    const int index = chordVoice ? 0 : std::atoi(text.c_str()) + m_specialVoiceCount - 1;
    (void)m_voices->SetCurrentVoiceIndex(index);   // a refused index keeps the voice
    tCXEditVoice* current = m_voices->GetCurrentVoice();
    if (current)
        current->SetUndoEnabled(true);
    m_voices->Sheet().SetOption(kSheetChordEdit, chordVoice);
    RootVisible = chordVoice;
    // Only hiding is done here. Whether quality and bass appear on the chord line depends on the
    // chord under the cursor, which UpdateChordControls checks once the voice has been switched.
    if (!chordVoice)
        QualityVisible = BassVisible = false;
    m_view.SetManagerEditMode(chordVoice);
    ToolbarEnabled = !chordVoice;
    if (!chordVoice)
        ShowClefOf(current);
    UpdateChordControls();
    m_view.Relayout(0);
}

void tSongEditorModel::StaffTypeChanged(int row)
{
    StaffTypeRow = row;
    ApplyStaffType();
    // The last clef row, alto, is not offered on a grand staff.
    ClefRowCount = row == 0 ? kClefRows : kClefRows - 1;
    ShowClefOf(m_voices->GetCurrentVoice());
}

void tSongEditorModel::ClefChanged(int row)
{
    Stop();
    tCXEditVoice* voice = m_voices->GetCurrentVoice();
    if (!voice || row < 0 || row >= kClefRows)
        return;
    if (StaffTypeRow == 1) {
        if (row == 2)
            return;   // no alto clef on a grand staff
        // Choosing a clef on a grand staff moves the voice to the upper (0) or lower (1) stave and
        // leaves the stave clefs as they are.
        voice->SetStaffIndex(row);
        m_view.AssignStemDirections();
        voice->UpdateLayout();
    } else if (tStave* stave = m_voices->System().GetStave(voice->StaffIndex())) {
        stave->Clef = static_cast<std::uint8_t>(row);
    }
    ClefRow = row;
    m_view.Relayout(0);
}

void tSongEditorModel::VoicesChanged(int row)
{
    const std::string before = EditVoiceRow < static_cast<int>(EditVoiceEntries.size())
                                   ? EditVoiceEntries[static_cast<std::size_t>(EditVoiceRow)]
                                   : std::string();
    // Must come before the two calls below, which both read VoicesRow. The lower bound of 0 also
    // guarantees that the entry list holds at least "1", so EditVoiceRow stays a valid index.
    VoicesRow = std::clamp(row, 0, VoicesRowCount - 1);
    SetVoiceCount(0, true);
    FillEditVoiceList();
    // The entry of a removed voice falls back to the first: its voice is edited.
    if (EditVoiceEntries[static_cast<std::size_t>(EditVoiceRow)] != before)
        EditVoiceChanged(EditVoiceRow);
}

// Unchecking deletes the chord voice with the chords entered in it; checking again starts from
// empty slots. If the chord line was being edited, the changed entry text makes the first melody
// voice current.
void tSongEditorModel::ChordsClicked(bool checked)
{
    const std::string before = EditVoiceRow < static_cast<int>(EditVoiceEntries.size())
                                   ? EditVoiceEntries[static_cast<std::size_t>(EditVoiceRow)]
                                   : std::string();
    ChordsChecked = checked;
    SetVoiceCount(1, true);
    FillEditVoiceList();
    if (EditVoiceEntries[static_cast<std::size_t>(EditVoiceRow)] != before)
        EditVoiceChanged(EditVoiceRow);
}

void tSongEditorModel::Swing8Clicked(bool checked)
{
    Swing8Checked = checked;
    const std::uint8_t mode = m_voices->SwingMode();
    // Changes bit 0 alone and keeps the other swing bits: mode 6 becomes 7 when checked and 6
    // again when unchecked.
    m_voices->SetSwingMode(checked ? (mode | 1u) : (mode & ~1u));
    for (tCXStaffVoice* voice : *m_voices)
        voice->ApplySwing(true);
    m_view.Relayout(0);
}

void tSongEditorModel::KeyChanged(int row)
{
    Stop();
    KeyRow = row;
    m_voices->Key().SetSignature(SongEditRules::RowSignature(row));
    m_view.Relayout(0);
}

void tSongEditorModel::ModalityChanged(int row)
{
    Stop();
    ModalityRow = row;
    m_voices->Key().SetModeDegree(row == 1 ? kMinorModeDegree : 0);
    m_view.Relayout(0);
}

void tSongEditorModel::TimeSignatureChanged(int row)
{
    Stop();
    TimeSignatureRow = row;
    m_voices->TimeSignature().SetPreset(TimeSignatureRowPreset(row));
    UpdateAllowedNoteValues();
    for (tCXStaffVoice* voice : *m_voices)
        if (voice->LayoutOn())
            voice->UpdateLayout();
    m_view.Relayout(0);
}

void tSongEditorModel::TempoTextChanged(const std::string& text)
{
    // The text is kept as typed while m_tempo is limited to the playback range. CloseQuery stores
    // the tempo from this text, not from m_tempo.
    TempoText = text;
    m_tempo = SongEditRules::PlaybackTempo(text);
    if (m_player)
        m_player->SetTempo(m_tempo, Preset());
}

// Limits the position first and passes it on as text, so the field shows the limited number.
// ShowSong also loads the song's tempo this way.
void tSongEditorModel::TempoClicked(int position)
{
    m_tempo = std::clamp(position, SongEditRules::kMinTempo, SongEditRules::kMaxTempo);
    TempoTextChanged(std::to_string(m_tempo));
}

// Sets the root, quality and bass rows from the chord under the cursor. It must run after the
// current voice is chosen, because CursorChord answers only for the chord line.
void tSongEditorModel::UpdateChordControls()
{
    const bool chordEntry = ChordsChecked && EditVoiceRow >= 0 &&
                            EditVoiceRow < static_cast<int>(EditVoiceEntries.size()) &&
                            EditVoiceEntries[static_cast<std::size_t>(EditVoiceRow)] == ChordEntryText;
    ChordControlsEnabled = chordEntry;
    if (!chordEntry)
        return;
    if (m_view.SelectedNoteValue() == 7)
        m_view.SelectNoteValue(4);   // the eraser has no meaning on chord slots
    tCXNoteEx* chord = CursorChord();
    if (!chord)
        return;
    if (chord->Rest) {
        RootRow = 0;
        QualityRow = -1;
        QualityVisible = false;
        BassRow = 0;
        BassVisible = false;
        return;
    }
    const int rootAccidental = chord->GetRootAccidental().GetType();
    // Adding the accidental to the sounding pitch gives the written letter that RootToneIndex
    // expects: for Db, 61 + 1 = 62 gives letter 2, table index 2 and row 3.
    RootRow = SongEditRules::RootToneIndex(PosMod(chord->GetChordRootPitch() + rootAccidental, 12), rootAccidental) + 1;
    QualityRow = static_cast<int>(chord->GetChordQuality()) - 1;
    // With a root of its own, the note's pitch and accidental describe the bass. Otherwise the
    // chord has no separate bass and the row is 0.
    if (chord->HasChordRoot()) {
        const int bassAccidental = chord->GetAccidental().GetType();
        BassRow = SongEditRules::RootToneIndex(PosMod(chord->GetPitch() + bassAccidental, 12), bassAccidental) + 1;
    } else {
        BassRow = 0;
    }
    QualityVisible = BassVisible = true;
}

void tSongEditorModel::RebuildChords()
{
    if (tChordProgVoice* chords = ChordVoice())
        chords->RebuildChords();
    m_view.Relayout(0);
}

void tSongEditorModel::ChordRootChanged(int rootRow, int bassRow)
{
    tCXNoteEx* chord = CursorChord();
    const auto& table = SongEditRules::RootTable();
    const int entries = static_cast<int>(table.size());
    // Both rows run from 0 to the table size, because row 0 is "none". They are checked before
    // anything changes, so a bad row leaves chord and controls as they were.
    if (!chord || rootRow < 0 || rootRow > entries || bassRow < 0 || bassRow > entries)
        return;
    RootRow = rootRow;
    BassRow = bassRow;
    // Without a root the slot turns back into a rest, and the given bass row is ignored.
    if (rootRow == 0) {
        chord->SetBassPitch(-1);
        chord->Rest = true;
        chord->SetAccidentalFrom(tCXAccidental());
        chord->ChordQuality = cqNone;
        QualityVisible = BassVisible = false;
        QualityRow = -1;
        BassRow = 0;
    } else {
        const SongEditRules::tRootEntry& root = table[static_cast<std::size_t>(rootRow - 1)];
        chord->Rest = false;
        chord->SetRootPitch(root.Pitch);
        chord->GetRootAccidental().SetType(static_cast<tAccidentalType>(root.Accidental));
        // A slot that was empty has no quality yet and becomes major; a chord that already has one
        // keeps it when its root changes.
        if (chord->ChordQuality == cqNone)
            chord->ChordQuality = cqMaj;
        if (bassRow == 0) {
            chord->SetBassPitch(-1);
        } else {
            const SongEditRules::tRootEntry& bass = table[static_cast<std::size_t>(bassRow - 1)];
            chord->SetBassPitch(bass.Pitch);
            chord->GetAccidental().SetType(static_cast<tAccidentalType>(bass.Accidental));
        }
        // Hidden quality means the slot was shown as empty, so the row is set to major to match.
        if (!QualityVisible) {
            QualityVisible = true;
            QualityRow = 0;
        }
        BassVisible = true;
    }
    RebuildChords();
}

void tSongEditorModel::ChordQualityChanged(int row)
{
    tCXNoteEx* chord = CursorChord();
    // The highest accepted row is cq7s9 - 1, which the offset below turns into cq7s9, the last
    // quality listed.
    if (!chord || row < 0 || row >= cq7s9)
        return;
    QualityRow = row;
    chord->ChordQuality = static_cast<tChordQuality>(row + 1);
    RebuildChords();
}

// Fits the number of chord slots to the longest melody voice: eight quarters give eight quarter
// slots. Slots are added and removed at the end, so chords before that point keep their place.
void tSongEditorModel::SyncChordSlots()
{
    tChordProgVoice* chords = ChordVoice();
    if (!ChordsChecked || !chords || m_voices->IsEmpty())
        return;
    const SongEditRules::tChordSlot slot = SongEditRules::ChordSlot(Preset());
    int longest = 0;
    for (int i = m_specialVoiceCount; i < m_voices->Count(); ++i)
        longest = std::max(longest, m_voices->GetVoice(i)->DurationTicksOfRange(0, -1));
    const int count = SongEditRules::ChordSlotCount(longest, Preset());
    {
        tLayoutSuspender suspend(*chords);
        // Slots whose dotting does not suit the meter cannot be kept. A change between 4/4 and 6/8
        // therefore empties the line, chords included, and it is filled again with empty slots.
        if (!chords->IsEmpty() && (chords->GetNote(0)->Modifier == 1) != slot.Dotted)
            while (!chords->IsEmpty())
                (void)chords->DeleteNote(chords->Count() - 1);
        while (chords->Count() < count)
            chords->AddNote(NewChordSlot(slot));
        while (chords->Count() > count)
            (void)chords->DeleteNote(chords->Count() - 1);
    }
    m_view.Relayout(0);
}

void tSongEditorModel::UpdateMeterEnabled() { TimeSignatureEnabled = !m_voices->HasNotes(); }

void tSongEditorModel::UpdateAllowedNoteValues() { m_view.SetAllowedNoteValues(SongEditRules::AllowedNoteValues(Preset())); }

void tSongEditorModel::ShowSong()
{
    Category = m_song ? m_song->Category : std::string();
    Composer = m_song ? m_song->Composer : std::string();
    Title = m_song ? m_song->Title : std::string();
    TempoClicked(m_song ? m_song->Tempo : 120);
    FillEditVoiceList();
    const tCXEditVoice* current = m_voices->GetCurrentVoice();
    const tStave* stave = current ? m_voices->System().GetStave(current->StaffIndex()) : nullptr;
    if (stave && stave->Braced)
        StaffTypeRow = 1;
    ClefRow = ClefRowOf(stave);
    ClefRowCount = StaffTypeRow == 0 ? kClefRows : kClefRows - 1;
    // A preset that is not in the list is shown as the first row.
    TimeSignatureRow = std::max(0, MusicDef::TimeSignatureListPosition(Preset()));
    UpdateMeterEnabled();
    KeyRow = SongEditRules::KeyRow(m_voices->Key().Signature());
    ModalityRow = m_voices->Key().GetModeDegree() == kMinorModeDegree ? 1 : 0;
    // Takes the row from the voices actually present, so the entry list has to be filled once more
    // after it.
    VoicesRow = std::max(0, m_voices->Count() - m_specialVoiceCount - 1);
    FillEditVoiceList();
}

// Notes may have been entered or removed, so the meter control and the chord slots are brought up
// to date before the edit voice is applied again.
void tSongEditorModel::StaffMouseUp()
{
    UpdateMeterEnabled();
    SyncChordSlots();
    // A click can select another voice only without a chord line, and then the voice index equals
    // the entry row. With one, the selected entry stays.
    if (!ChordsChecked)
        EditVoiceRow = std::max(0, m_voices->CurrentVoiceIndex());
    EditVoiceChanged(EditVoiceRow);
}

// Removes the notes but keeps voices and staves. The chord line is emptied too, which agrees with
// the zero slots SyncChordSlots gives an empty melody.
void tSongEditorModel::ClearStaff()
{
    Stop();
    for (tCXStaffVoice* voice : *m_voices)
        voice->Clear();
    m_view.Relayout(2);
    TimeSignatureEnabled = true;
}

void tSongEditorModel::Undo()
{
    if (tCXEditVoice* voice = m_voices->GetCurrentVoice(); voice && voice->Undo())
        m_view.Relayout(0);
}

void tSongEditorModel::SplitBar()
{
    tCXEditVoice* voice = m_voices->GetCurrentVoice();
    const tCXNoteEx* note = voice ? voice->NoteAtCursor() : nullptr;
    if (!note)
        return;
    // Copied before the loop, because splitting changes the voice this note belongs to. All
    // voices, the chord line included, are split at the same tick.
    const int tick = note->StartTicks;
    for (tCXStaffVoice* each : *m_voices)
        each->SplitAtTick(tick);
    m_view.Relayout(0);
}

void tSongEditorModel::Play()
{
    if (!m_player)
        return;
    m_player->PrepareForSongs(-1);
    // Replaces the typed text with the limited tempo, which is then also the value CloseQuery
    // would store.
    TempoText = std::to_string(m_tempo);
    m_player->SetTempo(m_tempo, Preset());
    tChordProgVoice* chords = ChordsChecked ? ChordVoice() : nullptr;
    if (chords)
        chords->MergeRests();   // one long chord instead of repeated slots
    m_player->PlayVoiceList(*m_voices, -1, -1);
    // Back to one note per slot, the form that SyncChordSlots counts and the chord controls edit.
    if (chords)
        SplitIntoSlots(*chords, SongEditRules::ChordSlot(Preset()));
}

// Called ahead of handlers that alter the voices, so playback does not run on while they change;
// without a player it does nothing.
void tSongEditorModel::Stop()
{
    if (m_player)
        m_player->Stop();
}

// Returns whether the form may close. A result other than 1 drops the edits, as they exist only in
// the working copy. Accepting updates the song object in memory and does not save it to a
// database.
bool tSongEditorModel::CloseQuery(int modalResult)
{
    Stop();
    if (modalResult != 1 || !m_song)
        return true;
    // Decided first, so that a refused write leaves every field as it was.
    const int tempo = SongEditRules::StoredTempo(TempoText);
    if (tChordProgVoice* chords = ChordsChecked ? ChordVoice() : nullptr)
        chords->MergeRests();
    // Written before the other fields: when the song refuses the voices, the form stays open and
    // title, tempo and the rest are unchanged.
    if (!m_song->SetVoices(*m_voices))
        return false;
    m_song->Chords = ChordsChecked;
    m_song->Composer = Composer;
    m_song->Category = Category;
    m_song->Title = Title;
    m_song->Tempo = tempo;
    return true;
}
