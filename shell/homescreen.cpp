/*
 * Drives the home screen: a list of training modes, the choice among them, and the area or lesson
 * that the begin button starts. Refresh rebuilds the list from the user's mode of work and then
 * selects a mode, which writes the choice back and calls the view's callbacks. Lesson plans are
 * navigated by group and lesson, other modes by exercise area. The user's mode of work keeps the
 * position, and BeginClick reads it from there, so what was last selected is what starts. Courses,
 * classes and the kernel are reached through a services interface, implemented here for the real
 * program.
 */
#include "shell/homescreen.h"

#include "core/classes.h"
#include "core/datafolder.h"
#include "core/globaltexts.h"
#include "courses/lessongroups.h"
#include "courses/standardcourse.h"
#include "courses/titlecache.h"
#include "courses/tutor.h"
#include "courses/tutorlesson.h"
#include "exercises/kernel.h"
#include "exercises/view.h"
#include "platform/langtexts.h"

namespace HomeScreen {

std::string FormatOne(const std::string& format, const std::string& argument)
{
    // Replaces the first "%s" alone and does not scan the argument, so a percent sign in a title
    // stays plain text.
    const std::size_t at = format.find("%s");
    if (at == std::string::npos)
        return format;
    return format.substr(0, at) + argument + format.substr(at + 2);
}

}  // namespace HomeScreen

namespace {

std::string Quoted(const std::string& text)
{
    return "\"" + text + "\"";
}

// The home screen's header of a course: its groups and lessons with their names.
std::unique_ptr<tHomeCourseHeader> HeaderOf(const tFileTutor& course, const std::string& path)
{
    auto header = std::make_unique<tHomeCourseHeader>();
    header->Title = course.Header.GetTitle();
    header->Description = course.Header.Description;
    // Values other than 2 are all taken as grouping 1.
    header->Grouping = course.GetGrouping() == 2 ? 2 : 1;
    header->FileName = path;
    for (int area = 0; area < kTutorAreaCount; ++area) {
        const tTutorGroupList& groups = course.GetGroupList(area);
        for (int g = 0; g < groups.Count(); ++g) {
            const tLessonGroup* group = groups.GetGroup(g);
            if (group == nullptr)
                continue;
            // A group without lessons stays in the header as an empty entry; SelectMode steps over
            // it when it looks for a starting lesson.
            tHomeCourseGroup shown{group->GetName(), {}};
            for (int l = 0; l < group->Count(); ++l)
                if (const tTutorLesson* lesson = group->GetLesson(l))
                    shown.Lessons.push_back({static_cast<std::uint8_t>(lesson->GetExerciseType()), lesson->GetName()});
            header->Areas[area].push_back(std::move(shown));
        }
    }
    return header;
}

// Connects the home screen to the program's globals. The kernel, the class list and the title
// cache may each be absent; the methods test for that and answer with a default, false or an empty
// text.
class tProgramHomeScreenServices final : public IHomeScreenServices {
public:
    explicit tProgramHomeScreenServices(std::function<void(int)> post) : m_post(std::move(post)) {}
    std::string FindStandardCourse(int index) override
    {
        std::string path;
        const std::string language = TalKernel != nullptr ? TalKernel->LanguageName : std::string("English_US");
        return TutorAxs::FindStandardCourse(path, index == 1 ? TutorAxs::kJazzCourse : 0, language) ? path
                                                                                                   : std::string();
    }
    std::unique_ptr<tHomeCourseHeader> ReadCourseHeader(const std::string& path) override
    {
        tFileTutor course;
        // Macros are expanded just for loading; the header keeps the path as it was given.
        if (path.empty() || !course.LoadFromFile(DataAxs::ExpandPathMacros(path)))
            return nullptr;
        return HeaderOf(course, path);
    }
    bool FindClass(std::int32_t classId, std::string& name, std::string& coursePath) override
    {
        const tClassList* classes = ClassList();
        const tClassInfo* info = classes != nullptr ? classes->FindByID(classId) : nullptr;
        if (info == nullptr)
            return false;
        name = info->GetName();
        coursePath = info->GetCoursePath();
        return true;
    }
    std::string CachedCourseTitle(const std::string& path) override
    {
        return ::CourseTitleCache != nullptr ? ::CourseTitleCache->GetTitle(path) : std::string();
    }
    bool OpenCourse(const tHomeCourseHeader& header) override
    {
        // The lesson plan becomes the kernel's course for the current user.
        return TalKernel != nullptr && TalKernel->OpenTutorCourse(Tutor(), header.FileName);
    }
    bool CourseEditorOpen() override { return TalKernel != nullptr && TalKernel->CourseEditorOpen; }
    bool SelectingExercise() override { return TalKernel != nullptr && TalKernel->IsBusy(); }
    void SetAreaActionEnabled(int area, bool enabled) override
    {
        if (TalKernel != nullptr)
            if (IViewAction* action = TalKernel->ExerciseAction(area))
                action->SetEnabled(enabled);
    }
    void PostSelectExercise(int area) override
    {
        if (m_post)
            m_post(area);
    }
    std::string ExerciseDescription(int area) override
    {
        // Areas 1..14 map to texts 5221..5234.
        return area >= 1 && area <= 14 ? LangText(5220 + area) : std::string();
    }

private:
    std::function<void(int)> m_post;
};

}  // namespace

