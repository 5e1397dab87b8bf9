/*
 * Scores rhythm exercises, builds altered rhythms to be corrected, and keeps a set of rhythm
 * elements able to fill the chosen bars. For claps, the notes must already carry start times from
 * SetTempo; claps are paired with notes first, then onsets are marked, and release scoring reads
 * those marks. An altered rhythm comes from randomly drawn, non-adjacent changes applied while
 * copying the source. Written answers are compared event by event along two tick positions. Marks
 * are left in the notes' ColourIndex, and both comparisons return a score from 0 to 100 with a
 * text.
 */
#include "music/rhythm.h"

#include <algorithm>
#include <cstdlib>

#include "core/datafolder.h"
#include "core/dialoghelpers.h"
#include "core/programsettings.h"
#include "core/settingsaccess.h"
#include "music/midiservices.h"
#include "music/profiles.h"
#include "music/realtimelists.h"
#include "music/voices.h"
#include "platform/format.h"
#include "platform/langtexts.h"
#include "platform/random.h"

namespace {

// Indexed by element number from 1, so slot 0 is a placeholder. The unit is the same as in
// kBarLengths, which lets a remainder show whether an element's length divides a bar.
constexpr int kElementLengths[Rytme::kElementCount + 1] = {
    0,
    32, 16, 8, 4, 2, 1,          // 1-6
    32, 16, 8, 4, 2, 1,          // 7-12
    32, 16, 8, 4,                // 13-16
    32, 16, 8, 4,                // 17-20
    48, 24, 12, 6, 3,            // 21-25
    48, 24, 12, 6, 3,            // 26-30
    8, 12, 4, 6, 8, 2, 4,        // 31-37
    16, 32, 16, 8, 32, 16, 8, 32, 16, 8, 32, 16, 8};   // 38-50

constexpr int kBarLengths[Rytme::kTimeSignaturePresetCount + 1] = {
    0, 32, 16, 24, 32, 12, 24, 48, 64, 28, 36, 48, 40, 16, 20};

constexpr int kRecordCorrections = 29;
constexpr int kRecordStrictness = 30;
constexpr int kNone = 255;   // no shortest length found

// These are exactly the elements whose table length is a multiple of three, so dividing such a
// length by 3 leaves no remainder.
bool InDottedSet(int n) { return (n >= 21 && n <= 30) || n == 32 || n == 34; }
// The lengths here repeat those of elements 1-6, 13-16 and 21-25 in the same order.
bool InSecondSet(int n) { return (n >= 7 && n <= 12) || (n >= 17 && n <= 20) || (n >= 26 && n <= 30); }
bool Has(Rytme::tElementSet set, int n) { return (set >> n) & 1u; }
// The shift is done in the set's own type because element numbers go up to 50, beyond the width of
// an int.
Rytme::tElementSet Bit(int n) { return Rytme::tElementSet{1} << n; }

int RoundMs(double ms) { return RealTime::RoundHalfEven(ms); }

bool IsScored(const tCXNoteEx& note, int index)
{
    // A tie on the first note joins nothing, so that note is clapped like any other.
    return !note.Rest && (!note.Tied || index == 0);
}

// Returns Count() when no scored note follows; an index of -1 starts the search at the first note.
int NextScored(const tCXNoteExList& notes, int index)
{
    for (int k = index + 1; k < notes.Count(); ++k)
        if (IsScored(*notes.GetNote(k), k))
            return k;
    return notes.Count();
}

// Scores of 95 and above.
std::string HighScoreText(int score)
{
    if (score == 100)
        return LangText(Rytme::kTxtPerfect);
    return LangText(Rytme::kTxtAlmostPerfect);
}

}  // namespace

