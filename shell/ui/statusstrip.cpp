/*
 * Builds the strip's children once in the constructor and finds them again by object name, so the
 * names tie creation, layout and updates together. A layout pass measures the children and asks
 * the callbacks, hands the figures to StatusArea::LayoutStatusPanel and applies the result as
 * geometry. It runs at the end of construction, on each resize and when the metronome is shown or
 * hidden. Progress and beat updates are stored in the box that paints them, followed by a repaint.
 * The callbacks may be unset, so each is tested before it is called.
 */
#include "shell/ui/statusstrip.h"

#include <QAction>
#include <QFrame>
#include <QHelpEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QSpinBox>
#include <QStyle>
#include <QToolButton>
#include <QToolTip>

#include <algorithm>
#include <tuple>
#include <vector>

#include "core/dialoghelpers.h"

#include "core/ui/pictures.h"
#include "shell/optionsetters.h"
#include "shell/statusarea.h"

namespace {

// The group frames start at y 4 and are 8 less than this high: 4 + 67 = 71, which leaves 4 pixels
// below them as well.
constexpr int kStripHeight = 75;
constexpr int kGroup1Left = 6;
// Used only until the right group has been placed once; after that its own width is carried on.
constexpr int kGroup2Width = 150;
constexpr int kResultsWidth = 26;
constexpr int kOverviewSize = 24;

// A rounded frame drawn behind a group of the strip.
class tFramePanel final : public QFrame {
public:
    tFramePanel(QWidget* parent, const char* name) : QFrame(parent)
    {
        setObjectName(name);
        // The frames are widgets of their own, so without this they would take mouse events over
        // the area they cover.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QColor(0xa0, 0xa8, 0xb4));
        p.setBrush(QColor(255, 255, 255, 60));
        // The half-pixel inset puts the one-pixel outline on pixel centres, which keeps it sharp
        // and inside the widget.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    }
};

// The current exercise's glyph in a rounded box.
class tExerciseIconBox final : public QWidget {
public:
    // The exercise is asked for at each paint, not stored. After a change of exercise the box
    // therefore needs only an update().
    tExerciseIconBox(QWidget* parent, std::function<int()> exercise) : QWidget(parent), m_exercise(std::move(exercise))
    {
        setObjectName("PaintBox_ExerciseIcon");
        resize(21, 21);
        m_glyphs = Pictures::LoadImageList("ImageList16x16");
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QColor(0xC0, 0xC0, 0xC0));
        p.setBrush(QColor(0xEE, 0xEE, 0xEE));
        p.drawRoundedRect(QRectF(0.5, 0.5, 20, 20), 6, 6);
        const int cell = Pictures::Index16::ExerciseIcon(m_exercise ? m_exercise() : 0);
        // A cell outside the list, or a list that is empty, leaves just the empty box.
        if (cell >= 0 && cell < static_cast<int>(m_glyphs.size()))
            p.drawPixmap(2, 2, m_glyphs[static_cast<std::size_t>(cell)]);
    }

private:
    std::function<int()> m_exercise;
    std::vector<QPixmap> m_glyphs;
};

// Draws the bar from six pictures by position: 0 and 1 are the ends, 2 to 4 the coloured fills,
// picked by adding 2 to the colour value, and 5 the white rest. The order of the names in the
// constructor must keep to this.
class tProgressBox final : public QWidget {
public:
    explicit tProgressBox(QWidget* parent) : QWidget(parent)
    {
        setObjectName("PaintBox_Progress");
        for (const char* name : {"Progressbar_Left", "Progressbar_Right", "Progressbar_red", "Progressbar_orange",
                                 "Progressbar_green", "Progressbar_white"})
            m_pictures.push_back(Pictures::LoadPicture(name));
    }
    int Percent = 0;
    // Stays in force until ProgressLevels supplies other levels in ShowProgress.
    std::pair<int, int> Levels{60, 85};

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const int x = OptionSetters::ProgressSplit(width(), Percent);
        const OptionSetters::tProgressColour colour = OptionSetters::ProgressColour(Percent, Levels.first, Levels.second);
        p.drawPixmap(0, 0, m_pictures[0]);
        p.drawPixmap(width() - 2, 0, m_pictures[1]);
        // The colour first fills the whole width between the ends, then white covers it from the
        // split onwards. In a box 100 wide with the split at 50, colour is drawn over 2 to 97 and
        // white over the last 48 of these pixels.
        p.drawPixmap(QRect(2, 0, width() - 4, 15), m_pictures[2 + static_cast<int>(colour)]);
        // A split at or beyond the right end leaves no room for white, and the bar stays fully
        // coloured.
        if (x < width() - 2)
            p.drawPixmap(QRect(x, 0, width() - 2 - x, 15), m_pictures[5]);
    }

private:
    std::vector<QPixmap> m_pictures;
};

