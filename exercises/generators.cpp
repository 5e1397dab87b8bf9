/*
 * Turns an exercise setup into the key and notes of a question. SetSetup must come before
 * Generate: it reads the setup and, for melodies and rhythms, prepares a source, the song database
 * when QuestionSource is 0 and a generator otherwise. Sources are created on first need and then
 * kept, and settings made earlier are remembered so that a new source receives them too. The setup
 * is held as a plain pointer and must outlive its use here. The item selection stands apart from
 * this and deals numbers from a bag that refills itself.
 */
#include "exercises/generators.h"

#include "setups/exsetups.h"
#include "exercises/sources.h"
#include "music/sheetoptions.h"
#include "music/voicelists.h"
#include "music/voices.h"
#include "platform/random.h"

namespace {

constexpr int kFreeTimeSignature = 15;
constexpr int kVoiceKindRhythm = 3;
constexpr int kVoiceKindMelody = 2;
constexpr int kRhythmOnlyOption = 2;

// Major tonics along the circle of fifths, signatures -6..5.
constexpr std::array<int, 12> kTonicBySignature = {6, 1, 8, 3, 10, 5, 0, 7, 2, 9, 4, 11};

}  // namespace

// --- tBasicVoiceGenerator ---

void tBasicVoiceGenerator::SetKind(int mode)
{
    m_staffKind = (mode == 3 || mode == 4 || mode == 5 || mode == 8) ? static_cast<std::uint8_t>(mode) : 0;
}

void tBasicVoiceGenerator::SetFlag(bool intro) { m_intro = intro; }

void tBasicVoiceGenerator::SetSetup(tExSetupBase* setup) { m_setup = setup; }

bool tBasicVoiceGenerator::HasTempo() const { return m_setup && m_setup->UsesSongDatabase(); }

// --- tVGItemSelection ---

void tVGItemSelection::SetItemCount(int count)
{
    // A negative count becomes 0. The old bag is dropped because its numbers may not exist under
    // the new count; Next fills a new one.
    m_itemCount = count > 0 ? count : 0;
    m_items.clear();
    m_remaining = 0;
}

void tVGItemSelection::Fill(int times)
{
    // A used-up bag starts afresh, so the bag never grows past N x times.
    if (m_remaining <= 0)
        m_items.clear();
    for (int k = 0; k < times; ++k)
        for (int item = 0; item < m_itemCount; ++item)
            m_items.push_back(item);
    m_remaining += m_itemCount * (times > 0 ? times : 0);
}

int tVGItemSelection::DrawRandom()
{
    if (m_remaining <= 0)
        return -1;
    // The drawn slot is overwritten with the last remaining item, so the remaining ones stay
    // packed at the front. From 0, 1, 2, 3 a draw at position 1 returns 1 and leaves 0, 3, 2. A
    // single remaining item needs no random number.
    int result = m_items[0];
    if (m_remaining > 1) {
        const int position = Rand::Random().below(m_remaining);
        result = m_items[static_cast<std::size_t>(position)];
        m_items[static_cast<std::size_t>(position)] = m_items[static_cast<std::size_t>(m_remaining - 1)];
    }
    --m_remaining;
    return result;
}

int tVGItemSelection::Next(bool random)
{
    if (m_remaining <= 0)
        Fill(1);
    // Still empty after a fill means the item count is 0, and -1 reports that there is nothing to
    // choose.
    if (m_remaining <= 0)
        return -1;
    int result = 0;
    if (random) {
        result = DrawRandom();
    } else {
        // In order the used items lie before the remaining ones.
        result = m_items[m_items.size() - static_cast<std::size_t>(m_remaining)];
        --m_remaining;
    }
    // Refilling at once keeps the bag ready. An item drawn last can therefore come first from the
    // new bag and appear twice in a row.
    if (m_remaining < 1)
        Fill(1);
    return result;
}

// --- tVGPitchExSetup ---

int tVGPitchExSetup::TonicOfSignature(int signature)
{
    if (signature < -6 || signature > 5)
        return 0;
    // Adding 6 maps signatures -6..5 to indexes 0..11: signature -3 reads index 3 and gives pitch
    // class 3, E flat, while 1 reads index 7 and gives 7, G.
    return kTonicBySignature[static_cast<std::size_t>(signature + 6)];
}