namespace Rytme {

int ElementLength(int element)
{
    return (element >= 1 && element <= kElementCount) ? kElementLengths[element] : 0;
}

int BarLength(int preset)
{
    return (preset >= 1 && preset <= kTimeSignaturePresetCount) ? kBarLengths[preset] : 0;
}

// Changes the set in place so that the chosen time signatures can be filled. The sender decides a
// conflict: if it is a dotted element, a short simple element is added to support it; otherwise
// the dotted elements that cannot be completed are removed.
void AdjustRhythmElements(tElementSet& elements, tTimeSignatureSet timeSignatures, int sender)
{
    if (elements == 0)
        elements = Bit(4);
    int minBar = kNone;
    for (int t = 1; t <= kTimeSignaturePresetCount; ++t)
        if ((timeSignatures >> t) & 1u)
            minBar = std::min(minBar, kBarLengths[t]);

    int minDot = kNone;
    bool dotInSecondSet = false;
    // Elements longer than the shortest chosen bar are dropped before the search for the shortest
    // dotted one, so they cannot win it. On equal lengths the lower number wins, and its set
    // decides dotInSecondSet.
    for (int n = 1; n <= kElementCount; ++n) {
        if (kElementLengths[n] > minBar)
            elements &= ~Bit(n);
        if (Has(elements, n) && InDottedSet(n) && kElementLengths[n] < minDot) {
            minDot = kElementLengths[n];
            dotInSecondSet = InSecondSet(n);
        }
    }
    const bool hasDot = minDot != kNone;
    int minSimple = kNone;
    // If the shortest dotted element is from the second set, simple elements of that set do not
    // count as its complement.
    for (int n = 1; n <= kElementCount; ++n)
        if (Has(elements, n) && !InDottedSet(n) && !(hasDot && dotInSecondSet && InSecondSet(n)))
            minSimple = std::min(minSimple, kElementLengths[n]);

    int filler = 6;
    if (hasDot)
        for (int n = 1; n <= 6; ++n)
            if (kElementLengths[n] == minDot / 3)
                filler = n;

    const bool senderDotted = sender >= 1 && InDottedSet(sender);
    for (int t = 1; t <= kTimeSignaturePresetCount; ++t) {
        if (!((timeSignatures >> t) & 1u))
            continue;
        const int bar = kBarLengths[t];
        // A bar of 32 leaves 8 after two lengths of 12. If the shortest simple length is 8, then
        // 24 > 12 and the conflict applies: a dotted sender adds the filler of length 4, another
        // sender removes dotted lengths below 24. With no simple element, minSimple is 255 and the
        // test passes as well.
        if (hasDot && bar % minDot != 0 && 3 * minSimple > minDot) {
            if (!senderDotted) {
                for (int n = 1; n <= kElementCount; ++n)
                    if (InDottedSet(n) && kElementLengths[n] < 3 * minSimple)
                        elements &= ~Bit(n);
            } else {
                elements |= Bit(filler);
                minSimple = std::min(minSimple, kElementLengths[filler]);
            }
        }
        const bool simpleFits = minSimple != kNone && bar % minSimple == 0;
        const bool dotFits = hasDot && bar % minDot == 0;
        // Element 4 has length 4, which divides each bar length in the table, so adding it is
        // enough for this signature.
        if (!simpleFits && !dotFits)
            elements |= Bit(4);
    }
}

// Picks the clap sample by whether note lengths are evaluated, with slot 0 when there are no
// profiles. If the name is empty or there is no cache, the sound set earlier stays in use.
void LoadRhythmSound()
{
    const tCXProfiles* profiles = ProfilesUnit::Profiles();
    const int slot = (profiles && profiles->EvaluateNoteLength) ? 1 : 0;
    const std::string name = DataAxs::GetWaveSoundName(ProgramSettingsRec, slot);
    MidiServices::ISoundCache* cache = MidiServices::SoundCache();
    if (name.empty() || !cache)
        return;
    const std::string path = DataAxs::Folders().MediaDir + name;
    cache->SetClapSoundFileName(path);
    // A sample that cannot be read leaves the clap silent; the player reports it when it plays.
    (void)cache->CacheSound(path);
}

}  // namespace Rytme

// --- tBasicRhythm ---

void tBasicRhythm::SetOptions(std::span<const std::uint8_t> rhythmRecord)
{
    // Strictness has the higher of the two offsets, so this one check covers both reads. A shorter
    // record leaves the options as they were.
    if (rhythmRecord.size() <= kRecordStrictness)
        return;
    // Corrections change at most five notes; a damaged setup must not ask for more or none.
    ChangesWanted = static_cast<std::uint8_t>(std::clamp<int>(rhythmRecord[kRecordCorrections], 1, 5));
    ToleranceLevel = rhythmRecord[kRecordStrictness];
}

// --- tClapRhythm ---

