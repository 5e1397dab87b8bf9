/*
 * Turns a course into an editable plain text on the clipboard and takes such a text back into the
 * same course. Export walks the areas, modules and lessons in order and writes a numbered tag
 * before each title, so that positions can be checked on the way back. Import parses into a
 * separate tCourseText, compares its shape with the course, asks the user, and only then lets
 * Apply overwrite names and texts. Custom chord and scale names travel in the same text but are
 * stored through the exercise setup window.
 */
#include "courses/coursetextio.h"

#include <exception>

#include "core/dialoghelpers.h"
#include "music/tonedata.h"
#include "platform/format.h"
#include "platform/langtexts.h"

namespace {

constexpr int kTxtNoCourseText = 6162;
constexpr int kTxtStructureDiffers = 6163;
constexpr int kTxtLessonOutOfSequence = 6165;
constexpr int kTxtConfirmImport = 6167;
constexpr int kChordKind = 3;
constexpr int kScaleKind = 6;
const std::string kStars(31, '*');

// Picks the message by how far the parser got: a negative errorGroup means no course text was
// recognised, a negative errorLesson means a module is at fault, otherwise a lesson is. Indexes
// are zero-based, so errorGroup 1 reads "Module 2 out of sequence". The result is false in each
// case, so the caller can return it directly.
bool ReportParseFailure(const tTutorGroupLists& groups, std::int32_t errorGroup, std::int32_t errorLesson,
                        std::uint8_t errorArea)
{
    std::string message;
    if (errorGroup < 0) {
        message = LangText(kTxtNoCourseText);
    } else if (errorLesson < 0) {
        message = SafeFormat("Module %d out of sequence", {errorGroup + 1});
    } else {
        // The reported position comes from the pasted text and may not exist in the course. An
        // unknown area or module gives an empty name in the message instead of a null dereference.
        const tLessonGroup* group =
            errorArea < kTutorAreaCount ? groups.GetGroupList(errorArea).GetGroup(errorGroup) : nullptr;
        message = SafeFormat(LangText(kTxtLessonOutOfSequence), {errorLesson + 1, group ? group->GetName() : ""});
    }
    DialogHelpers::ShowInfoMessage(message, "");
    return false;
}

// The areas and groups whose shape differs from the course, as the box lists them.
std::string Mismatches(const tCourseText& text, const tTutorGroupLists& groups,
                       const tTutorGroupLists::tAreaNames& areaNames)
{
    std::string list;
    for (int area = 0; area < kTutorAreaCount; ++area) {
        const auto a = static_cast<std::size_t>(area);
        const tTutorGroupList& course = groups.GetGroupList(area);
        // Module counts are compared first. When they differ, only the area is listed and its
        // modules are skipped, since the loop below indexes the text by the course's module
        // numbers.
        if (static_cast<int>(text.LessonNames[a].size()) != course.Count()
            || static_cast<int>(text.LessonTexts[a].size()) != course.Count()) {
            list += areaNames[a] + ", ";
            continue;
        }
        for (int g = 0; g < course.Count(); ++g)
            if (static_cast<int>(text.LessonNames[a][static_cast<std::size_t>(g)].size()) != course.GetGroup(g)->Count())
                list += areaNames[a] + ":" + course.GetGroup(g)->GetName() + ", ";
    }
    // Cuts the trailing ", ". The guard matters because size() is unsigned and would wrap around
    // for an empty list.
    if (!list.empty())
        list.resize(list.size() - 2);
    return list;
}

// Walks the course's own modules and lessons, not the text's, so nothing is added or removed. It
// indexes the lesson entries directly and therefore must run only after Mismatches has returned an
// empty list.
void Apply(const tCourseText& text, tTutorHeaderV6& header, tTutorGroupLists& groups)
{
    header.Title = text.Title;
    header.Description = text.Description;
    for (int area = 0; area < kTutorAreaCount; ++area) {
        const auto a = static_cast<std::size_t>(area);
        tTutorGroupList& list = groups.GetGroupList(area);
        for (int g = 0; g < list.Count(); ++g) {
            const auto gi = static_cast<std::size_t>(g);
            tLessonGroup& group = *list.GetGroup(g);
            // Module names have no part in the shape check, so a module for which the text holds
            // no name keeps its present one.
            if (gi < text.GroupNames[a].size())
                group.Name = text.GroupNames[a][gi];
            for (int l = 0; l < group.Count(); ++l) {
                const auto li = static_cast<std::size_t>(l);
                group.GetLesson(l)->Name = text.LessonNames[a][gi][li];
                group.GetLesson(l)->IntroText = text.LessonTexts[a][gi][li];
            }
        }
    }
}

}  // namespace

