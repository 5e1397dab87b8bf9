/*
 * Gives the staff tests a complete staff that draws into lists instead of onto a screen. The
 * constructor loads the renderer, fills the voice list and connects the manager. A test then adds
 * notes, calls Layout() for positions or Render() for drawing, and reads the notes, the canvas or
 * the recorded pictures. The members hold pointers to one another, so their order of declaration
 * and the detaching in the destructor matter.
 */
#pragma once

// A staff on the recording canvas with a real classic renderer, showing an
// edit voice list through a visible-cursor manager, and pictures that record
// what they draw.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "instruments/cursormanagers.h"
#include "instruments/staffcontrol.h"
#include "music/realtimelists.h"
#include "music/tests/recording_canvas.h"
#include "music/voicelists.h"

// A folder with a stand-in music font file (the recording canvas never reads it).
inline std::string StaffFontsFolder(bool withFont)
{
    // Two folder names keep the font written for one case from being found in the other, as both
    // folders stay on disk between runs.
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      (withFont ? "cx_staff_fonts" : "cx_staff_nofonts");
    std::filesystem::create_directories(dir);
    if (withFont)
        std::ofstream(dir / Truetype::kClassicFontFile) << "font";
    return dir.string() + "/";
}

class tRecordingPictures : public IStaffPictures {
public:
    // The last number depends on the call: the bottom edge for a background, the right edge for a
    // cursor, the colour index for an icon, and 0 for the others.
    struct tCall {
        std::string what;
        int x, y, index;
    };
    void DrawStaffBackground(ICanvas& canvas, const tRect& rect) const override
    {
        calls.push_back({"background", rect.Left, rect.Top, rect.Bottom});
    }
    int BraceWidth() const override { return 12; }
    void DrawBraces(ICanvas&, const tRect& dest) const override { calls.push_back({"brace", dest.Left, dest.Top, 0}); }
    void DrawMouseAccidentals(ICanvas&, int x, int y) const override { calls.push_back({"accidentals", x, y, 0}); }
    void DrawEvaluationIcon(ICanvas&, int x, int y, int colourIndex) const override
    {
        calls.push_back({"icon", x, y, colourIndex});
    }
    void DrawInputCursor(ICanvas&, const tRect& rect) const override
    {
        calls.push_back({"cursor", rect.Left, rect.Top, rect.Right});
    }
    std::vector<tCall> Of(const std::string& what) const
    {
        std::vector<tCall> out;
        for (const tCall& c : calls)
            if (c.what == what)
                out.push_back(c);
        return out;
    }
    // Mutable because the drawing methods of the interface are const.
    mutable std::vector<tCall> calls;
};

class tStaffClient : public IManagerClient {
public:
    void OnAnswerManagerEvent(tCXInstrumentManagerBase&, std::uint8_t code) override { codes.push_back(code); }
    std::vector<std::uint8_t> codes;
};

// A plain note of value (4 quarter) and pitch (-1 a rest).
inline std::unique_ptr<tCXNoteEx> StaffNote(int pitch, int value = 4)
{
    // A rest is created with pitch 60 and then made a rest by the last argument of SetNoteValue;
    // the negative pitch itself is not stored.
    auto note = std::make_unique<tCXNoteEx>(pitch < 0 ? 60 : pitch, atNoAccidental, -1, 7);
    note->SetNoteValue(value, 0, pitch < 0);
    return note;
}

struct tStaffFixture {
    tRecordingCanvas canvas;
    tRecordingPictures pictures;
    tStaffClient client;
    tCXVoiceListEdit list{true, 0, false};
    tCXEditVoice* voice = nullptr;
    tCXVisibleCursorManager manager;
    tCXStaffControl staff;

    explicit tStaffFixture(int width = 600, int height = 300, int preset = 1)
    {
        // The folder comes before SetMusicFont, which fails when the font file is not found there.
        staff.SetFontsFolder(StaffFontsFolder(true));
        staff.SetSheetCanvas(&canvas);
        EXPECT_TRUE(staff.SetMusicFont(1));
        staff.SetStaffPictures(&pictures);
        list.TimeSignature().SetPreset(preset);
        list.System().AddStave(kClefTreble, false);
        auto owned = std::make_unique<tCXEditVoice>(true, "answer");
        voice = owned.get();
        voice->SetVisible(true);
        list.Add(std::move(owned));
        EXPECT_TRUE(list.SetCurrentVoice(voice));
        manager.Attach(&client, &list);
        // Connected after the list has its stave, its voice and its current voice, so the staff
        // meets a complete list.
        staff.SetInstrumentManager(&manager);
        staff.SetBounds(0, 0, width, height);
    }
    ~tStaffFixture() { staff.SetInstrumentManager(nullptr); }

    // The unique_ptr releases the note to the voice; the returned pointer is for looking at the
    // note and must not be deleted.
    tCXNoteEx* Add(int pitch, int value = 4)
    {
        tCXNoteEx* note = StaffNote(pitch, value).release();
        voice->AddNote(note);
        return note;
    }
    // Restarts the layout from stage 0. When it has run through, PendingLayout() is 4.
    void Layout()
    {
        staff.InvalidateLayout(0);
        staff.LayoutAll();
    }
    void Render()
    {
        staff.InvalidateLayout(0);
        // Earlier drawing is dropped just before the sheet is rendered, so the lists hold one pass
        // and counts of shapes or texts are exact.
        canvas.Clear();
        pictures.calls.clear();
        staff.RenderSheet({0, 0, staff.BitmapWidth(), staff.BitmapHeight()});
    }
    const tStave& Stave(int i = 0) const { return *list.System().GetStave(i); }
    int RowTop(int stave = 0, int line = 0) const
    {
        return Stave(stave).Rows()[static_cast<std::size_t>(line)].top;
    }
};