int tClapRhythm::ScoreClaps(tCXNoteExList& notes, tListOfClaps& claps, double tempo, std::string& text)
{
    m_extraClaps = 0;
    m_lengthErrors = 0;
    // Fresh entries are needed on each run, because matching writes to matched notes and leaves
    // the others at their defaults.
    m_results.assign(static_cast<std::size_t>(notes.Count()), tNoteClapResult{});
    // Tested before the empty note list, so an attempt without claps returns 0 with text unchanged
    // and no message.
    if (claps.IsEmpty()) {
        for (tCXNoteEx* note : notes)
            note->ColourIndex = note->Rest ? Rytme::kMarkNotScored : Rytme::kMarkWrong;
        return 0;
    }
    if (notes.IsEmpty()) {
        DialogHelpers::ShowInfoMessage("Error calculating result", "There are no notes to compare the claps with.");
        text = LangText(LangTexts::kTxtError);
        return 0;
    }
    return Score(notes, claps, tempo, text);
}

// Pairs claps with scored notes in one forward pass, which relies on both being in time order. cur
// is the note waiting for a clap and next is the scored note after it. A note that is passed over
// keeps its default result and later counts as missed.
void tClapRhythm::MatchClaps(tCXNoteExList& notes, tListOfClaps& claps)
{
    const int n = notes.Count();
    auto start = [this](int note) { return m_results[static_cast<std::size_t>(note)].StartMs; };
    auto distance = [&](int note, const tClap& clap) { return std::abs(start(note) - clap.Time); };

    int cur = NextScored(notes, -1);
    if (cur == n)
        cur = n - 1;
    int next = NextScored(notes, cur);
    for (int c = 0; c < claps.Count(); ++c) {
        tClap& clap = *claps.GetClap(c);
        // Moves on only if the next note is strictly nearer, so a clap midway between two notes
        // goes to the earlier one.
        while (next < n && distance(cur, clap) > distance(next, clap)) {
            cur = next;
            next = NextScored(notes, next);
        }
        // Once the last scored note has its clap, cur equals n and further claps are extra. This
        // test has to come first, since distance would index past the results.
        if (cur >= n) {
            // Looks one clap ahead: for a note at 1000 with claps at 960 and 1010, the first is
            // extra because 40 >= 10, and the second is matched with a deviation of 10.
            ++m_extraClaps;
        } else if (c + 1 < claps.Count() && distance(cur, clap) >= distance(cur, *claps.GetClap(c + 1))) {
            ++m_extraClaps;   // of two claps equally near a note, the later one is taken
        } else {
            m_results[cur].OnsetDeviation = clap.Time - start(cur);
            m_results[cur].MatchedClap = c;
            // Notes tied to this one have no clap of their own and share its index.
            for (int k = cur + 1; k < std::min(next, n); ++k)
                if (notes.GetNote(k)->Tied)
                    m_results[k].MatchedClap = c;
            cur = next;
            next = cur < n ? NextScored(notes, cur) : n;
        }
        // Claps start out as unmatched; Score changes this for those whose note is not marked
        // wrong, so a paired clap that is too far off stays unmatched.
        clap.MatchedNote = -1;
        clap.OnsetMark = Rytme::kClapNotInTime;
        clap.ReleaseMark = Rytme::kClapNotInTime;
    }
}

