/*
 * Base behaviour for controls that draw with shared images and for the instruments built on them.
 * Image and manager pointers are borrowed and are cleared by removal watchers or a destruction
 * notice. Size changes run through ApplyBounds, which lets subclasses adjust the size and then
 * recompute their layout. An instrument owns one current tone; input changes it through
 * SetTonePitch, which reports the steps to the manager as messages. The manager may clear the tone
 * while handling one, so it is tested again before further use.
 */
#include "instruments/framedinstrument.h"

#include <algorithm>

#include "instruments/editmanager.h"
#include "music/keys.h"
#include "music/notes.h"
#include "music/tonenaming.h"
#include "music/voicelists.h"

using namespace InstrumentGlobals;

// ---- tCXBackgroundControl ----

tCXBackgroundControl::~tCXBackgroundControl()
{
    // The image's callbacks capture this object, so both have to be withdrawn before it goes.
    if (m_background) {
        m_background->RemoveClient(this);
        m_background->RemoveRemovalWatcher(this);
    }
}

void tCXBackgroundControl::SetBackground(tCXBackgroundImageBase* value)
{
    if (value == m_background)
        return;
    if (m_background) {
        m_background->RemoveClient(this);
        m_background->RemoveRemovalWatcher(this);
    }
    m_background = value;
    if (m_background) {
        // The background image only ever sends kind 0 (its picture changed).
        m_background->AddClient(this, [this](void*, std::uint8_t kind) {
            if (kind == 0)
                Invalidate();
        });
        m_background->AddRemovalWatcher(this, [this](tComponentLink*) {
            m_background = nullptr;
            Invalidate();
        });
    }
    Invalidate();
}

void tCXBackgroundControl::SetBounds(int left, int top, int width, int height)
{
    ApplyBounds(left, top, width, height, false);
}

// Forces a new layout at the same bounds, because new frames can change both the minimum size and
// the interior although nothing was moved.
void tCXBackgroundControl::ReapplyBounds()
{
    ApplyBounds(m_left, m_top, m_width, m_height, true);
}

void tCXBackgroundControl::ApplyBounds(int left, int top, int width, int height, bool force)
{
    // Adjusted before the comparison, so a request is judged by the size it ends up with: if the
    // minimum width is 320, asking for 200 twice gives 320 both times and the second call causes
    // no new layout.
    AdjustSize(width, height);
    const bool changed = width != m_width || height != m_height || left != m_left || top != m_top;
    m_left = left;
    m_top = top;
    m_width = width;
    m_height = height;
    if (changed || force)
        LayoutChanged();
    if (m_view)
        m_view->BoundsChanged();
}

// Held back while Loading is set; Loaded clears the flag and then calls this to catch up.
void tCXBackgroundControl::LayoutChanged()
{
    if (!Loading && OnResized)
        OnResized(*this);
}

void tCXBackgroundControl::InvalidateArea(const tRect& rect, bool erase)
{
    if (m_view)
        m_view->InvalidateRect(rect, erase);
}

void tCXBackgroundControl::Invalidate()
{
    if (m_view)
        m_view->Invalidate();
}

void tCXBackgroundControl::Loaded()
{
    Loading = false;
    LayoutChanged();
}

void tCXBackgroundControl::MouseEnter()
{
    m_mouseInside = true;
    if (OnMouseEnter)
        OnMouseEnter(*this);
}

void tCXBackgroundControl::MouseLeave()
{
    m_mouseInside = false;
    if (OnMouseLeave)
        OnMouseLeave(*this);
}

void tCXBackgroundControl::SetCursor(int shape)
{
    if (shape == m_cursor)
        return;
    m_cursor = shape;
    if (m_view)
        m_view->CursorChanged();
}

// ---- tCXFramedControl ----

tCXFramedControl::~tCXFramedControl()
{
    if (m_frames) {
        m_frames->RemoveClient(this);
        m_frames->RemoveRemovalWatcher(this);
    }
    if (m_backgroundInterior)
        m_backgroundInterior->RemoveRemovalWatcher(this);
}

void tCXFramedControl::SetFrames(tCXFrameImagesBase* value)
{
    if (value == m_frames)
        return;
    if (m_frames) {
        m_frames->RemoveClient(this);
        m_frames->RemoveRemovalWatcher(this);
    }
    m_frames = value;
    if (m_frames) {
        m_frames->AddClient(this, [this](void* sender, std::uint8_t kind) { FramesChanged(sender, kind); });
        m_frames->AddRemovalWatcher(this, [this](tComponentLink*) {
            m_frames = nullptr;
            Invalidate();
        });
    }
    // Also runs when the frames are set to null, since the control then loses their minimum size
    // and interior.
    FramesChanged(this, 0);
}

void tCXFramedControl::FramesChanged(void* sender, std::uint8_t kind)
{
    if (kind > 1)
        return;
    ReapplyBounds();
    Invalidate();
}

