/*
 * Decides which training results are shown, by period, area and course, and remembers the choice
 * in the program settings. One shared filter object turns a period kind into a date range; the
 * filtered list either points at it or holds a copy, and draws results from a source list, where a
 * better attempt at a lesson takes the place of a weaker one. The statistics filter works on the
 * same settings keys: its constructor reads them, its destructor writes them back, and its setters
 * report real changes through one callback. Both filters take today's date from one replaceable
 * source, so a fixed day applies to both.
 */
#include "core/resultfilters.h"

#include <algorithm>
#include <cmath>

#include "core/datelocale.h"
#include "core/programsettings.h"
#include "core/settingsaccess.h"
#include "core/userstore.h"
#include "platform/langtexts.h"

namespace {

std::function<double()>& TodaySource()
{
    static std::function<double()> source = [] { return std::trunc(DateLocale::Now()); };
    return source;
}

// Indexed by period kinds 0 to 4. The dates below are day counts whose fraction is the time of
// day: 2 is 1 January 1900 and 36526 is 1 January 2000.
constexpr int kPeriodDays[5] = {1, 3, 7, 14, 30};
constexpr double kFirstOf1900 = 2.0;
constexpr double kFirstOf2000 = 36526.0;

std::string StoredCourseName()
{
    return ProgramSettingsRec.Text(kPsStatFilterCourseName, kPsStatFilterCourseNameHigh);
}

}  // namespace

namespace DataAxs {

// Cut to whole days once more, so that an installed day with a time of day still compares as a
// date.
double ResultFilterToday() { return std::trunc(TodaySource()()); }

// Keeps the source that was in force, so nested scopes must end in reverse order for the outermost
// to bring the real clock back.
ScopedResultFilterToday::ScopedResultFilterToday(double today) : m_previous(TodaySource())
{
    TodaySource() = [today] { return today; };
}

ScopedResultFilterToday::~ScopedResultFilterToday() { TodaySource() = m_previous; }

}  // namespace DataAxs

// ---- tResultFilter ----

void tResultFilter::SetPeriod(std::uint8_t kind)
{
    // The kind may come straight from a stored byte; without this an unknown value would fall into
    // the custom branch below.
    if (kind >= 7)
        kind = 5;
    PeriodKind = kind;
    const double today = DataAxs::ResultFilterToday();
    if (kind <= 4) {
        DateTo = today;
        // With today 45000 and kind 2 the range is 44993 to 45000. AddFiltered counts both end
        // days in full.
        DateFrom = today - kPeriodDays[kind];
    } else if (kind == 5) {
        DateTo = today;
        DateFrom = kFirstOf1900;
    } else {
        // Copied at the time of the call: a later change of CustomFrom or CustomTo takes effect
        // after another SetPeriod(6).
        DateFrom = CustomFrom;
        DateTo = CustomTo;
    }
}

void tResultFilter::LoadDefaults()
{
    CustomFrom = ProgramSettingsRec.Double(kPsStatFilterStartDate);
    // A stored end of 0 or less means today (today itself is stored as -1).
    const double storedTo = ProgramSettingsRec.Double(kPsStatFilterEndDate);
    CustomTo = storedTo > 0 ? storedTo : DataAxs::ResultFilterToday();
    // Must follow the two custom dates, which SetPeriod copies for kind 6.
    SetPeriod(ProgramSettingsRec.Byte(kPsStatFilterPeriod));
    // The area is not among the stored values, so loading goes back to all areas.
    ExerciseType = 0;
    CourseType = ProgramSettingsRec.Byte(kPsStatFilterCourseType);
    CourseName = StoredCourseName();
    ShowAllAttempts = ProgramSettingsRec.Byte(kPsStatFilterBestOnly) == 0;
}

void tResultFilter::SaveAsDefaults() const
{
    ProgramSettingsRec.SetDouble(kPsStatFilterStartDate, CustomFrom);
    // An end of today is kept as today, so that tomorrow's filter ends tomorrow.
    DataAxs::SetStatFilterEndDate(ProgramSettingsRec, CustomTo);
    // A custom period is remembered as all time. Its two dates are stored all the same and come
    // back in CustomFrom and CustomTo.
    ProgramSettingsRec.SetByte(kPsStatFilterPeriod, PeriodKind == 6 ? 5 : PeriodKind);
    ProgramSettingsRec.SetByte(kPsStatFilterCourseType, CourseType);
    ProgramSettingsRec.SetText(kPsStatFilterCourseName, kPsStatFilterCourseNameHigh, CourseName);
    ProgramSettingsRec.SetByte(kPsStatFilterBestOnly, ShowAllAttempts ? 0 : 1);
}

