/*
 * Stores a user's edit in its control, counts a redraw request and then tells the listener, if
 * there is one; also gives each picture number its size.
 */
#include "pitchplugin/editorcontrols.h"

namespace PitchGui {

CBitmap LoadBitmap(int resourceId)
{
    switch (resourceId) {
    case 129: return {129, 10, 14};    // slider handle
    case 130: return {130, 72, 14};    // slider background
    case 131: return {131, 24, 40};    // switch, two states of 24 x 20
    default: return {resourceId, 0, 0};
    }
}

void CControl::userChange(float value)
{
    // Stored before the call, because valueChanged receives only the control.
    m_value = value;
    invalid();
    if (m_listener != nullptr)
        m_listener->valueChanged(this);
}

void CTextEdit::userEnter(const std::string& text)
{
    m_text = text;
    invalid();
    if (m_listener != nullptr)
        m_listener->valueChanged(this);
}

}  // namespace PitchGui
