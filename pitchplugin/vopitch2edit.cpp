/*
 * Builds the aggregate effect's window and keeps it in step with the effect. open() creates the
 * controls inside a frame that owns them and keeps plain pointers for later updates; close()
 * destroys the frame and clears those pointers. User input arrives in valueChanged(), which turns
 * a control's tag into a parameter number, sets it and, where a shown text depends on it, reads
 * that text back. In the other direction the effect calls setParameter() and
 * UpdateDetectorDisplays(), which fetch the current texts. While the window is closed these three
 * calls return at once.
 */
#include "pitchplugin/vopitch2edit.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

using namespace PitchGui;

namespace {

constexpr int kHandle = 129;
constexpr int kBackground = 130;
constexpr int kSwitch = 131;
constexpr int kStyleHorizontal = 16;

}  // namespace

VoPitch2Edit::VoPitch2Edit(AudioEffect* effect) : AEffEditor(effect)
{
    // The order here is top, left, bottom, right, so the height comes before the width; the CRect
    // values in open() go left, top, right, bottom.
    m_rect = {0, 0, kHeight, kWidth};
}

VoPitch2Edit::~VoPitch2Edit() = default;

std::string VoPitch2Edit::Display(int index) const
{
    // Zeroed because getParameterDisplay() may leave the buffer alone, as the aggregate does while
    // no detector is selected; the result is then an empty string.
    char text[kVstTextSize] = {};
    m_effect->getParameterDisplay(index, text);
    return text;
}

std::string VoPitch2Edit::DisplayWithLabel(int index) const
{
    char label[kVstTextSize] = {};
    m_effect->getParameterLabel(index, label);
    return Display(index) + " " + label;
}

// The target frame owns the label; the returned pointer is good only until close() resets that
// frame.
CTextLabel* VoPitch2Edit::AddLabel(CFrame& target, const CRect& rect, const std::string& text, int font)
{
    auto label = std::make_unique<CTextLabel>(rect, text);
    label->setFont(font);
    label->setStyle(0);
    return target.addView(std::move(label));
}

bool VoPitch2Edit::open(void* systemWindow)
{
    AEffEditor::open(systemWindow);
    // The controls go into a local frame that becomes the member only at the end. isOpen() stays
    // false until then, so a control callback during the build cannot reach pointers that are
    // still null.
    auto newFrame = std::make_unique<CFrame>(CRect{0, 0, kWidth, kHeight});
    // The bitmaps must be loaded before the columns are added, since their sizes set the
    // rectangles and the slider travel.
    sliderBackground = LoadBitmap(kBackground);
    sliderHandle = LoadBitmap(kHandle);
    switchImage = LoadBitmap(kSwitch);
    // Columns start at 0, 180, 360 and 540; the labels of the last one end at 540 + 175 = 715,
    // within the width of 740.
    for (int k = 0; k < 4; ++k)
        AddDetectorColumn(*newFrame, k, 180 * k, 0);

    CFrame& f = *newFrame;
    selectedNoteLabel = AddLabel(f, {360, 150, 410, 200}, "", kNormalFontVeryBig);
    selectedFrequencyLabel = AddLabel(f, {290, 150, 360, 200}, "", kNormalFontVeryBig);
    loggingCaption = AddLabel(f, {560, 150, 630, 165}, "Logging?", kNormalFontSmall);
    // The switch image holds its two states one above the other, so the button is half as high as
    // the image.
    loggingButton = f.addView(std::make_unique<CMovieButton>(
        CRect{630, 150, 630 + switchImage.width, 150 + switchImage.height / 2}, this, 8, switchImage.height / 2,
        switchImage));
    historyCaption = AddLabel(f, {560, 170, 630, 185}, "Buffersize", kNormalFontSmall);
    char history[32];
    std::snprintf(history, sizeof history, "%d", static_cast<int>(m_effect->getParameter(42)));
    historyEdit = f.addView(std::make_unique<CTextEdit>(CRect{630, 170, 650, 190}, this, 9, history));
    historyEdit->setFont(kNormalFontSmall);
    // The travel ends one handle width before the background's right edge, which keeps the handle
    // inside: a background of 100 and a handle of 10 give a travel from 100 to 190.
    doublingSlider = f.addView(std::make_unique<CHorizontalSlider>(
        CRect{100, 170, 100 + sliderBackground.width, 170 + sliderBackground.height}, this, 10, 100,
        100 + sliderBackground.width - sliderHandle.width, sliderHandle, sliderBackground, kStyleHorizontal));
    // The slider runs opposite to its parameter: 0.75 puts it at 0.25, and valueChanged() applies
    // the same 1 - v on the way back.
    doublingSlider->setValue(1.0f - m_effect->getParameter(40));
    doublingEdit = f.addView(std::make_unique<CTextEdit>(CRect{100, 150, 120, 170}, this, 11, Display(40)));
    doublingEdit->setFont(kNormalFontSmall);
    frame = std::move(newFrame);
    return true;
}