std::unique_ptr<IHomeScreenServices> CreateProgramHomeScreenServices(std::function<void(int)> postSelect)
{
    return std::make_unique<tProgramHomeScreenServices>(std::move(postSelect));
}

// Enabled tests the member Header, since the parameter has been moved from by then. This relies on
// Header being declared before Enabled, because members are initialised in the order of their
// declaration. Only a course without a header is disabled.
tTrainingModeItem::tTrainingModeItem(tExSetupType modeKind, std::unique_ptr<tHomeCourseHeader> header,
                                     std::uint8_t stateKind, std::int32_t key)
    : Header(std::move(header)), Enabled(!(modeKind == ceCourse && !Header)), ModeKind(modeKind),
      StateKind(stateKind), Key(key)
{
}

// Bit n stands for area n. A course with lessons in the first group of areas 3 and 12 gives
// 0x1008. A lesson plan gives 0, as its lessons are picked by group and not by area.
std::uint16_t tTrainingModeItem::GetAreaMask() const
{
    if (!Enabled)
        return 0;
    if (ModeKind != ceCourse)
        return kAllAreasMask;
    if (IsLessonPlan())
        return 0;
    std::uint16_t mask = 0;
    for (int n = 1; n <= 14; ++n) {
        const auto& groups = Header->Areas[n];
        if (!groups.empty() && !groups.front().Lessons.empty())
            mask |= static_cast<std::uint16_t>(1u << n);
    }
    return mask;
}

bool tTrainingModeItem::GetCourse(IHomeScreenServices& services)
{
    if (!IsLessonPlan())
        return false;
    // Opened once per item; after a failed attempt the next call tries again.
    if (!CourseOpen)
        CourseOpen = services.OpenCourse(*Header);
    return CourseOpen;
}

// An index out of range, -1 included, gives null, so callers can pass an unchecked index and test
// the result.
tTrainingModeItem* tTrainingModeList::GetItem(int index) const
{
    if (index < 0 || index >= Count())
        return nullptr;
    return m_items[static_cast<std::size_t>(index)].get();
}

void tTrainingModeList::SelectByKey(std::int32_t key)
{
    // Searches from the end, so the last of several equal keys wins. Without a match CurrentIndex
    // keeps its value.
    for (int i = Count() - 1; i >= 0; --i)
        if (m_items[static_cast<std::size_t>(i)]->Key == key) {
            CurrentIndex = i;
            return;
        }
}

