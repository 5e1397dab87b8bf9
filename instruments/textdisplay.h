#pragma once

// The text answer display: the notes of a voice as a line of tone names,
// wrapped over as many lines as needed, coloured by each note's evaluation,
// with the black notes of the current bar highlighted. Here the rules and
// the run layout; the widget in instruments/ui paints the runs. Main
// thread only.

#include <functional>
#include <string>
#include <vector>

#include "instruments/framedinstrument.h"
#include "music/canvas.h"

class tCXStaffVoice;

// One piece of text at its place, in the control's client coordinates.
struct tTextRun {
    std::string text;
    int x = 0;
    int y = 0;
    tColor color = 0;
    bool operator==(const tTextRun&) const = default;
};

class tCXTextInstrument : public tCXFramedInstrument {
public:
    tInstrumentKind InstrumentKind() const override { return tInstrumentKind::Text; }
    int GetLowestPitch() const override { return 0; }
    int GetHighestPitch() const override { return 127; }

    tCXStaffVoice* Items() const { return m_items; }
    // Borrowed; repaints.
    void SetItems(tCXStaffVoice* voice);
    int CurrentBar() const { return m_currentBar; }
    void SetCurrentBar(int bar);

    // From any sender: 4, 16, 17, 20 and 25 repaint; 33 takes the current
    // bar of the play position in the loop.
    void HandleMessage(tCXInstrumentManagerBase& manager, std::uint8_t code, tImObject object) override;

    // The tone names of Items laid out from 12 pixels below the top band,
    // measured in the display font (16 pixels, bold); empty without Items.
    std::vector<tTextRun> LayoutRuns(const std::function<tTextExtent(const std::string&)>& measure) const;

    // The colour of colour index 0..7 ($BBGGRR).
    static tColor IndexColor(int index);

    static constexpr int kFontSize = 16;

private:
    tCXStaffVoice* m_items = nullptr;
    int m_currentBar = 0;
};
