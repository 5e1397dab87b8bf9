/*
 * Composes a random melody from its last note back to its first. Generate clears the run record
 * and notices, then Makemelody fills one tContext in turn: rhythm, chord numbers, limits and start
 * pitch, scale, grids, last note, other notes. The order matters: the rhythm fixes the number of
 * notes, the chord numbers pick the grid a note reads, and LoadScale sets the key's mode before
 * BuildGrids and the final spelling rely on it. The grid steps and pitch extremes kept in the
 * context then limit what each earlier note may be.
 */
#include "exercises/melodymaker.h"

#include <algorithm>
#include <cstdlib>

#include "setups/exsetups.h"
#include "music/builtintones.h"
#include "music/tonedata.h"
#include "music/voicelists.h"
#include "music/voices.h"
#include "platform/langtexts.h"
#include "platform/random.h"

namespace {

constexpr int kNoLastNoteText = 510;
constexpr int kChordToneMark = 11;
constexpr int kPlainToneMark = 10;

// Indexed by steps + 14, so the 0 in the middle is entry 14 and both ends are two octaves away.
constexpr int kMajorSteps[29] = {-24, -22, -20, -19, -17, -15, -13, -12, -10, -8, -7, -5, -3, -1, 0,
                                 2,   4,   5,   7,   9,   11,  12,  14,  16,  17,  19, 21, 23, 24};

// Letter degree and black key per pitch class, flat and sharp spelling.
constexpr int kFlatLetter[12] = {0, 1, 1, 2, 2, 3, 4, 4, 5, 5, 6, 6};
constexpr int kSharpLetter[12] = {0, 0, 1, 1, 2, 3, 3, 4, 4, 5, 5, 6};
constexpr bool kFlatBlack[12] = {false, true, false, true, false, false, true, false, true, false, true, false};

constexpr int kProgressionIndex[6] = {7, 8, 10, 32, 33, 34};
// Chord types 1..20 of a progression as built-in chord indexes; type 0 has none.
constexpr int kChordOfType[21] = {-1, 0, 1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 24, 26, 25};
constexpr int kMinorScaleIds[] = {1, 2, 5, 6, 7, 8, 12, 16, 54, 55};

// Melody record bytes the maker reads beyond the named offsets.
constexpr int kMeLeap = 1;
constexpr int kMeAmbitus = 2;
constexpr int kMeSixteenthsFigure = 30;
constexpr int kMeSyncopationFigure = 35;
constexpr int kMeSwing = 47;

constexpr int kHarmonyScale = 0;
constexpr int kHarmonyProgression = 1;

// A natural shifts nothing; other accidental values are added to the pitch as they stand.
int AccidentalOffset(const tToneItem& tone) { return tone.accidental == atNatural ? 0 : tone.accidental; }

// Note value 0 does not go through the rhythm table and counts as 3360 ticks here.
int PlainLength(int value) { return value == 0 ? 3360 : tVGRhythmGenerator::TableLength(value, 0); }

}  // namespace

// The working data of one Makemelody run.
struct tVGMelodyGenerator::tContext {
    const tMelodyExSetupV6* setup = nullptr;
    int harmony = 0;
    int scaleId = 0;
    tChordItem progression{};
    tChordItem scale{};
    // Scale tones per octave, without a repeated octave tone; the grid arithmetic divides by it,
    // so it must be above 0 there.
    int n = 0;
    bool octave = false;
    int chordCount = 1;
    std::vector<int> chordOf;                       // per note
    std::vector<std::array<tCell, kGridCells>> grids;   // per chord, index j - kGridLow
    int leap = 24;
    int ambitus = 24;
    // The inclusive pitch range, taken from the setup; start is the pitch that grid step 0 is
    // built on, not a note the melody must contain.
    int lo = 0;
    int hi = 127;
    int start = 60;
    // Extremes of the notes chosen so far, valid once the last note is set; they keep the whole
    // melody within the ambitus.
    int lowest = 0;
    int highest = 0;
    std::vector<int> stepOf;                        // per note, the chosen grid step