// Order of the list: two standard courses, the user's other course states, free practice, then the
// setup file if there is one. The standard courses are read on the first call and kept; the items
// after them are made anew, so pointers to those must not outlive a rebuild.
void tTrainingModeList::Rebuild(const tCXCurrentMode& mode, IHomeScreenServices& services)
{
    CurrentIndex = -1;
    if (m_items.empty())
        for (int i = 0; i < 2; ++i) {
            const std::string path = services.FindStandardCourse(i);
            auto header = path.empty() ? nullptr : services.ReadCourseHeader(path);
            auto item = std::make_unique<tTrainingModeItem>(ceCourse, std::move(header), static_cast<std::uint8_t>(i), i);
            item->Title = item->Header ? item->Header->Title : LangText(i == 0 ? 5260 : 5261);
            m_items.push_back(std::move(item));
        }
    if (m_items.size() > 2)
        m_items.resize(2);

    // States 0 and 1 are the standard courses above. The key is the state's index k, not the row:
    // if state 2 is skipped, state 3 becomes row 2 with key 3.
    for (int k = 2; k < mode.Count(); ++k) {
        const tCXCourseState* state = mode.GetState(k);
        if (state == nullptr)
            continue;
        const std::string file = state->GetCourseFile();
        auto header = services.ReadCourseHeader(file);
        std::string titleFormat;
        std::string newerPath;
        std::uint8_t extra = 0;
        switch (state->Kind) {
        case 2:
            titleFormat = LangText(4373);
            newerPath = mode.TeacherQueuePath;
            break;
        case 3:
            // An unreadable course of this kind is left out, whereas kinds 2 and 4 still get a
            // row, which the constructor disables.
            if (!header)
                continue;
            titleFormat = LangText(5262);
            extra = 2;
            break;
        case 4: {
            const auto* classState = dynamic_cast<const tCXClassCourseState*>(state);
            std::string name;
            if (classState == nullptr || !services.FindClass(classState->ClassID, name, newerPath))
                continue;
            // The class name is text, never a format.
            titleFormat = name + ": %s";
            break;
        }
        default:
            continue;
        }
        // Marks a next assignment: the queue or class names a path with a file name in it, and
        // that path differs from the course in use.
        if ((state->Kind == 2 || state->Kind == 4) && newerPath != file && !CourseStates::FileNamePart(newerPath).empty())
            extra = 3;
        auto item = std::make_unique<tTrainingModeItem>(ceCourse, std::move(header), state->Kind, k);
        item->ExtraButton = extra;
        if (extra == 3)
            item->NextAssignmentText = LangText(7027) + ": " + services.CachedCourseTitle(newerPath);
        if (item->Header) {
            const std::string quoted = Quoted(item->Header->Title);
            // Cuts the trailing "%s" and appends the title directly. FormatOne would fill the
            // first "%s", which could be part of the class name.
            if (state->Kind == 4)
                item->Title = titleFormat.substr(0, titleFormat.size() - 2) + quoted;
            else
                item->Title = HomeScreen::FormatOne(titleFormat, quoted);
        }
        m_items.push_back(std::move(item));
    }

    if (mode.SetupType == ceCourse) {
        // Must run before the rows with key -1 are added, so that it can match course rows alone.
        SelectByKey(mode.IndexOfCurrent());
        const tTrainingModeItem* found = GetCurrent();
        // If the stored course has no row or its header could not be read, the first standard
        // course is selected.
        if (found == nullptr || found->Key != mode.IndexOfCurrent() || !found->Header)
            CurrentIndex = 0;
    }
    auto free = std::make_unique<tTrainingModeItem>(ceCustomized, nullptr, 0, -1);
    free->Title = LangText(5264);
    m_items.push_back(std::move(free));
    if (mode.SetupType == ceCustomized)
        CurrentIndex = Count() - 1;
    if (!mode.SetupPath.empty()) {
        auto file = std::make_unique<tTrainingModeItem>(ceFile, nullptr, 0, -1);
        file->Title = HomeScreen::FormatOne(LangText(5265), Quoted(CourseStates::FileNamePart(mode.SetupPath)));
        file->ExtraButton = 1;
        m_items.push_back(std::move(file));
        if (mode.SetupType == ceFile)
            CurrentIndex = Count() - 1;
    }
    // Reached when the setup type matched no row, for example a file setup with an empty path. The
    // free practice row is enabled, so the search finds one and the list ends with a valid index.
    if (CurrentIndex == -1)
        for (int i = 0; i < Count(); ++i)
            if (m_items[static_cast<std::size_t>(i)]->Enabled) {
                CurrentIndex = i;
                break;
            }
}

tHomeScreenManager::tHomeScreenManager(IBeginButton& beginButton, IHomeScreenServices& services)
    : m_begin(beginButton), m_services(services)
{
}

void tHomeScreenManager::Refresh()
{
    if (m_mode == nullptr)
        return;
    Modes.Rebuild(*m_mode, m_services);
    // The view gets its rows before SelectMode reports areas or lessons for one of them.
    if (OnModesRebuilt)
        OnModesRebuilt(Modes);
    SelectMode(Modes.CurrentIndex);
}

