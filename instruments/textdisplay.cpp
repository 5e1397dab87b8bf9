/*
 * Turns a borrowed voice into coloured, positioned text runs and decides which messages call for a
 * repaint. SetItems and SetCurrentBar store state and invalidate; LayoutRuns computes the runs
 * afresh from that state on every call, so nothing is cached between paints.
 */
#include "instruments/textdisplay.h"

#include "music/tonenaming.h"
#include "music/voicelists.h"
#include "music/voices.h"

tColor tCXTextInstrument::IndexColor(int index)
{
    switch (index) {
    case 0:
    case 1:
    case 2:
    case 3: return 0x6EBAE4;
    case 4: return 0x0000EE;
    case 5: return 0x7CD37C;
    case 6: return 0xFF0000;
    default: return 0x000000;
    }
}

void tCXTextInstrument::SetItems(tCXStaffVoice* voice)
{
    m_items = voice;
    Invalidate();
}

void tCXTextInstrument::SetCurrentBar(int bar)
{
    m_currentBar = bar;
    Invalidate();
}

void tCXTextInstrument::HandleMessage(tCXInstrumentManagerBase& manager, std::uint8_t code, tImObject object)
{
    switch (code) {
    case imTonePlayed:
    case imRepaint:
    case imManagerAttached:
    case imCursorMoved:
    case imAnswerChanged: Invalidate(); break;
    case imCurrentNoteChanged:
        // Without a manager, or with a voice list of another type, the current bar stays as it
        // was.
        if (InstrumentManager())
            if (const auto* list = dynamic_cast<const tCXVoiceListStaff*>(InstrumentManager()->GetVoiceList()))
                SetCurrentBar(list->CurrentBarInLoop());
        break;
    default: tCXFramedInstrument::HandleMessage(manager, code, object); break;
    }
}

std::vector<tTextRun> tCXTextInstrument::LayoutRuns(const std::function<tTextExtent(const std::string&)>& measure) const
{
    std::vector<tTextRun> runs;
    if (!m_items)
        return runs;
    int left = 0;
    int top = 0;
    int right = 0;
    if (Frames()) {
        const tFrameLayout& frame = Frames()->PictureLayout();
        left = frame.LeftBand.Width();
        top = frame.TopBand.Height();
        right = frame.RightBand.Width();
    }
    const int limit = Width() - left - right;
    int x = left;
    int y = top + 12;
    int lineHeight = 0;
    int lastColoured = -1;
    for (int i = 0; i < m_items->Count(); ++i) {
        const tCXNoteEx& note = *m_items->Item(i);
        std::string text = note.Rest ? "//"
                                     : ToneNaming().GetToneNameWithOctave(
                                           note.GetPitch(), note.SpellingAccidental().GetType(), m_items->Key());
        // The space is measured with the name, so it forms the gap to the next run and also counts
        // towards the wrap.
        text += ' ';
        const tTextExtent e = measure(text);
        tColor color = 0;
        // A tied note repeats the last untied note whose index was not 7. With none before it, it
        // falls through to its own index and is not remembered: 4 tied, 5, 4 tied gives the
        // colours of 4, 5, 5.
        if (note.Tied && i > 0 && lastColoured >= 0) {
            color = IndexColor(m_items->Item(lastColoured)->ColourIndex);
        } else if (note.ColourIndex == 7) {
            color = note.BarNumber == m_currentBar ? 0xFFFF00 : 0xFFFFFF;
        } else {
            color = IndexColor(note.ColourIndex);
            if (!note.Tied)
                lastColoured = i;
        }
        // Taken before the wrap test, so the run that wraps also counts in the step down to its
        // line.
        lineHeight = std::max(lineHeight, e.cy);
        if (x + e.cx > limit) {
            x = left;
            y += lineHeight;
            lineHeight = 0;
        }
        runs.push_back({text, x, y, color});
        x += e.cx;
    }
    return runs;
}