    // Chords count from 1 and steps from kGridLow, so chord 1, step -18 is grids[0][0]. Nothing is
    // checked here: callers keep j within kGridLow..kGridHigh.
    const tCell& Cell(int chord, int j) const
    {
        return grids[static_cast<std::size_t>(chord - 1)][static_cast<std::size_t>(j - kGridLow)];
    }
    // Two scale ids, and these only when the scale list is the source, take their degrees from the
    // sharp spelling and may end on a tone of free choice.
    bool SharpScale() const { return harmony == kHarmonyScale && (scaleId == 9 || scaleId == 10); }
};

tVGMelodyGenerator::~tVGMelodyGenerator() = default;

// Steps beyond two octaves are clamped: 3 steps read entry 17 and give 5 semitones, 20 steps count
// as 14 and give 24. A stored 0 therefore means a wide limit, not a standstill.
int tVGMelodyGenerator::StepsToSemitones(int steps)
{
    if (steps == 0)
        return 24;
    return kMajorSteps[std::clamp(steps, -14, 14) + 14];
}

tVGRhythmGenerator& tVGMelodyGenerator::RhythmGenerator()
{
    // SetFlag reaches only a rhythm generator that exists, so a new one must pick up the current
    // intro flag here.
    if (!m_rhythm) {
        m_rhythm = std::make_unique<tVGRhythmGenerator>();
        m_rhythm->SetFlag(Intro());
    }
    return *m_rhythm;
}

void tVGMelodyGenerator::SetFlag(bool intro)
{
    tBasicVoiceGenerator::SetFlag(intro);
    if (m_rhythm)
        m_rhythm->SetFlag(intro);
}

tMelodyExSetupV6* tVGMelodyGenerator::GetMelodySetup() const { return DataAxs::AsMelodyExSetup(Setup()); }

int tVGMelodyGenerator::GetTempo() const
{
    // No setup and no fixed tempo both come out as 0.
    int tempo = 0;
    return Setup() && Setup()->GetFixedTempo(tempo) ? tempo : 0;
}

int tVGMelodyGenerator::GetBarCount() const
{
    const tMelodyExSetupV6* setup = GetMelodySetup();
    // A stored 0 is reported as one bar, so callers never get a count below 1.
    return setup && setup->Record[kMeBars] > 0 ? setup->Record[kMeBars] : 1;
}

int tVGMelodyGenerator::GetNoteCount() const
{
    const tMelodyExSetupV6* setup = GetMelodySetup();
    return setup && setup->Record[kMeToneCount] > 0 ? setup->Record[kMeToneCount] : 1;
}

bool tVGMelodyGenerator::Generate(tCXStaffVoice& voice, tCXVoiceListStaff& list)
{
    // ChooseLastNote appends to m_run.lastCandidates, so the record must be fresh; after a failure
    // it holds just what was found up to that point.
    m_notices.Reset();
    m_run = {};
    return GetMelodySetup() && Makemelody(voice, list);
}

