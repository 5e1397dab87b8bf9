/*
 * Serves tests that need a manager and piano images but no real behaviour behind them. The manager
 * acts on no message: it adds each to a public log in order of arrival and hands out whatever
 * voice list the test has set. The image set gives constant sizes and paints its frame picture in
 * code, so no image has to be loaded.
 */
#pragma once

// A manager that records what instruments send it, and a frame set of fixed
// sizes, for the controls' tests.

#include <memory>
#include <vector>

#include "instruments/imagesets.h"
#include "instruments/managerbase.h"
#include "music/notes.h"

class tRecordingManager : public tCXInstrumentManagerBase {
public:
    struct tEntry {
        std::uint8_t code;
        tCXNoteEx* note;
        IInstrument* sender;
    };

    tCXVoiceListBase* GetVoiceList() const override { return VoiceList; }
    void InstrumentMessage(IInstrument& sender, std::uint8_t code, tImObject object) override
    {
        Log.push_back({code, object.Note(), &sender});
    }
    void InstrumentMessage(IInstrument& sender, std::uint8_t code, std::unique_ptr<tCXNoteEx> note) override
    {
        // The note is destroyed when this call ends, so the logged address shows only whether a
        // note came and must not be followed.
        Log.push_back({code, note.get(), &sender});
    }
    // Hands the caller's data back unchanged.
    void* InstrumentQuery(IInstrument&, std::uint8_t, void* data) override { return data; }
    void InstrumentRemoved(IInstrument& instrument) override { Removed.push_back(&instrument); }

    std::vector<std::uint8_t> Codes() const
    {
        std::vector<std::uint8_t> codes;
        for (const tEntry& e : Log)
            codes.push_back(e.code);
        return codes;
    }

    std::vector<tEntry> Log;
    std::vector<IInstrument*> Removed;
    // Not owned; while it is null, a control finds no voice list.
    tCXVoiceListBase* VoiceList = nullptr;
};

// Piano images of fixed sizes: bands 5 (left, right, bottom) and 40 (top),
// white keys 20 x 100, black keys 12 x 60, selector 146 x 24.
class tFixedPianoImages : public tCXFrameImagesBase, public IPianoImages {
public:
    tFixedPianoImages()
    {
        class tPicture : public IPixelView {
        public:
            int Width() const override { return 30; }
            int Height() const override { return 60; }
            tColor Pixel(int x, int y) const override
            {
                // The marker leaves 5 pixels at the left, 30 - 25 = 5 at the right, 40 on top and
                // 60 - 55 = 5 at the bottom, which are the bands named above.
                return x >= 5 && x < 25 && y >= 40 && y < 55 ? InstrumentImages::kMarkerColor : 0x404040;
            }
        } picture;
        SetFramePicture(&picture);
    }
    int WhiteKeyWidth() const override { return WhiteWidth; }
    int WhiteKeyHeight() const override { return 100; }
    int BlackKeyWidth() const override { return 12; }
    int BlackKeyHeight() const override { return 60; }
    tPoint SelectorSize() const override { return {146, 24}; }
    int KeyHeight() const override { return WhiteKeyHeight(); }

    // The one size a test can change.
    int WhiteWidth = 20;
};
