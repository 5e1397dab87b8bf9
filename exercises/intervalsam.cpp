/*
 * Plays two intervals one after the other and asks which is larger. ApplySetup collects the
 * selected intervals and play types; NewQuestion has RestartAnswer draw two intervals with their
 * roots and write them into the answer voice, then plays them. Player events compared with stored
 * marks move the highlight from A to B and end the playback. The answer is judged from the written
 * notes, so the voice must hold four of them: 0 and 1 for A, 2 and 3 for B. Interval numbers count
 * from 1, and 0 means none.
 */
#include "exercises/intervalsam.h"

#include <algorithm>

#include "audio/midiplayer.h"
#include "core/maintimer.h"
#include "setups/exsetups.h"
#include "exercises/kernel.h"
#include "exercises/view.h"
#include "instruments/manager.h"
#include "music/keys.h"
#include "music/sheetlayout.h"
#include "music/tonedata.h"
#include "music/voicelists.h"
#include "music/voices.h"
#include "platform/langtexts.h"
#include "platform/random.h"

namespace {

constexpr int kTxtReady = 406;
constexpr int kTxtCorrect = 230;
constexpr int kTxtWrong = 233;
constexpr int kTxtWhichIsLarger = 615;
constexpr int kQuarterTicks = 840;
constexpr int kPianoLowest = 21;
constexpr int kPianoHighest = 108;
constexpr int kWcButtonA = 4;
constexpr int kWcButtonB = 5;
constexpr int kOptSameRoot = 0;
constexpr int kOptShowNames = 2;
constexpr int kFontNames = 14;
constexpr int kFontLetters = 36;
constexpr std::uint32_t kBlack = 0;
// Indexed by the button state, so the order must match the kAb values below kAbHidden.
constexpr std::uint32_t kStateColours[] = {0x0000E8, 0x0040CA50, 0x008AF4F4};
// The sharp spelling's letter of each pitch class.
constexpr int kSharpLetter[12] = {0, 0, 1, 1, 2, 3, 3, 4, 4, 5, 5, 6};

tExerciseView& View() { return ExerciseViews::MainView(); }

// The remainder of a negative number is negative in C++, hence the second step: -1 gives 11, not
// -1.
int Mod12(int value) { return ((value % 12) + 12) % 12; }

// The view may lack a timer; a null one is skipped.
void EnableTimer(TMainTimer* timer, bool on)
{
    if (timer)
        timer->SetEnabled(on);
}

// The callers count on a result in 0..n-1, since 1 + Random(n) is used as an interval number.
int Random(int n) { return Rand::Random().below(n); }

// The first tone starts both values, so tones 4 and 7 give 4 and 7 rather than a lowest of 0. No
// tones give 0 and 0.
void LowestHighest(const tChordItem& tones, int& lo, int& hi)
{
    lo = 0;
    hi = 0;
    for (int t = 0; t < tones.count; ++t) {
        const int pitch = tones.tones[static_cast<std::size_t>(t)].pitch;
        lo = t == 0 ? pitch : std::min(lo, pitch);
        hi = t == 0 ? pitch : std::max(hi, pitch);
    }
}

}  // namespace

// --- range rules ---

int IntervalComparison::OctaveShift(int low, int high, int lo, int hi)
{
    int shift = 0;
    // The structure is measured at both ends of the root range. With high 100 and hi 12 the top
    // would be 112, four above the piano, and the shift becomes -12.
    if (high + hi > kPianoHighest)
        shift = -12 * ((high + hi - kPianoHighest) / 12) - 12;
    // Tested second and overwrites the shift, so the low end wins when both ends stick out. With
    // low 24 and lo -7 the bottom is 17, and the shift is 12.
    if (low + lo < kPianoLowest)
        shift = 12 * ((kPianoLowest - (low + lo)) / 12) + 12;
    return shift;
}

int IntervalComparison::OctavesIntoMidi(int lowest, int highest)
{
    // Works in whole octaves, so the pitch classes stay. Tones 118 and 130 move down once to 106
    // and 118; a lowest tone of -5 moves up to 7.
    int shift = 0;
    // Tones more than ten octaves apart cannot all fit; the low end wins then.
    while (highest + shift > 127 && lowest + shift - 12 >= 0)
        shift -= 12;
    while (lowest + shift < 0)
        shift += 12;
    return shift;
}

// The rule has one user, the interval comparison, so it is built here.
int tInstrumentExercise::OctaveShiftIntoRange(const tChordItem& structure) const
{
    if (!Setup())
        return 0;
    // The low byte holds the lowest root and the high byte the highest: 0x5430 means 48 to 84.
    const std::uint16_t range = Setup()->GetRangeValue();
    int lo = 0;
    int hi = 0;
    LowestHighest(structure, lo, hi);
    return IntervalComparison::OctaveShift(range & 0xFF, range >> 8, lo, hi);
}