int tClapRhythm::Score(tCXNoteExList& notes, tListOfClaps& claps, double tempo, std::string& text)
{
    // Levels other than 0 and 2 get the middle tolerance. Integer division gives exact windows of
    // 116, 46 and 20 ms for 700, 280 and 120.
    const int tolerance = ToleranceLevel == 0 ? 700 : ToleranceLevel == 2 ? 120 : 280;
    const int exact = tolerance / 6;
    // MatchClaps measures distances from these start times, so they have to be filled in first.
    for (int k = 0; k < notes.Count(); ++k)
        m_results[static_cast<std::size_t>(k)].StartMs = RealTime::NoteStartMs(*notes.GetNote(k));
    MatchClaps(notes, claps);

    int lossSum = 0;
    int missed = 0;
    int skipped = 0;
    for (int k = 0; k < notes.Count(); ++k) {
        tCXNoteEx& note = *notes.GetNote(k);
        const int deviation = m_results[k].OnsetDeviation;
        int loss = 0;
        if (note.Rest || (note.Tied && k > 0)) {
            note.ColourIndex = Rytme::kMarkNotScored;
        } else if (deviation == Rytme::kNoClap) {
            note.ColourIndex = Rytme::kMarkWrong;
            loss = tolerance;
        } else if (std::abs(deviation) < exact) {
            note.ColourIndex = Rytme::kMarkRight;
        } else {
            note.ColourIndex = deviation > 0 ? Rytme::kMarkLate : Rytme::kMarkEarly;
            // Loss counts from the edge of the exact window. With tolerance 280, a clap 150 ms
            // late loses 150 - 46 = 104 and is marked late; one 330 ms late would lose 284, so it
            // is capped at 280 and marked wrong.
            loss = std::abs(deviation) - exact;
            if (loss > tolerance) {
                loss = tolerance;
                note.ColourIndex = Rytme::kMarkWrong;
            }
        }
        const std::uint8_t mark = note.ColourIndex;
        // These three marks require a matched clap, so the index is valid here.
        if (mark == Rytme::kMarkLate || mark == Rytme::kMarkEarly || mark == Rytme::kMarkRight) {
            tClap& clap = *claps.GetClap(m_results[k].MatchedClap);
            clap.MatchedNote = k;
            clap.OnsetMark = Rytme::kClapInTime;
        }
        // Scaled so that a missed note costs 10000 at whichever tolerance applies.
        lossSum += loss * 10000 / tolerance;
        missed += mark == Rytme::kMarkWrong;
        skipped += mark == Rytme::kMarkNotScored;
    }

    const int scored = notes.Count() - skipped;
    // An extra clap costs half a note. With four scored notes and one extra clap as the sole
    // error, the loss is 5000 / 4 = 1250 and the score 87.
    const int onsetLoss = scored > 0 ? (m_extraClaps * 5000 + lossSum) / scored : 10000;
    int totalLoss = onsetLoss;
    int durationLoss = 0;
    if (EvaluateNoteLength) {
        // Has to follow the onset loop, because the release check selects notes by the colour
        // marks set there.
        m_lengthErrors = ScoreReleases(notes, claps, tempo, exact);
        durationLoss = scored > 0 ? m_lengthErrors * 10000 / scored : 10000;
        // Onsets weigh 70 percent and lengths 30. An onset loss of 1250 and one length error in
        // four notes, 2500, give 1625 and a score of 83.
        totalLoss = (7 * onsetLoss + 3 * durationLoss) / 10;
    }
    // Many extra claps can push the loss above 10000, which would make the score negative.
    totalLoss = std::min(totalLoss, 10000);
    const int score = (10000 - totalLoss) / 100;

    if (score >= 95) {
        text = HighScoreText(score);
        return score;
    }
    // The text names the main problem: missed notes first, then wrong lengths if their loss is
    // more than twice the onset loss. The percentage is rounded down, so one miss in 150 notes
    // counts as zero here.
    const int missedPercent = scored > 0 ? missed * 100 / scored : 0;
    if (missedPercent >= 100)
        text = LangText(Rytme::kTxtAllMissed);
    else if (missedPercent > 0)
        text = SafeFormat(LangText(Rytme::kTxtNotesRight), {scored - missed, scored});
    else if (EvaluateNoteLength && 2 * onsetLoss < durationLoss)
        text = SafeFormat(LangText(Rytme::kTxtWrongLengths), {m_lengthErrors});
    else
        text = LangText(Rytme::kTxtNotPerfect);
    return score;
}

// Compares a clap's release with the end of its note, including the notes tied to it, and returns
// the number of wrong lengths. The clap is found through the first note, but the release result is
// stored at the last tied one.
int tClapRhythm::ScoreReleases(tCXNoteExList& notes, tListOfClaps& claps, double tempo, int exact)
{
    const int n = notes.Count();
    int errors = 0;
    for (int k = 0; k < n; ++k) {
        const tCXNoteEx& note = *notes.GetNote(k);
        const std::uint8_t mark = note.ColourIndex;
        if (note.Rest || !(mark == Rytme::kMarkLate || mark == Rytme::kMarkEarly || mark == Rytme::kMarkRight))
            continue;
        tClap& clap = *claps.GetClap(m_results[k].MatchedClap);
        int last = k;
        int end = m_results[k].StartMs + RoundMs(note.GetDurationMs(tempo));
        while (last + 1 < n && notes.GetNote(last + 1)->Tied) {
            ++last;
            end += RoundMs(notes.GetNote(last)->GetDurationMs(tempo));
        }
        tNoteClapResult& result = m_results[last];
        result.ReleaseDeviation = clap.ReleaseTime - end;
        // Releasing early is tolerated far more than releasing late. With exact at 46 and a last
        // note of 600 ms, the limits are -100 - 138 - 75 = -313 and 46 + 20 = 66, or 126 before a
        // rest or at the end of the list.
        const int earlyLimit = -100 - 3 * exact - RoundMs(notes.GetNote(last)->GetDurationMs(tempo) / 8);
        const bool endsPhrase = last == n - 1 || notes.GetNote(last + 1)->Rest;
        const int lateLimit = exact + (endsPhrase ? 80 : 20);
        if (result.ReleaseDeviation < earlyLimit) {
            result.ReleaseMark = Rytme::kReleaseEarly;
            ++errors;
        } else if (result.ReleaseDeviation > lateLimit) {
            result.ReleaseMark = Rytme::kReleaseLate;
            ++errors;
        } else {
            result.ReleaseMark = Rytme::kReleaseRight;
            clap.ReleaseMark = Rytme::kClapInTime;
        }
    }
    return errors;
}