std::vector<std::string> CourseTextIO::ExportLines(const tTutorHeaderV6& header, const tTutorGroupLists& groups,
                                                   const tToneDataV6& activeDefinitions,
                                                   const tTutorGroupLists::tAreaNames& areaNames,
                                                   const std::string& locale)
{
    std::vector<std::string> lines = {kStars, "[****] " + header.GetTitle(), kStars, header.Description, ""};
    const std::string chords = activeDefinitions.GetList(kChordKind)->GetCustomNamesText();
    const std::string scales = activeDefinitions.GetList(kScaleKind)->GetCustomNamesText();
    // The block of custom names, with its star line and closing blank line, appears only if at
    // least one of the two lists has names.
    if (!chords.empty() || !scales.empty()) {
        lines.push_back(kStars);
        for (const std::string* names : {&chords, &scales})
            if (!names->empty())
                lines.push_back(*names);
        lines.emplace_back();
    }
    for (int area = 0; area < kTutorAreaCount; ++area) {
        const tTutorGroupList& list = groups.GetGroupList(area);
        if (list.Count() == 0)
            continue;
        lines.push_back(kStars);
        // The tag carries the area's index, not a running count, so leaving out empty areas does
        // not shift the numbers of those that follow.
        lines.push_back("[*" + std::to_string(area) + "*] "
                        + CourseText::UpperCase(areaNames[static_cast<std::size_t>(area)], locale));
        lines.push_back(kStars);
        for (int g = 0; g < list.Count(); ++g) {
            const tLessonGroup& group = *list.GetGroup(g);
            // Writes the stored Name rather than GetName(), so an unnamed module leaves as a bare
            // tag and its generated caption cannot come back as a real name.
            lines.push_back("[<<<" + std::to_string(g + 1) + ">>>] " + group.Name);
            for (int l = 0; l < group.Count(); ++l) {
                lines.push_back(SafeFormat("[-%d-] %s", {l + 1, group.GetLesson(l)->Name}));
                if (!group.GetLesson(l)->IntroText.empty())
                    lines.push_back(group.GetLesson(l)->IntroText);
                lines.emplace_back();
            }
        }
    }
    return lines;
}

void CourseTextIO::ExportCourseText(const tTutorHeaderV6& header, const tTutorGroupLists& groups,
                                    const tToneDataV6& activeDefinitions,
                                    const tTutorGroupLists::tAreaNames& areaNames, const std::string& locale,
                                    ICourseClipboard& clipboard)
{
    std::string text;
    for (const std::string& line : ExportLines(header, groups, activeDefinitions, areaNames, locale))
        text += line + "\n";
    clipboard.SetText(text);
}

// Each check returns before the course is touched: header and groups are first written by Apply,
// after the user has agreed.
bool CourseTextIO::ImportCourseText(tTutorHeaderV6& header, tTutorGroupLists& groups, bool isStandardCourse,
                                    const tTutorGroupLists::tAreaNames& areaNames, ICourseClipboard& clipboard,
                                    ISetupToneDataHost* setupWindow, tToneDataV6* toneData)
{
    try {
        tCourseText text;
        // Starting at -1 makes a parser failure that sets no position come out as "no course text"
        // in ReportParseFailure.
        std::int32_t errorGroup = -1;
        std::int32_t errorLesson = -1;
        std::uint8_t errorArea = 0;
        if (!TutorAxsTextParser::ParseCourseText(CourseText::SplitLines(clipboard.GetText()), text, errorGroup,
                                                 errorLesson, errorArea))
            return ReportParseFailure(groups, errorGroup, errorLesson, errorArea);
        // Has to come before Mismatches, which judges the text in the form this step leaves it.
        if (isStandardCourse && text.GroupNames[5].empty())
            CourseText::ApplyStandardLayout(text);
        if (const std::string list = Mismatches(text, groups, areaNames); !list.empty()) {
            DialogHelpers::ShowInfoMessage(SafeFormat(LangText(kTxtStructureDiffers), {list}), "");
            return false;
        }
        if (DialogHelpers::ShowAppMessageBox(LangText(kTxtConfirmImport), "",
                                             DialogHelpers::mbYesNo | DialogHelpers::mbIconQuestion)
            != DialogHelpers::idYes)
            return false;
        Apply(text, header, groups);
        const std::string& chords = text.CustomNames[kChordKind];
        const std::string& scales = text.CustomNames[kScaleKind];
        // Custom names are dropped without a message when there is no setup window or no tone data
        // to receive them; the course texts are imported all the same.
        if ((!chords.empty() || !scales.empty()) && setupWindow && toneData) {
            // Order matters: the open page is stored first so that GetToneData includes its edits,
            // and the whole set is handed back afterwards. A list missing from the text keeps its
            // current names.
            setupWindow->StoreCurrentPage();
            setupWindow->GetToneData(*toneData);
            if (!chords.empty())
                toneData->GetList(kChordKind)->SetCustomNamesFromText(chords);
            if (!scales.empty())
                toneData->GetList(kScaleKind)->SetCustomNamesFromText(scales);
            setupWindow->SetToneData(*toneData);
        }
        return true;
    } catch (const std::exception& e) {
        DialogHelpers::ShowInfoMessage("Error importing text", e.what());
        return false;
    }
}
