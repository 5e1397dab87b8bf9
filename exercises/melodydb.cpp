/*
 * Turns a song reference of a database setup into a question voice and, in clap mode, its
 * accompaniment. Generate picks a reference, finds its song through CurrentSong, copies the chosen
 * bars, sets the key, then transposes and finally assigns staves and clefs. The reference stays in
 * m_current, so the tempo and bar queries describe the question last chosen and fall back to
 * defaults before the first one. The order in Generate matters, because the transposition is
 * computed from the key already set in the list and from the bars already copied.
 */
#include "exercises/melodydb.h"

#include <algorithm>
#include <array>
#include <exception>
#include <memory>

#include "setups/exsetups.h"
#include "courses/song.h"
#include "courses/songdb.h"
#include "music/chordvoices.h"
#include "music/editvoice.h"
#include "music/voicelists.h"
#include "platform/files.h"
#include "music/voices.h"
#include "platform/random.h"

namespace {

// Not owned: whoever sets a lookup must keep it alive until another one, or null, is set. With
// null, CurrentSong uses only the song attached to the reference.
ISongLookup* g_lookup = nullptr;

// Clef of the question's stave by the generator's staff kind 0..8 (5: by range).
constexpr std::array<std::uint8_t, 9> kClefByKind = {5, 5, 0, 0, 1, 2, 5, 3, 6};
// These two root modes take over the song's key; the second also leaves the pitches untransposed.
// With other modes the list keeps its own tonic and takes only the song's mode degree.
constexpr int kModeSongKey = 2;
constexpr int kModeAsStored = 3;

bool VoiceUsed(const tLessonSongReference& reference, int voice)
{
    // The bounds test comes first because a song may have more melody voices than the reference
    // has flags for; voices beyond them count as unused.
    return voice >= 0 && voice < kSongRefVoiceCount && reference.UsedVoices[static_cast<std::size_t>(voice)];
}

}  // namespace

namespace SongSource {
ISongLookup* Lookup() { return g_lookup; }
void SetLookup(ISongLookup* lookup) { g_lookup = lookup; }

tDatabaseLookup::tDatabaseLookup(tCXSongDatabase& database) : m_database(database) {}

tDatabaseLookup::~tDatabaseLookup() = default;

// The result points at a member that the next successful call overwrites, and its voices belong to
// the song's database, so use it before looking up another song.
const tDatabaseSong* tDatabaseLookup::FindSong(std::int64_t songId)
{
    tCXSong* song = m_database.FindSongByID(songId);
    // When the program's database is closed but its file exists, a private read-only copy answers
    // instead. A song that copy already holds is served without reading the file again.
    if (song == nullptr && !m_database.IsOpen() && Files::IsRegularFile(m_database.Path)) {
        if (!m_reader || m_reader->FindSongByID(songId) == nullptr) {
            // Read again: the songs may have changed since the last miss.
            m_reader = std::make_unique<tCXSongDatabase>();
            m_reader->Path = m_database.Path;
            m_reader->SetReadOnly(true);
            // A file that cannot be read must not stop the exercise: the partly filled song list
            // is emptied, so the search below finds nothing and the caller gets null.
            try {
                if (m_reader->Open(false))
                    m_reader->Close(true);
            } catch (const std::exception&) {
                m_reader->SongList.Clear();
            }
        }
        song = m_reader->FindSongByID(songId);
    }
    const tCXVoiceListStaff* voices = song ? song->GetVoices() : nullptr;
    // A song without voices counts as not found, which lets CurrentSong go on to the attached
    // song.
    if (!voices)
        return nullptr;
    m_found = {voices, song->TimeSignature != 0, song->BarCount, song->Tempo};
    return &m_found;
}
}  // namespace SongSource

int tVGMelodyDatabase::FirstBar(const tLessonSongReference& reference) { return reference.FirstBar; }

int tVGMelodyDatabase::LastBar(const tLessonSongReference& reference) { return reference.LastBar; }

tDatabaseExSetup* tVGMelodyDatabase::GetDatabaseSetup() const { return DataAxs::AsDatabaseExSetup(Setup()); }

void tVGMelodyDatabase::SetSetup(tExSetupBase* setup)
{
    // The base class takes the setup first, since GetDatabaseSetup reads it back through Setup().
    // Forgetting the current reference makes the queries return their defaults until Generate
    // chooses from the new setup.
    tVGItemSelection::SetSetup(setup);
    m_hasCurrent = false;
    const tDatabaseExSetup* database = GetDatabaseSetup();
    SetItemCount(database ? database->SongRefs.Count() : 0);
    // The introduction does not draw from the selection, as Generate then takes reference 0, so
    // nothing is filled for it.
    if (!Intro())
        Fill(1);
}

