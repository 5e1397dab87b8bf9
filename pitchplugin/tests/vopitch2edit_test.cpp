/*
 * Drives the editor of the four-detector effect as a user would and checks that controls, texts
 * and parameters stay in step. The fixture builds the effect on a stub host and borrows its
 * editor, which a test must open before using a control. Input goes in through userEnter and
 * userChange and is read back from the effect, its detectors or neighbouring controls, while
 * UpdateDetectorDisplays carries detector state the other way.
 */
#include "pitchplugin/vopitch2edit.h"

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "pitchplugin/vopitchaggregate.h"

using namespace PitchGui;

namespace {

intptr_t Host(AEffect*, int32_t opcode, int32_t, intptr_t, void*, float)
{
    return opcode == VstHostOpcode::Version ? 2300 : 0;
}

class EditorTest : public testing::Test {
protected:
    void SetUp() override
    {
        effect = std::make_unique<VoPitchAggregate>(Host);
        editor = static_cast<VoPitch2Edit*>(effect->getEditor());
    }
    void OpenEditor() { ASSERT_TRUE(editor->open(reinterpret_cast<void*>(0x1))); }

    std::unique_ptr<VoPitchAggregate> effect;
    VoPitch2Edit* editor = nullptr;
};

}  // namespace

TEST_F(EditorTest, ClosedEditorIgnoresRefreshes)
{
    EXPECT_FALSE(editor->isOpen());
    editor->setParameter(8, 1.0f);
    editor->UpdateDetectorDisplays(1, false, false, false, false);
    EXPECT_EQ(editor->getFrame(), nullptr);
    EXPECT_EQ(editor->PitchCaption(0), nullptr);
}

TEST_F(EditorTest, OpenBuildsTheColumnsFromTheEffect)
{
    VstRect* rect = nullptr;
    ASSERT_TRUE(editor->getRect(&rect));
    EXPECT_EQ(rect->right, 740);
    EXPECT_EQ(rect->bottom, 300);
    OpenEditor();
    // 15 controls per column, 8 window-wide.
    EXPECT_EQ(editor->getFrame()->viewCount(), 4 * 15 + 8);
    EXPECT_EQ(editor->LowerHzLabel(0)->getText(), "63.54 Hz");
    EXPECT_EQ(editor->UpperHzLabel(1)->getText(), "1694 Hz");
    EXPECT_EQ(editor->RangeSlider(2)->getRect(), (CRect{440, 50, 440 + 72, 64}));
    // The slider runs against the range parameter: detector 0 starts at range 0 and shows 1,
    // detector 1 starts at range 1 and shows 0.
    EXPECT_EQ(editor->RangeSlider(0)->getValue(), 1.0f);
    EXPECT_EQ(editor->RangeSlider(1)->getValue(), 0.0f);
    EXPECT_EQ(editor->InvertButton(1)->getValue(), 0.0f);
    EXPECT_EQ(editor->InvertButton(3)->getValue(), 1.0f);
    EXPECT_EQ(editor->InvertButton(3)->getTag(), 7);
    EXPECT_EQ(editor->HistoryEdit()->getText(), "8");
    editor->close();
    EXPECT_FALSE(editor->isOpen());
    EXPECT_EQ(editor->HistoryEdit(), nullptr);
}

TEST_F(EditorTest, HistoryTextSetsTheLengthOnlyWhenPositive)
{
    OpenEditor();
    struct Case {
        const char* text;
        float expected;
        const char* shown;
    };
    // The rows share one editor and run in order, so the 16 expected in rows two to four is what
    // the first row left. An accepted entry is rewritten as the length in force, cut to 256 at
    // most, while a refused one stays as typed.
    const Case cases[] = {{"16", 16, "16"}, {"0", 16, "0"}, {"abc", 16, "abc"}, {"-4", 16, "-4"},
                          {"32 frames", 32, "32"}, {"1000", 256, "256"}};
    for (const auto& c : cases) {
        editor->HistoryEdit()->userEnter(c.text);
        EXPECT_EQ(effect->getParameter(42), c.expected) << c.text;
        EXPECT_EQ(editor->HistoryEdit()->getText(), c.shown) << c.text;
    }
}

TEST_F(EditorTest, OctaveTextAndSliderAgree)
{
    OpenEditor();
    struct Case {
        const char* text;
        float parameter;
        float slider;
    };
    // The text is 1.1 times the parameter and the slider is one minus it: 2 would give 1.82 and is
    // held at 1. Text without a number counts as 0 here, whereas the history field ignores it.
    const Case cases[] = {{"2", 1.0f, 0.0f}, {"-1", 0.0f, 1.0f}, {"0.55", 0.5f, 0.5f}, {"x", 0.0f, 1.0f}};
    for (const auto& c : cases) {
        editor->DoublingEdit()->userEnter(c.text);
        EXPECT_NEAR(effect->getParameter(40), c.parameter, 1e-6f) << c.text;
        EXPECT_NEAR(editor->DoublingSlider()->getValue(), c.slider, 1e-6f) << c.text;
    }
    editor->DoublingSlider()->userChange(0.1f);
    EXPECT_NEAR(effect->getParameter(40), 0.9f, 1e-6f);
    EXPECT_EQ(editor->DoublingEdit()->getText(), "0.99");
}

TEST_F(EditorTest, RangeSliderMovesTheDetectorAndItsTexts)
{
    OpenEditor();
    // Parameter 4 + k is the range of detector k. Moving slider 0 to 0 raises it to 1, which
    // multiplies both limits by 10/3, for example 63.54 to 211.8 Hz.
    editor->RangeSlider(0)->userChange(0.0f);
    EXPECT_EQ(effect->getParameter(4), 1.0f);
    EXPECT_EQ(editor->LowerHzLabel(0)->getText(), "211.8 Hz");
    EXPECT_EQ(editor->UpperHzLabel(0)->getText(), "1694 Hz");
    editor->RangeSlider(1)->userChange(1.0f);
    EXPECT_EQ(effect->getParameter(5), 0.0f);
    EXPECT_EQ(editor->UpperHzLabel(1)->getText(), "508.3 Hz");
}

TEST_F(EditorTest, SwitchesSetInvertAndLogging)
{
    OpenEditor();
    editor->InvertButton(0)->userChange(1.0f);
    EXPECT_EQ(effect->Detector(0)->getParameter(0), 1.0f);
    editor->InvertButton(3)->userChange(0.0f);
    EXPECT_EQ(effect->Detector(3)->getParameter(0), 0.0f);
    effect->SetLogPath(testing::TempDir() + "/editor_logging_test.log");
    editor->LoggingButton()->userChange(1.0f);
    editor->LoggingButton()->userChange(0.0f);   // no frame in between: nothing written
}

TEST_F(EditorTest, CaptionColoursMarkSelectedAndSilent)
{
    OpenEditor();
    // The first argument is the selected detector, with -1 for none; the others are the silent
    // flags of detectors 0 to 3.
    editor->UpdateDetectorDisplays(2, false, true, false, false);
    EXPECT_EQ(editor->PitchCaption(2)->getBackColor(), kBlueCColor);
    EXPECT_EQ(editor->PitchCaption(1)->getBackColor(), kGreyCColor);
    EXPECT_EQ(editor->PitchCaption(0)->getBackColor(), kBlackCColor);
    EXPECT_EQ(editor->PitchCaption(3)->getBackColor(), kBlackCColor);
    editor->UpdateDetectorDisplays(-1, true, true, true, true);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(editor->PitchCaption(k)->getBackColor(), kGreyCColor) << k;
}
