/*
 * Checks the values behind the lesson property form: how the two levels limit each other, what the
 * area and instruction mode hide, what a lesson gets back on storing, and when the form may close.
 * Load fills the fields from a lesson, setters or plain assignments change them, and Store writes
 * them into a lesson again. One object is loaded twice in the load test and keeps values in
 * between, so the order of its steps matters. The closing check is a free function and is tested
 * with a real file.
 */
#include "courses/lessonproperties.h"

#include <gtest/gtest.h>

#include "courses/lessongroups.h"
#include "platform/langtexts.h"
#include "platform/tests/temp_folder.h"

TEST(LessonProperties, LevelsStayCoupled)
{
    struct Case {
        const char* name;
        bool up;
        int value;
        int upAfter, downAfter;
    };
    // Starting from 90 and 55, SetDownLevel(95) lifts UpLevel to 95, and SetUpLevel(40) pulls
    // DownLevel to 40, so the down level cannot end above the up level. Input is also held to
    // 0..100: 150 becomes 100 and leaves 55 alone.
    const Case cases[] = {
        {"downgrade above upgrade raises it", false, 95, 95, 95},
        {"upgrade below downgrade lowers it", true, 40, 40, 40},
        {"downgrade below stays apart", false, 30, 90, 30},
        {"clamped to 100", true, 150, 100, 55},
        {"clamped to 0", false, -5, 90, 0},
    };
    for (const Case& c : cases) {
        // A fresh object per case, because a level set by one case would otherwise be the starting
        // point of the next.
        tLessonPropertyFields fields;   // 90 and 55 at first use
        if (c.up)
            fields.SetUpLevel(c.value);
        else
            fields.SetDownLevel(c.value);
        EXPECT_EQ(fields.UpLevel, c.upAfter) << c.name;
        EXPECT_EQ(fields.DownLevel, c.downAfter) << c.name;
    }
}

TEST(LessonProperties, InstructionStateAndAdaptiveAreas)
{
    tLessonPropertyFields fields;
    for (int area = 1; area <= 14; ++area) {
        fields.Area = area;
        const bool adaptive = area == 1 || area == 2 || area == 7 || area == 8 || area == 10;
        EXPECT_EQ(fields.AdaptiveVisible(), adaptive) << area;
    }
    // The loop ended on area 14, where the adaptive part is hidden anyway. Area 1 shows it, so the
    // hiding checked below can only come from instruction mode.
    fields.Area = 1;
    fields.Examples = false;
    // Instruction mode locks the examples box and also switches it on: Examples was set to false
    // just above and reads true afterwards.
    fields.SetInstruction(true);
    EXPECT_FALSE(fields.CountsVisible());
    EXPECT_FALSE(fields.AdaptiveVisible());
    EXPECT_FALSE(fields.ExamplesEnabled());
    EXPECT_TRUE(fields.Examples);
    fields.SetInstruction(false);
    EXPECT_TRUE(fields.CountsVisible());
    EXPECT_TRUE(fields.ExamplesEnabled());
}

TEST(LessonProperties, LoadStoreAndANewLessonsRememberedValues)
{
    const LangTexts::ScopedLangTexts texts;
    SetLangText(4408, "New lesson");
    SetLangText(4327, "(none)");
    tLessonGroup module("M", 0, 2);
    for (int i = 0; i < 3; ++i) {
        auto lesson = std::make_unique<tTutorLesson>(2, 0);
        // Only the middle lesson has no name of its own, so GetName has to supply a default for
        // it.
        lesson->Name = i == 1 ? "" : "L" + std::to_string(i);
        (void)module.AddLesson(std::move(lesson));
    }
    tTutorLesson& unnamed = *module.GetLesson(1);
    unnamed.PassScore = 70;
    unnamed.GradingScale = 40;
    unnamed.RequiredCount = 12;
    unnamed.ExtraCount = 3;
    unnamed.GotoLesson = 0;
    unnamed.SetFlag(kLessonFlagAdaptive, true);

    tLessonPropertyFields fields;
    fields.Load(&unnamed, &module);
    EXPECT_TRUE(fields.Title.Grey()) << "the default name shows in grey";
    EXPECT_EQ(fields.Title.Shown(), unnamed.GetName());
    // Three lessons plus "(none)" in front make four entries. The list is therefore shifted by
    // one: GotoLesson 0 is shown as item 1, and Store must turn it back into 0.
    ASSERT_EQ(fields.GotoItems.size(), 4u);
    EXPECT_EQ(fields.GotoItems[0], "(none)");
    EXPECT_EQ(fields.GotoItem, 1);
    EXPECT_TRUE(fields.GotoEnabled());
    EXPECT_TRUE(fields.AdaptiveVisible());
    tTutorLesson stored(2, 0);
    fields.Store(stored);
    EXPECT_EQ(stored.Name, "") << "a placeholder is never stored";
    EXPECT_EQ(stored.PassScore, 70);
    EXPECT_EQ(stored.GradingScale, 40);
    EXPECT_EQ(stored.RequiredCount, 12);
    EXPECT_EQ(stored.GotoLesson, 0);
    EXPECT_TRUE(stored.HasFlag(kLessonFlagAdaptive));
    // Typing a name and clearing it brings the grey default back on leaving.
    fields.Title.Enter();
    fields.Title.Edit("Seconds");
    fields.Title.Edit("");
    fields.Title.Leave();
    EXPECT_TRUE(fields.Title.Grey());

    // A new lesson keeps the counts and levels shown last.
    fields.Load(nullptr, nullptr);
    EXPECT_EQ(fields.Title.Shown(), "New lesson");
    EXPECT_TRUE(fields.Title.Grey());
    // The 70 comes from the PassScore of the lesson loaded before, not from the default of 90.
    EXPECT_EQ(fields.UpLevel, 70);
    EXPECT_EQ(fields.Questions, 12);
    EXPECT_TRUE(fields.Examples);
    EXPECT_FALSE(fields.Instruction);
    EXPECT_EQ(fields.GotoItems.size(), 1u);
    EXPECT_FALSE(fields.GotoEnabled());
    // Remembered values belong to the object: a second one, loaded the same way, starts from the
    // defaults instead of 70 and 12.
    tLessonPropertyFields first;
    first.Load(nullptr, nullptr);
    EXPECT_EQ(first.Questions, 10);
    EXPECT_EQ(first.Supplemental, 20);
    EXPECT_EQ(first.UpLevel, 90);
    EXPECT_EQ(first.DownLevel, 55);
}

TEST(LessonProperties, OkNeedsAnExistingSetupFileAndAnArea)
{
    TempFolder folder("lessonproperties");
    // The file stays empty, since CheckOk is expected to accept it for existing, whatever it
    // contains.
    const std::string file = folder.Path("setup.tal");
    { std::FILE* made = std::fopen(file.c_str(), "wb"); ASSERT_NE(made, nullptr); std::fclose(made); }
    using LessonProperties::CheckOk;
    using LessonProperties::tOkCheck;
    EXPECT_EQ(CheckOk(true, true, folder.Path("missing.tal"), 4), tOkCheck::MissingSetupFile);
    EXPECT_EQ(CheckOk(true, true, "", 4), tOkCheck::MissingSetupFile);
    EXPECT_EQ(CheckOk(true, true, file, 4), tOkCheck::Close);
    EXPECT_EQ(CheckOk(true, false, "", 0), tOkCheck::NoArea);
    // With the first argument false the missing file no longer matters and the form may close.
    EXPECT_EQ(CheckOk(false, true, folder.Path("missing.tal"), 4), tOkCheck::Close);
}