int tInstrumentExercise::OctaveShiftIntoRange(const tChordDefinition& definition) const
{
    // A definition stores its tones on middle C; the rule wants them relative to it.
    tChordItem structure = definition.chord;
    // Changes a copy, so the definition itself keeps its pitches. Tones 60 and 67 become 0 and 7.
    for (int t = 0; t < structure.count; ++t)
        structure.tones[static_cast<std::size_t>(t)].pitch =
            static_cast<std::int8_t>(structure.tones[static_cast<std::size_t>(t)].pitch - 60);
    return OctaveShiftIntoRange(structure);
}

// --- tIntervalSam ---

tIntervalSam::tIntervalSam()
{
    AnswerManagerKind = 6;   // basic
    WinState().Buttons[1].ImageIndex = 3;
    WinState().Buttons[2].ImageIndex = 5;
    WinState().Buttons[3].ImageIndex = 6;
    ExerciseBase::SetBitInSet(WinState().Controls, 3, true);
    WinState().HiddenControls = 0xB080;
    // ShowEditStaff switches this off while a question is open and on again once it is answered.
    WinState().SetUnrestricted(true);
    OptionBits |= (1u << kObPlayStyles) | (1u << kObItemsNamed);
}

tIntervalSam::~tIntervalSam()
{
    // The handlers set in EnterExercise capture this, and the buttons belong to the view, so a
    // click after destruction would call into a dead object.
    for (IViewAnswerButton* button : {View().ButtonA, View().ButtonB})
        if (button)
            button->SetOnClick({});
}

// Null when there is no setup or it is of another type; the callers test for that.
tChordExSetupV6* tIntervalSam::ChordSetup() const { return dynamic_cast<tChordExSetupV6*>(Setup()); }

// Size in semitones between the first two tones. A number outside 1..IntervalCount, or fewer than
// two tones, gives 0.
int tIntervalSam::IntervalSize(int index) const
{
    if (index < 1 || index > IntervalCount)
        return 0;
    const tChordItem& tones = Intervals[static_cast<std::size_t>(index)].Tones;
    return tones.count >= 2 ? tones.tones[1].pitch - tones.tones[0].pitch : 0;
}

void tIntervalSam::EnterExercise()
{
    const tExerciseView& view = View();
    if (view.ButtonA)
        view.ButtonA->SetOnClick([this] { ButtonAClick(); });
    if (view.ButtonB)
        view.ButtonB->SetOnClick([this] { ButtonBClick(); });
    tInstrumentExercise::EnterExercise();
    for (IViewAnswerButton* button : {view.ButtonA, view.ButtonB})
        if (button) {
            // Before the answer the buttons bear large letters; afterwards they carry interval
            // names, which need the smaller font.
            button->SetFontSize(Answered() ? kFontNames : kFontLetters);
            button->SetFontColor(kBlack);
        }
}

void tIntervalSam::ShowEditStaff(bool show)
{
    // Taken before the restriction changes, so the comparison below can tell whether the answer
    // area has to be laid out again.
    const std::uint32_t before = WinState().GetVisibleControls();
    WinState().SetUnrestricted(show);
    UpdateActiveVoice();
    tInstrumentExercise::ShowEditStaff(show);
    if (IsShown() && View().TalMainCommon && before != WinState().GetVisibleControls())
        View().TalMainCommon->UpdateAnswerArea();
    // Comes last because the colours depend on the answered state, not on what the staff display
    // has just done.
    UpdateAnswerButtons();
}

void tIntervalSam::OnAutoNewQuestion(TMainTimer& sender)
{
    (void)sender;
    NewQuestion();
}

std::unique_ptr<tCXQuestionVoiceList> tIntervalSam::CreateAnswerVoiceList()
{
    return std::make_unique<tCXQuestionVoiceList>(true, 0);
}

void tIntervalSam::CreateVoices()
{
    tCXQuestionVoiceList* list = AnswerList();
    if (!list)
        return;
    // A list that already has a stave keeps it, so no second one is added.
    if (list->System().Count() == 0)
        list->System().AddStave(kClefTreble, false);
    list->Key().SetSignature(0);
    auto voice = std::make_unique<tCXStaffVoice>(true, "unnamed");
    // The plain pointer is taken before the list receives ownership, since voice is empty after
    // the move.
    tCXStaffVoice* main = voice.get();
    list->Add(std::move(voice));
    list->SetMainVoice(main);
    list->Sheet().SetShortestNoteValue(5);
    list->Sheet().SetStartGapPct(800);
    list->Sheet().SetStartGap2Pct(50);
    tInstrumentExercise::CreateVoices();
}