// Paints entirely from Tag, the enabled state and the stopped callback, so a beat is shown by
// changing Tag and calling update().
class tMetronomeBox final : public QWidget {
public:
    tMetronomeBox(QWidget* parent, std::function<bool()> stopped) : QWidget(parent), m_stopped(std::move(stopped))
    {
        setObjectName("PaintBox_Metronome");
        resize(42, 60);
        m_images = Pictures::LoadImageList("MetronomePngImages");
    }
    // The packed beat state: SetMetronomeBeat writes it through OptionSetters::MetronomeTag and
    // paintEvent unpacks it with ReadMetronomeTag. The two functions must agree on the packing.
    std::intptr_t Tag = 0;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        // An index without a picture draws nothing, so the beat slots still appear when the image
        // list is empty.
        auto image = [&](int index) {
            if (index >= 0 && index < static_cast<int>(m_images.size()))
                p.drawPixmap(0, 1, m_images[static_cast<std::size_t>(index)]);
        };
        // A disabled metronome shows its own picture and no beat slots.
        if (!isEnabled()) {
            image(2);
            return;
        }
        const OptionSetters::tMetronomeBeat beat = OptionSetters::ReadMetronomeTag(Tag, m_stopped && m_stopped());
        image(beat.image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QColor(192, 192, 192));
        for (const OptionSetters::tMetronomeSlot& slot : OptionSetters::MetronomeSlots(width(), height(), beat)) {
            QColor fill(255, 255, 255);
            switch (slot.fill) {
            case OptionSetters::tSlotFill::Silver: fill = QColor(192, 192, 192); break;
            case OptionSetters::tSlotFill::Orange: fill = QColor(255, 122, 34); break;
            case OptionSetters::tSlotFill::Gold: fill = QColor(255, 215, 12); break;
            case OptionSetters::tSlotFill::White: break;
            }
            p.setBrush(fill);
            // A QRect made from two points includes both of them, while the slot's right and
            // bottom lie just outside it. A slot from 4 to 10 therefore covers pixels 4 to 9, six
            // in all.
            p.drawRoundedRect(QRect(QPoint(slot.left, slot.top), QPoint(slot.right - 1, slot.bottom - 1)), 5, 5);
        }
    }

private:
    std::function<bool()> m_stopped;
    std::vector<QPixmap> m_images;
};

// The label has to be a direct child of the strip, since Label() and Child() do not search deeper.
// The parent owns it.
QLabel* AddLabel(QWidget* parent, const char* name, int x, int y, bool bold = false, bool elided = false)
{
    QLabel* label = elided ? new tStripLabel(parent) : new QLabel(parent);
    label->setObjectName(name);
    label->move(x, y);
    if (bold) {
        QFont font = label->font();
        font.setBold(true);
        label->setFont(font);
    }
    return label;
}

