/*
 * Holds a lesson's values and supplies the texts shown for it, falling back to the exercise setup
 * when the name or introduction is empty. The setup may be null, so the methods that use it test
 * it first.
 */
#include "courses/tutorlesson.h"

#include "setups/exsetups.h"

tTutorLesson::tTutorLesson() = default;

tTutorLesson::tTutorLesson(int area, int groupNumber)
    : GroupNumber(static_cast<std::int16_t>(groupNumber)), Setup(DataAxs::CreateExSetupForExercise(area))
{
}

tTutorLesson::~tTutorLesson() = default;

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
    // The contents are copied into the existing setup, so the two lessons never share one. If
    // either side has none, this lesson's setup stays as it is.
    if (Setup && source.Setup)
        Setup->Assign(*source.Setup);
    GroupNumber = source.GroupNumber;
}

int tTutorLesson::GetExerciseType() const { return Setup ? static_cast<int>(Setup->ExerciseID) : 0; }

std::string tTutorLesson::GetName() const
{
    if (!Name.empty() || !Setup)
        return Name;
    return Setup->GetDescription();
}

std::string tTutorLesson::GetIntroText() const
{
    if (!IntroText.empty()) {
        // Type 1 always gets the setup's description appended, without asking HasHtmlDescription
        // as the fallback below does.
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
    // Bit 2 gives the mask 4; the other flags keep their state.
    const auto mask = static_cast<std::uint16_t>(1u << bit);
    Flags = static_cast<std::uint16_t>(on ? Flags | mask : Flags & ~mask);
}