void tIntervalSam::ApplySetup()
{
    const tChordExSetupV6* setup = ChordSetup();
    PlayTypes.clear();
    // Bit n of the play modes stands for play type n: a value of 5 gives types 0 and 2.
    if (setup)
        for (int bit = 0; bit < 4; ++bit)
            if ((setup->Record[kChPlayModes] >> bit) & 1u)
                PlayTypes.push_back(static_cast<std::uint8_t>(bit));
    // The list must not be empty, because RestartAnswer and PrepareAnswerStaff draw a random
    // element from it.
    if (PlayTypes.empty())
        PlayTypes.push_back(0);
    if (AnswerList() && setup) {
        // Options[0] is provisional: RestartAnswer sets it again for each question, according to
        // direction.
        AnswerList()->PlayType().Options[0] = setup->Record[1];
        AnswerList()->PlayType().Options[1] = setup->Record[2];
    }
    IntervalCount = 0;
    const tToneDefinitionList* definitions = ToneData() ? ToneData()->GetList(kToneKindInterval) : nullptr;
    for (int d = 0; d < kMaxIntervals && setup && definitions; ++d) {
        if (!setup->IsSelected(d))
            continue;
        const tChordDefinition definition = definitions->Definition(d);
        // The count rises before it is used, so the first interval lands in slot 1 and 0 stays
        // free to mean none.
        tComparedInterval& interval = Intervals[static_cast<std::size_t>(++IntervalCount)];
        interval.Tones = definition.chord;
        // Definitions are stored on middle C, while the code for roots and notes adds these
        // pitches to a root. 60 and 67 are kept as 0 and 7.
        for (int t = 0; t < interval.Tones.count; ++t)
            interval.Tones.tones[static_cast<std::size_t>(t)].pitch =
                static_cast<std::int8_t>(interval.Tones.tones[static_cast<std::size_t>(t)].pitch - 60);
        interval.Name = definition.name;
    }
    ShowNames = setup && ((RecordLongword(setup->Record.data(), kChOptionsC) >> kOptShowNames) & 1u);
    tInstrumentExercise::ApplySetup();
}

void tIntervalSam::ResetExercise(bool clearTimes)
{
    tInstrumentExercise::ResetExercise(clearTimes);
    for (int i = 0; i < 4; ++i)
        SetButtonEnabled(i, i == 0);
    (void)SetDefaultButton(0);
    SetInfoText(LangText(kTxtReady), false);
    // No question is open yet. Marked as answered, the exercise takes no answer until
    // RestartAnswer clears the mark.
    SetAnswered(true);
    // Both ends of the pitch range start on middle C; RestartAnswer stores the highest tone in 1
    // and the lowest in 2.
    Fields[1] = 60;
    Fields[2] = 60;
    AnsweredCount = 0;
    ScoreSum = 0;
    PreviousRootA = PreviousRootB = 0;
    IntervalA = IntervalB = 0;
    if (GetAnswerVoice())
        GetAnswerVoice()->Clear();
}

// Expects at least two intervals, which RestartAnswer has checked.
void tIntervalSam::ChooseTwoIntervals()
{
    const int n = IntervalCount;
    const int previous = IntervalA;
    IntervalA = 1 + Random(n);
    // A repeat is drawn again just once, so it becomes rarer but can still happen: with three
    // intervals about one time in nine instead of one in three. With two intervals a repeat is
    // accepted.
    if (IntervalA == previous && n > 2)
        IntervalA = 1 + Random(n);
    // Repeats until B differs from A. The test on n lets the loop end when there is one interval
    // and nothing else to draw.
    do
        IntervalB = 1 + Random(n);
    while (IntervalB == IntervalA && n >= 2);
}