void VoPitch2Edit::AddDetectorColumn(CFrame& f, int k, int x, int y)
{
    const int font = kNormalFontSmall;
    pitchCaptions[k] = AddLabel(f, {x, y + 10, x + 80, y + 25}, "Pitch", font);
    frequencyLabels[k] = AddLabel(f, {x + 80, y + 10, x + 140, y + 25}, "", font);
    noteLabels[k] = AddLabel(f, {x + 140, y + 10, x + 175, y + 25}, "", font);
    loudnessCaptions[k] = AddLabel(f, {x, y + 30, x + 80, y + 45}, "Loudness", font);
    // Text indices are a group base plus the detector: 16 loudness, 20 and 24 the lower limit in
    // Hz and as a note, 28 and 32 the upper limit. Loudness of detector 2 is index 18.
    loudnessLabels[k] = AddLabel(f, {x + 80, y + 30, x + 160, y + 45}, DisplayWithLabel(16 + k), font);
    rangeCaptions[k] = AddLabel(f, {x, y + 50, x + 80, y + 65}, "Range", font);
    rangeSliders[k] = f.addView(std::make_unique<CHorizontalSlider>(
        CRect{x + 80, y + 50, x + 80 + sliderBackground.width, y + 50 + sliderBackground.height}, this, k, x + 80,
        x + 80 + sliderBackground.width - sliderHandle.width, sliderHandle, sliderBackground, kStyleHorizontal));
    rangeSliders[k]->setValue(1.0f - m_effect->getParameter(4 + k));
    if (k == 1 || k == 3)
        rangeSliders[k]->setValue(0.0f);
    upperCaptions[k] = AddLabel(f, {x, y + 70, x + 80, y + 85}, "Range Upper", font);
    upperHzLabels[k] = AddLabel(f, {x + 80, y + 70, x + 140, y + 85}, DisplayWithLabel(28 + k), font);
    upperNoteLabels[k] = AddLabel(f, {x + 140, y + 70, x + 175, y + 85}, Display(32 + k), font);
    lowerCaptions[k] = AddLabel(f, {x, y + 90, x + 80, y + 105}, "Range Lower", font);
    lowerHzLabels[k] = AddLabel(f, {x + 80, y + 90, x + 140, y + 105}, DisplayWithLabel(20 + k), font);
    lowerNoteLabels[k] = AddLabel(f, {x + 140, y + 90, x + 175, y + 105}, Display(24 + k), font);
    invertCaptions[k] = AddLabel(f, {x, y + 110, x + 80, y + 125}, "Invert", font);
    invertButtons[k] = f.addView(std::make_unique<CMovieButton>(
        CRect{x + 80, y + 110, x + 80 + switchImage.width, y + 110 + switchImage.height / 2}, this, 4 + k,
        switchImage.height / 2, switchImage));
    invertButtons[k]->setValue(k >= 2 ? 1.0f : 0.0f);
}

void VoPitch2Edit::close()
{
    // reset() stores null before it deletes the old frame, so isOpen() already reads false while
    // the controls are destroyed. The pointers below would dangle if they were not cleared.
    frame.reset();
    for (Labels* labels : {&pitchCaptions, &frequencyLabels, &noteLabels, &loudnessCaptions, &loudnessLabels,
                           &rangeCaptions, &upperCaptions, &lowerHzLabels, &lowerNoteLabels, &lowerCaptions,
                           &upperHzLabels, &upperNoteLabels, &invertCaptions})
        labels->fill(nullptr);
    rangeSliders.fill(nullptr);
    invertButtons.fill(nullptr);
    loggingCaption = selectedNoteLabel = selectedFrequencyLabel = historyCaption = nullptr;
    loggingButton = nullptr;
    historyEdit = doublingEdit = nullptr;
    doublingSlider = nullptr;
    AEffEditor::close();
}