// Until LoadDefaults or SetPeriod has run, both dates are 0 and the filter matches no present-day
// result.
tResultFilter& ResultFilter()
{
    static tResultFilter filter;
    return filter;
}

// ---- tResultFilterList ----

tResultFilterList::tResultFilterList(bool ownFilter)
{
    if (ownFilter) {
        // A snapshot: later changes of the shared filter do not reach this list, nor its changes
        // the shared one.
        m_own = std::make_unique<tResultFilter>(ResultFilter());
        m_filter = m_own.get();
    } else {
        m_filter = &ResultFilter();
    }
    SetSorted(true);
    EarliestDay = DataAxs::ResultFilterToday();
}

void tResultFilterList::Clear()
{
    tResultMemoryList::Clear();
    CourseTitles.clear();
    EarliestDay = DataAxs::ResultFilterToday();
}

void tResultFilterList::AddCourseTitle(const std::string& title)
{
    // A linear search keeps the titles in the order they were first met.
    if (std::find(CourseTitles.begin(), CourseTitles.end(), title) == CourseTitles.end())
        CourseTitles.push_back(title);
}

// Finds the entry that stands for the same exercise: same area, and for lesson results the same
// number, group and course title, otherwise the same lesson title. It relies on AddFiltered
// keeping one entry per group.
int tResultFilterList::FindGroupEntry(const tResultInfo& r) const
{
    const tFileResultV6& h = r.Header;
    for (int i = 0; i < Count(); ++i) {
        const tFileResultV6& e = GetResult(i)->Header;
        if (e.ExerciseType != h.ExerciseType)
            continue;
        const bool same = r.HasLesson()
                            ? e.LessonNumber == h.LessonNumber && e.LessonGroup == h.LessonGroup
                                  && DataAxs::GetResultCourseTitle(e) == DataAxs::GetResultCourseTitle(h)
                            : DataAxs::GetResultLessonTitle(e) == DataAxs::GetResultLessonTitle(h);
        if (same)
            return i;
    }
    return -1;
}

void tResultFilterList::AddFiltered(const tResultMemoryList& source)
{
    // Runs before source is read, so source must be a different list.
    Clear();
    const tResultFilter& f = *m_filter;
    const double from = std::trunc(f.DateFrom);
    // The end day counts in full: a DateTo of 45000 lets 45000.99 pass and stops 45001.0.
    const double toExclusive = std::trunc(f.DateTo) + 1;
    const std::string customized = LangText(DataAxs::kTxtCustomizedSetup);
    for (int i = 0; i < source.Count(); ++i) {
        const tResultPtr& r = source.GetResult(i);
        const tFileResultV6& h = r->Header;
        bool pass = from <= h.StartTime && h.StartTime < toExclusive && (f.ExerciseType == 0 || h.ExerciseType == f.ExerciseType);
        // Collected before the course test below, so the titles also name courses that the present
        // course choice hides.
        if (pass && r->HasLesson())
            AddCourseTitle(DataAxs::GetResultCourseTitle(h));
        // Type 3 with an empty course name lets nothing pass.
        if (f.CourseType == 1)
            pass = pass && !r->HasLesson();
        else if (f.CourseType == 2)
            pass = pass && r->HasLesson();
        else if (f.CourseType == 3)
            pass = pass && !f.CourseName.empty() && DataAxs::GetResultCourseTitle(h) == f.CourseName;
        // The count sits in the result object shared with source, not in this list, so each run
        // has to start it afresh or earlier runs would add up.
        r->Attempts = 1;
        if (pass && !f.ShowAllAttempts && DataAxs::GetResultLessonTitle(h) != customized) {
            const int at = FindGroupEntry(*r);
            if (at >= 0) {
                const tResultPtr e = GetResult(at);
                // An attempt replaces the held one when it is complete and strictly better. With
                // 20 lesson questions, 15 asked at 100 percent merely raises the held entry's
                // count; an equal score keeps the held entry too.
                const bool counts = h.LessonQuestions == 0 || h.Asked >= h.LessonQuestions;
                const int mine = DataAxs::ResultScorePercent(h.ExerciseType, h.Score, h.Asked);
                const int theirs = DataAxs::ResultScorePercent(e->Header.ExerciseType, e->Header.Score, e->Header.Asked);
                if (counts && mine > theirs) {
                    // The better attempt takes over the count: replacing an entry with 3 attempts
                    // gives 4.
                    r->Attempts = static_cast<std::uint16_t>(e->Attempts + 1);
                    Delete(at);
                } else {
                    pass = false;
                    ++e->Attempts;
                }
            }
        }
        if (pass) {
            AddResult(r);
            EarliestDay = std::min(EarliestDay, std::trunc(h.StartTime));
        }
    }
}

