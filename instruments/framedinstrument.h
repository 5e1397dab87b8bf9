#pragma once

// The bases of every on-screen instrument, as plain rules behind a small
// view interface (the Qt widgets in instruments/ui implement it):
//   tCXBackgroundControl  bounds, the shared window background, enter and leave
//   tCXFramedControl      the marker-sliced frame and its layout
//   tCXFramedInstrument   the manager link, the current tone and its messages,
//                         press, release and the mouse-leave filter
//   tCXLimitedInstrument  right-button edit messages, leaving the eraser, the
//                         manager's last drag pitch
// Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "instruments/imagesets.h"
#include "instruments/instrument.h"
#include "instruments/instrumentglobals.h"
#include "instruments/managerbase.h"

class tCXDragToneManager;
class tCXEditVoice;
class tCXNoteEx;
class tCXStaffVoice;
class tKey;

// What a control's rules ask of the widget that shows them.
class IControlView {
public:
    virtual ~IControlView() = default;
    virtual void Invalidate() = 0;
    // Rect in client coordinates.
    virtual void InvalidateRect(const tRect& rect, bool erase) = 0;
    // The bounds the rules settled on (after the size limits).
    virtual void BoundsChanged() = 0;
    // The control's pointer shape number changed.
    virtual void CursorChanged() {}
};

enum class tMouseButton : std::uint8_t { Left, Right, Middle };

// How much of a position the hover overlay covers (the guitar reads it).
enum tHoverType : std::uint8_t { htNone = 0, htPartial = 1, htFull = 2 };

// Pointer shapes by number; the widgets map them onto the registered cursors.
constexpr int crDefault = 0;
constexpr int crCrosshairNote = 7;
constexpr int crRubber = 9;
constexpr int crSpeaker = 10;
constexpr int crTie = 11;
constexpr int crHandPoint = -21;
constexpr int crSizeNS = -7;
constexpr int crHourGlass = -11;

class tCXBackgroundControl {
public:
    tCXBackgroundControl() = default;
    virtual ~tCXBackgroundControl();
    tCXBackgroundControl(const tCXBackgroundControl&) = delete;
    tCXBackgroundControl& operator=(const tCXBackgroundControl&) = delete;

    void SetView(IControlView* view) { m_view = view; }
    IControlView* View() const { return m_view; }

    tCXBackgroundImageBase* Background() const { return m_background; }
    // Leaves the old picture's client list, joins the new one, repaints.
    void SetBackground(tCXBackgroundImageBase* value);

    // Position in the parent and size. SetBounds runs the size limits first;
    // a changed size lays the control out again.
    int Left() const { return m_left; }
    int Top() const { return m_top; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    tRect ClientRect() const { return {0, 0, m_width, m_height}; }
    void SetBounds(int left, int top, int width, int height);
    // Runs the size limits and the layout again with the current bounds.
    void ReapplyBounds();

    // Raises OnResized unless loading.
    virtual void LayoutChanged();
    void InvalidateArea(const tRect& rect, bool erase);
    void Invalidate();

    // The form finished reading the control.
    virtual void Loaded();
    bool Loading = false;

    bool MouseInside() const { return m_mouseInside; }
    virtual void MouseEnter();
    virtual void MouseLeave();

    int Cursor() const { return m_cursor; }
    void SetCursor(int shape);

    tColor Color = 0xF0F0F0;   // the fill without a background picture
    int Tag = 0;
    // Optional events: no window of the program listens to them (the Qt
    // layouts follow size changes themselves).
    std::function<void(tCXBackgroundControl&)> OnResized;
    std::function<void(tCXBackgroundControl&)> OnMouseEnter;
    std::function<void(tCXBackgroundControl&)> OnMouseLeave;

protected:
    // The size limits of a requested size.
    virtual void AdjustSize(int& width, int& height) {}

private:
    void ApplyBounds(int left, int top, int width, int height, bool force);

    IControlView* m_view = nullptr;
    tCXBackgroundImageBase* m_background = nullptr;
    int m_left = 0;
    int m_top = 0;
    int m_width = 0;
    int m_height = 0;
    bool m_mouseInside = false;
    int m_cursor = crDefault;
};

class tCXFramedControl : public tCXBackgroundControl {
public:
    ~tCXFramedControl() override;

    tCXFrameImagesBase* Frames() const { return m_frames; }
    virtual void SetFrames(tCXFrameImagesBase* value);
    // Kind 0 the frame picture, 1 another picture of the set: the bounds are
    // applied again and the control repaints. Other kinds are ignored.
    virtual void FramesChanged(void* sender, std::uint8_t kind);