QLabel* AddImage(QWidget* parent, const char* name, const char* picture, int x, int y)
{
    auto* image = new QLabel(parent);
    image->setObjectName(name);
    const QPixmap pixmap = Pictures::LoadPicture(picture);
    image->setPixmap(pixmap);
    // A picture that fails to load still gets 16 by 16, so the layout has a width to reckon with.
    // Otherwise the size is in logical pixels: 32 by 32 at a device ratio of 2 gives 16 by 16.
    image->resize(pixmap.isNull() ? QSize(16, 16) : pixmap.size() / pixmap.devicePixelRatio());
    image->move(x, y);
    return image;
}

}  // namespace

QFont tStripLabel::ShownFont() const
{
    // A long name is set a little smaller before it is cut short.
    QFont shown = font();
    const int width = std::max(0, contentsRect().width());
    // The floor is 80 percent of the label's own size, approached in half-point steps: a 10 point
    // font goes down to 8 at the least, and what is still too wide is left to the ellipsis.
    const qreal smallest = shown.pointSizeF() * 0.8;
    // A font set in pixels reports a point size of -1; the first test then ends the loop and
    // leaves the font as it is.
    while (shown.pointSizeF() > 0 && shown.pointSizeF() - 0.5 >= smallest &&
           QFontMetrics(shown).horizontalAdvance(text()) > width)
        shown.setPointSizeF(shown.pointSizeF() - 0.5);
    return shown;
}

QString tStripLabel::ShownText() const
{
    // Measures with the reduced font, the one paintEvent draws with; the label's own font would
    // cut the text too early.
    return QFontMetrics(ShownFont()).elidedText(text(), Qt::ElideRight, std::max(0, contentsRect().width()));
}

bool tStripLabel::event(QEvent* event)
{
    // A hint set on the label takes precedence. Text that was only made smaller is still complete
    // and gets no hint here.
    if (event->type() == QEvent::ToolTip && toolTip().isEmpty() && ShownText() != text()) {
        QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), text(), this);
        return true;
    }
    return QLabel::event(event);
}