// ---- tResultFilters ----

tResultFilters::tResultFilters()
{
    // The fields are set directly, so nothing is reported; Period is not stored and starts at 0.
    BestAttemptOnly = ProgramSettingsRec.Byte(kPsStatFilterBestOnly) != 0;
    DateFrom = ProgramSettingsRec.Double(kPsStatFilterStartDate);
    DateTo = DataAxs::GetStatFilterEndDate(ProgramSettingsRec);   // -1 stands for today
    CourseName = StoredCourseName();
    CourseType = ProgramSettingsRec.Byte(kPsStatFilterCourseType);
    UserSelection = ProgramSettingsRec.Word(kPsStatFilterUserSelector);
}

tResultFilters::~tResultFilters()
{
    // Several filters may write the same keys, and the last one destroyed wins. Clear
    // SaveOnDestroy on a filter that must leave the settings alone.
    if (!SaveOnDestroy)
        return;
    ProgramSettingsRec.SetByte(kPsStatFilterBestOnly, BestAttemptOnly ? 1 : 0);
    ProgramSettingsRec.SetDouble(kPsStatFilterStartDate, DateFrom);
    DataAxs::SetStatFilterEndDate(ProgramSettingsRec, DateTo);
    ProgramSettingsRec.SetText(kPsStatFilterCourseName, kPsStatFilterCourseNameHigh, CourseName);
    // Clamped before narrowing: 256 is stored as 3 instead of wrapping to 0.
    ProgramSettingsRec.SetByte(kPsStatFilterCourseType, static_cast<std::uint8_t>(std::clamp(CourseType, 0, 3)));
    ProgramSettingsRec.SetWord(kPsStatFilterUserSelector, static_cast<std::uint16_t>(UserSelection));
}

// Bypasses the setters so that the whole copy is reported once. Callback and update count remain
// the target's own.
void tResultFilters::Assign(const tResultFilters& other)
{
    ExerciseMode = other.ExerciseMode;
    BestAttemptOnly = other.BestAttemptOnly;
    SingleExercise = other.SingleExercise;
    DateFrom = other.DateFrom;
    DateTo = other.DateTo;
    ExerciseFlags = other.ExerciseFlags;
    FilterGroup = other.FilterGroup;
    Period = other.Period;
    CourseName = other.CourseName;
    CourseType = other.CourseType;
    SingleUserId = other.SingleUserId;
    UserSelection = other.UserSelection;
    ExtraFlag = other.ExtraFlag;
    SaveOnDestroy = other.SaveOnDestroy;
    Changed();
}

// Closes one BeginUpdate; with nested pairs the outermost one reports. It reports even when no
// value changed in between.
void tResultFilters::EndUpdate()
{
    if (m_updating > 0)
        --m_updating;
    Changed();
}

void tResultFilters::Changed()
{
    // The callback may use setters itself: their values are stored, but m_inChange stops a nested
    // call and so an endless recursion.
    if (m_updating > 0 || m_inChange || !OnChange)
        return;
    m_inChange = true;
    OnChange(*this);
    m_inChange = false;
}

namespace {
// Tells whether the value really changed, so that setting the same value again stays silent.
template <typename T>
bool Store(T& field, const T& value)
{
    if (field == value)
        return false;
    field = value;
    return true;
}
}  // namespace