// Needs both intervals and the play type chosen beforehand. Sets CommonTop, which tells
// RestartAnswer to give the two upper tones one letter.
void tIntervalSam::ChooseRoots(int& rootA, int& rootB)
{
    const tChordExSetupV6* setup = ChordSetup();
    const std::uint16_t range = Setup() ? Setup()->GetRangeValue() : 0;
    const int low = range & 0xFF;
    // The draw covers low up to but not including the upper limit: a range of 48 to 84 gives a
    // span of 36 and roots 48 to 83 before any shift.
    const int span = (range >> 8) - low;
    const tChordItem& a = Intervals[static_cast<std::size_t>(IntervalA)].Tones;
    const tChordItem& b = Intervals[static_cast<std::size_t>(IntervalB)].Tones;
    const int shiftA = OctaveShiftIntoRange(a);
    const int shiftB = OctaveShiftIntoRange(b);
    const bool sameRoot = setup && ((RecordLongword(setup->Record.data(), kChOptionsC) >> kOptSameRoot) & 1u);
    CommonTop = false;
    if (!sameRoot) {
        // One pair of roots (a span below 2) cannot change, so it is taken.
        do {
            rootA = low + Random(span) + shiftA;
            rootB = low + Random(span) + shiftB;
        } while (span >= 2 && rootA == PreviousRootA && rootB == PreviousRootB);
        // With separate roots the pairs share nothing, so each is brought into the MIDI range by
        // itself.
        rootA += IntervalComparison::OctavesIntoMidi(rootA + a.tones[0].pitch, rootA + a.tones[1].pitch);
        rootB += IntervalComparison::OctavesIntoMidi(rootB + b.tones[0].pitch, rootB + b.tones[1].pitch);
        return;
    }
    // A common root needs a common shift. A move down takes precedence, and the larger of the two
    // moves is used: -12 and 0 give -12, 0 and 12 give 12.
    int shift = 0;
    if (shiftA < 0 || shiftB < 0)
        shift = std::min(shiftA, shiftB);
    else if (shiftA > 0 || shiftB > 0)
        shift = std::max(shiftA, shiftB);
    rootA = low + Random(span) + shift;
    // One further draw makes the same root twice running less likely without ruling it out.
    if (rootA == PreviousRootA)
        rootA = low + Random(span) + shift;
    rootB = rootA;
    // The setup is not null here, as sameRoot is true only with one.
    const int mode = setup->Record[kChBaseTonePlace];
    // Drawn in every mode, though just mode 1 uses it to choose between sharing the lower and the
    // upper tone.
    const bool coin = Random(2) != 0;
    const tCXQuestionVoiceList* list = AnswerList();
    // Played downwards, the upper tone sounds first, so modes 0 and 2 share the top there. In
    // other play types the top is shared in mode 1 alone, when the coin says so.
    if (list && list->PlayType().PlayChoice() == pcDescending)
        CommonTop = mode == 0 || mode == 2 || (mode == 1 && coin);
    else
        CommonTop = mode == 1 && !coin;
    // Raises the root of the smaller interval by the difference in size. Sizes 4 and 7 on 60
    // become 63-67 and 60-67, with the same upper tone.
    if (CommonTop) {
        const int sizeA = IntervalSize(IntervalA);
        const int sizeB = IntervalSize(IntervalB);
        (sizeA < sizeB ? rootA : rootB) += std::abs(sizeA - sizeB);
    }
    // Moves B away from A by 1 up to the set distance, in either direction. It follows the
    // alignment above, so the offset counts from the tone that was shared; afterwards the tops
    // differ and CommonTop no longer holds.
    if (mode == 2) {
        const int distance = 1 + Random(setup->Record[kChBaseToneDistance]);
        rootB += Random(2) != 0 ? distance : -distance;
        CommonTop = false;
    }
    // Both roots move together, so that what they share stays shared.
    const int lowest = std::min(rootA + a.tones[0].pitch, rootB + b.tones[0].pitch);
    const int highest = std::max(rootA + a.tones[1].pitch, rootB + b.tones[1].pitch);
    const int octaves = IntervalComparison::OctavesIntoMidi(lowest, highest);
    rootA += octaves;
    rootB += octaves;
}

void tIntervalSam::AddInterval(int index, int root, bool down)
{
    tCXStaffVoice* voice = GetAnswerVoice();
    if (!voice || index < 1 || index > IntervalCount)
        return;
    const tComparedInterval& interval = Intervals[static_cast<std::size_t>(index)];
    // The lower letter follows the sharp spelling of the root: 61 gets letter 0, the same as 60.
    const int letter = kSharpLetter[Mod12(root)];
    // The voice must hold two notes for each interval, so further tones of a definition are left
    // out.
    const int count = std::min<int>(interval.Tones.count, 2);
    for (int t = 0; t < count; ++t) {
        // Written in the order it sounds: the upper tone first when played down.
        const tToneItem& tone = interval.Tones.tones[static_cast<std::size_t>(down ? count - 1 - t : t)];
        auto note = std::make_unique<tCXNoteEx>(root + tone.pitch, atNoAccidental, -1, 7);
        // Letters run from 0 to 6 and wrap around: root letter 5 with a tone four steps up gives
        // 9, which is letter 2.
        note->LetterStep = static_cast<std::int8_t>((letter + NoteDef::ToneItemStep(tone)) % 7);
        note->Degree = note->LetterStep;
        // The first note written bears the name, whichever tone it is; the second closes the pair
        // with a bar line.
        if (t == 0) {
            note->SetText(interval.Name, true);
        } else {
            note->GroupEnd = true;
            note->SetBarlineAfter(1);
        }
        voice->AddNote(std::move(note));
    }
}

