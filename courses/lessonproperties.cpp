/*
 * Holds the editable values of one lesson apart from the lesson itself and keeps them consistent
 * while they are edited. Load copies them in, the setters clamp and couple them, and nothing
 * reaches a lesson until Store writes them back. CheckOk is independent of the fields and judges
 * only its arguments.
 */
#include "courses/lessonproperties.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "core/datafolder.h"
#include "courses/lessongroups.h"
#include "platform/langtexts.h"

namespace {

constexpr int kTxtNewLessonName = 4408;
constexpr int kTxtNoGoto = 4327;

}  // namespace

void tLessonPropertyFields::Load(const tTutorLesson* lesson, const tLessonGroup* module)
{
    // Item 0 is "none", so item i stands for lesson i - 1; Store subtracts that one again.
    GotoItems = {LangText(kTxtNoGoto)};
    GotoItem = 0;
    if (!lesson) {
        Title.Load("", LangText(kTxtNewLessonName));
        Hints.clear();
        Examples = true;
        Instruction = false;
        SetInstruction(false);
        return;
    }
    // A lesson without its own name shows its default name in grey.
    Title.Load(lesson->IsNameEmpty() ? std::string() : lesson->Name, lesson->GetName());
    Hints = CourseDialogs::CutToChars(lesson->IntroText, kHintChars);
    UpLevel = lesson->PassScore;
    DownLevel = lesson->GradingScale;
    Questions = lesson->RequiredCount;
    Supplemental = lesson->ExtraCount;
    HighScorePoints = lesson->HighScorePoints;
    Adaptive = lesson->HasFlag(kLessonFlagAdaptive);
    Examples = lesson->HasFlag(kLessonFlagExamples);
    Instruction = lesson->HasFlag(kLessonFlagInstruction);
    Area = lesson->GetExerciseType();
    if (module)
        for (const auto& [name, item] : module->ListLessonNames(true))
            GotoItems.push_back(name);
    // In a module of three lessons the list has four items: target -1 gives item 0, target 2 gives
    // item 3, and target 3 falls outside and shows "none".
    GotoItem = lesson->GotoLesson + 1 >= 0 && lesson->GotoLesson + 1 < static_cast<int>(GotoItems.size())
                   ? lesson->GotoLesson + 1
                   : 0;
    // Runs after Examples is loaded, so an instruction lesson shows examples on even when its flag
    // is clear.
    SetInstruction(Instruction);
}

void tLessonPropertyFields::Store(tTutorLesson& lesson) const
{
    lesson.Name = Title.Stored();
    lesson.IntroText = CourseDialogs::CutToChars(Hints, kHintChars);
    lesson.PassScore = static_cast<std::uint8_t>(UpLevel);
    lesson.GradingScale = static_cast<std::uint8_t>(DownLevel);
    lesson.RequiredCount = static_cast<std::int16_t>(Questions);
    lesson.ExtraCount = static_cast<std::int16_t>(Supplemental);
    lesson.HighScorePoints = static_cast<std::uint8_t>(HighScorePoints);
    lesson.SetFlag(kLessonFlagAdaptive, Adaptive);
    lesson.SetFlag(kLessonFlagExamples, Examples);
    lesson.SetFlag(kLessonFlagInstruction, Instruction);
    lesson.GotoLesson = static_cast<std::int16_t>(GotoItem - 1);
}

void tLessonPropertyFields::SetUpLevel(int value)
{
    UpLevel = std::clamp(value, 0, 100);
    // The level being set wins and drags the other along: from 90 and 55, an upgrade level of 40
    // makes both 40.
    DownLevel = std::min(DownLevel, UpLevel);
}

void tLessonPropertyFields::SetDownLevel(int value)
{
    DownLevel = std::clamp(value, 0, 100);
    UpLevel = std::max(UpLevel, DownLevel);
}

void tLessonPropertyFields::SetQuestions(int value) { Questions = std::clamp(value, 1, 999); }

void tLessonPropertyFields::SetSupplemental(int value) { Supplemental = std::clamp(value, 0, 999); }

bool tLessonPropertyFields::AdaptiveVisible() const
{
    return !Instruction && (Area == 1 || Area == 2 || Area == 7 || Area == 8 || Area == 10);
}

void tLessonPropertyFields::SetInstruction(bool on)
{
    Instruction = on;
    // Switching instruction off again leaves Examples on; the earlier choice is not restored.
    if (on)
        Examples = true;
}

LessonProperties::tOkCheck LessonProperties::CheckOk(bool newLesson, bool copyFromFile, const std::string& setupFile,
                                                     int area)
{
    // The file is checked before the area, so when both are wrong the caller gets
    // MissingSetupFile. The error_code overload reports a failed lookup as false instead of
    // throwing.
    if (newLesson && copyFromFile) {
        std::error_code error;
        if (setupFile.empty() || !std::filesystem::is_regular_file(DataAxs::ExpandPathMacros(setupFile), error))
            return tOkCheck::MissingSetupFile;
    }
    return area == 0 ? tOkCheck::NoArea : tOkCheck::Close;
}
