/*
 * Edits the open-string notes of a custom string profile as a set of rows, one per string, each
 * with limits, a position and a label. Load copies a profile in, clicks and string-count changes
 * alter the working notes, and Store writes them to a profile. The notes and the row positions are
 * separate copies, which UpdateRows and NoteClicked bring together. Tones play only while a MIDI
 * player exists.
 */
#include "instruments/customtuner.h"

#include <algorithm>

#include "audio/midiplayer.h"
#include "music/profiles.h"
#include "music/tonenaming.h"

namespace ScrGuitarTuner {

std::function<void()>& StopQuestionHook()
{
    // Built on the first call, so it can be assigned even during static initialisation. It stays
    // empty until then, and calling an empty std::function throws.
    static std::function<void()> hook;
    return hook;
}

std::function<void()>& LoadButtonGlyphsHook()
{
    static std::function<void()> hook;
    return hook;
}

}  // namespace ScrGuitarTuner

using namespace ScrGuitarTuner;

int tGuitarCustomTunerRows::Clamp(const tTunerRow& row, int value)
{
    // A click on a neighbour can push Maximum below Minimum, and std::clamp is undefined for
    // crossed bounds. Minimum wins in that case.
    return std::clamp(value, row.Minimum, std::max(row.Minimum, row.Maximum));
}

void tGuitarCustomTunerRows::Load(const tCXCustomStringProfile& profile)
{
    // Only the pointer is kept, so the profile must outlive its use in Sound.
    m_profile = const_cast<tCXCustomStringProfile*>(&profile);
    // Limits narrowed while the dialog was last open would clamp this
    // profile's notes: every showing starts from the full range.
    for (tTunerRow& row : m_rows) {
        row.Minimum = kLowestNote;
        row.Maximum = kHighestNote;
    }
    const int strings = std::min(profile.StringCount(), kRowCount);
    for (int i = 0; i < strings; ++i)
        m_notes[static_cast<std::size_t>(i)] = Clamp(Row(i), profile.OpenString(i));
    OctaveHigher = profile.OctaveTransposition() == -12;
    m_stringCount = std::clamp(profile.StringCount(), kFewestStrings, kMostStrings);
    UpdateRows();
}

void tGuitarCustomTunerRows::Store(tCXCustomStringProfile& profile) const
{
    profile.SetTransposition(OctaveHigher ? -12 : 0);
    profile.SetStringCount(m_stringCount);
    for (int i = 0; i < m_stringCount; ++i)
        profile.SetOpenString(i, static_cast<std::uint8_t>(Note(i)));
}

void tGuitarCustomTunerRows::SetStringCount(int count)
{
    m_stringCount = std::clamp(count, kFewestStrings, kMostStrings);
    UpdateRows();
}

void tGuitarCustomTunerRows::UpdateRows()
{
    // Running maximum: 40, 38, 45 becomes 40, 40, 45. Hidden rows take part too, so a string shown
    // later starts no lower than the one before it.
    for (int k = 1; k < kRowCount; ++k)
        m_notes[static_cast<std::size_t>(k)] = std::max(Note(k), Note(k - 1));
    for (int k = 0; k < kRowCount; ++k) {
        tTunerRow& row = m_rows[static_cast<std::size_t>(k)];
        row.Visible = k < m_stringCount;
        if (row.Visible)
            row.Position = Clamp(row, Note(k));
    }
    // No row has index -1, so each label comes from its row's position.
    RefreshLabels(-1, 0);
}

void tGuitarCustomTunerRows::NoteClicked(int row, int value)
{
    if (row < 0 || row >= kRowCount)
        return;
    value = Clamp(Row(row), value);
    m_rows[static_cast<std::size_t>(row)].Position = value;
    // Keeps neighbours strictly apart: 45 here caps the previous row at 44 and starts the next at
    // 46.
    if (row > 0)
        m_rows[static_cast<std::size_t>(row - 1)].Maximum = value - 1;
    if (row + 1 < m_stringCount)
        m_rows[static_cast<std::size_t>(row + 1)].Minimum = value + 1;
    if (CXMidiPlayer)
        CXMidiPlayer->PlayTone(Sound(), value, 3);
    RefreshLabels(row, value);
    for (int k = 0; k < kRowCount; ++k)
        m_notes[static_cast<std::size_t>(k)] = k == row ? value : Row(k).Position;
}

void tGuitarCustomTunerRows::RefreshLabels(int clicked, int value)
{
    for (int k = 0; k < kRowCount; ++k)
        m_rows[static_cast<std::size_t>(k)].Label =
            ToneNaming().GetNoteNameWithOctave(k == clicked ? value : Row(k).Position, true);
}

tCXProfile* tGuitarCustomTunerRows::Sound() const
{
    if (const tCXProfiles* profiles = ProfilesUnit::Profiles(); profiles && profiles->StringInstrument)
        return profiles->StringInstrument;
    return m_profile;
}

void tGuitarCustomTunerRows::PlayRow(int row) const
{
    if (CXMidiPlayer && row >= 0 && row < kRowCount)
        CXMidiPlayer->PlayTone(Sound(), Row(row).Position, 3);
}

void tGuitarCustomTunerRows::PlayAll() const
{
    if (!CXMidiPlayer)
        return;
    for (int i = 0; i < m_stringCount; ++i)
        CXMidiPlayer->PlayToneEx(Sound(), Note(i), i == m_stringCount - 1, i == 0, 3);
}