void tVGPitchExSetup::SetSetup(tExSetupBase* setup)
{
    tBasicVoiceGenerator::SetSetup(setup);
    // The key state is reset before the null test, so clearing the setup also leaves no keys from
    // the previous one.
    m_keyCount = 0;
    m_orderMode = 0;
    m_currentKey = 0;
    if (!setup)
        return;
    tRootKeyBlock block{};
    setup->GetInputSettings(block);
    // The first twelve bytes are flags for signatures -6..5, packed into a list without gaps. If
    // only bytes 5, 6 and 7 are set, the keys are -1, 0 and 1 and m_keyCount is 3.
    for (int i = 0; i < 12; ++i)
        if (block[static_cast<std::size_t>(i)] != 0)
            m_keys[static_cast<std::size_t>(m_keyCount++)] = -6 + i;
    m_orderMode = block[13];
}

void tVGPitchExSetup::ChooseKey(tCXVoiceListStaff& list)
{
    int signature = 0;
    if (Setup() && Setup()->TonicApplies() && m_keyCount > 0) {
        // The index moves before it is used: with three keys, mode 1 goes from a fresh setup to
        // index 1, then 2, then 0. NextRootSet shares m_currentKey but moves it after use.
        switch (m_orderMode) {
        case 1:
            m_currentKey = m_currentKey + 1 >= m_keyCount ? 0 : m_currentKey + 1;
            break;
        case 2:
            m_currentKey = m_currentKey - 1 < 0 ? m_keyCount - 1 : m_currentKey - 1;
            break;
        default:
            m_currentKey = Rand::Random().below(m_keyCount);
            break;
        }
        signature = m_keys[static_cast<std::size_t>(m_currentKey)];
    }
    // Signature 0 is also written when no tonic applies or no key is chosen, so the list does not
    // keep the key of an earlier question.
    list.Key().SetSignature(signature);
    list.Key().SetModeDegree(0);
}

bool tVGPitchExSetup::Generate(tCXStaffVoice& voice, tCXVoiceListStaff& list)
{
    (void)voice;
    // Only the key is set at this level; the notes of the voice are left alone.
    ChooseKey(list);
    return true;
}

std::uint16_t tVGPitchExSetup::NextRootSet(int shift)
{
    unsigned set = 0;
    if (m_keyCount > 0) {
        // Each bit of the result is a pitch class. Mode 0 offers all chosen tonics at once: keys
        // -1, 0 and 1 give classes 5, 0 and 7, so the set is 161. Other modes return one tonic and
        // step to the next for the following call.
        if (m_orderMode == 0) {
            for (int i = 0; i < m_keyCount; ++i)
                set |= 1u << TonicOfSignature(m_keys[static_cast<std::size_t>(i)]);
        } else {
            if (m_currentKey < 0 || m_currentKey >= m_keyCount)
                m_currentKey = 0;
            set = 1u << TonicOfSignature(m_keys[static_cast<std::size_t>(m_currentKey)]);
            if (m_orderMode == 1)
                m_currentKey = m_currentKey + 1 >= m_keyCount ? 0 : m_currentKey + 1;
            else
                m_currentKey = m_currentKey - 1 < 0 ? m_keyCount - 1 : m_currentKey - 1;
        }
    }
    if (shift != 0) {
        // C++ remainders can be negative, so the shift is first brought into 0..11. The set is
        // then rotated down by that amount: a shift of 14 counts as 2, moving class 7 to 5 and
        // class 0 to 10.
        const int down = ((shift % 12) + 12) % 12;
        unsigned shifted = 0;
        for (int p = 0; p < 12; ++p)
            if (set & (1u << p))
                shifted |= 1u << ((p + 12 - down) % 12);
        set = shifted;
    }
    return static_cast<std::uint16_t>(set);
}

tPitchExSetup* tVGPitchExSetup::GetPitchSetup() const { return DataAxs::AsPitchExSetup(Setup()); }

// --- tVGMelody ---

tVGMelody::tVGMelody() = default;

tVGMelody::~tVGMelody() = default;

std::unique_ptr<tVGMelodyDatabase> tVGMelody::MakeDatabaseSource() { return std::make_unique<tVGMelodyDatabase>(); }

std::unique_ptr<tVGMelodyGenerator> tVGMelody::MakeMelodyMaker() { return std::make_unique<tVGMelodyGenerator>(); }

tMelodyExSetupV6* tVGMelody::GetMelodySetup() const { return DataAxs::AsMelodyExSetup(Setup()); }

bool tVGMelody::UsesDatabase() const
{
    const tMelodyExSetupV6* setup = GetMelodySetup();
    return setup && setup->QuestionSource == 0;
}