// Pair 0 is A and pair 1 is B. Written downwards, the lower tone comes second: for B it is note 3
// instead of 2. The voice must exist and hold both pairs.
tCXNoteEx* tIntervalSam::LowNote(int pair) const
{
    tCXStaffVoice* voice = GetAnswerVoice();
    return voice->Item(2 * pair + (WrittenDown ? 1 : 0));
}

tCXNoteEx* tIntervalSam::HighNote(int pair) const
{
    tCXStaffVoice* voice = GetAnswerVoice();
    return voice->Item(2 * pair + (WrittenDown ? 0 : 1));
}

// Spelling each pair from its own root can split the shared tone. 63-67 with two letter steps puts
// 67 on letter 3, while 60-67 with four puts it on letter 4. Here the common pitch fixes the upper
// letter, and the lower ones are counted down from it.
void tIntervalSam::ShareUpperLetters()
{
    tCXStaffVoice* voice = GetAnswerVoice();
    if (!voice || voice->Count() < 4)
        return;
    const int upper = kSharpLetter[Mod12(HighNote(0)->GetPitch())];
    for (int pair = 0; pair < 2; ++pair) {
        const tChordItem& tones = Intervals[static_cast<std::size_t>(pair == 0 ? IntervalA : IntervalB)].Tones;
        const int step = NoteDef::ToneItemStep(tones.tones[1]) - NoteDef::ToneItemStep(tones.tones[0]);
        tCXNoteEx* low = LowNote(pair);
        tCXNoteEx* high = HighNote(pair);
        high->LetterStep = static_cast<std::int8_t>(upper);
        // The difference can be negative: upper letter 0 less four steps is -4, which wraps to 3.
        low->LetterStep = static_cast<std::int8_t>(((upper - step) % 7 + 7) % 7);
        high->Degree = high->LetterStep;
        low->Degree = low->LetterStep;
    }
}

void tIntervalSam::RestartAnswer()
{
    tCXQuestionVoiceList* list = AnswerList();
    tCXStaffVoice* voice = GetAnswerVoice();
    if (!list || !voice || IntervalCount < 2)
        return;
    ChooseTwoIntervals();
    // The play type comes before the roots, because ChooseRoots asks whether the pair is played
    // downwards.
    list->SetPlayType(static_cast<tPlayChoice>(PlayTypes[static_cast<std::size_t>(Random(static_cast<int>(PlayTypes.size())))]));
    int rootA = 0;
    int rootB = 0;
    ChooseRoots(rootA, rootB);
    PreviousRootA = rootA;
    PreviousRootB = rootB;
    {
        // The block limits the life of the suspender, so it has ended before the pitch range is
        // read below.
        tLayoutSuspender suspend(*voice);
        voice->Clear();
        // A pair played downwards is written downwards and played as written.
        WrittenDown = list->PlayType().PlayChoice() == pcDescending;
        const tChordExSetupV6* setup = ChordSetup();
        // The notes already stand in falling order, so they are played from first to last. Leaving
        // the descending type on would turn them round again.
        if (WrittenDown)
            list->SetPlayType(pcAscending);
        if (setup)
            list->PlayType().Options[0] = WrittenDown ? setup->Record[2] : setup->Record[1];
        AddInterval(IntervalA, rootA, WrittenDown);
        AddInterval(IntervalB, rootB, WrittenDown);
        // Needs all four notes in the voice, and must come before the spelling loop, which works
        // on the letters set here.
        if (CommonTop)
            ShareUpperLetters();
        for (int i = 0; i < voice->Count(); ++i)
            list->Key().SpellNoteInKey(*voice->Item(i), false);
    }
    int highest = 0;
    int lowest = 0;
    voice->GetPitchRange(highest, lowest);
    Fields[1] = highest;
    Fields[2] = lowest;
    ApplyStaffSettings();
    // Opens the question. From here the A and B buttons give an answer instead of replaying.
    SetAnswered(false);
    tInstrumentExercise::RestartAnswer();
}

void tIntervalSam::ShowButtonCaptions(bool names)
{
    const tExerciseView& view = View();
    IViewAnswerButton* const buttons[] = {view.ButtonA, view.ButtonB};
    const int indexes[] = {IntervalA, IntervalB};
    const char* const letters[] = {"&A", "&B"};
    for (int i = 0; i < 2; ++i) {
        if (!buttons[i])
            continue;
        const int index = indexes[i];
        // Without a valid interval number, as before the first question, the button falls back to
        // its letter.
        const bool named = names && index >= 1 && index <= IntervalCount;
        buttons[i]->SetCaption(named ? Intervals[static_cast<std::size_t>(index)].Name : letters[i]);
        buttons[i]->SetFontSize(named ? kFontNames : kFontLetters);
    }
}