void tCXFramedControl::SetBackgroundInterior(tCXBackgroundImageBase* value)
{
    if (value == m_backgroundInterior)
        return;
    if (m_backgroundInterior)
        m_backgroundInterior->RemoveRemovalWatcher(this);
    m_backgroundInterior = value;
    if (m_backgroundInterior)
        m_backgroundInterior->AddRemovalWatcher(this, [this](tComponentLink*) {
            m_backgroundInterior = nullptr;
            Invalidate();
        });
    Invalidate();
}

// With frames this is the cached layout, which is only as fresh as the last LayoutChanged outside
// loading.
tRect tCXFramedControl::InteriorRect() const
{
    return m_frames ? m_frameLayout.Interior : ClientRect();
}

void tCXFramedControl::LayoutChanged()
{
    // The cache is refreshed before the base call, so an OnResized handler already sees the new
    // interior.
    if (!Loading && m_frames)
        m_frameLayout = m_frames->LayoutFor(ClientRect());
    tCXBackgroundControl::LayoutChanged();
}

// ---- tCXFramedInstrument ----

tCXFramedInstrument::tCXFramedInstrument() = default;

tCXFramedInstrument::~tCXFramedInstrument()
{
    if (m_toneImages)
        m_toneImages->RemoveRemovalWatcher(this);
    if (m_manager)
        m_manager->InstrumentRemoved(*this);
}

// The order matters: unregistering must still reach the old manager, and the drag tone is fetched
// from the new one before it hears of the registration. The last message goes to the new manager
// too, or nowhere when value is null.
void tCXFramedInstrument::SetInstrumentManager(tCXInstrumentManagerBase* value)
{
    if (value == m_manager)
        return;
    if (m_manager)
        SendMessage(imUnregister, {});
    m_manager = value;
    m_dragTone = m_manager ? m_manager->GetDragTone() : nullptr;
    if (m_manager)
        SendMessage(imRegister, {});
    SendMessage(imManagerAttached, {});
}

void tCXFramedInstrument::SendMessage(std::uint8_t code, tImObject object)
{
    if (m_manager)
        m_manager->InstrumentMessage(*this, code, object);
}

int tCXFramedInstrument::GetTonePitch() const
{
    return m_tone ? m_tone->GetPitch() : -1;
}

// Pitch -1 stands for no tone. From none to 60 the manager hears created and changed; from 60 to
// 62 it hears leaving while the pitch is still 60, then changed with 62; back to -1 it hears
// leaving and, after the note is freed, removed without an object. An equal pitch sends nothing.
void tCXFramedInstrument::SetTonePitch(int pitch)
{
    if (pitch == GetTonePitch())
        return;
    if (pitch == -1) {
        SendMessage(imToneLeaving, m_tone.get());
        m_tone.reset();
        SendMessage(imToneRemoved, {});
        return;
    }
    if (!m_tone) {
        m_tone = std::make_unique<tCXNoteEx>(pitch, atNoAccidental, -1, 7);
        SendMessage(imToneCreated, m_tone.get());
        // The manager may have cleared the tone while it heard the first message.
        if (m_tone)
            SendMessage(imToneChanged, m_tone.get());
        return;
    }
    SendMessage(imToneLeaving, m_tone.get());
    if (m_tone) {
        m_tone->SetPitch(pitch);
        SendMessage(imToneChanged, m_tone.get());
    }
}

void tCXFramedInstrument::SetToneImages(tCXToneImagesBase* value)
{
    if (value == m_toneImages)
        return;
    if (m_toneImages)
        m_toneImages->RemoveRemovalWatcher(this);
    m_toneImages = value;
    if (m_toneImages)
        m_toneImages->AddRemovalWatcher(this, [this](tComponentLink*) { m_toneImages = nullptr; });
    FramesChanged(this, 1);
}

void tCXFramedInstrument::HandleMessage(tCXInstrumentManagerBase& manager, std::uint8_t code, tImObject object)
{
    if (&manager == m_manager && (code == imRepaint || code == imManagerAttached))
        Invalidate();
}

void tCXFramedInstrument::ManagerDestroyed(tCXInstrumentManagerBase& manager)
{
    if (&manager != m_manager)
        return;
    m_manager = nullptr;
    // The drag tone belongs to the manager, so this pointer would dangle.
    m_dragTone = nullptr;
    Invalidate();
}

tCXDragToneManager* tCXFramedInstrument::DragToneManager() const
{
    return dynamic_cast<tCXDragToneManager*>(m_manager);
}

// A manager of another kind or a missing drag tone counts as idle, so callers need no check for
// null.
std::uint8_t tCXFramedInstrument::GetDragState() const
{
    const tCXDragToneManager* manager = DragToneManager();
    if (!manager || !manager->GetDragTone())
        return kDragIdle;
    return manager->GetDragState();
}