void tVGMelody::SetKind(int mode)
{
    tVGPitchExSetup::SetKind(mode);
    if (m_database)
        m_database->SetKind(mode);
}

void tVGMelody::SetFlag(bool intro)
{
    tVGPitchExSetup::SetFlag(intro);
    if (m_database)
        m_database->SetFlag(intro);
    if (m_maker)
        m_maker->SetFlag(intro);
}

void tVGMelody::SetSetup(tExSetupBase* setup)
{
    tVGPitchExSetup::SetSetup(setup);
    // With a setup that is not for melodies no source is touched, and Generate will return false.
    if (!GetMelodySetup())
        return;
    tBasicVoiceGenerator* source = nullptr;
    if (UsesDatabase()) {
        if (!m_database)
            m_database = MakeDatabaseSource();
        source = m_database.get();
    } else {
        if (!m_maker)
            m_maker = MakeMelodyMaker();
        source = m_maker.get();
    }
    // Kind and flag go in before the setup, so the source already has them when it takes the
    // setup.
    source->SetKind(StaffKind());
    source->SetFlag(Intro());
    source->SetSetup(setup);
}

void tVGMelody::ChooseKey(tCXVoiceListStaff& list)
{
    const tMelodyExSetupV6* setup = GetMelodySetup();
    // In root modes 2 and 3 no key is chosen here, and the source starts with the key the list
    // already has.
    if (setup && (setup->RootMode == 2 || setup->RootMode == 3))
        return;
    tVGPitchExSetup::ChooseKey(list);
}

bool tVGMelody::Generate(tCXStaffVoice& voice, tCXVoiceListStaff& list)
{
    // Layout stays off while notes are added and changed, and is switched on again on failure too.
    // The key is set before the source runs, so the source can rely on it.
    voice.SetLayoutOn(false);
    ChooseKey(list);
    tBasicVoiceGenerator* source = nullptr;
    // The cast gives both branches the common base type, since pointers to the two source classes
    // do not convert to each other.
    if (GetMelodySetup())
        source = UsesDatabase() ? static_cast<tBasicVoiceGenerator*>(m_database.get()) : m_maker.get();
    const bool made = source && source->Generate(voice, list);
    if (made)
        PostProcess(voice, list);
    voice.SetLayoutOn(true);
    return made;
}

void tVGMelody::PostProcess(tCXStaffVoice& voice, tCXVoiceListStaff& list)
{
    auto& sheet = list.Sheet();
    // Preset 0 marks a melody without a meter. It gets the free time signature, hides signature
    // and bar lines, and makes all notes equally long. The other branch turns both back on,
    // because the sheet may still have them hidden from an earlier question.
    if (list.TimeSignature().Preset() == 0) {
        list.TimeSignature().SetPreset(kFreeTimeSignature);
        sheet.SetOption(kSheetTimeSignature, false);
        sheet.SetOption(kSheetBarLines, false);
        const int ticks = NoteDef::DurationTableTicks(list.BeatUnit(), 0);
        for (int i = 0; i < voice.Count(); ++i) {
            tCXNoteEx* note = voice.Item(i);
            note->NoteValue = 0;
            note->SetDurationTicks(ticks);
        }
        sheet.SetShortestNoteValue(0);
    } else {
        sheet.SetOption(kSheetTimeSignature, true);
        sheet.SetOption(kSheetBarLines, true);
        sheet.SetShortestNoteValue(voice.LowestNoteValue());
    }
}

int tVGMelody::GetTempo() const
{
    int tempo = 0;
    // A fixed tempo in the setup wins over that of the song. The result is 0 when neither gives
    // one.
    if (const tMelodyExSetupV6* setup = GetMelodySetup(); setup && setup->GetFixedTempo(tempo))
        return tempo;
    return m_database ? m_database->GetTempo() : 0;
}

int tVGMelody::GetBarCount() const
{
    const tMelodyExSetupV6* setup = GetMelodySetup();
    if (!setup)
        return 1;
    if (UsesDatabase())
        return m_database ? m_database->GetBarCount(false) : 1;
    if (!m_maker)
        return 1;
    // Without rhythms in the setup there are no bars to count, so the number of notes is returned
    // instead.
    return setup->Record[kMeRhythms] != 0 ? m_maker->GetBarCount() : m_maker->GetNoteCount();
}

// --- tVGRhythm ---

tVGRhythm::tVGRhythm() = default;

tVGRhythm::~tVGRhythm() = default;