void tIntervalSam::NewQuestion()
{
    // Two different intervals are needed for a comparison; with fewer, the button for a new
    // question is switched off.
    if (IntervalCount < 2) {
        SetButtonEnabled(0, false);
        return;
    }
    const tExerciseView& view = View();
    ExerciseBase::SetBitInSet(WinState().Controls, kWcButtonA, false);
    ExerciseBase::SetBitInSet(WinState().Controls, kWcButtonB, false);
    // Stopped first, so a pending automatic question cannot replace the one being made.
    EnableTimer(view.AutoNewQuestTimer, false);
    RestartAnswer();
    // Follows RestartAnswer, because the active voice and the button states depend on the question
    // being open.
    ShowEditStaff(false);
    if (AnswerManager())
        AnswerManager()->Refresh(false);
    ShowButtonCaptions(ShowNames);
    SuppressReplay = false;
    // The first playing counts towards the replay limit.
    SetPlayCount(1);
    PlayQuestion();
    SetInfoText(LangText(kTxtWhichIsLarger), false);
    // In course mode the user cannot move on to another question while this one is open.
    SetButtonEnabled(0, !(TalKernel && TalKernel->CourseMode));
    SetButtonEnabled(4, true);
    (void)SetDefaultButton(4);
    tInstrumentExercise::NewQuestion();
}

// Queues notes first to last, both included, with the play type chosen for the question. Nothing
// sounds until the player is started.
void tIntervalSam::PlayNotes(int first, int last)
{
    if (CXMidiPlayer && AnswerList() && GetAnswerVoice())
        CXMidiPlayer->AddVoice(GetAnswerVoice(), first, nullptr, &AnswerList()->PlayType(), last);
}

void tIntervalSam::PlayQuestion()
{
    SetAnswerButtonState(true, kAbPlaying);
    SetAnswerButtonState(false, kAbHidden);
    PlayerEventCount = -1;
    // Cleared so that an end mark left from a single interval cannot stop the whole question
    // early.
    SingleEndMark = -1;
    tCXMidiPlayer* player = CXMidiPlayer;
    if (!player)
        return;
    player->Stop();
    ApplyPlayerMode();
    PlayNotes(0, 1);
    player->AddRestToAllTracks(kQuarterTicks);
    // Read after A and the rest are queued and before B is added, so it marks where B begins, in
    // quarters. If A takes 1680 ticks, the rest makes 2520 and the mark is 3.
    BStartMark = player->GetLengthInUnits(kQuarterTicks);
    PlayNotes(2, 3);
    EndMark = player->GetLengthInUnits(kQuarterTicks);
    player->Start(true);
}

void tIntervalSam::PlayInterval(int which)
{
    PlayerEventCount = -1;
    // The marks for the full question are cleared, so this playback neither moves the highlight to
    // B nor ends at the wrong point.
    BStartMark = -1;
    EndMark = -1;
    tCXMidiPlayer* player = CXMidiPlayer;
    if (!player)
        return;
    player->Stop();
    ApplyPlayerMode();
    // Interval 0 is notes 0 and 1, interval 1 is notes 2 and 3.
    PlayNotes(2 * which, 2 * which + 1);
    SingleEndMark = player->GetLengthInUnits(kQuarterTicks);
    player->Start(true);
}

void tIntervalSam::OnPlayerEvent(int value)
{
    tInstrumentExercise::OnPlayerEvent(value);
    // Read after the base version has handled the event, so the comparison uses the count as it
    // stands then.
    const int count = PlayerEventCount;
    if (count == BStartMark) {
        SetAnswerButtonState(true, kAbHidden);
        SetAnswerButtonState(false, kAbPlaying);
    }
    if (count == EndMark) {
        SetButtonEnabled(1, true);
        UpdateRepeatControl();
        // The music has come to its end by itself, so the player is not asked to stop.
        StopQuestion(false, true, false);
    } else if (count == SingleEndMark) {
        StopQuestion(false, true, false);
    }
}

void tIntervalSam::RepeatQuestion()
{
    const tExerciseView& view = View();
    EnableTimer(view.AutoNewQuestTimer, false);
    SuppressReplay = false;
    SetPlayCount(PlayCount() + 1);
    EnableTimer(view.Timer_AutoRepeatQuestion, false);
    PlayQuestion();
    SetButtonEnabled(4, true);
    (void)SetDefaultButton(4);
    // Buttons 1 to 3 stay off while the question sounds; StopQuestion enables them again if
    // another playing is allowed.
    for (int i = 1; i <= 3; ++i)
        SetButtonEnabled(i, false);
}

