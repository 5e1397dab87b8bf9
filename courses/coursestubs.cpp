/*
 * Holds the open course in memory and finds the lesson the user is at. Loading reads a file into
 * temporary lists, then flattens their groups into one vector and takes over the definitions and
 * song database. A position is stored per area and resolved against that vector to give the
 * current lesson. The one shared course is built on first use, while the dialog answers and the
 * standard course path are file-level values that setters replace.
 */
#include "courses/coursestubs.h"

#include "core/setups/exsetups.h"
#include "courses/tutorfile.h"
#include "music/tonedata.h"

tTutorLesson::tTutorLesson() = default;

// Exercise keeps the area because GetExerciseType falls back on it when there is no setup.
tTutorLesson::tTutorLesson(int area, int groupNumber)
    : GroupNumber(static_cast<std::int16_t>(groupNumber)), Setup(DataAxs::CreateExSetupForExercise(area)),
      Exercise(static_cast<std::uint8_t>(area))
{
}

void tTutorLesson::Assign(const tTutorLesson& source)
{
    if (&source == this)
        return;
    Name = source.Name;
    HighScorePoints = source.HighScorePoints;
    PassScore = source.PassScore;
    GradingScale = source.GradingScale;
    RequiredCount = source.RequiredCount;
    ExtraCount = source.ExtraCount;
    GotoLesson = source.GotoLesson;
    Flags = source.Flags;
    IntroText = source.IntroText;
    // Setup contents are copied only when both lessons have a setup; otherwise this lesson's setup
    // stays as it is. Exercise and IndexInGroup are not copied either way.
    if (Setup && source.Setup)
        Setup->Assign(*source.Setup);
    GroupNumber = source.GroupNumber;
}

int tTutorLesson::GetExerciseType() const { return Setup ? static_cast<int>(Setup->ExerciseID) : Exercise; }

std::string tTutorLesson::GetName() const
{
    if (!Name.empty() || !Setup)
        return Name;
    return Setup->GetDescription();
}

std::string tTutorLesson::GetIntroText() const
{
    if (!IntroText.empty()) {
        // Exercise type 1 joins both texts with a blank line between; other types show the
        // lesson's own text alone.
        if (GetExerciseType() == 1 && Setup)
            return IntroText + "<br><br>" + Setup->GetHtmlDescription();
        return IntroText;
    }
    return Setup && Setup->HasHtmlDescription() ? Setup->GetHtmlDescription() : std::string();
}

void tTutorLesson::SetFlag(int bit, bool on)
{
    if (bit < 0 || bit > 15)
        return;
    // Clearing bit 2 of Flags 5 uses mask 4 and leaves 1.
    const auto mask = static_cast<std::uint16_t>(1u << bit);
    Flags = static_cast<std::uint16_t>(on ? Flags | mask : Flags & ~mask);
}

tTutorLesson::~tTutorLesson() = default;

// --- tFileTutor ---

tFileTutor::tFileTutor() = default;

tFileTutor::~tFileTutor() = default;

namespace {

// The lists of a read course as the engine's groups: by area, 1 to 14 in
// order, or the lesson plan's list. The lesson objects move over.
void TakeGroups(tTutorGroupLists& lists, std::vector<tTutorGroup>& groups)
{
    const auto take = [&](tTutorGroupList& list) {
        for (int g = 0; g < list.Count(); ++g) {
            tLessonGroup& source = *list.GetGroup(g);
            tTutorGroup group;
            group.Name = source.GetName();
            group.Area = source.Area;
            group.Lessons = source.TakeLessons();
            groups.push_back(std::move(group));
        }
    };
    if (lists.Grouping == 2) {
        take(lists.Lists[0]);
        return;
    }
    // Groups are appended list by list from area 1; list 0 is not read in this grouping.
    for (int area = 1; area < kTutorAreaCount; ++area)
        take(lists.Lists[static_cast<std::size_t>(area)]);
}

}  // namespace