void tStripLabel::paintEvent(QPaintEvent* event)
{
    const QString shown = ShownText();
    // Both tests are needed: text can be whole and yet need the smaller font, which QLabel's own
    // painting would not use.
    if (shown == text() && ShownFont() == font()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter p(this);
    p.setFont(ShownFont());
    // Drawing through the style keeps the label's alignment, palette and disabled look.
    style()->drawItemText(&p, contentsRect(), static_cast<int>(alignment()), palette(), isEnabled(), shown,
                          foregroundRole());
}

tStatusStrip::tStatusStrip(QWidget* parent) : QWidget(parent)
{
    setObjectName("ToolWin_Main");
    setFixedHeight(kStripHeight);
    new tFramePanel(this, "CXFramedControl1");
    new tFramePanel(this, "Shape_Frame1");
    new tFramePanel(this, "Shape_Frame2");
    auto* divider = new QFrame(this);
    divider->setObjectName("Shape_Divider1");
    divider->setFrameShape(QFrame::VLine);
    divider->setFrameShadow(QFrame::Sunken);

    AddImage(this, "Image_Clock", "Image_Clock", kGroup1Left + 8, 8);
    AddLabel(this, "Label_ExerciseTime", kGroup1Left + 30, 8);
    // The callback is read through the strip at paint time, so CurrentExercise may be assigned
    // after construction.
    new tExerciseIconBox(this, [this] { return CurrentExercise ? CurrentExercise() : 0; });
    AddLabel(this, "Label_ExerciseName", kGroup1Left + 36, 36, true, true);
    AddLabel(this, "Label_LessonInfo1", kGroup1Left + 10, 55);
    // An x of 0 here is provisional. LayoutStatusPanel sets x and width of the middle and score
    // labels but keeps the y given here.
    AddLabel(this, "Label_CorrectTotal", 0, 8);
    AddLabel(this, "Label_QuestionXis", 0, 30);
    // A lesson's goal is a sentence: the middle column shows what fits.
    AddLabel(this, "Label_LessonInfo2", 0, 52, false, true);
    AddLabel(this, "Label_Score", 0, 8, true);
    new tProgressBox(this);
    AddLabel(this, "Label_ScoreValue", 0, 52);
    for (const char* name : {"Toolb_Statistic", "Toolb_HighScore"}) {
        auto* button = new QToolButton(this);
        button->setObjectName(name);
        button->setAutoRaise(true);
        // The keys belong to the exercise: Space taps a rhythm, it does not
        // open the results.
        button->setFocusPolicy(Qt::NoFocus);
        button->resize(kResultsWidth, kResultsWidth);
    }
    auto* home = new QToolButton(this);
    home->setObjectName("Toolb_overview");
    home->setAutoRaise(true);
    home->setFocusPolicy(Qt::NoFocus);   // as above: Space went home during a rhythm question
    home->resize(kOverviewSize, kOverviewSize);
    home->hide();   // until it has its action
    // The two limit indicators start hidden; LayoutStatusPanel shows and places each when its
    // limit applies.
    AddImage(this, "Image_TimeToAnswer", "Image_Clock", 0, 10)->hide();
    AddLabel(this, "Label_TimeToAnswer", 0, 40)->hide();
    AddImage(this, "Image_ReplayLimit", "Image_PlayQuestion", 0, 10)->hide();
    AddLabel(this, "Label_ReplayLimit", 0, 40)->hide();

    new tFramePanel(this, "CXFramedControl2");
    auto* metronome = new tMetronomeBox(this, [this] { return StoppedLast && StoppedLast(); });
    metronome->hide();
    AddLabel(this, "Label_BPM", 0, 10);
    auto* tempo = new QSpinBox(this);
    tempo->setObjectName("UpDown_Tempo");
    tempo->setRange(20, 500);
    tempo->setSingleStep(5);
    tempo->setValue(90);
    tempo->resize(70, 24);
    // Only a click edits the tempo: the keys belong to the exercise's answer
    // inputs, and Tab or a new exercise never lands here.
    tempo->setFocusPolicy(Qt::ClickFocus);
    // The staff zoom: minus, the zoom in percent (drag it up to zoom in), plus.
    const std::vector<QPixmap> icons = Pictures::LoadImageList("ImageList16x16");
    for (const auto& [name, step, icon] : {std::tuple{"SpeedButton_ZoomMinus", -10, Pictures::Index16::kMinus},
                                           std::tuple{"SpeedButton_ZoomPlus", 10, Pictures::Index16::kPlus}}) {
        auto* button = new QToolButton(this);
        button->setObjectName(name);
        button->setAutoRaise(true);
        button->setProperty("Tag", step);
        button->setFocusPolicy(Qt::NoFocus);   // the keys belong to the exercise, see below
        if (icon < static_cast<int>(icons.size()))
            button->setIcon(icons[static_cast<std::size_t>(icon)]);
        button->resize(22, 22);
        // The step is copied into the lambda because the loop's tuple is gone by the time of a
        // click. With a current zoom of 100, plus asks for 110 and minus for 90; without
        // CurrentZoom there is no base and a click does nothing.
        connect(button, &QToolButton::clicked, this, [this, step = step] {
            if (CurrentZoom)
                Zoom(CurrentZoom() + step);
        });
    }
    QLabel* zoom = AddLabel(this, "Label_StaffZoom", 0, 10);
    zoom->setAlignment(Qt::AlignCenter);
    zoom->resize(48, 22);
    zoom->setCursor(Qt::SizeVerCursor);
    zoom->installEventFilter(this);
    // The frames stay behind what they frame.
    for (const char* name : {"CXFramedControl2", "Shape_Frame2", "Shape_Frame1", "CXFramedControl1"})
        Child(name)->lower();
    // Must come last: the layout looks up the children by name and uses them without a null test.
    LayoutStatusPanel();
}

// Finds a direct child by name, and gives null when there is none of that type. A name changed in
// the constructor has to change at each lookup too.
QLabel* tStatusStrip::Label(const char* name) const { return findChild<QLabel*>(name, Qt::FindDirectChildrenOnly); }
QWidget* tStatusStrip::Child(const char* name) const { return findChild<QWidget*>(name, Qt::FindDirectChildrenOnly); }

// Only passes the request on. The label keeps its old figure until ShowStaffZoom is called.
void tStatusStrip::Zoom(int zoom)
{
    if (OnZoom)
        OnZoom(zoom);
}

void tStatusStrip::ShowStaffZoom(int zoom)
{
    QLabel* label = Label("Label_StaffZoom");
    // The last percent sign has no digit after it, so arg() leaves it alone: 100 gives "100 %".
    label->setText(QString("%1 %").arg(zoom));
    label->setToolTip(QString::fromStdString(DialogHelpers::FormatPercentText(zoom)));
}

bool tStatusStrip::eventFilter(QObject* watched, QEvent* event)
{
    QLabel* label = Label("Label_StaffZoom");
    if (watched != label)
        return QWidget::eventFilter(watched, event);
    // Dragging up on the label zooms in by 1 per pixel from where the press began.
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        // Without CurrentZoom this stays 0, which the move branch takes as no drag.
        m_zoomDragStart = CurrentZoom ? CurrentZoom() : 0;
        return true;
    case QEvent::MouseMove:
        // The offset is counted from the middle of the label, which is 22 high. With 100 at the
        // press, y 11 asks for 100, y 1 for 110, and y -19, above the label, for 130.
        if (m_zoomDragStart > 0)
            Zoom(m_zoomDragStart + label->height() / 2 - static_cast<QMouseEvent*>(event)->position().toPoint().y());
        return true;
    case QEvent::MouseButtonRelease:
        m_zoomDragStart = 0;
        return true;
    default:
        return QWidget::eventFilter(watched, event);
    }
}