const tDatabaseSong* tVGMelodyDatabase::CurrentSong() const
{
    if (!m_hasCurrent)
        return nullptr;
    // An ID names one song in every database, so the program's copy serves
    // when it has one. The reference's own song, a course's, is for the
    // others; it reads as null once its database has freed it.
    if (g_lookup)
        if (const tDatabaseSong* song = g_lookup->FindSong(m_current.SongID); song && song->Voices)
            return song;
    tCXSong* attached = m_current.Song;
    const tCXVoiceListStaff* voices = attached ? attached->GetVoices() : nullptr;
    if (!voices)
        return nullptr;
    // Copied into a member so that both sources can be returned as the same kind of pointer; the
    // next call that falls back to an attached song overwrites it.
    m_attached = {voices, attached->TimeSignature != 0, attached->BarCount, attached->Tempo};
    return &m_attached;
}

bool tVGMelodyDatabase::HasBars() const
{
    const tDatabaseSong* song = CurrentSong();
    return song && song->HasBars;
}

int tVGMelodyDatabase::GetTempo() const
{
    const tDatabaseSong* song = CurrentSong();
    return song ? song->Tempo : 0;
}

int tVGMelodyDatabase::GetNoteCount() const
{
    const tDatabaseSong* song = CurrentSong();
    const tCXStaffVoice* voice = song ? song->Voices->GetVoice(m_current.EvalVoice) : nullptr;
    return voice ? voice->Count() : 1;
}

int tVGMelodyDatabase::GetBarCount(bool rhythm) const
{
    const tDatabaseSong* song = CurrentSong();
    if (!song)
        return 1;
    // Without bars the question counts as one bar for rhythm, otherwise as one unit for each note.
    if (!song->HasBars)
        return rhythm ? 1 : GetNoteCount();
    const int first = FirstBar(m_current);
    const int last = LastBar(m_current);
    // CopyBars takes the whole voice as soon as one bound is -1.
    if (first == -1 || last == -1)
        return song->BarCount;
    // Both bounds belong to the selection: bars 5 to 8 make 4.
    return last - first + 1;
}

void tVGMelodyDatabase::CopyBars(const tCXStaffVoice& source, tCXStaffVoice& target, int first, int last) const
{
    // CopyFrom may replace the target's own visibility and stave, so they are noted first and put
    // back at the end. Layout is off meanwhile, so that the steps in between do not each trigger
    // it.
    const bool shown = target.Visible();
    const int stave = target.StaffIndex();
    const bool layout = target.LayoutOn();
    target.SetLayoutOn(false);
    target.CopyFrom(&source);
    if (first != -1 && last != -1) {
        // The full copy above brought the voice's other settings along; now only its notes are
        // replaced by copies of those inside the bounds, both ends included.
        target.Clear();
        for (const tCXNoteEx* note : source)
            if (note->BarNumber >= first && note->BarNumber <= last)
                target.AddNote(tCXNoteEx::CreateCopy(*note));
    }
    target.SetVisible(shown);
    // In clap mode the voice keeps the stave number it had in the song, because AddAccompaniment
    // and MapStaves work with the song's numbering.
    if (!m_clapMode)
        target.SetStaffIndex(stave);
    target.SetLayoutOn(layout);
}

std::vector<int> tVGMelodyDatabase::TranspositionChoices(const tCXVoiceListStaff& songVoices,
                                                         const tCXStaffVoice& question,
                                                         const tCXVoiceListStaff& list) const
{
    int highest = -1;
    int lowest = -1;
    question.GetPitchRange(highest, lowest);
    // The distance between the two tonics within one octave, for example -5 from pitch class 7 to
    // 2. When the song's key was copied into the list it is 0 and only octave shifts remain.
    const int base = list.Key().GetTonicPitchClass() - songVoices.Key().GetTonicPitchClass();
    highest += base;
    lowest += base;
    const std::uint16_t range = Setup() ? Setup()->GetRangeValue() : 0;
    // The setup packs the range into 16 bits, lowest pitch in the low byte and highest in the high
    // byte, each signed.
    const int lo = static_cast<std::int8_t>(range & 0xFF);
    const int hi = static_cast<std::int8_t>(range >> 8);
    std::vector<int> choices;
    int best = -1000;
    int fallback = base;
    // Tries octave shifts up to seven either way and keeps those that fit. With a range of 55 to
    // 79, a melody of 60 to 72 and a base of -5, the melody lies at 55 to 67; t = 0 and t = 12
    // fit, so the choices are -5 and 7.
    for (int t = -84; t <= 84; t += 12) {
        const int top = hi - (highest + t);
        const int bottom = (lowest + t) - lo;
        if (top >= 0 && bottom >= 0) {
            choices.push_back(base + t);
            continue;
        }
        // Both values are zero or negative, so the largest sum is the smallest overstep. A melody
        // at 58 to 70 in a range of 60 to 67 gives -5 for t = 0, -14 for t = -12 and -15 for t =
        // 12, so t = 0 is kept.
        const int overstep = std::min(top, 0) + std::min(bottom, 0);
        if (overstep > best) {
            best = overstep;
            fallback = base + t;
        }
    }
    // At least one choice is guaranteed, which Generate relies on when it draws an index.
    if (choices.empty())
        choices.push_back(fallback);
    return choices;
}