void tResultFilters::SetExerciseMode(std::int32_t value) { if (Store(ExerciseMode, value)) Changed(); }
// The field holds the opposite sense: showing all attempts means BestAttemptOnly is false.
void tResultFilters::SetShowAllAttempts(bool value) { if (Store(BestAttemptOnly, !value)) Changed(); }
void tResultFilters::SetFilterGroup(std::int32_t value) { if (Store(FilterGroup, value)) Changed(); }
void tResultFilters::SetPeriod(std::int16_t value) { if (Store(Period, value)) Changed(); }
void tResultFilters::SetCourseName(const std::string& value) { if (Store(CourseName, value)) Changed(); }
void tResultFilters::SetCourseType(std::int32_t value) { if (Store(CourseType, value)) Changed(); }
void tResultFilters::SetUserSelection(std::int32_t value) { if (Store(UserSelection, value)) Changed(); }

void tResultFilters::SetExerciseSelected(int area, bool on)
{
    if (area < 1 || area > kExerciseCount)
        return;
    if (Store(ExerciseFlags[static_cast<std::size_t>(area - 1)], on))
        Changed();
}

// Class ids and other user selections share UserSelection; ids from 10000 up are ignored here, and
// GetClassID reports such a selection as 0.
void tResultFilters::SetClassID(std::int32_t id)
{
    if (id < 10000)
        SetUserSelection(id);
}

void tResultFilters::SetSingleExercise(std::int32_t n)
{
    if (n == SingleExercise)
        return;
    // Replaces any multiple selection: 4 leaves just the flag at index 3 set, with mode 2, while 0
    // clears every flag and gives mode 1.
    SingleExercise = n;
    ExerciseFlags.fill(false);
    if (n >= 1 && n <= kExerciseCount)
        ExerciseFlags[static_cast<std::size_t>(n - 1)] = true;
    ExerciseMode = n == 0 ? 1 : 2;
    Changed();
}

void tResultFilters::SetDateFrom(double date)
{
    if (date == DateFrom)
        return;
    // Read before Period becomes 6, while the end still follows the old period. With today 45000
    // and Period 1, a new start of 44990 gives 44990 to 45000; a start of 45010 pulls the end
    // along to 45010.
    const double end = GetDateTo();
    DateFrom = date;
    DateTo = std::max(end, date);
    Period = 6;
    Changed();
}

void tResultFilters::SetDateTo(double date)
{
    if (date == DateTo)
        return;
    // The mirror case: with today 45000 and Period 2 the start is 44993, so a new end of 44990
    // moves the start back to 44990.
    const double start = GetDateFrom();
    DateTo = date;
    DateFrom = std::min(start, date);
    Period = 6;
    Changed();
}

void tResultFilters::SetSingleUser(int index)
{
    const tUserFileList* store = UserFileList();
    const tUserInfo* user = store && index >= 0 && index < store->Count() ? store->GetUser(index) : nullptr;
    // The id is kept rather than the index, so the choice survives a reordering of the user store.
    // No change is reported.
    SingleUserId = user ? user->userID : -1;
}

bool tResultFilters::IsExerciseSelected(int area) const
{
    return area >= 1 && area <= kExerciseCount && ExerciseFlags[static_cast<std::size_t>(area - 1)];
}

bool tResultFilters::HasExerciseSelection() const
{
    return std::any_of(ExerciseFlags.begin(), ExerciseFlags.end(), [](bool b) { return b; });
}

int tResultFilters::GetSingleUserIndex() const
{
    const tUserFileList* store = UserFileList();
    if (!store)
        return -1;
    for (int i = 0; i < store->Count(); ++i)
        if (store->GetUser(i) && store->GetUser(i)->userID == SingleUserId)
            return i;
    return -1;
}

double tResultFilters::GetDateFrom() const
{
    const double today = DataAxs::ResultFilterToday();
    if (Period >= 0 && Period <= 4)
        return today - kPeriodDays[Period];
    if (Period == 6)
        return DateFrom;
    // Reached for all time and any other period value: StartDate counts unless its whole part is
    // 0.
    return std::trunc(StartDate) == 0 ? kFirstOf2000 : StartDate;
}

double tResultFilters::GetDateTo() const { return Period == 6 ? DateTo : DataAxs::ResultFilterToday(); }