void tStatusStrip::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    LayoutStatusPanel();
}

void tStatusStrip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    QLinearGradient shade(0, 0, 0, height());
    shade.setColorAt(0, QColor(0xf4, 0xf6, 0xf9));
    shade.setColorAt(1, QColor(0xdc, 0xe2, 0xea));
    p.fillRect(rect(), shade);
}

// Gathers the present geometry and the exercise's limits, lets StatusArea work out the horizontal
// positions and applies them with fixed heights. Part of the input is what the previous pass
// placed, so width and offset of the right group carry over from pass to pass.
void tStatusStrip::LayoutStatusPanel()
{
    QWidget* group2 = Child("CXFramedControl2");
    QWidget* metronome = Child("PaintBox_Metronome");
    QLabel* bpm = Label("Label_BPM");
    QWidget* tempo = Child("UpDown_Tempo");
    // The right group stays anchored to the right edge; the metronome widens it leftwards.
    StatusArea::tStatusInput in;
    in.group1Left = kGroup1Left;
    // A new child has a default width but still sits at x 0, so the x test is what tells an
    // unplaced group from a placed one.
    in.group2Width = group2->width() > 0 && group2->x() > 0 ? group2->width() : kGroup2Width;
    // Leaves 6 pixels at the right edge: a strip 900 wide with a group of 150 puts the group at
    // 744.
    in.group2Left = width() - 6 - in.group2Width;
    in.bpmOffset = bpm->x() - group2->x();
    if (group2->width() == 0 || in.bpmOffset < 0)
        in.bpmOffset = 10;
    // isHidden() tells whether the box itself was hidden. isVisible() would also be false while
    // the window is not on screen yet, and the metronome would get no room.
    in.metronomeVisible = !metronome->isHidden();
    in.metronomeWidth = metronome->width();
    in.timeLimit = TimeLimitArmed && TimeLimitArmed();
    in.replayLimit = ReplayLimitApplies && ReplayLimitApplies();
    in.timeImageWidth = Child("Image_TimeToAnswer")->width();
    in.replayImageWidth = Child("Image_ReplayLimit")->width();
    in.resultsButtonWidth = kResultsWidth;
    const StatusArea::tStatusLayout out = StatusArea::LayoutStatusPanel(in);

    group2->setGeometry(out.group2Left, 4, out.group2Width, kStripHeight - 8);
    metronome->move(out.group2Left + 6, 7);
    bpm->move(out.group2Left + out.bpmOffset, 10);
    tempo->move(out.group2Left + out.bpmOffset, 36);
    // The zoom row shares the tempo's left edge: 22 for minus, a gap of 2, 48 for the label,
    // another gap of 2, then plus at 74.
    const int zoomLeft = out.group2Left + out.bpmOffset;
    Child("SpeedButton_ZoomMinus")->move(zoomLeft, 8);
    Child("Label_StaffZoom")->move(zoomLeft + 24, 8);
    Child("SpeedButton_ZoomPlus")->move(zoomLeft + 74, 8);

    // Shows or hides a picture together with its label. A hidden pair is not moved, so its left
    // value does not matter.
    auto place = [this](const char* image, const char* label, bool visible, int left) {
        Child(image)->setVisible(visible);
        Child(label)->setVisible(visible);
        if (visible) {
            Child(image)->move(left, 10);
            Child(label)->move(left, 42);
        }
    };
    place("Image_ReplayLimit", "Label_ReplayLimit", out.replayVisible, out.replayLeft);
    place("Image_TimeToAnswer", "Label_TimeToAnswer", out.timeVisible, out.timeLeft);

    Child("CXFramedControl1")->setGeometry(kGroup1Left, 4, std::max(0, out.group1Width), kStripHeight - 8);
    Child("Toolb_Statistic")->move(out.resultsLeft, 8);
    Child("Toolb_HighScore")->move(out.resultsLeft, 40);
    Child("Shape_Divider1")->setGeometry(out.dividerLeft, 8, 2, kStripHeight - 16);
    // On a narrow strip the right limit can fall left of the left one; 300 and 280 give a width of
    // 0 instead of -20. The other widths below are limited in the same way.
    const int scoreWidth = std::max(0, out.scoreRight - out.scoreLeft);
    for (const char* name : {"Label_Score", "Label_ScoreValue"}) {
        QWidget* w = Child(name);
        w->setGeometry(out.scoreLeft, w->y(), scoreWidth, 18);
    }
    Child("PaintBox_Progress")->setGeometry(out.scoreLeft, 31, scoreWidth, 15);
    const int middleWidth = std::max(0, out.middleRight - out.middleLeft);
    for (const char* name : {"Label_CorrectTotal", "Label_QuestionXis", "Label_LessonInfo2"}) {
        QWidget* w = Child(name);
        w->setGeometry(out.middleLeft, w->y(), middleWidth, 18);
    }
    Child("Shape_Frame2")->setGeometry(out.frame2Left, 6, std::max(0, out.middleRight + 4 - out.frame2Left), kStripHeight - 12);
    Child("Shape_Frame1")->setGeometry(kGroup1Left + 4, 30, std::max(0, out.frame1Right - kGroup1Left - 4), 40);
    Child("PaintBox_ExerciseIcon")->move(kGroup1Left + 10, 33);
    QWidget* name = Child("Label_ExerciseName");
    // The name starts 5 pixels after the icon, which is 21 wide and begins 10 into the group.
    name->setGeometry(kGroup1Left + 36, 34, std::max(0, out.exerciseNameRight - kGroup1Left - 36), 18);
    Child("Label_LessonInfo1")->setGeometry(kGroup1Left + 10, 55, std::max(0, out.frame1Right - kGroup1Left - 14), 14);
    // The home button ends the clock's row; the time takes what is left of it.
    Child("Toolb_overview")->move(out.frame1Right - kOverviewSize, 5);
    QLabel* time = Label("Label_ExerciseTime");
    // The time stops 4 pixels before the home button. With the frame's right at 300 and the label
    // at 36, that leaves 300 - 24 - 4 - 36 = 236.
    time->resize(std::max(0, out.frame1Right - kOverviewSize - 4 - time->x()), 18);
    // Moving the box to where it already is does not repaint it, so a changed exercise needs this.
    Child("PaintBox_ExerciseIcon")->update();
    // Comes last, when the labels have their new widths. The callback must not lay out the strip
    // again, as that would lead straight back here.
    if (RefreshLessonInfo)
        RefreshLessonInfo();
}