// Fills the voice with notes that still lack their pitches. With rhythms on, the melody record is
// translated into a rhythm record for the rhythm generator; otherwise a plain row of equal notes
// is written.
bool tVGMelodyGenerator::WriteRhythm(const tMelodyExSetupV6& setup, tCXStaffVoice& voice, tCXVoiceListStaff& list)
{
    const auto& m = setup.Record;
    if (m[kMeRhythms] != 0) {
        tRhythmRecord record{};
        record[kRhTimeSignatures] = m[kMeTimeSignatures];
        record[kRhTimeSignatures + 1] = m[kMeTimeSignatures + 1];
        // Bit v of this byte stands for note value v. Value 1 is taken out, as StepWeight has no
        // weights for it outside scale 10.
        record[kRhNoteValues] = static_cast<std::uint8_t>(m[kMeNoteValues] & ~0x02);
        record[kRhPatternGroups + 2] = m[kMeSixteenthsFigure];
        record[kRhPatternGroups + 7] = m[kMeSyncopationFigure];
        record[kRhBars] = m[kMeBars];
        record[kRhOptions + 1] = m[kMeSwing];
        list.SetSwingMode(m[kMeSwing]);
        tVGRhythmGenerator& rhythm = RhythmGenerator();
        // The highest note value from 6 down to 2 that is switched on, or 4 when none is: bits 3
        // and 5 give 5.
        rhythm.FinalNoteValue = 4;
        for (int v = 6; v >= 2; --v)
            if ((record[kRhNoteValues] >> v) & 1) {
                rhythm.FinalNoteValue = static_cast<std::uint8_t>(v);
                break;
            }
        rhythm.SetupRhythmItems(record);
        if (!rhythm.GenerateRhythm(voice, list))
            return false;
        // The notes get pitches later on, so they must not stay marked as unpitched.
        for (int i = 0; i < voice.Count(); ++i)
            voice.Item(i)->Unpitched = false;
    } else {
        list.TimeSignature().SetPreset(0);
        list.SetSwingMode(0);
        // The pattern repeats every four notes, but the last note is accented wherever it falls:
        // in a row of six it would have 0 and gets 1.
        static constexpr int kAccents[4] = {1, 0, -1, 0};
        for (int i = 0; i < m[kMeToneCount]; ++i) {
            auto note = std::make_unique<tCXNoteEx>(-1, atNoAccidental, 1, 7);
            note->SetBarlineAfter(0);
            note->NoteValue = 0;
            note->Accent = static_cast<std::int8_t>(kAccents[i % 4]);
            voice.AddNote(std::move(note));
        }
        if (tCXNoteEx* last = voice.LastNote()) {
            last->NoteValue = 0;
            last->Accent = 1;
        }
    }
    if (tCXNoteEx* last = voice.LastNote())
        last->SetBarlineAfter(1);
    // A tone count of 0 leaves the voice empty and fails here; the later steps index the last note
    // without asking.
    return voice.Count() > 0;
}

// Walks backwards from the last chord of the progression and may step down one chord at each bar's
// first note, so a chord holds for whole bars. Without a progression each note has chord 1. A
// voice with no inner bar line keeps the last chord throughout, and chord 1 need not be reached.
void tVGMelodyGenerator::NumberChords(const tContext& c, tCXStaffVoice& voice)
{
    const int count = voice.Count();
    m_run.chordNumbers.assign(static_cast<std::size_t>(count), 1);
    if (c.harmony != kHarmonyProgression)
        return;
    int k = c.chordCount;
    int ticks = 0;
    int e = count;
    for (int i = count - 1; i >= 0; --i) {
        const tCXNoteEx* note = voice.Item(i);
        m_run.chordNumbers[static_cast<std::size_t>(i)] = k;
        ticks += PlainLength(note->NoteValue);
        // e is a shrinking estimate of the room left for chord changes. One note of value 0 gives
        // 3360 % 2688 = 672, which is below 840, so e drops by one.
        if ((ticks % 2688) / 840 == 0)
            --e;
        if (i == 0 || voice.Item(i - 1)->BarlineCode == 0)
            continue;
        // Once no more room than chords is left, the change is forced. Before that it is drawn:
        // with e = 8 and k = 4 the bound is 3 + 1 + 2 = 6, one chance in six, while at the last
        // note itself it is 3. As e is above k here, the bound is at least 2 and a 1 can be drawn.
        bool change = k >= e;
        if (!change) {
            const int bound = 3 * (i != count - 1 ? 1 : 0) + 1 + e / k;
            change = Rand::Random().below(bound) == 1;
        }
        if (change && k > 1)
            --k;
    }
}

