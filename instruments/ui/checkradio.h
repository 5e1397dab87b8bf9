#pragma once

// The self-drawn check box and radio button and the host that gives them a
// shared look: one strip of glyph cells, the gap between glyph and caption,
// and the caption colour and style with the mouse over a control or not.
// Any number of controls point at one host; a change of the host repaints
// every control that uses it. Main thread only.

#include <functional>
#include <vector>

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include "instruments/checkradio.h"

class TQVCbRbControl;

class TQVCbRbHost : public QObject {
    Q_OBJECT

public:
    // FontActive blue, FontInactive black, Margin 7, NumGlyphs 4, no glyph.
    explicit TQVCbRbHost(QObject* owner = nullptr);
    // Controls that still use the host lose it.
    ~TQVCbRbHost() override;

    TFontPA FontActive() const { return m_fontActive; }
    void SetFontActive(const TFontPA& font);
    TFontPA FontInactive() const { return m_fontInactive; }
    void SetFontInactive(const TFontPA& font);
    // A copy of the strip. Pixels clear by alpha; a strip without alpha is
    // clear where it has the colour of its bottom-left pixel.
    const QImage& Glyph() const { return m_glyph; }
    void SetGlyph(const QImage& strip);
    int Margin() const { return m_margin; }
    // 1..25; other values are brought into that range.
    void SetMargin(int margin);
    int NumGlyphs() const { return m_numGlyphs; }
    // At least 1.
    void SetNumGlyphs(int count);
    // Stored only: transparency comes from the strip itself.
    std::uint32_t TransparentColor() const { return m_transparentColor; }
    void SetTransparentColor(std::uint32_t color);

    TzqRect GlyphRect(int index) const { return CbRb::GlyphRect(index, GlyphWidth(), GlyphHeight()); }
    int GlyphWidth() const { return CbRb::CellWidth(m_glyph.width(), m_numGlyphs); }
    int GlyphHeight() const { return m_glyph.height(); }

    // Repaints every control that uses this host, wherever it sits.
    void RefreshControls();

private:
    friend class TQVCbRbControl;
    void AddClient(TQVCbRbControl* control);
    void RemoveClient(TQVCbRbControl* control);

    TFontPA m_fontActive{0xFF0000, 0};
    TFontPA m_fontInactive{0x000000, 0};
    QImage m_glyph;
    int m_margin = 7;
    int m_numGlyphs = 4;
    std::uint32_t m_transparentColor = 0x008080;
    std::vector<TQVCbRbControl*> m_clients;
};

// What the check box and the radio button share: host, alignment, hover and
// focus flags, the events and the painting.
class TQVCbRbControl : public QWidget {
    Q_OBJECT

public:
    using TNotifyEvent = std::function<void(TQVCbRbControl& sender)>;

    ~TQVCbRbControl() override;

    TLeftRight Alignment() const { return m_alignment; }
    void SetAlignment(TLeftRight alignment);
    TQVCbRbHost* Host() const { return m_host; }
    virtual void SetHost(TQVCbRbHost* host);
    int Tab() const { return m_tab; }
    // 1..10; only repaints.
    void SetTab(int tab);
    QString Caption() const { return m_caption; }
    // "&" marks the accelerator character.
    void SetCaption(const QString& caption);
    int Tag() const { return m_tag; }
    void SetTag(int tag) { m_tag = tag; }
    bool Hover() const { return m_hover; }
    bool FocusFlag() const { return m_focusFlag; }

    // Both run the standard OnClick first, then change the value.
    virtual void Click() = 0;

    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TNotifyEvent OnMouseDown;
    TNotifyEvent OnMouseUp;
    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseLeave;
    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;

protected:
    // 97 x 17 at (0, 0).
    TQVCbRbControl(QWidget* parent, bool checkBox);

    virtual int GlyphCell() const = 0;
    void Fire(const TNotifyEvent& handler);
    void SetFocusFlag(bool set);

    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    friend class TQVCbRbHost;
    void PaintWithHost(QPainter& screen);
    void PaintWithoutHost(QPainter& screen);
    void DropHost() { m_host = nullptr; update(); }

    const bool m_checkBox;
    TLeftRight m_alignment = TLeftRight::taLeftJustify;
    TQVCbRbHost* m_host = nullptr;
    int m_tab = 2;
    QString m_caption;
    int m_tag = 0;
    int m_shortcutId = 0;
    bool m_hover = false;
    bool m_focusFlag = false;
    bool m_pressed = false;   // a left press on this control, for the click on release
};

class TQVRadioButton : public TQVCbRbControl {
    Q_OBJECT

public:
    // Unchecked and no tab stop until checked.
    explicit TQVRadioButton(QWidget* parent = nullptr);

    bool Checked() const { return m_checked; }
    // Checking unchecks every other radio button of the same parent,
    // whatever its host; the checked one is the group's tab stop. Never
    // runs OnClick.
    void SetChecked(bool checked);
    void SetHost(TQVCbRbHost* host) override;

    // Nothing while focused or disabled; else OnClick (seeing the old
    // value), then checked.
    void Click() override;

protected:
    int GlyphCell() const override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    void FocusNextSibling(bool forward);

    bool m_checked = false;
};

class TQVCheckBox : public TQVCbRbControl {
    Q_OBJECT

public:
    // Unchecked, no grayed state, a tab stop.
    explicit TQVCheckBox(QWidget* parent = nullptr);

    bool Checked() const { return m_logic.Checked(); }
    // Ignored while disabled.
    void SetChecked(bool checked);
    TCheckBoxState State() const { return m_logic.State(); }
    // Ignored while disabled, and grayed without AllowGrayed.
    void SetState(TCheckBoxState state);
    bool AllowGrayed() const { return m_logic.AllowGrayed(); }
    void SetAllowGrayed(bool allow);

    // OnClick (seeing the old state), then the state advances.
    void Click() override;

protected:
    int GlyphCell() const override;
    void focusInEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    TQVCheckBoxLogic m_logic;
};