void tStatusStrip::SetMetronomeVisible(bool visible)
{
    // The visibility has to change before the layout, which reads it to decide how much room the
    // right group gets.
    Child("PaintBox_Metronome")->setVisible(visible);
    LayoutStatusPanel();
}

void tStatusStrip::SetMetronomeBeat(int beat, int beatsPerBar)
{
    // The cast holds because the constructor gives this name to a tMetronomeBox and to nothing
    // else.
    auto* box = static_cast<tMetronomeBox*>(Child("PaintBox_Metronome"));
    // The previous tag goes in as well, since the new one is worked out from it.
    box->Tag = OptionSetters::MetronomeTag(beat, beatsPerBar, box->Tag);
    box->update();
}

void tStatusStrip::ShowProgress(int percent)
{
    auto* box = static_cast<tProgressBox*>(Child("PaintBox_Progress"));
    // Values outside the range are brought to its ends: 120 shows as 100, -5 as 0.
    box->Percent = std::clamp(percent, 0, 100);
    // Asked at each call, so changed levels take effect with the next progress shown.
    if (ProgressLevels)
        box->Levels = ProgressLevels();
    box->update();
}

void tStatusStrip::SetExerciseTime(const QString& text) { Label("Label_ExerciseTime")->setText(text); }

// Binds each button to its action; a null action hides its button. Connections add up over calls,
// so binding the same action twice would trigger it twice per click.
void tStatusStrip::SetResultsActions(QAction* results, QAction* highScore)
{
    const std::vector<QPixmap> icons = Pictures::LoadImageList("ImageList16x16");
    const auto bind = [this, &icons](const char* name, QAction* action, int icon) {
        auto* button = findChild<QToolButton*>(name, Qt::FindDirectChildrenOnly);
        if (button == nullptr)
            return;
        if (action == nullptr) {
            button->hide();
            return;
        }
        if (icon < static_cast<int>(icons.size()))
            button->setIcon(icons[static_cast<std::size_t>(icon)]);
        // With the action as context, the connection ends when either the button or the action is
        // destroyed, and the captured pointer is not used after that.
        connect(button, &QToolButton::clicked, action, [action] { action->trigger(); });
        const auto follow = [button, action] {
            button->setEnabled(action->isEnabled());
            button->setVisible(action->isVisible());
        };
        // changed() reports only later changes, so the present state is copied once by hand.
        follow();
        connect(action, &QAction::changed, button, follow);
    };
    bind("Toolb_Statistic", results, Pictures::Index16::kResults);
    bind("Toolb_HighScore", highScore, Pictures::Index16::kStar);
}

// Without an action the button stays hidden, as the constructor left it. Unlike the results
// buttons it follows the action's enabled state and text, not its visibility.
void tStatusStrip::SetOverviewAction(QAction* overview)
{
    auto* button = findChild<QToolButton*>("Toolb_overview", Qt::FindDirectChildrenOnly);
    if (button == nullptr || overview == nullptr)
        return;
    const std::vector<QPixmap> icons = Pictures::LoadImageList("ImageList16x16");
    if (!icons.empty())
        button->setIcon(icons[Pictures::Index16::kHome]);
    connect(button, &QToolButton::clicked, overview, [overview] { overview->trigger(); });
    const auto follow = [button, overview] {
        button->setEnabled(overview->isEnabled());
        // The ampersand marks the menu's access key and would show up in a hint: "&Home" becomes
        // "Home".
        button->setToolTip(overview->text().remove('&'));
    };
    follow();
    connect(overview, &QAction::changed, button, follow);
    button->show();
}
