/*
 * Checks the run layout of tCXTextInstrument with a made-up text measure, so that positions can be
 * worked out by hand without a font. Each test fills a voice through Display and compares the
 * colours or places of the resulting runs. Notes can be added after SetItems because LayoutRuns
 * reads the voice when it is called.
 */
#include "instruments/textdisplay.h"

#include <gtest/gtest.h>

#include "music/editvoice.h"

namespace {

tTextExtent Measure(const std::string& s)
{
    return {static_cast<int>(s.size()) * 10, 16};
}

struct Display {
    Display() { text.SetBounds(0, 0, 200, 80); }
    tCXNoteEx& Add(int colour, bool tied = false, int bar = 0, bool rest = false)
    {
        auto note = std::make_unique<tCXNoteEx>(60, atNoAccidental, 0, colour);
        note->ColourIndex = static_cast<std::uint8_t>(colour);
        note->Tied = tied;
        note->Rest = rest;
        tCXNoteEx& ref = *note;
        voice.Add(std::move(note));
        ref.BarNumber = bar;   // after Add, which numbers the bars
        return ref;
    }
    std::vector<tColor> Colours() const
    {
        std::vector<tColor> out;
        for (const tTextRun& r : text.LayoutRuns(Measure))
            out.push_back(r.color);
        return out;
    }
    // Declared before text, so it is destroyed after the display that borrows it.
    tCXEditVoice voice{true, "question"};
    tCXTextInstrument text;
};

}  // namespace

TEST(TextDisplay, TiedNotesTakeTheLastUntiedColouredNotesColour)
{
    Display d;
    d.text.SetItems(&d.voice);
    // The current bar starts at 0, as do these notes; -1 matches none of them, so the black note
    // stays white.
    d.text.SetCurrentBar(-1);
    d.Add(4, true);    // a tied first note: its own
    d.Add(5);          // green, becomes the last coloured note
    d.Add(4, true);    // tied: green
    d.Add(7);          // black: white, never the last coloured
    d.Add(6, true);    // tied: still green
    EXPECT_EQ(d.Colours(), (std::vector<tColor>{0x0000EE, 0x7CD37C, 0x7CD37C, 0xFFFFFF, 0x7CD37C}));
}

TEST(TextDisplay, BlackNotesOfTheCurrentBarAreYellow)
{
    Display d;
    d.text.SetItems(&d.voice);
    d.Add(7);
    d.Add(7);
    d.Add(0);
    for (int i = 0; i < 3; ++i)
        d.voice.Item(i)->BarNumber = i == 0 ? 0 : 1;   // after every Add, which numbers the bars
    d.text.SetCurrentBar(1);
    EXPECT_EQ(d.Colours(), (std::vector<tColor>{0xFFFFFF, 0xFFFF00, 0x6EBAE4}));
}

TEST(TextDisplay, LinesStartBelowTheTopBandAndWrapAtTheLimit)
{
    Display d;
    d.text.SetBounds(0, 0, 100, 80);
    EXPECT_TRUE(d.text.LayoutRuns(Measure).empty()) << "no items, no runs";
    d.text.SetItems(&d.voice);
    d.Add(7, false, 0, true);
    for (int i = 0; i < 6; ++i)
        d.Add(7);
    const std::vector<tTextRun> runs = d.text.LayoutRuns(Measure);
    ASSERT_EQ(runs.size(), 7u);
    EXPECT_EQ(runs[0].text, "// ");
    EXPECT_EQ(runs[0].x, 0);
    EXPECT_EQ(runs[0].y, 12);
    const int w = static_cast<int>(runs[1].text.size()) * 10;
    int x = 30;
    int y = 12;
    // The expected places repeat the wrap rule. If w were 30, runs would start at 30 and 60; at 90
    // the next would end at 120, past 100, so it goes to x 0, y 28.
    for (std::size_t i = 1; i < runs.size(); ++i) {
        if (x + w > 100) {
            x = 0;
            y += 16;
        }
        EXPECT_EQ(runs[i].x, x) << i;
        EXPECT_EQ(runs[i].y, y) << i;
        x += w;
    }
    EXPECT_GT(runs.back().y, 12) << "the line wrapped";
}
