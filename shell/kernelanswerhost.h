#pragma once

// The answer area's view of the running kernel: the current exercise's
// window-control mask, state and default button, the stored answer inputs,
// the microphone and the clap pad. Reaches the kernel through its global, so
// that it answers "no exercise" while none exists. Main thread.

#include <functional>

#include "shell/answerarea.h"

class tExerciseBaseClass;

// The kernel's current exercise while one is shown (not the home screen), else null.
tExerciseBaseClass* ShownExercise();

class tKernelAnswerHost final : public AnswerArea::IAnswerHost {
public:
    // offerTip shows a tip of the tips window.
    explicit tKernelAnswerHost(std::function<void(int)> offerTip) : m_offerTip(std::move(offerTip)) {}

    bool ExerciseCurrent() const override;
    bool Terminated() const override { return m_terminated; }
    int ExerciseNumber() const override;
    bool Running() const override;
    bool HasOption(int bit) const override;
    std::uint32_t Mask() const override;
    void SetMaskBit(int bit, bool on) override;
    void StoreAnswerInputs(std::uint16_t set) override;
    void ClearHeldMidiNotes() override;
    bool MicrophoneOn() const override;
    void SwitchMicrophone(bool on, bool quiet) override;
    int DefaultButton() const override;
    bool CanFocusButton(int index) const override;
    bool SetDefaultButton(int index) override;
    void TapDown(int timeMs) override;
    void TapUp(int timeMs) override;
    void OfferTip(int tip) override;

    // The program is closing: the page is no longer laid out.
    void SetTerminated(bool on) { m_terminated = on; }

private:
    std::function<void(int)> m_offerTip;
    bool m_terminated = false;
};

// The practice time of today in days: the earlier practice stored in the
// user's settings for today, and every exercise's time up to now.
double TotalExerciseTime();