void tVGMelodyDatabase::AddAccompaniment(const tCXVoiceListStaff& song, tCXStaffVoice& question,
                                         tCXVoiceListStaff& list, bool& harmonyAdded)
{
    const tDatabaseExSetup* setup = GetDatabaseSetup();
    const int first = FirstBar(m_current);
    const int last = LastBar(m_current);
    const tCXStaffVoice* songQuestion = song.GetMelodyVoice(m_current.EvalVoice);
    // The harmony behind a chord question goes into the list as a hidden voice of its own.
    // harmonyAdded reports this to Generate, which otherwise leaves harmony voices out of the
    // transposition.
    if (const auto* chords = dynamic_cast<const tChordProgVoice*>(songQuestion); chords && chords->HarmonyVoice()) {
        auto harmony = std::make_unique<tCXHarmonyVoice>(true, "unnamed");
        harmony->CopyFrom(chords->HarmonyVoice());
        harmony->StaffMapping = false;
        harmony->SetVisible(false);
        list.Add(std::move(harmony));
        harmonyAdded = true;
    }
    // The user's voice joins the question on its song stave before the numbering changes, so
    // MapStaves moves both to the same new stave.
    if (auto* edit = dynamic_cast<tCXVoiceListEdit*>(&list); edit && edit->GetCurrentVoice())
        edit->GetCurrentVoice()->SetStaffIndex(question.StaffIndex());
    list.System().Clear();
    // Bit s stands for stave s of the song. Only the question and the accompanying voices that are
    // shown set bits, so staves with hidden voices alone are not asked for.
    std::uint16_t mask = 0;
    const int voices = song.MelodyVoiceCount(true);
    for (int i = 0; i < voices; ++i) {
        if (!VoiceUsed(m_current, i))
            continue;
        if (i == m_current.EvalVoice) {
            if (question.StaffIndex() >= 0 && question.StaffIndex() < kMaxStaves)
                mask |= static_cast<std::uint16_t>(1u << question.StaffIndex());
            continue;
        }
        const tCXStaffVoice* source = song.GetMelodyVoice(i);
        tCXStaffVoice* added = nullptr;
        if (dynamic_cast<const tChordProgVoice*>(source)) {
            auto chords = std::make_unique<tChordLeadSheetVoice>();
            chords->StaffMapping = false;
            // The released harmony voice has no owner until it is wrapped and added to the list,
            // so nothing that can leave early may come between.
            if (tCXHarmonyVoice* harmony = chords->ReleaseHarmonyVoice()) {
                harmony->StaffMapping = false;
                harmony->SetVisible(false);
                added = chords.get();
                list.Add(std::move(chords));
                list.Add(std::unique_ptr<tCXStaffVoice>(harmony));
            } else {
                added = chords.get();
                list.Add(std::move(chords));
            }
        } else {
            auto edit = std::make_unique<tCXEditVoice>(true, "unnamed");
            edit->SetLayoutOn(false);
            edit->SetSorted(false);
            added = edit.get();
            list.Add(std::move(edit));
        }
        CopyBars(*source, *added, first, last);
        // Set after CopyBars, which restores the visibility the new voice had before the copy.
        const bool show = setup && setup->ShowAllVoices;
        added->SetVisible(show);
        if (show && added->StaffIndex() >= 0 && added->StaffIndex() < kMaxStaves)
            mask |= static_cast<std::uint16_t>(1u << added->StaffIndex());
    }
    list.SetSwingMode(song.SwingMode());
    // Runs last, since the mask is complete only now and each voice still carries its song stave
    // number.
    MapStaves(song, list, mask);
}

