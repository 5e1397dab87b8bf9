// The main rows against the main window's own tables: every component a row
// or a special branch names exists, so loading a file never ends at an index
// error on the shipped forms.

#include <gtest/gtest.h>

#include <string>

#include "shell/langassign.h"
#include "shell/tests/shipped_forms.h"

namespace {

using namespace Language;

TEST(LangRows, MainRowsResolveOnTheShippedForms)
{
    const FakeLangForms forms = ShippedMainForms();
    for (const std::string& fault : CheckControlRows(forms, MainControlRows()))
        ADD_FAILURE() << fault;
    for (const char* object : {"Action_DeleteSelfResults", "Action_ViewToolb_Extra"})
        EXPECT_TRUE(forms.HasObject("tTalMainCommon", object)) << object;
    for (const char* object : {"Menu_AnswerInput", "MenubSpin_AutoReplayDelay", "MenubSpin_AutoNewDelay",
                               "Menub_AutoNewQuestion", "Menub_ReplayQuestion", "Menub_EmailTutor",
                               "Menub_ReplayQuestionLimit", "Menub_AnswerTimeLimit", "Menu_AddInterval",
                               "Menub_GuitarTunings"})
        EXPECT_TRUE(forms.HasObject("tCantorixMain", object)) << object;
}

TEST(LangRows, AFullLoadOfMainIdsRunsOnTheShippedForms)
{
    FakeLangForms forms = ShippedMainForms();
    class Host final : public ILanguageHost {
    public:
        bool TeacherFormsCreated() const override { return true; }
    } host;
    tLanguageAssigner assigner(forms, host);
    for (const tIdRange& range : MainIds())
        for (int id = range.First; id <= range.Last; ++id)
            EXPECT_NO_THROW(assigner.AssignMainText(id, "T" + std::to_string(id))) << id;
    EXPECT_NO_THROW(assigner.RefreshDerivedTexts());
    EXPECT_EQ(forms.At("tCantorixMain", "Menu_File").caption, "T5");
    EXPECT_EQ(forms.At("tTalMainCommon", "Action_Ex1_ChordID").caption, "T200");
}

}  // namespace
