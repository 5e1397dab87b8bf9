#pragma once

// The on-screen keyboard's rules: 8 to 52 white keys as the width allows,
// the octaves they cover (offset, the drag-tone manager's pitch range, the
// 21..108 fold), the key rectangles and hit tests, what each painting step
// marks, and the program selector with its menu of programs. The widget in
// instruments/ui/piano.h paints from these answers. Main thread only.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "instruments/framedinstrument.h"

class tCXProfile;

enum tCXPianoOption : std::uint8_t { poShowKeyHole = 0, poShowToneName = 1 };
using tCXPianoOptions = std::uint8_t;   // bit per tCXPianoOption
constexpr tCXPianoOptions kPianoDefaultOptions = (1u << poShowKeyHole) | (1u << poShowToneName);

constexpr int kPianoMinWhiteKeys = 8;
constexpr int kPianoMaxWhiteKeys = 52;

// One program of the selector's menu: "0 - Piano 1" with tag 0.
struct tProgramMenuItem {
    std::string Caption;
    int Tag = 0;
};

// A key overlay of painting steps 3 and 6, or a reference tone.
struct tPianoKeyMark {
    enum class tKind : std::uint8_t { None, Drag, Hover } Kind = tKind::None;
    int Pitch = -1;
    tRect Rect;   // the key shrunk by 2
};

struct tScaleDegreeLabel {
    int Pitch = -1;
    std::string Text;   // "I" .. "VII", with "b" for the lowered degrees
    tRect KeyRect;
    int Top = 0;        // top of the label
    bool OnBlackKey = false;
};

// Painting step 9: icons over the keys of the answer notes, with the names.
struct tAnswerMarkIcon {
    tRect Rect;
    std::uint8_t IconKind = 0;
};
struct tAnswerMarkName {
    tRect Rect;
    std::string Text;
    tColor Color = 0;
};
struct tAnswerMarks {
    std::vector<tAnswerMarkIcon> Icons;
    std::vector<tAnswerMarkName> Names;
};

class tCXPianoControl : public tCXLimitedInstrument {
public:
    tCXPianoControl();
    ~tCXPianoControl() override;

    tInstrumentKind InstrumentKind() const override { return tInstrumentKind::Piano; }

    void SetFrames(tCXFrameImagesBase* value) override;
    void FramesChanged(void* sender, std::uint8_t kind) override;
    // The frames when they are piano images, else nullptr.
    IPianoImages* PianoImages() const;

    tCXPianoOptions Options() const { return m_options; }
    void SetOptions(tCXPianoOptions value);
    bool HasOption(tCXPianoOption option) const { return (m_options >> option) & 1; }
    int OctaveOffset() const { return m_octaveOffset; }
    void SetOctaveOffset(int value);

    tCXProfile* Profile() const { return m_profile; }
    // Clears the tone, rebuilds the program menu and lays the keys out again.
    void SetProfile(tCXProfile* profile);

    // 0 without piano images.
    int GetCompactHeight() const;
    int GetFullHeight() const;
    int GetFullWidth() const;
    int GetLowestPitch() const override { return m_lowestPitch; }
    int GetHighestPitch() const override { return m_highestPitch; }

    int WhiteKeyCount() const { return m_whiteKeyCount; }
    int BlackKeyCount() const { return m_blackKeyCount; }
    const tRectList& WhiteKeys() const { return m_whiteKeys; }
    const tRectList& BlackKeys() const { return m_blackKeys; }
    static bool IsBlackKey(int pitch);
    // The key of a pitch, or nullptr (also for pitches outside the keys).
    tRectObject* FindKey(int pitch) const;
    tRect KeyRectOf(int pitch) const;
    // Black keys first, as they lie over the white ones; -1 off the keys.
    int PitchAt(int x, int y) const;
    void InvalidateKey(int pitch);
    void InvalidateDragTone() override;

    void HandleMessage(tCXInstrumentManagerBase& manager, std::uint8_t code, tImObject object) override;

    // Keys for that many white keys: the range, the pitch of every key.
    void BuildKeys(int whiteKeyCount);
    void LayoutChanged() override;

    // The program selector.
    const std::vector<tProgramMenuItem>& ProgramMenu() const { return m_menu; }
    bool MenuBuilt() const { return m_menuBuilt != -1; }
    int ProgramIndex() const { return m_programIndex; }
    int ProgramTag() const { return m_programTag; }
    bool SelectorHover() const { return m_selectorHover; }
    tRect SelectorRect() const { return m_selectorRect; }
    void SetProgram(int program);
    void BuildProgramMenu();
    void ProgramMenuClick(int index);
    void SyncProgramSelection();
    // The first showing builds the menu.
    void VisibilityChanged(bool visible);
    // Places the selector (and tells the piano images), returns its caption.
    std::string UpdateSelector();

    // Painting: what each step marks.
    tPianoKeyMark KeyMark(bool black) const;
    std::vector<tPianoKeyMark> ReferenceToneMarks(bool black) const;
    std::vector<tScaleDegreeLabel> ScaleDegreeLabels() const;
    tAnswerMarks AnswerMarks() const;
    // The drag tone's name shows on the key of this pitch (-1 none).
    int ToneNameKeyPitch() const;

    void MouseMove(int x, int y) override;
    void MouseDown(tMouseButton button, int x, int y) override;

    // The widget rebuilds its menu and pops it up at a client point.
    std::function<void()> OnProgramMenuBuilt;
    std::function<void(int checkedIndex, tPoint clientPoint)> OnPopupProgramMenu;

protected:
    void AdjustSize(int& width, int& height) override;

private:
    void LayoutKeys();
    void PlaceBlackKeys(int keyHeight, int kw);

    int m_whiteKeyCount = 0;
    int m_blackKeyCount = 0;
    tRectList m_whiteKeys;
    tRectList m_blackKeys;
    int m_highestPitch = 72;
    int m_lowestPitch = 60;
    std::int8_t m_octaveOffset = 0;
    tCXPianoOptions m_options = kPianoDefaultOptions;
    tRect m_selectorRect;
    bool m_selectorHover = false;
    int m_programTag = -1;
    int m_programIndex = 0;
    int m_menuBuilt = -1;
    std::vector<tProgramMenuItem> m_menu;
    tCXProfile* m_profile = nullptr;
};
