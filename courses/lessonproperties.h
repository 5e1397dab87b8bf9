#pragma once

// The rules of the lesson properties dialog: the fields of one lesson, the
// values a new lesson starts from, the coupling of the two levels, what an
// instruction lesson hides, the go-to list and the checks before OK. The
// dialog itself changes no course data. Main thread.

#include <cstdint>
#include <string>
#include <vector>

#include "courses/coursedialogs.h"

class tTutorLesson;
class tLessonGroup;

struct tLessonPropertyFields {
    static constexpr std::size_t kHintChars = 2000;

    // An existing lesson's values, or for none (a new lesson) the placeholder
    // title, empty hints, examples on and instruction off; counts, levels and
    // the adaptive flag then stay as they were last.
    void Load(const tTutorLesson* lesson, const tLessonGroup* module);
    // Into a lesson; the placeholder title is stored as no name.
    void Store(tTutorLesson& lesson) const;

    // The up-downs; each keeps downgrade <= upgrade.
    void SetUpLevel(int value);
    void SetDownLevel(int value);
    void SetQuestions(int value);
    void SetSupplemental(int value);

    // What an instruction lesson hides and forces.
    bool CountsVisible() const { return !Instruction; }
    bool AdaptiveVisible() const;
    bool ExamplesEnabled() const { return !Instruction; }
    void SetInstruction(bool on);

    tPlaceholderText Title;
    std::string Hints;
    int Questions = 10;        // 1..999
    int Supplemental = 20;     // 0..999
    int UpLevel = 90;          // 0..100
    int DownLevel = 55;        // 0..100
    int HighScorePoints = 20;  // 0..200
    bool Examples = true;
    bool Adaptive = false;
    bool Instruction = false;
    int Area = 0;              // the lesson's exercise area
    // "none" (language text 4327) and the module's numbered lessons; the
    // chosen item is the go-to target + 1.
    std::vector<std::string> GotoItems;
    int GotoItem = 0;
    bool GotoEnabled() const { return GotoItems.size() > 1; }
};

namespace LessonProperties {

// Whether OK may close: a setup file to copy from must exist, an area must be chosen.
enum class tOkCheck { Close, MissingSetupFile, NoArea };
tOkCheck CheckOk(bool newLesson, bool copyFromFile, const std::string& setupFile, int area);

}  // namespace LessonProperties