// True when the time limit is in use but its timer is not running, or when automatic replay is on.
bool tIntervalSam::WantsRepeatControl() const
{
    const TMainTimer* timeLimit = View().QuestionTimeLimitTimer;
    return (TimeLimitOn && timeLimit && !timeLimit->Enabled()) || AutoReplay;
}

void tIntervalSam::ReplayInterval(int which)
{
    // A limit of 0 means no limit. With a limit of 3, the first playing and two replays are
    // allowed; after the answer the limit no longer applies.
    if (!Answered() && ReplayLimit() > 0 && PlayCount() >= ReplayLimit())
        return;
    const tExerciseView& view = View();
    for (int i = 1; i <= 3; ++i)
        SetButtonEnabled(i, false);
    SetButtonEnabled(4, true);
    (void)SetDefaultButton(4);
    EnableTimer(view.AutoNewQuestTimer, false);
    EnableTimer(view.Timer_AutoRepeatQuestion, false);
    SetPlayCount(PlayCount() + 1);
    if (!Answered() && WantsRepeatControl())
        UpdateRepeatControl();
    PlayInterval(which);
    // Once answered, the buttons show right and wrong, which the playing highlight must not
    // overwrite.
    if (!Answered()) {
        SetAnswerButtonState(true, which == 0 ? kAbPlaying : kAbHidden);
        SetAnswerButtonState(false, which == 0 ? kAbHidden : kAbPlaying);
    }
}

void tIntervalSam::Button3() { ReplayInterval(0); }

void tIntervalSam::Button4() { ReplayInterval(1); }

void tIntervalSam::StopQuestion(bool byUser, bool finished, bool stopPlayer)
{
    tInstrumentExercise::StopQuestion(byUser, finished, stopPlayer);
    const tExerciseView& view = View();
    EnableTimer(view.Timer_AutoRepeatQuestion, false);
    // With unlimited replays, a stop by the user also keeps the automatic repeat quiet; a new
    // question or a repeat lifts this.
    if (byUser && ReplayLimit() == 0)
        SuppressReplay = true;
    if (!Answered() && WantsRepeatControl())
        UpdateRepeatControl();
    // The same limit as in ReplayInterval, so the buttons are not offered for a replay that would
    // be refused.
    const bool mayPlay = Answered() || ReplayLimit() == 0 || PlayCount() < ReplayLimit();
    for (int i = 1; i <= 3; ++i)
        SetButtonEnabled(i, mayPlay);
    SetButtonEnabled(4, false);
    UpdateAnswerButtons();
    (void)SetDefaultButton(Answered() ? 0 : 1);
    // Replaying an interval after the answer stops this timer, so it is started again when the
    // replay ends.
    if (finished && Answered() && AutoNewQuestion && (LastAnswerRight || !AutoNewQuestionRightOnly))
        EnableTimer(view.AutoNewQuestTimer, true);
}

// The button has two roles: it answers while the question is open and replays its interval
// afterwards.
void tIntervalSam::ButtonAClick()
{
    if (Answered())
        Button3();
    else
        CheckIntervalComparison(1);
}

void tIntervalSam::ButtonBClick()
{
    if (Answered())
        Button4();
    else
        CheckIntervalComparison(2);
}

// Hands in 0, which matches neither 1 nor 2, so an answer without a choice counts as wrong.
void tIntervalSam::CheckAnswer() { CheckIntervalComparison(0); }

void tIntervalSam::CheckIntervalComparison(int answer)
{
    tCXStaffVoice* voice = GetAnswerVoice();
    // A second click after the answer ends here, so a question is scored once.
    if (Answered() || !voice || voice->Count() < 4)
        return;
    const tExerciseView& view = View();
    if (CXMidiPlayer)
        CXMidiPlayer->Stop();
    EnableTimer(view.QuestionTimeLimitTimer, false);
    EnableTimer(view.Timer_AutoRepeatQuestion, false);
    for (int i = 0; i <= 3; ++i)
        SetButtonEnabled(i, true);
    (void)SetDefaultButton(0);
    ++AnsweredCount;
    // Measured from the written notes, so octave shifts and direction do not matter. 60-64 against
    // 62-69 is 4 against 7, and B is larger.
    const int sizeA = HighNote(0)->GetPitch() - LowNote(0)->GetPitch();
    const int sizeB = HighNote(1)->GetPitch() - LowNote(1)->GetPitch();
    // Equal sizes count B as larger.
    Larger = sizeB < sizeA ? 1 : 2;
    LastAnswerRight = answer == Larger;
    SetInfoText(LangText(LastAnswerRight ? kTxtCorrect : kTxtWrong), false);
    LastScore = LastAnswerRight ? 100 : 0;
    ScoreSum += LastScore;
    HandInAnswer(LastScore);
    // Index of the first note of each pair. The larger interval is marked correct whatever was
    // answered; the smaller shows whether the user went wrong.
    const int largerFirst = Larger == 1 ? 0 : 2;
    const int smallerFirst = Larger == 1 ? 2 : 0;
    for (int i = 0; i < 2; ++i) {
        voice->Item(largerFirst + i)->Relation = qrCorrect;
        voice->Item(smallerFirst + i)->Relation = LastAnswerRight ? qrSelected : qrWrong;
    }
    // Must precede ShowEditStaff, which reads the answered state for the active voice and the
    // button colours.
    SetAnswered(true);
    UpdateScoreDisplay();
    ShowEditStaff(true);
    if (AnswerManager())
        AnswerManager()->Refresh(false);
    ShowButtonCaptions(true);
    if (AutoNewQuestion && (LastAnswerRight || !AutoNewQuestionRightOnly))
        EnableTimer(view.AutoNewQuestTimer, true);
    tInstrumentExercise::CheckAnswer();
}