// Returns true only when the code has changed. Codes below 1 mean nothing is selected, 1..14 an
// exercise area, and larger ones a mode row offset by 100: 102 is row 2. Kind 1 is a course row, 2
// another row, 3 an area.
bool tHomeScreenManager::SetSelection(int code)
{
    if (code == HoverCode)
        return false;
    HoverCode = code;
    if (code < 1) {
        SelectionKind = 0;
    } else if (code > 14) {
        SelectedItem = code - 100;
        const tTrainingModeItem* item = Modes.GetItem(SelectedItem);
        SelectionKind = item != nullptr && item->ModeKind == ceCourse ? 1 : 2;
    } else {
        SelectionKind = 3;
        SelectedArea = static_cast<std::uint8_t>(code);
    }
    return true;
}

std::string tHomeScreenManager::GetInfoTitle() const
{
    switch (SelectionKind) {
    case 1:
    case 2: {
        const tTrainingModeItem* item = Modes.GetItem(SelectedItem);
        return item != nullptr ? item->Title : std::string();
    }
    case 3:
        // The remainder keeps the index within 0..14.
        return GlobalTexts::Tables().ExerciseNames[SelectedArea % 15];
    default:
        return {};
    }
}

std::string tHomeScreenManager::GetInfoText() const
{
    const tTrainingModeItem* item = Modes.GetItem(SelectedItem);
    switch (SelectionKind) {
    case 1:
        // The standard courses (kinds 0 and 1) show the general text even if they have a
        // description, and a description equal to text 6147 counts as none.
        if (item == nullptr || item->StateKind <= 1 || !item->Header || item->Header->Description.empty() ||
            item->Header->Description == LangText(6147))
            return LangText(5270);
        return item->Header->Description;
    case 2:
        return LangText(item != nullptr && item->ModeKind == ceFile ? 5275 : 5274);
    case 3:
        return m_services.ExerciseDescription(SelectedArea);
    default:
        return {};
    }
}

// Makes a row current, stores the choice in the user's mode and brings the view and the begin
// button in line with it. An index without a row just disables the button and leaves the stored
// choice alone.
void tHomeScreenManager::SelectMode(int index)
{
    tTrainingModeItem* item = Modes.GetItem(index);
    if (index < 0 || item == nullptr || m_mode == nullptr) {
        m_begin.SetEnabled(false);
        return;
    }
    Modes.CurrentIndex = index;
    m_mode->SetupType = item->ModeKind;
    // The key is the index of the course state, so this makes that state current before its
    // position is read below.
    if (item->ModeKind == ceCourse)
        m_mode->SelectStateByIndex(item->Key);
    const std::uint16_t mask = item->GetAreaMask();
    // A lesson plan's mask is 0, so this loop switches all 14 area actions off for it.
    for (int n = 1; n <= 14; ++n)
        m_services.SetAreaActionEnabled(n, (mask >> n) & 1u);
    if (item->IsLessonPlan()) {
        (void)item->GetCourse(m_services);
        int group = 0;
        int lesson = 0;
        if (const tCXCourseState* state = m_mode->CurrentOrFirst()) {
            group = state->Progress[0].first;
            lesson = state->Progress[0].second;
        }
        // The stored position may not exist in this course, so it is checked against the header
        // before use. If no group has lessons, both numbers stay -1.
        if (!PositionValid(*item, group, lesson)) {
            // The first non-empty group, lesson 0.
            group = -1;
            lesson = -1;
            const auto& groups = item->Header->Areas[0];
            for (std::size_t g = 0; g < groups.size(); ++g)
                if (!groups[g].Lessons.empty()) {
                    group = static_cast<int>(g);
                    lesson = 0;
                    break;
                }
        }
        if (OnGroups)
            OnGroups(group, lesson);
        if (OnLessons)
            OnLessons(group, lesson);
        // A negative group would tell SelectLesson to take the group from the state, so 0 is
        // passed instead; lesson -1 still makes the position invalid.
        SelectLesson(group < 0 ? 0 : group, lesson);
        // Must follow SelectLesson, which sets the button from the position alone; here an open
        // course editor counts as well.
        m_begin.SetEnabled(lesson >= 0 && PositionValid(*item, group, lesson) && !m_services.CourseEditorOpen());
        return;
    }
    const int area = GetDefaultArea();
    if (OnAreas)
        OnAreas(mask, area);
    m_begin.SetEnabled(area != 0);
}