std::unique_ptr<tVGMelodyDatabase> tVGRhythm::MakeDatabaseSource() { return std::make_unique<tVGMelodyDatabase>(); }

std::unique_ptr<tVGRhythmGenerator> tVGRhythm::MakeRhythmGenerator() { return std::make_unique<tVGRhythmGenerator>(); }

tRhythmExSetupV6* tVGRhythm::GetRhythmSetup() const { return DataAxs::AsRhythmExSetup(Setup()); }

bool tVGRhythm::UsesDatabase() const
{
    const tRhythmExSetupV6* setup = GetRhythmSetup();
    return setup && setup->QuestionSource == 0;
}

void tVGRhythm::SetFlag(bool intro)
{
    tBasicVoiceGenerator::SetFlag(intro);
    if (m_database)
        m_database->SetFlag(intro);
    if (m_generator)
        m_generator->SetFlag(intro);
}

void tVGRhythm::SetSetup(tExSetupBase* setup)
{
    tBasicVoiceGenerator::SetSetup(setup);
    if (!GetRhythmSetup())
        return;
    if (UsesDatabase()) {
        if (!m_database)
            m_database = MakeDatabaseSource();
        m_database->SetFlag(Intro());
        m_database->SetSetup(setup);
        // The clap mode may have been set before the database source existed, so the remembered
        // value is passed on here.
        m_database->SetClapMode(m_clapMode);
    } else {
        if (!m_generator)
            m_generator = MakeRhythmGenerator();
        m_generator->SetFlag(Intro());
        m_generator->SetSetup(setup);
    }
}

void tVGRhythm::SetClapMode(bool on)
{
    m_clapMode = on;
    if (m_database)
        m_database->SetClapMode(on);
}

bool tVGRhythm::GenerateFromDatabase(tCXStaffVoice& voice, tCXVoiceListStaff& list)
{
    // The setup is dereferenced without a test; Generate calls this only after finding a rhythm
    // setup.
    const bool rhythmOnly = DataAxs::RhythmOptionFlag(GetRhythmSetup()->Record, kRhythmOnlyOption);
    voice.Kind = rhythmOnly ? kVoiceKindRhythm : kVoiceKindMelody;
    list.Sheet().SetOption(kSheetKeySignature, !rhythmOnly);
    if (!m_database || !m_database->Generate(voice, list))
        return false;
    if (rhythmOnly) {
        // Runs after the song is loaded, since its staves and notes must exist first. It covers
        // each staff and voice in the list, not just the voice passed in.
        for (int s = 0; s < list.System().Count(); ++s)
            list.System().Item(s)->Clef = kClefRhythm;
        for (int v = 0; v < list.Count(); ++v) {
            tCXStaffVoice* each = list.Item(v);
            for (int n = 0; n < each->Count(); ++n)
                each->Item(n)->Unpitched = true;
        }
    }
    return true;
}

bool tVGRhythm::Generate(tCXStaffVoice& voice, tCXVoiceListStaff& list)
{
    if (!GetRhythmSetup())
        return false;
    if (UsesDatabase())
        return GenerateFromDatabase(voice, list);
    // A generated rhythm has no pitches, so any key left from an earlier song is cleared and its
    // signature hidden.
    list.Key().SetSignature(0);
    list.Sheet().SetOption(kSheetKeySignature, false);
    const bool made = m_generator && m_generator->Generate(voice, list);
    // Set after the generator has run and also when it fails, so the voice kind does not depend on
    // the outcome.
    voice.Kind = kVoiceKindRhythm;
    return made;
}

int tVGRhythm::GetTempo() const
{
    int tempo = 0;
    if (const tRhythmExSetupV6* setup = GetRhythmSetup(); setup && setup->GetFixedTempo(tempo))
        return tempo;
    return m_database ? m_database->GetTempo() : 0;
}

int tVGRhythm::GetBarCount() const
{
    // tClapExercise::AdvanceBar ends the question at this count. The fallback of 1 without a
    // source keeps it above zero.
    if (UsesDatabase())
        return m_database ? m_database->GetBarCount(true) : 1;
    return m_generator ? m_generator->GetBarCount() : 1;
}

int tVGRhythm::GetShortestNoteValue() const
{
    // Songs get the fixed value 4, which is not worked out from their notes; it also serves when
    // no generator exists yet.
    if (UsesDatabase())
        return 4;
    return m_generator ? m_generator->GetShortestNoteValue() : 4;
}