void VoPitch2Edit::setParameter(int index, float value)
{
    if (!isOpen() || index < 8)
        return;
    // The note text sits four indices above the frequency: index 9 refreshes detector 1 from texts
    // 9 and 13. Indices 12 to 15 therefore need no branch of their own.
    if (index <= 11) {
        const int k = index - 8;
        frequencyLabels[k]->setText(DisplayWithLabel(index));
        noteLabels[k]->setText(Display(index + 4));
        frequencyLabels[k]->invalid();
        noteLabels[k]->invalid();
    } else if (index >= 16 && index <= 19) {
        const int k = index - 16;
        loudnessLabels[k]->setText(DisplayWithLabel(index));
        loudnessLabels[k]->invalid();
    }
}

void VoPitch2Edit::UpdateDetectorDisplays(int selected, bool silent0, bool silent1, bool silent2, bool silent3)
{
    if (!isOpen())
        return;
    for (CTextLabel* caption : pitchCaptions)
        if (caption == nullptr)
            return;
    // With no selection (-1) the large note and frequency keep their last text.
    if (selected >= 0 && selected <= 3) {
        pitchCaptions[selected]->setBackColor(kBlueCColor);
        selectedNoteLabel->setText(Display(2));
        selectedFrequencyLabel->setText(Display(1));
        selectedNoteLabel->invalid();
        selectedFrequencyLabel->invalid();
    }
    const bool silent[4] = {silent0, silent1, silent2, silent3};
    for (int k = 0; k < 4; ++k) {
        if (k != selected)
            pitchCaptions[k]->setBackColor(kBlackCColor);
        // Grey is set last so that silence wins over the blue or black chosen before.
        if (silent[k])
            pitchCaptions[k]->setBackColor(kGreyCColor);
        pitchCaptions[k]->invalid();
    }
}

void VoPitch2Edit::RefreshRangeTexts(int k)
{
    lowerHzLabels[k]->setText(DisplayWithLabel(20 + k));
    lowerNoteLabels[k]->setText(Display(24 + k));
    upperHzLabels[k]->setText(DisplayWithLabel(28 + k));
    upperNoteLabels[k]->setText(Display(32 + k));
    for (CTextLabel* label : {lowerHzLabels[k], lowerNoteLabels[k], upperHzLabels[k], upperNoteLabels[k]})
        label->invalid();
}

void VoPitch2Edit::valueChanged(CControl* control)
{
    if (control == nullptr || !isOpen())
        return;
    const int tag = control->getTag();
    const float v = control->getValue();
    if (tag >= 0 && tag <= 3) {
        // The parameter has to be set first, because RefreshRangeTexts() reads the resulting
        // limits back from the effect.
        m_effect->setParameter(4 + tag, 1.0f - v);
        RefreshRangeTexts(tag);
    } else if (tag >= 4 && tag <= 7) {
        m_effect->setParameter(36 + tag - 4, v);
    } else if (tag == 8) {
        m_effect->setParameter(41, v);
    } else if (tag == 9) {
        // strtol gives 0 for text that does not start with a number, and then neither the effect
        // nor the field changes; "12x" counts as 12.
        const long n = std::strtol(historyEdit->getText().c_str(), nullptr, 10);
        if (n > 0) {
            // The effect keeps the length within its limits; show what it took.
            m_effect->setParameter(42, static_cast<float>(n > 100000 ? 100000 : n));
            char text[32];
            std::snprintf(text, sizeof text, "%d", static_cast<int>(m_effect->getParameter(42)));
            historyEdit->setText(text);
            historyEdit->invalid();
        }
    } else if (tag == 10) {
        m_effect->setParameter(40, 1.0f - v);
        doublingEdit->setText(Display(40));
        doublingEdit->invalid();
    } else if (tag == 11) {
        // The field runs from 0 to 1.1 while parameter 40 runs from 0 to 1: 0.275 becomes 0.275 /
        // 1.1 = 0.25, and the reversed slider moves to 0.75. strtod also accepts "nan" and "inf";
        // the first counts as 0, the second is held at 1.1.
        double b = std::strtod(doublingEdit->getText().c_str(), nullptr);
        if (std::isnan(b))
            b = 0.0;
        if (b < 0.0) {
            b = 0.0;
            m_effect->setParameter(40, 0.0f);
        } else if (b > 1.1) {
            b = 1.1;
            m_effect->setParameter(40, 1.0f);
        } else {
            m_effect->setParameter(40, static_cast<float>(b / 1.1));
        }
        doublingSlider->setValue(static_cast<float>(1.0 - b / 1.1));
        doublingSlider->invalid();
    }
}
