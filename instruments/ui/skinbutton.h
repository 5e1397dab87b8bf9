#pragma once

// The skin button: a push or toggle button drawn from one picture that holds
// its state images side by side, with the caption drawn over it in a colour
// per state. Works with a QAction (caption, enabled, hint, click and the
// linked checked state). Open to subclassing: key handling goes through the
// virtual KeyDown/KeyUp, and a subclass that answers true in
// KeepsTabAndArrows gets Tab, Backtab and the arrows there instead of the
// focus moving on. Main thread only.

#include <functional>

#include <QFont>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include "instruments/skinbutton.h"

class QAction;

class TzqSkinButton : public QWidget {
    Q_OBJECT

public:
    using TNotifyEvent = std::function<void(TzqSkinButton& sender)>;

    // 80 x 30, white until a source is given; a tab stop.
    explicit TzqSkinButton(QWidget* parent = nullptr);
    ~TzqSkinButton() override;

    QString Caption() const { return m_caption; }
    void SetCaption(const QString& caption);
    // The font and text the caption is drawn with in an area `width` wide.
    static QFont FitCaption(const QFont& base, const QString& caption, int width, QString& shown);
    TzqCaptionAlignment CaptionAlignment() const { return m_alignment; }
    void SetCaptionAlignment(TzqCaptionAlignment alignment);
    // The button's own colours; a change repaints.
    TzqCaptionColors& CaptionColors() { return m_colors; }
    void SetCaptionColors(const TzqCaptionColors& colors) { m_colors.Assign(colors); }
    int CaptionHorzOffset() const { return m_captionHorzOffset; }
    void SetCaptionHorzOffset(int offset);
    // Caption and focus rectangle go here when it has a positive size.
    TzqRect CaptionRect() const { return m_captionRect; }
    void SetCaptionRect(const TzqRect& rect);
    bool Checked() const { return m_logic.Checked(); }
    void SetChecked(bool checked);
    TzqSwitchMode SwitchMode() const { return m_logic.SwitchMode(); }
    void SetSwitchMode(TzqSwitchMode mode);
    int FocusRectIndent() const { return m_focusRectIndent; }
    void SetFocusRectIndent(int indent);
    bool ShowFocusRect() const { return m_showFocusRect; }
    void SetShowFocusRect(bool show);
    int Tag() const { return m_tag; }
    void SetTag(int tag) { m_tag = tag; }

    // The picture sources; setting one clears the others and the transparent
    // colour. Image is the picture of an image component (cut in frames, and
    // the pointer's pixel tested against the transparent colour); a null
    // image clears it.
    void SetImage(const QImage& image);
    void SetPicture(const QImage& picture);
    void SetImageList(const QList<QImage>& images);
    void SetImageListIndex(int index);
    int ImageListIndex() const { return m_imageListIndex; }
    // 0x00BBGGRR; kzqNoTransparentColor for none. Its pixels become clear.
    std::uint32_t TransparentColor() const { return m_transparentColor; }
    void SetTransparentColor(std::uint32_t color);
    bool HasSource() const { return !m_strip.isNull(); }

    // The action gives caption, enabled state, hint and (for a checkable
    // action) the checked state; a click triggers it. Null unlinks.
    void SetAction(QAction* action);
    QAction* Action() const { return m_action; }

    // Runs the click of an enabled button: the action, else OnClick.
    virtual void Click();

    TzqButtonState State() const { return m_logic.State(); }
    const TzqSkinButtonLogic& Logic() const { return m_logic; }
    // Offset into the strip of the picture shown now.
    int FrameOffset() const;

    TNotifyEvent OnClick;
    TNotifyEvent OnChange;
    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseLeave;
    TNotifyEvent OnEnter;   // focus gained
    TNotifyEvent OnExit;    // focus lost

protected:
    // Tab, Backtab and the arrows reach KeyDown instead of moving the focus.
    virtual bool KeepsTabAndArrows() const { return false; }
    // Space presses the button; subclasses call this first, then add keys.
    virtual void KeyDown(QKeyEvent* event);
    // Space up clicks.
    virtual void KeyUp(QKeyEvent* event);

    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    enum class Source { None, Image, Picture, ImageList };

    void SetSource(Source source);
    void RebuildImages();
    void Apply(const TzqButtonReaction& reaction);
    bool TransparentAt(const QPoint& pos) const;
    void ActionChanged();
    void Fire(const TNotifyEvent& handler);

    TzqSkinButtonLogic m_logic;
    TzqCaptionColors m_colors;
    QString m_caption;
    TzqCaptionAlignment m_alignment = TzqCaptionAlignment::caCenter;
    int m_captionHorzOffset = 0;
    TzqRect m_captionRect;
    int m_focusRectIndent = 4;
    bool m_showFocusRect = true;
    int m_tag = 0;

    Source m_source = Source::None;
    QImage m_image;
    QImage m_picture;
    QList<QImage> m_imageList;
    int m_imageListIndex = 0;
    std::uint32_t m_transparentColor = kzqNoTransparentColor;
    QImage m_sourceImage;   // the chosen source as given (hit test)
    QImage m_strip;         // the same with the transparent colour cleared

    QPointer<QAction> m_action;
    bool m_actionChecked = false;   // the action's checked state as last seen
};