// --- tCorrectionRhythm ---

namespace {

// Lists the changes that leave a readable rhythm: kind 0 turns a note into a rest, kind 1 splits
// it in two. Kind 0 avoids neighbouring rests, and neither kind applies if the next note is tied,
// since that tie would lose its partner. A note may be listed once under each kind.
std::vector<tCorrectionRhythm::tChange> PossibleChanges(const tCXNoteExList& source)
{
    std::vector<tCorrectionRhythm::tChange> possible;
    const int n = source.Count();
    for (int i = 0; i < n; ++i) {
        const tCXNoteEx& note = *source.GetNote(i);
        const tCXNoteEx* prev = i > 0 ? source.GetNote(i - 1) : nullptr;
        const tCXNoteEx* next = i + 1 < n ? source.GetNote(i + 1) : nullptr;
        const auto index = static_cast<std::uint16_t>(i);
        if (!note.Tied && !note.Rest && !(prev && prev->Rest) && !(next && (next->Tied || next->Rest)))
            possible.push_back({index, 0});
        // A split needs the next smaller value, which code 1 does not have, and a plain or dotted
        // note.
        if (note.NoteValue >= 2 && note.Modifier <= 1 && !note.Rest && !note.Tied && !(next && next->Tied))
            possible.push_back({index, 1});
    }
    return possible;
}

void AppendSplit(const tCXNoteEx& source, tCXStaffVoice& destination)
{
    auto first = tCXNoteEx::CreateCopy(source);
    first->Rest = false;
    first->SetFlag(kNoteFlagGenerated, false);
    first->NoteValue = static_cast<std::uint8_t>(source.NoteValue - 1);
    first->SetDurationTicks(-1);   // the copy carried the source's length
    // The copy is taken while first holds the next smaller value. A plain note thus gives two
    // halves; a dotted quarter gives a plain quarter and, from this copy, a plain eighth, so the
    // total length is kept.
    auto second = tCXNoteEx::CreateCopy(*first);
    if (source.Modifier == 1) {
        first->NoteValue = source.NoteValue;
        first->Modifier = 0;
        second->Modifier = 0;
    }
    second->SetDurationTicks(-1);
    destination.AddNote(std::move(first));
    destination.AddNote(std::move(second));
}

}  // namespace

// Returns false, with destination untouched, if no note can be changed. Otherwise destination is
// cleared before the source is copied, so the two must be different lists.
bool tCorrectionRhythm::MakeChanges(const tCXNoteExList& source, tCXStaffVoice& destination)
{
    ChangeCount = 0;
    Changes.clear();
    std::vector<tChange> possible = PossibleChanges(source);
    if (possible.empty()) {
        DialogHelpers::ShowAppMessageBox(LangText(LangTexts::kTxtError),
                                         "CANTORIX could not make changes\n\rwith the chosen setup!", "",
                                         DialogHelpers::mbOk | DialogHelpers::mbIconError);
        return false;
    }
    const int wanted = std::clamp<int>(ChangesWanted, 1, kMaxChanges);
    while (ChangeCount < wanted && !possible.empty()) {
        const tChange pick = possible[static_cast<std::size_t>(Rand::Random().below(static_cast<int>(possible.size())))];
        ++ChangeCount;
        // Changes stays sorted by note index, which the copying loop below relies on to apply them
        // with a single cursor.
        const auto place = std::upper_bound(Changes.begin(), Changes.end(), pick,
                                            [](const tChange& a, const tChange& b) { return a.NoteIndex < b.NoteIndex; });
        Changes.insert(place, pick);
        // Removes both kinds for the chosen note and its neighbours: picking note 5 rules out 4, 5
        // and 6. The candidates may run out early, so ChangeCount can end below the number wanted.
        std::erase_if(possible, [&](const tChange& c) { return std::abs(c.NoteIndex - pick.NoteIndex) <= 1; });
    }

    destination.SetLayoutOn(false);
    destination.Clear();
    std::size_t change = 0;
    for (int i = 0; i < source.Count(); ++i) {
        const tCXNoteEx& note = *source.GetNote(i);
        if (change < Changes.size() && Changes[change].NoteIndex == i) {
            if (Changes[change].Kind == 0) {
                auto rest = tCXNoteEx::CreateCopy(note);
                rest->Rest = true;
                destination.AddNote(std::move(rest));
            } else {
                AppendSplit(note, destination);
            }
            ++change;
        } else {
            destination.AddNote(tCXNoteEx::CreateCopy(note));
        }
    }
    destination.ApplySwing(false);
    destination.SetLayoutOn(true);
    return true;
}

