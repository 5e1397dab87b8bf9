/*
 * Runs the editing of exercise setups on working copies, so the caller's setups and definitions
 * change only when results are taken back. Three tables map an exercise number to its page, its
 * tone definitions and its menu captions. ShowExercisePage makes an exercise current and loads its
 * working setup into the matching page model; StoreCurrentPage moves the model's values back.
 * Loading does not store first, so a page with edits has to be stored before another exercise is
 * shown, as ExerciseChosen does.
 */
#include "setup/exsetup.h"

#include <array>

#include "courses/tutorlesson.h"

namespace ExSetupParent {

namespace {
// Indexed by exercise number; the zeros at both ends stand for no page. Exercise 9, for example,
// gives 3, the melody page, and exercise 11 gives 2, the rhythm page.
constexpr std::array<int, 16> kPageKinds = {0, 1, 1, 1, 2, 2, 2, 1, 1, 3, 1, 2, 1, 3, 3, 0};
constexpr std::array<int, 16> kDefinitionKinds = {0, 3, 1, 1, 0, 0, 0, 4, 6, 6, 5, 0, 2, 0, 0, 0};
// Ends at exercise 14, one entry shorter than the tables above, which is why ChordMenuCaptionIndex
// has its own upper limit.
constexpr std::array<int, 15> kChordMenuIndex = {-1, 1, 0, 0, -1, -1, -1, 1, 2, -1, 1, -1, 0, -1, -1};
}  // namespace

int PageKind(int exercise) { return exercise >= 0 && exercise <= 15 ? kPageKinds[static_cast<std::size_t>(exercise)] : 0; }

int DefinitionKind(int exercise)
{
    return exercise >= 0 && exercise <= 15 ? kDefinitionKinds[static_cast<std::size_t>(exercise)] : 0;
}

int ChordMenuCaptionIndex(int exercise)
{
    return exercise >= 0 && exercise <= 14 ? kChordMenuIndex[static_cast<std::size_t>(exercise)] : -1;
}

}  // namespace ExSetupParent

using namespace ExSetupParent;

namespace {
constexpr int kChordProgressions = 10;
// A settings byte may hold other values, so anything outside 1 to 3 becomes 3, the staff: a stored
// 0 and a stored 7 both give 3.
int ValidAnswerInput(int kind) { return kind >= 1 && kind <= 3 ? kind : 3; }
}  // namespace

tExSetupParentObject::tExSetupParentObject(ISongDatabase* database, tProgramSettingsRec& settings)
    : m_settings(settings), m_setups(std::make_unique<tExerciseSetupV6>(database)),
      m_toneData(std::make_unique<tToneDataV6>())
{
}

tExSetupParentObject::~tExSetupParentObject() = default;

bool tExSetupParentObject::Execute(int exercise, const tToneDataV6& toneData, const std::string& caption,
                                   const tExerciseSetupV6& setups)
{
    if (exercise == 0)
        exercise = 1;
    // Page kind 0 differs from every page: the page is embedded afresh.
    m_current = 0;
    m_lessonMode = false;
    m_setups->CopyFrom(setups);
    m_toneData->Assign(toneData);
    m_toneDataChanged = false;
    m_caption = caption;
    m_answerInput = ValidAnswerInput(m_settings.Byte(kPsAnswerInput));
    ShowExercisePage(exercise);
    const bool ok = m_window && m_window->RunModal();
    // Runs whether or not the window was confirmed, so a changed answer input is kept even after
    // Cancel.
    RememberAnswerInput();
    return ok;
}

void tExSetupParentObject::TakeEditedSetup(tToneDataV6& toneData, bool& toneDataChanged, bool& setupChanged,
                                           tExerciseSetupV6& setups)
{
    // The open page's last values exist only in its model until this call, which may also set
    // m_toneDataChanged, so it precedes both tests.
    StoreCurrentPage();
    toneDataChanged = m_toneDataChanged;
    if (m_toneDataChanged)
        toneData.Assign(*m_toneData);
    setupChanged = false;
    // Only the exercise shown last is compared; edits stored for exercises visited earlier stay in
    // the working copies.
    tExSetupBase* edited = m_setups->GetSetup(m_current);
    tExSetupBase* theirs = setups.GetSetup(m_current);
    if (edited && theirs && !edited->Equals(*theirs)) {
        DataAxs::CopySetup(*theirs, *edited);
        setupChanged = true;
    }
}

void tExSetupParentObject::LoadPage()
{
    switch (PageKind()) {
    case kPageChord:
        if (tChordExSetupV6* setup = m_setups->GetChordSetup(m_current))
            if (tToneDefinitionList* list = m_toneData->GetListForExercise(m_current))
                ChordPage.Load(*setup, m_answerInput, m_lessonMode, *list, Teacher);
        break;
    case kPageRhythm:
        if (tRhythmExSetupV6* setup = m_setups->GetRhythmSetup(m_current))
            RhythmPage.Load(*setup, Teacher);
        break;
    case kPageMelody:
        if (tMelodyExSetupV6* setup = m_setups->GetMelodySetup(m_current))
            MelodyPage.Load(*setup, m_answerInput, *m_toneData, Teacher);
        break;
    default:
        break;
    }
}