void tVGMelodyDatabase::MapStaves(const tCXVoiceListStaff& song, tCXVoiceListStaff& list, std::uint16_t mask) const
{
    std::array<int, kMaxStaves> mapped;
    mapped.fill(-1);
    const tSystem& staves = song.System();
    for (int s = 0; s < staves.Count() && s < kMaxStaves; ++s) {
        if (!((mask >> s) & 1))
            continue;
        const tStave* stave = staves.GetStave(s);
        mapped[static_cast<std::size_t>(s)] = list.System().AddStave(stave->Clef, false);
        // The upper half of a braced pair brings the lower one along, even if no shown voice uses
        // it. This works because the loop goes upward and tests the next bit afterwards.
        if (stave->Clef == kClefTreble && stave->Braced && s + 1 < kMaxStaves)
            mask |= static_cast<std::uint16_t>(1u << (s + 1));
    }
    for (tCXStaffVoice* voice : list) {
        const int old = voice->StaffIndex();
        // With staves 1 and 3 taken over into the emptied system, voices on 1 go to 0 and voices
        // on 3 go to 1; a voice on stave 2 has no entry and goes to 0.
        const int now = old >= 0 && old < kMaxStaves ? mapped[static_cast<std::size_t>(old)] : -1;
        // A hidden voice whose stave was not taken over stays on the first one.
        voice->SetStaffIndex(now >= 0 ? now : 0);
    }
}

bool tVGMelodyDatabase::Generate(tCXStaffVoice& voice, tCXVoiceListStaff& list)
{
    const tDatabaseExSetup* setup = GetDatabaseSetup();
    if (!setup || setup->SongRefs.Count() == 0)
        return false;
    const int index = Intro() ? 0 : Next(setup->RandomOrder);
    if (index < 0 || index >= setup->SongRefs.Count())
        return false;
    m_current = setup->SongRefs.GetReference(index);
    // Must be set before CurrentSong is called, which returns null without it.
    m_hasCurrent = true;
    const tDatabaseSong* found = CurrentSong();
    if (!found)
        return false;
    const tCXVoiceListStaff& song = *found->Voices;
    const tCXStaffVoice* source = song.GetMelodyVoice(m_current.EvalVoice);
    if (!source)
        return false;
    list.TimeSignature().SetPreset(song.TimeSignature().Preset());
    list.SetSwingMode(song.SwingMode());
    CopyBars(*source, voice, FirstBar(m_current), LastBar(m_current));
    bool harmonyAdded = false;
    if (m_clapMode)
        AddAccompaniment(song, voice, list, harmonyAdded);
    const int mode = setup->RootMode;
    // The key has to be settled before TranspositionChoices, which measures the distance from the
    // song's tonic to the list's.
    if (mode == kModeSongKey || mode == kModeAsStored)
        list.Key().CopyKeyFrom(&song.Key());
    else
        list.Key().SetModeDegree(song.Key().GetModeDegree());
    if (mode != kModeAsStored) {
        const std::vector<int> choices = TranspositionChoices(song, voice, list);
        // One shift is drawn at random among the fitting ones, so the same song can come in
        // different octaves.
        const int shift = choices[static_cast<std::size_t>(Rand::Random().below(static_cast<int>(choices.size())))];
        if (!m_clapMode) {
            voice.Transpose(shift);
        } else {
            // All parts move by the same shift, chosen from the question's range alone, so the
            // accompaniment may leave that range.
            for (tCXStaffVoice* each : list)
                if (harmonyAdded || !dynamic_cast<tCXHarmonyVoice*>(each))
                    each->Transpose(shift);
        }
    }
    if (m_clapMode) {
        bool any = false;
        list.Sheet().SetShortestNoteValue(list.LowestVisibleNoteValue(any));
        list.PadVoicesToBars();
        // The accompanying voices were built with layout off; it goes on only after padding, when
        // their notes are final. The question voice had its own layout setting restored by
        // CopyBars.
        for (tCXStaffVoice* each : list)
            if (each != &voice)
                each->SetLayoutOn(true);
    } else {
        list.Sheet().SetShortestNoteValue(voice.LowestNoteValue());
    }
    list.AssignStaves(true);
    // A song shown as stored in clap mode keeps the clefs MapStaves took from it. Otherwise the
    // staff kind selects one, for example kind 4 gives clef 1, and a kind outside 0 to 8 is
    // treated as 0.
    if (!(mode == kModeAsStored && m_clapMode)) {
        const int kind = StaffKind() >= 0 && StaffKind() < 9 ? StaffKind() : 0;
        list.SetClefs(setup->GetRangeKind(), kClefByKind[static_cast<std::size_t>(kind)], voice.StaffIndex());
    }
    return true;
}