// --- tNotationRhythm ---

namespace {

struct tAnswerEvent {
    int duration = 0;
    bool rest = false;
    int end = 0;   // index after the event
};

// Gathers one event of the answer from index j. With lengths evaluated, rests join a rest and tied
// notes join a note; without, both join whatever comes first, so a quarter with an eighth rest
// equals a dotted quarter. Past the end, the event is empty and its end stays at j.
tAnswerEvent AnswerEventAt(const tCXNoteExList& answer, int j, bool evaluateLength)
{
    tAnswerEvent event{0, false, j};
    const int n = answer.Count();
    if (j >= n)
        return event;
    const tCXNoteEx& first = *answer.GetNote(j);
    event.duration = first.GetTableDurationTicks();
    event.rest = first.Rest;
    event.end = j + 1;
    auto joins = [&](const tCXNoteEx& note) {
        if (!evaluateLength)
            return note.Tied || note.Rest;
        return first.Rest ? note.Rest : note.Tied;
    };
    while (event.end < n && joins(*answer.GetNote(event.end)))
        event.duration += answer.GetNote(event.end++)->GetTableDurationTicks();
    return event;
}

}  // namespace

// Walks through the expected events and moves the answer along with them. posE and posA are the
// ticks where the next event of each side begins, so an event can be right only if both start at
// the same tick.
int tNotationRhythm::CompareNotation(tCXNoteExList& expected, const tCXNoteExList& answer, std::string& text)
{
    int posE = 0;
    int posA = 0;
    int j = 0;
    int right = 0;
    int merged = 0;
    const int nE = expected.Count();
    const int nA = answer.Count();
    for (int i = 0; i < nE;) {
        tCXNoteEx& head = *expected.GetNote(i);
        const bool startsWithRest = head.Rest;
        int dE = head.GetTableDurationTicks();
        for (++i; i < nE; ++i) {
            tCXNoteEx& note = *expected.GetNote(i);
            if (!(note.Tied || (!EvaluateNoteLength && note.Rest) || (startsWithRest && note.Rest)))
                break;
            note.ColourIndex = Rytme::kMarkNotScored;
            ++merged;
            dE += note.GetTableDurationTicks();
        }
        const tAnswerEvent event = AnswerEventAt(answer, j, EvaluateNoteLength);
        bool isRight = j < nA && posE == posA && startsWithRest == event.rest &&
                       (!EvaluateNoteLength || dE == event.duration);

        posE += dE;
        bool extra = false;
        // If the answer already reaches beyond this event, nothing is consumed. A half note
        // written for two quarters puts posA at 16, so the second quarter, starting at 8, is
        // wrong, and the third event lines up again.
        if (posA < posE) {
            posA += event.duration;
            j = event.end;
            // Catches up when the answer's event is too short: two quarters for an expected half
            // stop at 8, so the second is consumed here and counts as extra.
            while (j < nA && (posA < posE || answer.GetNote(j)->Tied)) {
                posA += answer.GetNote(j++)->GetTableDurationTicks();
                extra = true;
            }
        }
        // Notes the answer has beyond the event make it wrong: the score,
        // the marks and the text count the same events.
        isRight = isRight && !extra;
        head.ColourIndex = isRight ? Rytme::kMarkRight : Rytme::kMarkWrong;
        right += isRight;
    }
    // Merged notes belong to the event before them, so this is the number of event heads; an empty
    // list scores 0.
    const int events = nE - merged;
    const int score = events > 0 ? right * 100 / events : 0;
    if (score >= 95)
        text = HighScoreText(score);
    else
        text = SafeFormat(LangText(Rytme::kTxtNotesRight), {right, events});
    return score;
}