    tCXBackgroundImageBase* BackgroundInterior() const { return m_backgroundInterior; }
    void SetBackgroundInterior(tCXBackgroundImageBase* value);

    const tFrameLayout& FrameLayout() const { return m_frameLayout; }
    // The frame's interior, or the client rectangle without a frame.
    tRect InteriorRect() const;

    void LayoutChanged() override;

private:
    tCXFrameImagesBase* m_frames = nullptr;
    tCXBackgroundImageBase* m_backgroundInterior = nullptr;
    tFrameLayout m_frameLayout;
};

class tCXFramedInstrument : public tCXFramedControl, public IInstrument {
public:
    tCXFramedInstrument();
    // Frees the tone and leaves the manager's list (the manager drops it).
    ~tCXFramedInstrument() override;

    tCXInstrumentManagerBase* InstrumentManager() const { return m_manager; }
    // Nothing for the current manager; else 19 to the old one, then 18 and 17
    // to the new one, taking its drag tone.
    virtual void SetInstrumentManager(tCXInstrumentManagerBase* value);
    // To the manager's InstrumentMessage; nothing without a manager.
    virtual void SendMessage(std::uint8_t code, tImObject object);
    virtual int GetTonePitch() const;
    // Messages 3, 1 (to -1), 0 and 2 (a new tone) or 3 and 2 (another pitch).
    virtual void SetTonePitch(int pitch);
    tCXNoteEx* Tone() const { return m_tone.get(); }

    tCXToneImagesBase* ToneImages() const { return m_toneImages; }
    virtual void SetToneImages(tCXToneImagesBase* value);

    virtual int GetLowestPitch() const = 0;
    virtual int GetHighestPitch() const = 0;

    // Broadcasts of the manager: 16 and 17 repaint the control.
    void HandleMessage(tCXInstrumentManagerBase& manager, std::uint8_t code, tImObject object) override;
    void ManagerDestroyed(tCXInstrumentManagerBase& manager) override;

    // The drag tone of a drag-tone manager, else nullptr.
    tCXNoteEx* DragTone() const { return m_dragTone; }
    tCXDragToneManager* DragToneManager() const;
    // 0 hover, 1 idle (also without a manager or drag tone), 2 pressed.
    std::uint8_t GetDragState() const;
    // The key of the manager's voice list, or nullptr.
    const tKey* ManagerKey() const;
    // The name of pitch spelled in that key; empty without one. At most 255 bytes.
    std::string GetToneName(int pitch, int accidental) const;

    // Pointer input in client coordinates.
    virtual void MouseDown(tMouseButton button, int x, int y);
    virtual void MouseUp(tMouseButton button, int x, int y);
    virtual void MouseMove(int x, int y) {}
    // A leave notice: dropped while pointer (client coordinates) is still
    // over the interior, else the leave (which clears the current tone).
    void MouseLeaveNotice(tPoint pointer);
    void MouseLeave() override;
    // After the form is read: the pictures of the set apply once more.
    void Loaded() override;

    tHoverType Hover = htNone;
    std::string PromptText;   // at most 255 bytes; drawn by the widget in the interior
    std::function<void(tCXBackgroundControl&, tMouseButton, int, int)> OnMouseDown;
    std::function<void(tCXBackgroundControl&, tMouseButton, int, int)> OnMouseUp;

protected:
    void AdjustSize(int& width, int& height) override;

private:
    tCXInstrumentManagerBase* m_manager = nullptr;
    std::unique_ptr<tCXNoteEx> m_tone;
    tCXNoteEx* m_dragTone = nullptr;
    tCXToneImagesBase* m_toneImages = nullptr;
};

class tCXLimitedInstrument : public tCXFramedInstrument {
public:
    tCXLimitedInstrument() = default;

    // The current voice of the manager's voice list: the edit list's current
    // voice or a staff list's active voice; nullptr without.
    virtual tCXStaffVoice* GetCurrentVoice() const;
    // Repaints where the previous drag tone shows; empty here.
    virtual void InvalidateDragTone() {}

    // Then, for 2: the previous drag place repaints and LastDragPitch follows.
    void HandleMessage(tCXInstrumentManagerBase& manager, std::uint8_t code, tImObject object) override;

    // A left press leaves the toolbar's eraser for the longest allowed value;
    // a right press with a tone sends 9, its release 10.
    void MouseDown(tMouseButton button, int x, int y) override;
    void MouseUp(tMouseButton button, int x, int y) override;

    int LastDragPitch() const { return m_lastDragPitch; }
    // Kind, forward, start: moves the focus to the next answer input.
    std::function<void(std::uint8_t, bool, int)> TabHandler;

private:
    int m_lastDragPitch = -1;
};
