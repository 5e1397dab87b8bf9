#pragma once

// The chord-quality panel of chord-progression identification: one framed
// button per chord quality the question allows, in the order of the
// qualities. A click asks the manager to give the current chord that
// quality, or to clear it when the button's frame shows a relation; the
// frames show which qualities the chords at hand carry and how they were
// judged. Main thread only.

#include <string>

#include "instruments/answerbuttons.h"
#include "music/notes.h"

class tChordQualityButton : public tFramedButton {
public:
    tChordQuality ChordQuality = cqNone;
};

class tCXChordQualityInstrument : public tCXFramedButtonInstrument {
public:
    tChordQualityButton* GetQualityButton(int index) const;

    // From the chord-progression voice list's enabled qualities; nothing
    // without a manager or such a list.
    void RebuildButtons() override;
    // Each button: the relation of the current voice's chords of its quality,
    // qrCorrect once a second such chord is met.
    void UpdateButtonStates() override;
    // Select mode disables the panel.
    void SetLocked(bool locked) override;
    // Query 23 with the button's quality, or cqNone for a framed button.
    void ButtonClick(tFramedButton& sender) override;
    // From any sender: 16 rebuilds, follows and lays out; 20 and 23 follow.
    void HandleMessage(tCXInstrumentManagerBase& manager, std::uint8_t code, tImObject object) override;

    // The caption of a quality: the built-in major and minor chord names
    // (texts 3000 and 3002), else the chord suffix; at most 255 bytes.
    static std::string QualityCaption(int quality);

protected:
    std::unique_ptr<tFramedButton> MakeButton() override;
    void ButtonKeyDown(tFramedButton& sender, int& key, std::uint8_t shift) override;
};
