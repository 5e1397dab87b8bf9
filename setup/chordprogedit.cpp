/*
 * Edits run one way: a setter changes a row or the chord count, RowRule sets which rows are
 * enabled, and TextRule has StoreRows rewrite the chord voice before it builds the text from that
 * voice. Load goes the other way, from a definition into the voice and from there into the rows,
 * then runs the same chain. Store reads only the voice, so any new way of changing a row must end
 * in TextRule or the change will be missing from the stored definition.
 */
#include "setup/chordprogedit.h"

#include <algorithm>

#include "music/tonenaming.h"

namespace AkkProgSet {

const std::array<const char*, kDegreeCount> kDegreeNames = {"I", "bII", "II", "bIII", "III", "IV",
                                                            "bV", "V", "bVI", "VI", "bVII", "VII"};
const std::array<const char*, kRowCount> kCountLabels = {"0", "2", "3", "4", "5", "6", "7", "8"};

namespace {

bool LoweredDegree(int d) { return d == 1 || d == 3 || d == 6 || d == 8 || d == 10; }

// Step 3 with Quality 1 gives pitch 63, accidental 1 and code3 2. An unselected degree (-1) falls
// back to 0, but an unselected quality gives code3 0, which stays distinct from quality item 0,
// stored as 1.
tToneItem ChordOfRow(const tChordRow& row)
{
    const int d = std::max(row.Step, 0);
    tToneItem item;
    item.pitch = static_cast<std::int8_t>(60 + d);
    item.accidental = LoweredDegree(d) ? 1 : 0;
    item.code2 = 0;
    item.code3 = static_cast<std::uint8_t>(row.Quality < 0 ? 0 : row.Quality + 1);
    return item;
}

}  // namespace

tAkkProgModel::tAkkProgModel() : m_list(std::make_unique<tCXChordProgVoiceList>(true, false))
{
    auto voice = std::make_unique<tChordProgVoice>(0, "progression");
    // The plain pointer is taken before the move, because the list owns the voice from the next
    // line on.
    m_voice = voice.get();
    m_list->Add(std::move(voice));
    m_list->Add(m_voice->ReleaseHarmonyVoice());
    (void)m_list->SetCurrentVoice(m_voice);   // an edit voice of the list: always taken
}

tAkkProgModel::~tAkkProgModel() = default;

std::array<std::string, kQualityCount> tAkkProgModel::QualityNames()
{
    std::array<std::string, kQualityCount> names;
    for (int a = 0; a < kQualityCount; ++a)
        names[static_cast<std::size_t>(a)] = MusicDef::ChordSuffix(a + 1);
    names[0] = PredefinedTones().chords[0].name;
    names[1] = PredefinedTones().chords[1].name;
    return names;
}

void tAkkProgModel::Load(const tChordDefinition& definition)
{
    m_voice->SetLayoutOn(false);
    m_voice->Clear();
    for (int i = 0; i < definition.chord.count && i < kMaxChordTones; ++i)
        m_voice->AddToneItem(definition.chord.tones[static_cast<std::size_t>(i)]);
    m_voice->SetLayoutOn(true);

    // Reverses ChordOfRow: pitch 63 gives Step 3, and a chord quality of 0 gives Quality -1. The
    // max catches the negative remainder that % yields for a negative pitch. Rows past the voice's
    // end go back to their defaults.
    for (int i = 0; i < kRowCount; ++i) {
        tChordRow& row = m_rows[static_cast<std::size_t>(i)];
        row = {};
        if (i < m_voice->Count()) {
            tCXNoteEx& note = *m_voice->Item(i);
            row.Step = std::max(note.GetPitch() % 12, 0);
            row.Quality = static_cast<int>(note.GetChordQuality()) - 1;
        }
    }
    // Both an empty voice and a single chord give position 1, for which RowRule then empties the
    // voice.
    m_position = std::clamp(m_voice->Count(), 1, kRowCount);
    RowRule();
}

tChordDefinition tAkkProgModel::Store(const tChordDefinition& definition) const
{
    tChordDefinition result = definition;
    const int count = std::min(m_voice->Count(), kMaxChordTones);
    result.chord.count = static_cast<std::uint8_t>(count);
    for (int i = 0; i < count; ++i)
        result.chord.tones[static_cast<std::size_t>(i)] = m_voice->Item(i)->PackChordSymbol();
    return result;
}

void tAkkProgModel::SetPosition(int position)
{
    m_position = std::clamp(position, 1, kRowCount);
    RowRule();
}

void tAkkProgModel::SetStep(int row, int step)
{
    if (row < 0 || row >= kRowCount || step < -1 || step >= kDegreeCount)
        return;
    m_rows[static_cast<std::size_t>(row)].Step = step;
    TextRule();
}

void tAkkProgModel::SetQuality(int row, int quality)
{
    if (row < 0 || row >= kRowCount || quality < -1 || quality >= kQualityCount)
        return;
    m_rows[static_cast<std::size_t>(row)].Quality = quality;
    TextRule();
}

// Position 2 enables the first two rows together, since a count of one does not exist. Disabled
// rows keep their Step and Quality, so raising the count again brings their chords back.
void tAkkProgModel::RowRule()
{
    m_rows[0].Enabled = m_position > 1;
    for (int n = 2; n <= kRowCount; ++n)
        m_rows[static_cast<std::size_t>(n - 1)].Enabled = m_position >= n;
    TextRule();
}

void tAkkProgModel::TextRule()
{
    // The voice must be rewritten first, because the text below is read from its notes and not
    // from the rows.
    StoreRows();
    if (m_position < 2) {
        m_text.clear();
        m_voice->Clear();
        return;
    }
    m_text.clear();
    for (int i = 0; i < m_voice->Count(); ++i) {
        if (i > 0)
            m_text += " - ";
        m_text += ToneNaming().GetChordDegreeName(m_voice->Item(i)->PackChordSymbol());
    }
    // From seven chords on the text is tightened: every space goes, so "I - IV" becomes "I-IV".
    if (m_voice->Count() >= 7)
        m_text.erase(std::remove(m_text.begin(), m_text.end(), ' '), m_text.end());
}

// Notes already in the voice are changed in place, missing ones are appended and surplus ones are
// deleted from the end, so the indexes of the remaining notes still match their rows.
void tAkkProgModel::StoreRows()
{
    const int count = m_position > 1 ? m_position : 0;
    m_voice->SetLayoutOn(false);
    for (int i = 0; i < count; ++i) {
        const tToneItem item = ChordOfRow(m_rows[static_cast<std::size_t>(i)]);
        if (i < m_voice->Count())
            m_voice->Item(i)->UnpackChordSymbol(item);
        else
            m_voice->AddToneItem(item);
    }
    while (m_voice->Count() > count)
        m_voice->DeleteNote(m_voice->Count() - 1);
    m_voice->SetLayoutOn(true);
}

}  // namespace AkkProgSet