void tIntervalSam::SetAnswerButtonState(bool isA, int state)
{
    m_buttonState[isA ? 0 : 1] = state;
    const tExerciseView& view = View();
    if (IViewShape* shape = isA ? view.ShapeA : view.ShapeB) {
        // The table has no colour for the hidden state, so the shape keeps its last colour and
        // just its tag changes.
        if (state >= 0 && state < kAbHidden)
            shape->SetBrushColor(kStateColours[state]);
        shape->SetTag(state);
    }
    const int control = isA ? kWcButtonA : kWcButtonB;
    // The control bit is set for a right or wrong result, not while an interval plays. The answer
    // area is laid out again only when the bit really changes.
    const bool visible = state == kAbWrong || state == kAbRight;
    const bool was = (WinState().Controls >> control) & 1u;
    ExerciseBase::SetBitInSet(WinState().Controls, control, visible);
    if (visible != was && IsShown() && view.TalMainCommon)
        view.TalMainCommon->UpdateAnswerArea();
}

void tIntervalSam::UpdateAnswerButtons()
{
    if (!Answered() || Larger == 0) {
        SetAnswerButtonState(true, kAbHidden);
        SetAnswerButtonState(false, kAbHidden);
        return;
    }
    // The larger interval is shown as right in any case; the other is marked wrong just when the
    // user missed.
    const int other = LastAnswerRight ? kAbHidden : kAbWrong;
    SetAnswerButtonState(true, Larger == 1 ? kAbRight : other);
    SetAnswerButtonState(false, Larger == 2 ? kAbRight : other);
}

void tIntervalSam::UpdateActiveVoice()
{
    // While the question is open the list has no active voice; the answer makes the written
    // intervals active.
    if (AnswerList())
        AnswerList()->SetActiveVoice(Answered() ? GetAnswerVoice() : nullptr);
}

void tIntervalSam::PrepareAnswerStaff(tCXQuestionVoiceList& list, int index)
{
    tInstrumentExercise::PrepareAnswerStaff(list, index);
    list.System().AddStave(kClefTreble, false);
    list.Key().SetSignature(0);
    // Shown at once: nothing answers the example to make it visible.
    auto voice = std::make_unique<tCXStaffVoice>(true, 0, true, false, "unnamed");
    tCXStaffVoice* example = voice.get();
    list.Add(std::move(voice));
    list.SetMainVoice(example);
    // The options are copied before SetPlayType, so the type drawn for the example is applied on
    // top of them.
    if (AnswerList())
        list.PlayType().Options = AnswerList()->PlayType().Options;
    list.SetPlayType(static_cast<tPlayChoice>(PlayTypes[static_cast<std::size_t>(Random(static_cast<int>(PlayTypes.size())))]));
    // Lesson examples count the selected intervals from 0.
    const int record = index + 1;
    // An index outside the selected intervals leaves the example staff empty.
    if (index < 0 || record > IntervalCount)
        return;
    const tChordItem& tones = Intervals[static_cast<std::size_t>(record)].Tones;
    for (int t = 0; t < tones.count; ++t) {
        const tToneItem& tone = tones.tones[static_cast<std::size_t>(t)];
        // The stored pitches are relative, so each example stands on middle C: a tone at 7 becomes
        // 67.
        auto note = std::make_unique<tCXNoteEx>(60 + tone.pitch, atNoAccidental, -1, 7);
        note->LetterStep = static_cast<std::int8_t>(NoteDef::ToneItemStep(tone) % 7);   // spelt from C
        note->Degree = note->LetterStep;
        example->AddNote(std::move(note));
    }
}
