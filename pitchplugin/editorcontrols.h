#pragma once

// A toolkit-free model of the editor's frame and controls: labels, sliders,
// two-state switches and text edits with their rectangles, values, texts,
// colours and redraw requests. A window toolkit can draw from it; tests
// read it directly. No control draws anything itself.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace PitchGui {

struct CColor {
    uint8_t red, green, blue, alpha;
    bool operator==(const CColor&) const = default;
};
constexpr CColor kBlackCColor{0, 0, 0, 255};
constexpr CColor kBlueCColor{0, 0, 255, 255};
constexpr CColor kGreyCColor{127, 127, 127, 255};
constexpr CColor kWhiteCColor{255, 255, 255, 255};

struct CRect {
    int left, top, right, bottom;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool operator==(const CRect&) const = default;
};

// Standard font numbers.
constexpr int kSystemFont = 0;
constexpr int kNormalFontVeryBig = 1;
constexpr int kNormalFontSmall = 4;

// A picture of the plug-in's resources, known by number and size.
struct CBitmap {
    int resourceId;
    int width;
    int height;
};
// The three pictures: slider handle 129, slider background 130, switch 131
// (two states stacked vertically).
CBitmap LoadBitmap(int resourceId);

class CControl;

class CControlListener {
public:
    virtual ~CControlListener() = default;
    virtual void valueChanged(CControl* control) = 0;
};

class CControl {
public:
    CControl(const CRect& rect, CControlListener* listener, int tag) : m_rect(rect), m_listener(listener), m_tag(tag) {}
    virtual ~CControl() = default;

    int getTag() const { return m_tag; }
    const CRect& getRect() const { return m_rect; }
    float getValue() const { return m_value; }
    void setValue(float value) { m_value = value; }
    // What a user's change does: new value, then the listener hears of it.
    void userChange(float value);
    void invalid() { ++m_redraws; }
    int redraws() const { return m_redraws; }

protected:
    CRect m_rect;
    CControlListener* m_listener;
    int m_tag;
    float m_value = 0.0f;
    int m_redraws = 0;
};

class CTextLabel : public CControl {
public:
    CTextLabel(const CRect& rect, const std::string& text) : CControl(rect, nullptr, -1), m_text(text) {}
    void setText(const std::string& text) { m_text = text; }
    const std::string& getText() const { return m_text; }
    void setFont(int font) { m_font = font; }
    int getFont() const { return m_font; }
    void setBackColor(const CColor& color) { m_back = color; }
    const CColor& getBackColor() const { return m_back; }
    void setStyle(int style) { m_style = style; }

private:
    std::string m_text;
    int m_font = kSystemFont;
    CColor m_back = kWhiteCColor;
    int m_style = 0;
};

class CHorizontalSlider : public CControl {
public:
    CHorizontalSlider(const CRect& rect, CControlListener* listener, int tag, int minPos, int maxPos,
                      const CBitmap& handle, const CBitmap& background, int style)
        : CControl(rect, listener, tag), m_minPos(minPos), m_maxPos(maxPos), m_handle(handle),
          m_background(background), m_style(style)
    {
    }
    int minPos() const { return m_minPos; }
    int maxPos() const { return m_maxPos; }

private:
    int m_minPos, m_maxPos;
    CBitmap m_handle, m_background;
    int m_style;
};

// A switch drawn from one picture of two stacked states.
class CMovieButton : public CControl {
public:
    CMovieButton(const CRect& rect, CControlListener* listener, int tag, int heightOfOneImage, const CBitmap& bitmap)
        : CControl(rect, listener, tag), m_imageHeight(heightOfOneImage), m_bitmap(bitmap)
    {
    }

private:
    int m_imageHeight;
    CBitmap m_bitmap;
};

class CTextEdit : public CControl {
public:
    CTextEdit(const CRect& rect, CControlListener* listener, int tag, const std::string& text)
        : CControl(rect, listener, tag), m_text(text)
    {
    }
    void setText(const std::string& text) { m_text = text; }
    const std::string& getText() const { return m_text; }
    void setFont(int font) { m_font = font; }
    // What typing a text and confirming it does.
    void userEnter(const std::string& text);

private:
    std::string m_text;
    int m_font = kSystemFont;
};

// Owns the controls while the editor is open.
class CFrame {
public:
    explicit CFrame(const CRect& rect) : m_rect(rect) {}

    template <typename T>
    T* addView(std::unique_ptr<T> control)
    {
        T* raw = control.get();
        m_views.push_back(std::move(control));
        return raw;
    }
    int viewCount() const { return static_cast<int>(m_views.size()); }
    const CRect& getRect() const { return m_rect; }

private:
    CRect m_rect;
    std::vector<std::unique_ptr<CControl>> m_views;
};

}  // namespace PitchGui
