#pragma once

// The aggregate effect's editor: four detector columns (frequency, note,
// loudness, range slider, range limits, invert switch), the selected
// detector's note and frequency, and the logging, history-length and
// octave-control controls. It talks to the effect only through the effect's
// parameter operations. Control tags: 0-3 range sliders, 4-7 invert
// switches, 8 logging, 9 history length, 10 octave slider, 11 octave text.

#include <array>
#include <memory>

#include "pitchplugin/audioeffect.h"
#include "pitchplugin/editorcontrols.h"

class VoPitch2Edit : public AEffEditor, public PitchGui::CControlListener {
public:
    static constexpr int kWidth = 740;
    static constexpr int kHeight = 300;

    explicit VoPitch2Edit(AudioEffect* effect);
    ~VoPitch2Edit() override;

    bool open(void* systemWindow) override;
    void close() override;
    bool isOpen() const override { return frame != nullptr; }

    // Refreshes a detector's frequency and note (8-11) or loudness (16-19)
    // from the effect; nothing while closed. The value is not used.
    virtual void setParameter(int index, float value);
    void valueChanged(PitchGui::CControl* control) override;
    // Marks the selected detector blue, the others black, the silent grey.
    virtual void UpdateDetectorDisplays(int selected, bool silent0, bool silent1, bool silent2, bool silent3);

    // The open window's controls (null while closed).
    PitchGui::CFrame* getFrame() const { return frame.get(); }
    PitchGui::CTextLabel* PitchCaption(int k) const { return pitchCaptions[k]; }
    PitchGui::CTextLabel* FrequencyLabel(int k) const { return frequencyLabels[k]; }
    PitchGui::CTextLabel* NoteLabel(int k) const { return noteLabels[k]; }
    PitchGui::CTextLabel* LoudnessLabel(int k) const { return loudnessLabels[k]; }
    PitchGui::CHorizontalSlider* RangeSlider(int k) const { return rangeSliders[k]; }
    PitchGui::CTextLabel* LowerHzLabel(int k) const { return lowerHzLabels[k]; }
    PitchGui::CTextLabel* LowerNoteLabel(int k) const { return lowerNoteLabels[k]; }
    PitchGui::CTextLabel* UpperHzLabel(int k) const { return upperHzLabels[k]; }
    PitchGui::CTextLabel* UpperNoteLabel(int k) const { return upperNoteLabels[k]; }
    PitchGui::CMovieButton* InvertButton(int k) const { return invertButtons[k]; }
    PitchGui::CMovieButton* LoggingButton() const { return loggingButton; }
    PitchGui::CTextLabel* SelectedNoteLabel() const { return selectedNoteLabel; }
    PitchGui::CTextLabel* SelectedFrequencyLabel() const { return selectedFrequencyLabel; }
    PitchGui::CTextEdit* HistoryEdit() const { return historyEdit; }
    PitchGui::CHorizontalSlider* DoublingSlider() const { return doublingSlider; }
    PitchGui::CTextEdit* DoublingEdit() const { return doublingEdit; }

protected:
    virtual void AddDetectorColumn(PitchGui::CFrame& target, int k, int x, int y);

private:
    using Labels = std::array<PitchGui::CTextLabel*, 4>;

    std::string Display(int index) const;
    std::string DisplayWithLabel(int index) const;
    void RefreshRangeTexts(int k);
    PitchGui::CTextLabel* AddLabel(PitchGui::CFrame& target, const PitchGui::CRect& rect, const std::string& text,
                                   int font);

    // Observers into the frame's controls; null while closed.
    Labels pitchCaptions{};
    Labels frequencyLabels{};
    Labels noteLabels{};
    Labels loudnessCaptions{};
    Labels loudnessLabels{};
    Labels rangeCaptions{};
    std::array<PitchGui::CHorizontalSlider*, 4> rangeSliders{};
    Labels upperCaptions{};
    Labels lowerHzLabels{};
    Labels lowerNoteLabels{};
    Labels lowerCaptions{};
    Labels upperHzLabels{};
    Labels upperNoteLabels{};
    Labels invertCaptions{};
    std::array<PitchGui::CMovieButton*, 4> invertButtons{};
    PitchGui::CTextLabel* loggingCaption = nullptr;
    PitchGui::CMovieButton* loggingButton = nullptr;
    PitchGui::CTextLabel* selectedNoteLabel = nullptr;
    PitchGui::CTextLabel* selectedFrequencyLabel = nullptr;
    PitchGui::CTextLabel* historyCaption = nullptr;
    PitchGui::CTextEdit* historyEdit = nullptr;
    PitchGui::CHorizontalSlider* doublingSlider = nullptr;
    PitchGui::CTextEdit* doublingEdit = nullptr;
    PitchGui::CBitmap sliderBackground{};
    PitchGui::CBitmap sliderHandle{};
    PitchGui::CBitmap switchImage{};
    std::unique_ptr<PitchGui::CFrame> frame;
};