// Loads the tones from one of three sources and sets the matching mode on the key, which
// BuildGrids reads for the degrees.
bool tVGMelodyGenerator::LoadScale(tContext& c, tKey& key)
{
    const tPredefinedTones& builtIn = PredefinedTones();
    if (c.harmony == kHarmonyProgression) {
        const int mode = NoteDef::ProgressionItemMode(c.progression);
        key.SetModeDegree(mode);
        c.scale = builtIn.scales[static_cast<std::size_t>(std::clamp(mode, 0, kBuiltInScales - 1))].chord;
    } else if (c.harmony == kHarmonyScale) {
        // The tone data's own scale list goes before the built-in table. An id that neither has
        // leaves the scale empty, and the run ends with no tones.
        if (const tToneDataV6* data = ToneData(); data && data->GetList(kToneKindScale))
            c.scale = data->GetList(kToneKindScale)->Definition(c.scaleId).chord;
        else if (c.scaleId < kBuiltInScales)
            c.scale = builtIn.scales[static_cast<std::size_t>(c.scaleId)].chord;
        // A scale whose first tone is not 60 carries its own offset, so one starting on 62 gives
        // 2. The others get mode degree 5 when their id is in kMinorScaleIds, else 0.
        const int offset = c.scale.count > 0 ? c.scale.tones[0].pitch - 60 : 0;
        if (offset != 0)
            key.SetModeOffset(offset);
        else
            key.SetModeDegree(std::find(std::begin(kMinorScaleIds), std::end(kMinorScaleIds), c.scaleId)
                                      != std::end(kMinorScaleIds)
                                  ? 5
                                  : 0);
    } else {
        key.SetModeDegree(c.setup->ScaleMode);
        c.scale = c.setup->Scale;
    }
    c.n = std::min<int>(c.scale.count, kMaxChordTones);
    // The grid repeats the tones an octave higher by itself, so a closing octave tone would appear
    // twice. Eight tones from 60 to 72 become n = 7 with octave set.
    if (c.n > 1 && (c.scale.tones[static_cast<std::size_t>(c.n - 1)].pitch - c.scale.tones[0].pitch) % 12 == 0) {
        --c.n;
        c.octave = true;
    }
    return c.n > 0;
}

// Gives each chord 37 cells of scale tones around the start pitch. The pitches are the same for
// each chord; only the chord-tone marks differ.
void tVGMelodyGenerator::BuildGrids(tContext& c, const tKey& key)
{
    const tPredefinedTones& builtIn = PredefinedTones();
    c.grids.assign(static_cast<std::size_t>(c.chordCount), {});
    for (int chord = 1; chord <= c.chordCount; ++chord) {
        unsigned chordTones = 0;
        if (c.harmony == kHarmonyProgression && chord <= c.progression.count) {
            const tToneItem& symbol = c.progression.tones[static_cast<std::size_t>(chord - 1)];
            // A chord type beyond 20, or type 0, has no built-in chord: its mask stays empty and
            // the cells are marked plain.
            const int type = symbol.code3 <= 20 ? kChordOfType[symbol.code3] : -1;
            if (type >= 0) {
                const tChordItem& tones = builtIn.chords[static_cast<std::size_t>(type)].chord;
                // One bit per pitch class. Tones 60, 64 and 67 with a symbol pitch of 62 set the
                // bits 2, 6 and 9.
                for (int t = 0; t < tones.count && t < kMaxChordTones; ++t)
                    chordTones |= 1u << PosMod(tones.tones[static_cast<std::size_t>(t)].pitch + symbol.pitch, 12);
            }
        }
        for (int j = kGridLow; j <= kGridHigh; ++j) {
            // Adding 10 * n keeps the index from going negative. With n = 7, step -1 gives 69 mod
            // 7 = 6, the seventh tone.
            const tToneItem& tone = c.scale.tones[static_cast<std::size_t>(PosMod(10 * c.n + j, c.n))];
            const int letter = PosMod(tone.pitch + AccidentalOffset(tone), 12);
            // After its accidental is applied, a scale tone has to land on a white key. Otherwise
            // a notice is shown, but the cell is still filled.
            if (kFlatBlack[letter])
                m_notices.Show("Error 355 in Makemelody");
            tCell& cell = c.grids[static_cast<std::size_t>(chord - 1)][static_cast<std::size_t>(j - kGridLow)];
            // The quotient picks the octave. With n = 7, start 60 and a scale 60, 62, 64 and so
            // on, step 9 takes tone 64 and (35 + 9) / 7 = 6 octaves: 60 + 4 + 72 - 60 = 76.
            const int pitch = c.start + (tone.pitch - 60) + 12 * ((5 * c.n + j) / c.n) - 60;
            // The cell keeps pitch 0, which both note searches pass over.
            if (pitch < 11 || pitch > 119)
                continue;
            cell.pitch = pitch;
            cell.tone = tone;
            cell.tone.pitch = static_cast<std::int8_t>(pitch);
            cell.tone.code2 = static_cast<std::uint8_t>((chordTones >> PosMod(pitch, 12)) & 1 ? kChordToneMark
                                                                                             : kPlainToneMark);
            // Degrees count from 0 at the mode's first letter: pitch class 4 is letter 2, and with
            // mode degree 5 it becomes (2 + 7 - 5) mod 7 = 4. Sharp scales go by the sounding
            // pitch class and ignore the mode.
            cell.degree = c.SharpScale() ? kSharpLetter[PosMod(pitch, 12)]
                                         : PosMod(kFlatLetter[letter] + 7 - key.GetModeDegree(), 7);
        }
    }
}