// Prefers the stored exercise if the current mode offers it, else takes the lowest area offered,
// or 0 if there is none. With mask 0x1008 a stored 12 is kept, while a stored 5 gives 3. Nothing
// is written back.
int tHomeScreenManager::GetDefaultArea() const
{
    const tTrainingModeItem* item = Modes.GetCurrent();
    if (item == nullptr || m_mode == nullptr)
        return 0;
    const std::uint16_t mask = item->GetAreaMask();
    const int stored = m_mode->GetCurrentExercise();
    if (stored >= 1 && stored <= 14 && ((mask >> stored) & 1u))
        return stored;
    for (int n = 1; n <= 14; ++n)
        if ((mask >> n) & 1u)
            return n;
    return 0;
}

void tHomeScreenManager::SelectArea(int area)
{
    // In a lesson plan the area follows from the chosen lesson, so a direct choice is ignored.
    const tTrainingModeItem* item = Modes.GetCurrent();
    if (m_mode == nullptr || (item != nullptr && item->IsLessonPlan()))
        return;
    if (area >= 1 && area <= 14)
        m_mode->SetCurrentExercise(static_cast<tExerciseID>(area));
    m_begin.SetEnabled(area >= 1 && area <= 14 && !m_services.CourseEditorOpen());
}

bool tHomeScreenManager::PositionValid(const tTrainingModeItem& item, int group, int lesson) const
{
    if (!item.Header)
        return false;
    // Lesson plans keep their groups under area 0. With three lessons in a group, lessons 0..2 are
    // valid; -1 fails the lower bound.
    const auto& groups = item.Header->Areas[0];
    return group >= 0 && group < static_cast<int>(groups.size()) && lesson >= 0 &&
           lesson < static_cast<int>(groups[static_cast<std::size_t>(group)].Lessons.size());
}

// Stores a lesson position, reports its description and sets the begin button. A negative group
// means "the state's current group" and suppresses OnLessons. An invalid position is not stored;
// it clears the description and disables the button.
void tHomeScreenManager::SelectLesson(int group, int lesson)
{
    const tTrainingModeItem* item = Modes.GetCurrent();
    if (item == nullptr || !item->IsLessonPlan() || m_mode == nullptr)
        return;
    tCXCourseState* state = m_mode->CurrentOrFirst();
    const bool fromState = group < 0;
    // The group is the low 16 bits of the position: 0x00030002 gives group 2.
    if (fromState)
        group = state != nullptr ? static_cast<int>(state->GetCurrentPosition() & 0xFFFFu) : 0;
    const bool valid = PositionValid(*item, group, lesson);
    if (valid && state != nullptr)
        state->SetPosition(static_cast<std::uint16_t>(group), static_cast<std::uint16_t>(lesson), true);
    if (!fromState && OnLessons)
        OnLessons(group, lesson);
    std::string info;
    if (valid) {
        const tHomeCourseLesson& l =
            item->Header->Areas[0][static_cast<std::size_t>(group)].Lessons[static_cast<std::size_t>(lesson)];
        info = GlobalTexts::Tables().ExerciseNames[l.Area % 15] + ": " + l.Name;
    }
    if (OnLessonInfo)
        OnLessonInfo(info);
    m_begin.SetEnabled(valid);
}

void tHomeScreenManager::BeginClick()
{
    // A click while an exercise is still being selected is dropped, so one selection does not
    // start on top of another.
    if (m_services.SelectingExercise() || m_mode == nullptr)
        return;
    int area = 0;
    const tTrainingModeItem* item = Modes.GetCurrent();
    if (item != nullptr && item->IsLessonPlan()) {
        const tCXCourseState* state = m_mode->CurrentOrFirst();
        // Without a state both numbers are -1, PositionValid fails, area stays 0 and nothing is
        // posted.
        const int group = state != nullptr ? state->Progress[0].first : -1;
        const int lesson = state != nullptr ? state->Progress[0].second : -1;
        if (PositionValid(*item, group, lesson))
            area = item->Header->Areas[0][static_cast<std::size_t>(group)].Lessons[static_cast<std::size_t>(lesson)].Area;
    } else {
        // The area the list shows: the stored one, or the mode's first when
        // none is stored yet (a course chosen for the first time).
        area = GetDefaultArea();
    }
    if (area >= 1 && area <= 14)
        m_services.PostSelectExercise(area);
}