const tKey* tCXFramedInstrument::ManagerKey() const
{
    if (!m_manager)
        return nullptr;
    const auto* list = dynamic_cast<const tCXVoiceListStaff*>(m_manager->GetVoiceList());
    return list ? &list->Key() : nullptr;
}

std::string tCXFramedInstrument::GetToneName(int pitch, int accidental) const
{
    const tKey* key = ManagerKey();
    if (!key)
        return {};
    std::string name = ToneNaming().GetToneName(pitch, static_cast<tAccidentalType>(accidental), key);
    if (name.size() > 255)
        name.resize(255);
    return name;
}

void tCXFramedInstrument::MouseDown(tMouseButton button, int x, int y)
{
    // With the rubber cursor no press is sent, but the release on mouse up still goes out; either
    // may carry a null tone.
    if (button == tMouseButton::Left && Cursor() != crRubber)
        SendMessage(imPress, m_tone.get());
    if (OnMouseDown)
        OnMouseDown(*this, button, x, y);
}

void tCXFramedInstrument::MouseUp(tMouseButton button, int x, int y)
{
    if (button == tMouseButton::Left)
        SendMessage(imRelease, m_tone.get());
    if (OnMouseUp)
        OnMouseUp(*this, button, x, y);
}

void tCXFramedInstrument::MouseLeaveNotice(tPoint pointer)
{
    // Widgets above the control (a sibling over the interior) make the
    // platform report a leave while the pointer is still over the keys.
    if (PtInRect(InteriorRect(), pointer.x, pointer.y))
        return;
    MouseLeave();
}

void tCXFramedInstrument::MouseLeave()
{
    // The tone goes first, so an OnMouseLeave handler finds the instrument without one.
    if (GetTonePitch() != -1)
        SetTonePitch(-1);
    tCXFramedControl::MouseLeave();
}

void tCXFramedInstrument::Loaded()
{
    tCXFramedControl::Loaded();
    FramesChanged(this, 1);
    LayoutChanged();
    Invalidate();
}

void tCXFramedInstrument::AdjustSize(int& width, int& height)
{
    if (!Frames())
        return;
    width = std::max(width, Frames()->GetFrameWidth());
    height = std::max(height, Frames()->GetCompactHeight());
}

// ---- tCXLimitedInstrument ----

tCXStaffVoice* tCXLimitedInstrument::GetCurrentVoice() const
{
    if (!InstrumentManager())
        return nullptr;
    tCXVoiceListBase* list = InstrumentManager()->GetVoiceList();
    // The edit list is tried first, so its current voice is preferred to the active voice of a
    // staff list.
    if (auto* edit = dynamic_cast<tCXVoiceListEdit*>(list))
        return edit->GetCurrentVoice();
    if (auto* staff = dynamic_cast<tCXVoiceListStaff*>(list))
        return staff->GetActiveVoice();
    return nullptr;
}

void tCXLimitedInstrument::HandleMessage(tCXInstrumentManagerBase& manager, std::uint8_t code, tImObject object)
{
    tCXFramedInstrument::HandleMessage(manager, code, object);
    if (code != imToneChanged)
        return;
    // This has to come before the pitch is replaced, while m_lastDragPitch still holds the pitch
    // of the previous tone. A message without a note leaves the old pitch standing.
    if (m_lastDragPitch != -1)
        InvalidateDragTone();
    if (const tCXNoteEx* note = object.Note())
        m_lastDragPitch = note->GetPitch();
}

void tCXLimitedInstrument::MouseDown(tMouseButton button, int x, int y)
{
    if (button == tMouseButton::Left) {
        auto* manager = dynamic_cast<tCXEditVoiceManager*>(InstrumentManager());
        IManagerToolbar* toolbar = manager ? manager->Toolbar() : nullptr;
        // Value 7 is replaced by the highest value from 6 down whose bit is in the mask: mask 20
        // has bits 2 and 4, so 4 is chosen. With none of these bits set the selection stays at 7.
        // This has to precede the base call, which sends the press.
        if (toolbar && toolbar->SelectedNoteValue() == 7) {
            const std::uint8_t mask = toolbar->EffectiveMask();
            for (int n = 6; n >= 0; --n)
                if (mask & (1u << n)) {
                    toolbar->SelectNoteValue(n);
                    break;
                }
        }
    }
    tCXFramedInstrument::MouseDown(button, x, y);
    if (button == tMouseButton::Right && GetTonePitch() != -1)
        SendMessage(imLimitedPress, Tone());
}

void tCXLimitedInstrument::MouseUp(tMouseButton button, int x, int y)
{
    tCXFramedInstrument::MouseUp(button, x, y);
    // Unlike the press this is sent without a tone too, so a pointer that left the keys in between
    // still ends the right press.
    if (button == tMouseButton::Right)
        SendMessage(imLimitedRelease, Tone());
}