// Collects the grid steps a melody may end on, draws one and seeds the backward walk with it.
bool tVGMelodyGenerator::ChooseLastNote(tContext& c, tCXStaffVoice& voice)
{
    const int count = voice.Count();
    const int chord = m_run.chordNumbers[static_cast<std::size_t>(count - 1)];
    std::vector<int> finals;
    if (c.setup->LastToneIsRoot)
        finals = {0};
    else if (c.n > 2)
        finals = {0, 2, 4};
    else
        finals = {0, 1};
    // A scale with its octave tone is searched one step wider: n = 7 gives -7..13, with the octave
    // -8..15. The upper end stays inside the grid; the lower one is clamped in the loop.
    const int bigN = c.n + (c.octave ? 1 : 0);
    const int low = -bigN;
    const int high = std::min(2 * bigN - 1, kGridHigh);
    m_run.lastLow = low;
    m_run.lastHigh = high;
    std::vector<int>& candidates = m_run.lastCandidates;
    for (int j = std::max(low, kGridLow); j <= high; ++j) {
        const int p = c.Cell(chord, j).pitch;
        if (p <= 0 || p < c.lo || p > c.hi)
            continue;
        bool ok = false;
        // A progression ends on a tone of the last note's chord. A single note or a sharp scale
        // may end on a tone of free choice within the range.
        if (c.harmony == kHarmonyProgression) {
            ok = c.Cell(chord, j).tone.code2 == kChordToneMark;
        } else if (count == 1 || c.SharpScale()) {
            ok = true;
        } else {
            const int index = PosMod(2 * c.n + j, c.n);
            const bool final = index <= 6 && std::find(finals.begin(), finals.end(), index) != finals.end();
            // The note before needs a neighbour to come from, so a step up or down must fit both
            // the range and the leap. At the upper bound the step above is not looked at and
            // counts as open.
            const bool up = j == high
                            || (c.Cell(chord, j + 1).pitch <= c.hi && c.Cell(chord, j + 1).pitch - p <= c.leap);
            const bool down = j > low && j - 1 >= kGridLow && c.Cell(chord, j - 1).pitch >= c.lo
                              && p - c.Cell(chord, j - 1).pitch <= c.leap;
            ok = final && (up || down);
        }
        if (ok)
            candidates.push_back(j);
    }
    if (candidates.empty()) {
        m_notices.Show(LangText(kNoLastNoteText));
        return false;
    }
    const int j = candidates[static_cast<std::size_t>(Rand::Random().below(static_cast<int>(candidates.size())))];
    for (int i = 0; i < count; ++i)
        voice.Item(i)->ColourIndex = 7;
    tCXNoteEx* last = voice.Item(count - 1);
    const tCell& cell = c.Cell(chord, j);
    last->UnpackToneWithString(cell.tone);
    last->Degree = static_cast<std::int8_t>(cell.degree);
    last->Relation = qrCorrect;
    // ChooseOtherNotes starts from this step and this pitch; it must not run before they are set.
    c.stepOf.assign(static_cast<std::size_t>(count), 0);
    c.stepOf[static_cast<std::size_t>(count - 1)] = j;
    c.lowest = c.highest = cell.pitch;
    return true;
}