bool tFileTutor::LoadFromFile(const std::string& fileName)
{
    // Clearing first means a failed read leaves an empty course. Clear keeps PreparedFile, Prepare
    // and Grouping, so the test below still works after it.
    Clear();
    if (!PreparedFile.empty() && fileName == PreparedFile && Prepare) {
        Prepare(*this);
        FileName = fileName;
        return true;
    }
    // The file is read into locals, and the members take them over only after success.
    tTutorHeaderV6 header;
    tTutorGroupLists lists;
    std::unique_ptr<tToneDataV6> definitions;
    std::unique_ptr<tStreamSongDatabase> songs;
    const tTutorFileParts parts{header, lists, definitions, songs, this == &Tutor()};
    if (!TutorFile::LoadFromFile(fileName, parts))
        return false;
    Header = header;
    // An unset grouping of 0 becomes 1 here, since only 2 means a lesson plan.
    Grouping = lists.Grouping == 2 ? 2 : 1;
    TakeGroups(lists, Groups);
    FileName = header.FileName;
    m_ownDefinitions = std::move(definitions);
    HasOwnDefinitions = m_ownDefinitions != nullptr;
    // Plain pointer to the object that m_ownDefinitions keeps alive; Clear resets both together.
    Definitions = m_ownDefinitions.get();
    m_songs = std::move(songs);
    return true;
}

void tFileTutor::Clear()
{
    Header = {};
    Groups.clear();
    FileName.clear();
    HasOwnDefinitions = false;
    Definitions = nullptr;
    m_ownDefinitions.reset();
    m_songs.reset();
    CurrentArea = 0;
    Position = {};
}

bool tFileTutor::IsEmpty() const
{
    // Groups may exist without lessons; such a course still counts as empty.
    for (const tTutorGroup& group : Groups)
        if (!group.Lessons.empty())
            return false;
    return true;
}

bool tFileTutor::AreaHasLessons(int area) const
{
    for (const tTutorGroup& group : Groups)
        if (group.Area == area && !group.Lessons.empty())
            return true;
    return false;
}

// The outputs can be written even when the result is false. With grouping 1 the stored group
// number counts just the area's groups: for group areas 1, 1, 4, 4 and Position[4] = (1, 2), the
// second match is index 3, valid when that group has at least three lessons. With a lesson plan
// the stored number indexes Groups directly.
bool tFileTutor::ResolveLessonPosition(int area, int& group, int& lesson) const
{
    if (area < 0 || area >= static_cast<int>(Position.size()))
        return false;
    group = Position[static_cast<std::size_t>(area)].first;
    lesson = Position[static_cast<std::size_t>(area)].second;
    if (Grouping == 1) {
        // The position counts within the area's groups.
        int seen = 0;
        for (int g = 0; g < static_cast<int>(Groups.size()); ++g) {
            if (Groups[static_cast<std::size_t>(g)].Area != area)
                continue;
            if (seen++ == group) {
                group = g;
                return lesson >= 0 && lesson < static_cast<int>(Groups[static_cast<std::size_t>(g)].Lessons.size());
            }
        }
        return false;
    }
    return group >= 0 && group < static_cast<int>(Groups.size()) && lesson >= 0
           && lesson < static_cast<int>(Groups[static_cast<std::size_t>(group)].Lessons.size());
}

tTutorLesson* tFileTutor::GetCurrentLesson(int area)
{
    int group = 0;
    int lesson = 0;
    if (!ResolveLessonPosition(area, group, lesson))
        return nullptr;
    // The lesson stays owned by Groups, so the pointer must not be kept across Clear or
    // LoadFromFile.
    return Groups[static_cast<std::size_t>(group)].Lessons[static_cast<std::size_t>(lesson)].get();
}

tFileTutor& Tutor()
{
    static tFileTutor tutor;
    return tutor;
}

namespace {
std::string g_standardCourse;
// An empty function stands for the default answer; calling it would throw, hence the test before
// each call.
std::function<bool()> g_introAnswer;
std::function<bool()> g_endAnswer;
bool g_closeEditorAnswer = true;
}  // namespace

std::string TutorAxs::FindStandardCourse(const std::string& language)
{
    (void)language;
    return g_standardCourse;
}

void TutorAxs::SetStandardCourse(const std::string& path) { g_standardCourse = path; }

bool TutorDialogs::ShowIntro() { return g_introAnswer ? g_introAnswer() : true; }

bool TutorDialogs::ShowEndOfLesson(int averageScore, int exercise)
{
    (void)averageScore;
    (void)exercise;
    return g_endAnswer ? g_endAnswer() : false;
}

void TutorDialogs::SetIntroAnswer(std::function<bool()> answer) { g_introAnswer = std::move(answer); }

void TutorDialogs::SetEndOfLessonAnswer(std::function<bool()> answer) { g_endAnswer = std::move(answer); }

bool TutorDialogs::CloseCourseEditor() { return g_closeEditorAnswer; }

void TutorDialogs::SetCloseCourseEditorAnswer(bool answer) { g_closeEditorAnswer = answer; }