void tExSetupParentObject::ShowExercisePage(int exercise)
{
    // Taken before m_current changes, because the window embeds a container only when the kind
    // differs. Going from exercise 1 to 2 keeps the chord page, going from 2 to 4 embeds the
    // rhythm page.
    const int previousKind = PageKind();
    m_current = exercise >= 0 && exercise <= 14 ? exercise : 0;
    LoadPage();
    const int kind = PageKind();
    if (kind != previousKind && kind != kPageNone && m_window)
        m_window->EmbedPage(kind, m_lessonMode);
    if (m_window)
        m_window->PageShown();
}

void tExSetupParentObject::StoreCurrentPage()
{
    switch (PageKind()) {
    case kPageChord:
        // Store stands on the left of the "or" because a flag that is already true would otherwise
        // skip the call and lose the page's values.
        if (tChordExSetupV6* setup = m_setups->GetChordSetup(m_current))
            m_toneDataChanged = ChordPage.Store(*setup) || m_toneDataChanged;
        break;
    case kPageRhythm:
        if (tRhythmExSetupV6* setup = m_setups->GetRhythmSetup(m_current))
            RhythmPage.Store(*setup);
        break;
    case kPageMelody:
        if (tMelodyExSetupV6* setup = m_setups->GetMelodySetup(m_current))
            (void)MelodyPage.Store(*setup);   // the melody page changes no definitions
        break;
    default:
        break;
    }
}

void tExSetupParentObject::EditLessonSetup(int exercise)
{
    m_lessonMode = true;
    m_answerInput = ValidAnswerInput(m_settings.Byte(kPsAnswerInput));
    ShowExercisePage(exercise);
}

void tExSetupParentObject::StoreLessonSetup(tExSetupBase& lessonSetup)
{
    StoreCurrentPage();
    // The lesson's own ExerciseID picks the working setup, not m_current; without a match the
    // lesson stays as it was.
    if (tExSetupBase* edited = m_setups->GetSetup(static_cast<int>(lessonSetup.ExerciseID)))
        DataAxs::CopySetup(lessonSetup, *edited);
}

void tExSetupParentObject::LoadLessonSetup(const tTutorLesson* lesson)
{
    const tExSetupBase* source = lesson ? lesson->Setup.get() : nullptr;
    tExSetupBase* edited = source ? m_setups->GetSetup(static_cast<int>(source->ExerciseID)) : nullptr;
    if (!edited) {
        ShowExercisePage(0);
        return;
    }
    DataAxs::CopySetup(*edited, *source);
    ShowExercisePage(static_cast<int>(source->ExerciseID));
}

int tExSetupParentObject::HelpTopic() const
{
    if (m_lessonMode)
        return 0;
    switch (PageKind()) {
    case kPageChord: return kHelpChordPage;
    case kPageRhythm: return kHelpRhythmPage;
    case kPageMelody: return kHelpMelodyPage;
    default: return 0;
    }
}

void tExSetupParentObject::ExerciseChosen(int exercise)
{
    if (m_lessonMode)
        return;
    StoreCurrentPage();
    ShowExercisePage(exercise >= 1 && exercise <= 14 ? exercise : 0);
}

void tExSetupParentObject::RememberAnswerInput()
{
    m_settings.SetByte(kPsAnswerInput, static_cast<std::uint8_t>(m_answerInput));
}

void tExSetupParentObject::SetToneData(const tToneDataV6& source)
{
    m_toneData->Assign(source);
    m_toneDataChanged = false;
}

void tExSetupParentObject::SetAnswerInput(int kind)
{
    m_answerInput = ValidAnswerInput(kind);
    // Updates the page on show; a chord or melody page shown later receives the value through
    // LoadPage.
    if (PageKind() == kPageChord)
        ChordPage.SetAnswerInput(m_answerInput);
    else if (PageKind() == kPageMelody)
        MelodyPage.SetAnswerInput(m_answerInput);
}

bool tExSetupParentObject::InstrumentToolbarVisible() const
{
    return PageKind() == kPageChord || PageKind() == kPageMelody;
}

bool tExSetupParentObject::ShowStructures() const
{
    return m_settings.Byte(kPsChordDetail) != 0 && m_current != kChordProgressions;
}

bool tExSetupParentObject::NewEnabled() const
{
    const int kind = DefinitionKind(m_current);
    const tToneDefinitionList* list = kind ? m_toneData->GetList(kind) : nullptr;
    return list && list->IsCustomizable();
}

int tExSetupParentObject::ChordMenuCaptionId() const
{
    const int index = ChordMenuCaptionIndex(m_current);
    // Three consecutive ids start at 515: exercise 2 has index 0 and gives 515, exercise 8 has
    // index 2 and gives 517. NewCaptionId counts from 520 in the same way.
    return index < 0 ? 0 : 515 + index;
}

int tExSetupParentObject::NewCaptionId() const
{
    const int index = ChordMenuCaptionIndex(m_current);
    return index < 0 ? 0 : 520 + index;
}