int tVGMelodyGenerator::StepWeight(const tContext& c, const tCXStaffVoice& voice, int i, int j, int jn, int p)
{
    const int count = voice.Count();
    const tCXNoteEx& note = *voice.Item(i);
    const int next = voice.Item(i + 1)->GetPitch();
    const bool hasAfter = i + 2 < count;
    const int after = hasAfter ? voice.Item(i + 2)->GetPitch() : -1;
    const int d = std::abs(j - jn);
    // Repeating a pitch is ruled out when the next two notes are already equal, which would make
    // three in a row.
    const int same = hasAfter && next == after ? 0 : 1;
    int w = 0;
    if (c.harmony == kHarmonyScale && c.scaleId == 10) {
        w = (note.NoteValue == 1 || note.NoteValue == 2) && d > 5 ? 0 : 1;
    } else if (note.NoteValue == 0 || (note.NoteValue >= 4 && note.NoteValue <= 6)) {
        static constexpr int kWide[15] = {1, 3, 2, 2, 2, 1, 1, 2, 1, 1, 1, 1, 1, 1, 1};
        w = d == 0 ? same : d <= 14 ? kWide[d] : 0;
    } else if (note.NoteValue == 3) {
        static constexpr int kEighth[5] = {1, 7, 4, 2, 1};
        w = d == 0 ? same : d <= 4 ? kEighth[d] : 0;
    } else if (note.NoteValue == 2) {
        static constexpr int kSixteenth[3] = {1, 6, 2};
        w = d == 0 ? same : d <= 2 ? kSixteenth[d] : 0;
    } else {
        m_notices.Show("Melodymaker: Invalid notevalue");
        w = 1;
    }
    const int chord = m_run.chordNumbers[static_cast<std::size_t>(i)];
    if (c.Cell(chord, j).tone.code2 == kChordToneMark) {
        // A chord tone counts double on the first note, at a chord change and after a bar line,
        // elsewhere one and a half times in whole numbers: 7 becomes 10.
        const bool fresh = i == 0 || m_run.chordNumbers[static_cast<std::size_t>(i - 1)] != chord
                           || voice.Item(i - 1)->BarlineCode != 0;
        w = fresh ? 2 * w : 3 * w / 2;
    }
    if (hasAfter && ((p < next && next < after) || (p > next && next > after)))
        w *= 2;
    // A semitone up into the next note is favoured, most of all into the last one.
    if (p + 1 == next)
        w *= i + 1 == count - 1 ? 3 : 2;
    return w;
}

// Goes backwards because each weight depends on the two notes that follow.
void tVGMelodyGenerator::ChooseOtherNotes(tContext& c, tCXStaffVoice& voice)
{
    std::vector<int> candidates;
    for (int i = voice.Count() - 2; i >= 0; --i) {
        const int jn = c.stepOf[static_cast<std::size_t>(i + 1)];
        const int next = voice.Item(i + 1)->GetPitch();
        const int chord = m_run.chordNumbers[static_cast<std::size_t>(i)];
        candidates.clear();
        for (int j = kGridLow; j <= kGridHigh; ++j) {
            const int p = c.Cell(chord, j).pitch;
            // Both spread tests look at the extremes so far: with 60 and 67 chosen and an ambitus
            // of 12, pitches from 55 to 72 remain.
            if (p <= 0 || p - c.lowest > c.ambitus || c.highest - p > c.ambitus || std::abs(p - next) > c.leap
                || p < c.lo || p > c.hi)
                continue;
            const int w = StepWeight(c, voice, i, j, jn, p);
            if (static_cast<int>(candidates.size()) + w >= kMaxCandidates)
                m_notices.Show("ERROR: PossibleNewStep buffer full");
            // The weight becomes that many copies of the step, so one even draw is enough. When
            // the list is full, the copies of higher steps are lost.
            for (int k = 0; k < w && static_cast<int>(candidates.size()) < kMaxCandidates; ++k)
                candidates.push_back(j);
        }
        // With nothing left to choose, the next note is repeated. Its step has the same pitch in
        // each chord's grid, so range and spread still hold.
        if (candidates.empty())
            candidates.push_back(jn);
        const int j = candidates[static_cast<std::size_t>(Rand::Random().below(static_cast<int>(candidates.size())))];
        c.stepOf[static_cast<std::size_t>(i)] = j;
        const tCell& cell = c.Cell(chord, j);
        c.lowest = std::min(c.lowest, cell.pitch);
        c.highest = std::max(c.highest, cell.pitch);
        tCXNoteEx* note = voice.Item(i);
        note->UnpackToneWithString(cell.tone);
        note->Degree = static_cast<std::int8_t>(cell.degree);
        note->Relation = qrCorrect;
    }
}

bool tVGMelodyGenerator::Makemelody(tCXStaffVoice& voice, tCXVoiceListStaff& list)
{
    tContext c;
    c.setup = GetMelodySetup();
    const auto& m = c.setup->Record;
    c.harmony = c.setup->ScaleSource;
    c.scaleId = m[kMeScaleNumber];
    if (c.harmony == kHarmonyProgression) {
        // A stored progression number outside 0..5 falls back to the first one.
        const int choice = m[kMeProgression] < 6 ? m[kMeProgression] : 0;
        c.progression = PredefinedTones().progressions[static_cast<std::size_t>(kProgressionIndex[choice])].chord;
        c.chordCount = std::max<int>(1, std::min<int>(c.progression.count, kMaxChordTones));
    }
    if (!WriteRhythm(*c.setup, voice, list))
        return false;
    NumberChords(c, voice);
    // The bytes are signed step counts and need the cast before the table lookup.
    c.leap = StepsToSemitones(static_cast<std::int8_t>(m[kMeLeap]));
    c.ambitus = StepsToSemitones(static_cast<std::int8_t>(m[kMeAmbitus]));
    const std::uint16_t range = c.setup->GetRangeValue();
    // The low byte is the lowest pitch and the high byte the highest: 0x4830 is 48..72.
    c.lo = static_cast<std::int8_t>(range & 0xFF);
    c.hi = static_cast<std::int8_t>(range >> 8);
    tKey& key = list.Key();
    if (c.setup->TonicApplies()) {
        const int tonic = key.GetTonicPitchClass();
        std::vector<int> starts;
        for (int p = c.lo; p <= c.hi; ++p)
            if (PosMod(p, 12) == tonic)
                starts.push_back(p);
        // Without a tonic in the range the grid starts from one just outside: range 50..58 with
        // tonic 0 gives 50 / 12 * 12 = 48.
        c.start = starts.empty() ? (c.lo - tonic) / 12 * 12 + tonic
                                 : starts[static_cast<std::size_t>(Rand::Random().below(static_cast<int>(starts.size())))];
    } else {
        c.start = c.lo + Rand::Random().below(c.hi - c.lo);
    }
    m_run.chordCount = c.chordCount;
    m_run.startPitch = c.start;
    const bool hasTones = LoadScale(c, key);
    m_run.toneCount = c.n;
    m_run.octave = c.octave;
    if (!hasTones) {
        // A scale without tones leaves nothing to choose from: as with no last note.
        m_notices.Show(LangText(kNoLastNoteText));
        return false;
    }
    BuildGrids(c, key);
    if (!ChooseLastNote(c, voice))
        return false;
    ChooseOtherNotes(c, voice);
    // Spelling waits until the pitches are final and the key has the mode that LoadScale gave it.
    for (int i = 0; i < voice.Count(); ++i)
        key.SpellNoteInKey(*voice.Item(i), false);
    return true;
}
