/*
 * Shows the home screen: training modes on the left, exercise areas or course lessons on the
 * right, and an info board that scrolls a greeting or explains what the mouse is over. Clicks go
 * to the home screen manager, which decides what is selected and calls back to rebuild the mode
 * rows, areas, groups and lessons; starting an exercise is posted as a message to the main form.
 * The board's text must be built before it is extended or started, and a single timer then moves
 * it until it rests and the help link appears. Hovering interrupts that scroll, while users with
 * teacher access get a panel in the board's place.
 */
#include "shell/ui/menudialog.h"

#include <algorithm>

#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolButton>

#include <functional>

#include <cstdio>
#include <exception>
#include <filesystem>

#include "audio/audiooutput.h"
#include "core/datafolder.h"
#include "core/dialoghelpers.h"
#include "core/programsettings.h"
#include "core/userstore.h"
#include "exercises/kernel.h"
#include "core/globaltexts.h"
#include "core/languages.h"
#include "core/ui/pictures.h"
#include "instruments/ui/checkradio.h"
#include "instruments/ui/cursors.h"
#include "platform/langtexts.h"
#include "platform/messages.h"
#include "shell/homeforms.h"
#include "shell/homelayout.h"
#include "shell/ui/cursors.h"
#include "shell/ui/talmaincommon.h"

namespace {

constexpr unsigned kSelectExercise = 1026;   // WM_SELECTEXERCISE
constexpr int kHelpContext = 10019;

QString Q(const std::string& text)
{
    return QString::fromStdString(text);
}

int AreaTop(int area)
{
    // area counts from 1 and the table from 0, so area 1 reads entry 0. The caller must stay
    // within 1 to 14.
    return HomeForms::AreaButtons()[static_cast<std::size_t>(area - 1)].top;
}

// The four bands behind the groups of area buttons, each with its caption.
class tAreaBackground final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        // interval, chord and scale, rhythm and melody groups
        const int tops[5] = {AreaTop(3) - 14, AreaTop(1) - 14, AreaTop(5) - 14, AreaTop(13) - 14, height()};
        const QColor colours[4] = {Qt::white, QColor(246, 247, 249), QColor(237, 239, 242), QColor(228, 230, 236)};
        QFont font = p.font();
        font.setPointSize(10);
        p.setFont(font);
        const QFontMetrics metrics(font);
        for (int band = 0; band < 4; ++band) {
            p.fillRect(0, tops[band], width(), tops[band + 1] - tops[band], colours[band]);
            p.setPen(QColor(192, 192, 192));
            // Captions are four consecutive texts, 5245 to 5248, set right-aligned 5 pixels from
            // the edge.
            const QString caption = Q(LangText(5245 + band));
            p.drawText(width() - 5 - metrics.horizontalAdvance(caption), tops[band] + 1 + metrics.ascent(), caption);
        }
    }
};

// An area button shows its hint only while it is disabled: the hint says why
// the area is not offered.
class tAreaButton final : public QToolButton {
public:
    using QToolButton::QToolButton;

protected:
    bool event(QEvent* event) override
    {
        // Returning true ends the handling here, while ignoring the event lets Qt offer it to the
        // parent widget instead.
        if (event->type() == QEvent::ToolTip && isEnabled()) {
            event->ignore();
            return true;
        }
        return QToolButton::event(event);
    }
};

// A label that runs what its row's button runs.
class tClickLabel final : public QLabel {
public:
    tClickLabel(QWidget* parent, std::function<void()> click) : QLabel(parent), m_click(std::move(click))
    {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // Fires on release, and only inside the label, so dragging off before letting go cancels
        // the click as it does on a button.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_click)
            m_click();
    }

private:
    std::function<void()> m_click;
};

QIcon Icon16(int cell)
{
    // Loaded on first use and kept, because list rows ask for icons at every paint. A cell outside
    // the list gives an empty icon.
    static const std::vector<QPixmap> icons = Pictures::LoadImageList("ImageList16x16");
    return cell >= 0 && cell < static_cast<int>(icons.size()) ? QIcon(icons[static_cast<std::size_t>(cell)]) : QIcon();
}

constexpr int kLessonAreaRole = Qt::UserRole + 1;

// A lesson row: its number ending 18 pixels in, the icon of its exercise
// area, its name.
class tLessonRows final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QRect r = option.rect;
        const bool selected = option.state & QStyle::State_Selected;
        p->save();
        p->fillRect(r, selected ? option.palette.highlight() : option.palette.base());
        p->setPen(selected ? option.palette.highlightedText().color() : option.palette.text().color());
        p->setFont(option.font);
        const QFontMetrics metrics(option.font);
        const QString number = QString::number(index.row() + 1);
        // One baseline serves number and name. The 16-pixel icon starts at 21 and ends at 37,
        // which leaves 2 pixels before the name at 39.
        const int baseline = r.top() + 2 + metrics.ascent();
        p->drawText(HomeLayout::LessonNumberLeft(r.left(), metrics.horizontalAdvance(number)), baseline, number);
        const int area = index.data(kLessonAreaRole).toInt();
        if (area >= 1 && area <= 14)
            Icon16(Pictures::Index16::ExerciseIcon(area)).paint(p, r.left() + 21, r.top() + 1, 16, 16);
        p->drawText(r.left() + 39, baseline, index.data(Qt::DisplayRole).toString());
        p->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        // At least 18 pixels, the icon with one pixel above and below; a larger font wins, so a
        // font height of 17 gives rows of 21.
        return {option.rect.width(), std::max(18, QFontMetrics(option.font).height() + 4)};
    }
};

class tBoxPaint final : public QWidget {
public:
    explicit tBoxPaint(QWidget* parent) : QWidget(parent), m_picture(Pictures::LoadPicture("WelcomeWindow_EmptyInfoPanenoalpha"))
    {
        // Falls back to a fixed size without the picture, since FormResize places the other
        // controls relative to this box. The widget is declared opaque, so paintEvent has to cover
        // it completely.
        resize(m_picture.isNull() ? QSize(996, 648) : m_picture.size());
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        if (m_picture.isNull())
            p.fillRect(rect(), Qt::white);
        else
            p.drawPixmap(0, 0, m_picture);
    }

private:
    QPixmap m_picture;
};

}  // namespace

// The info board: drawn on an off-screen image, then copied in one piece.
class tInfoBoard final : public QWidget {
public:
    tInfoBoard(tMenuDialog& dialog, QWidget* parent) : QWidget(parent), m_dialog(dialog)
    {
        resize(308, 217);
        setAttribute(Qt::WA_OpaquePaintEvent);
        m_areaIcons = Pictures::LoadImageList("MenudlgPngImages");
        m_images24 = Pictures::LoadImageList("ImageList24x24");
        m_face = Pictures::LoadPicture("Tutorface_smile53x50");
    }
    QImage Bitmap;

protected:
    void paintEvent(QPaintEvent*) override
    {
        // The image follows the widget's size and is otherwise reused between paints.
        if (Bitmap.size() != size())
            Bitmap = QImage(size(), QImage::Format_RGB32);
        try {
            Draw();
        } catch (const std::exception& e) {
            // Once per run: a paint that throws would box again at every repaint.
            if (!m_dialog.m_paintErrorShown) {
                // Set before the message box opens: a repaint while the box is up then takes the
                // other branch instead of opening a second box.
                m_dialog.m_paintErrorShown = true;
                DialogHelpers::ShowInfoMessage("Error drawing hint", e.what());
            } else {
                std::fprintf(stderr, "Error drawing hint: %s\n", e.what());
            }
        }
        QPainter screen(this);
        screen.drawImage(0, 0, Bitmap);
    }

private:
    void Draw()
    {
        QPainter p(&Bitmap);
        p.fillRect(Bitmap.rect(), Qt::white);
        p.setPen(palette().color(QPalette::WindowText));
        QFont normal = font();
        QFont bold = font();
        bold.setBold(true);
        const tHomeScreenManager& manager = m_dialog.Manager();
        // A hovered item takes over the whole board: kind 3 shows the area's icon, kind 1 the
        // face, any other the course icon, followed by the title and the lines that Hover wrapped.
        // The scrolling text keeps its position meanwhile and is drawn again once the kind is back
        // to 0.
        if (manager.SelectionKind != 0) {
            p.setFont(bold);
            if (manager.SelectionKind == 3) {
                const int area = manager.SelectedArea;
                if (area >= 1 && area <= static_cast<int>(m_areaIcons.size()))
                    p.drawPixmap(20, HomeLayout::AreaIconTop(area), m_areaIcons[static_cast<std::size_t>(area - 1)]);
            } else if (manager.SelectionKind == 1) {
                p.drawPixmap(20, 12, m_face);
            } else if (static_cast<int>(m_images24.size()) > Pictures::Index24::kCourse) {
                p.drawPixmap(20, 24, m_images24[Pictures::Index24::kCourse]);
            }
            const int ascent = QFontMetrics(bold).ascent();
            p.drawText(20, 68 + ascent, Q(manager.GetInfoTitle()));
            p.setFont(normal);
            int y = 84;
            for (const std::string& line : m_dialog.HoverLines) {
                p.drawText(20, y + QFontMetrics(normal).ascent(), Q(line));
                y += m_dialog.LineHeight;
            }
            return;
        }
        const auto& lines = m_dialog.InfoBoardLines;
        const int first = m_dialog.FirstVisibleLine;
        if (first >= static_cast<int>(lines.size()))
            return;
        // Until the text has reached its stop line it is drawn only while the scroller runs with
        // tag 1. The board therefore stays blank before StartInfoBoard and during the teacher
        // countdown.
        if (!(m_dialog.m_scroller->isActive() && m_dialog.m_scrollerTag == 1) && first < m_dialog.ScrollStopLine)
            return;
        int y = m_dialog.ScrollOffset;
        for (int i = first; i < static_cast<int>(lines.size()) && y < Bitmap.height(); ++i) {
            const QFont& f = i <= m_dialog.HeadingLines ? bold : normal;
            p.setFont(f);
            if (!lines[static_cast<std::size_t>(i)].empty())
                p.drawText(20, y + QFontMetrics(f).ascent(), Q(lines[static_cast<std::size_t>(i)]));
            y += m_dialog.LineHeight;
        }
    }

    tMenuDialog& m_dialog;
    std::vector<QPixmap> m_areaIcons;
    std::vector<QPixmap> m_images24;
    QPixmap m_face;
};

// Lets the manager switch the Begin button without knowing Qt. The manager is constructed before
// the controls, so until the pointer is set a call does nothing.
class tMenuDialog::tBegin final : public IBeginButton {
public:
    QPushButton* button = nullptr;
    void SetEnabled(bool enabled) override
    {
        if (button != nullptr)
            button->setEnabled(enabled);
    }
};

tMenuDialog::tMenuDialog(Messages::IMessageReceiver* mainForm, tTalMainCommon* common, QWidget* parent)
    : QWidget(parent), m_mainForm(mainForm), m_common(common), m_beginState(std::make_unique<tBegin>())
{
    setObjectName("MenuDialog");
    // Posts instead of calling, so the main form changes the page after the click handler has
    // returned and not from inside it.
    m_services = CreateProgramHomeScreenServices([this](int area) {
        if (m_mainForm != nullptr)
            (void)Messages::PostMessage(m_mainForm, kSelectExercise, area, 0);
    });
    m_manager = std::make_unique<tHomeScreenManager>(*m_beginState, *m_services);
    CreateControls();
    m_beginState->button = m_begin;
    // The callbacks touch the widgets directly, so they are connected only after CreateControls
    // has made them.
    m_manager->OnModesRebuilt = [this](const tTrainingModeList& modes) { BuildModeButtons(modes); };
    m_manager->OnAreas = [this](std::uint16_t mask, int area) { ShowExerciseAreas(mask, area); };
    m_manager->OnGroups = [this](int g, int l) { ShowLessonGroups(g, l); };
    m_manager->OnLessons = [this](int g, int l) { ShowLessons(g, l); };
    m_manager->OnLessonInfo = [this](const std::string& text) { ShowLessonInfo(text); };
    connect(m_begin, &QPushButton::clicked, this, [this] { m_manager->BeginClick(); });
    // The first line starts two thirds down, at 144 for the board's 217 pixels, and climbs from
    // there.
    ScrollOffset = 2 * m_board->height() / 3;
    // The hovered texts are drawn before the board starts (and for teachers it
    // never does): lines 10 apart would overlap at this font.
    LineHeight = std::max(10, QFontMetrics(m_board->font()).boundingRect(QStringLiteral("XygHq")).height());
}

// tBegin is complete only in this source, so the destructor that frees it is defined here.
tMenuDialog::~tMenuDialog() = default;

QWidget* tMenuDialog::InfoBoard() const
{
    return m_board;
}

// Creation order is stacking order: Qt puts later children above earlier ones, so the background
// box comes first in the panel and the area background before its buttons. Positions inside the
// box are left to FormResize. The property "Tag" is the hover code that eventFilter reads: 0 for
// the box, 1 to 14 for areas, 100 upwards for modes.
void tMenuDialog::CreateControls()
{
    m_panel1 = new QWidget(this);
    m_panel1->setObjectName("Panel1");
    m_panel1->setAutoFillBackground(true);
    QPalette pal = m_panel1->palette();
    pal.setColor(QPalette::Window, QColor(226, 230, 236));
    m_panel1->setPalette(pal);
    // Without tracking, Qt reports mouse moves only while a button is held, and hovering would go
    // unnoticed.
    m_panel1->setMouseTracking(true);
    m_panel1->installEventFilter(this);

    m_box = new tBoxPaint(m_panel1);
    m_box->setObjectName("PaintBox_Backgroundbox");
    m_box->setProperty("Tag", 0);
    m_box->setMouseTracking(true);
    m_box->installEventFilter(this);

    m_logo = new QLabel(m_panel1);
    m_logo->setObjectName("Image_Cantorix6");
    const QPixmap logo = Pictures::LoadPicture("Image_Cantorix6");
    m_logo->setPixmap(logo);
    m_logo->resize(logo.isNull() ? QSize(240, 60) : logo.size());

    m_labelModes = new QLabel(m_panel1);
    m_labelModes->setObjectName("Label_TrainingMode");
    QFont big = m_labelModes->font();
    big.setPointSize(16);
    m_labelModes->setFont(big);

    m_modePanel = new QWidget(m_panel1);
    m_modePanel->setObjectName("Panel_TrainingMode");
    m_modePanel->resize(285, 159);
    m_modePanel->setAutoFillBackground(true);
    QPalette white = m_modePanel->palette();
    white.setColor(QPalette::Window, Qt::white);
    m_modePanel->setPalette(white);
    m_openSetup = new QToolButton(m_modePanel);
    m_openSetup->setObjectName("SpeedButton2");
    m_openSetup->resize(27, 27);
    m_openSetup->setAutoRaise(true);
    m_openSetup->setIcon(Icon16(Pictures::Index16::kSettings));
    m_openSetup->move(m_modePanel->width() - m_openSetup->width() - 4, 0);
    // Hidden until BuildModeButtons finds a row that asks for it; the same goes for the course
    // button below.
    m_openSetup->hide();
    m_loadTutor = new QToolButton(m_modePanel);
    m_loadTutor->setObjectName("SpeedButton_LoadTutor");
    m_loadTutor->resize(27, 27);
    m_loadTutor->setAutoRaise(true);
    m_loadTutor->setIcon(Icon16(Pictures::Index16::kCourse));
    m_loadTutor->hide();
    if (m_common != nullptr) {
        connect(m_openSetup, &QToolButton::clicked, this, [this] {
            if (QAction* a = m_common->Action("Action_LoadExSetup"))
                a->trigger();
        });
        connect(m_loadTutor, &QToolButton::clicked, this, [this] {
            if (QAction* a = m_common->Action("Action_Tutor_Open"))
                a->trigger();
        });
    }

    // Shared by the mode radio buttons, which BuildModeButtons creates later, so it has to exist
    // before the first refresh.
    m_host = new TQVCbRbHost(this);
    m_host->SetNumGlyphs(7);
    // The host draws its cells at their size in pixels: a high-density strip
    // comes down to the logical size first.
    const QPixmap radio = Pictures::LoadPicture("QVCbRbHost1_Glyph");
    if (!radio.isNull())
        m_host->SetGlyph(radio.toImage().scaled(radio.deviceIndependentSize().toSize(), Qt::IgnoreAspectRatio,
                                                Qt::SmoothTransformation));
    m_host->SetMargin(5);
    m_host->SetTransparentColor(0xFF00FF);

    m_board = new tInfoBoard(*this, m_panel1);
    m_board->setObjectName("PaintBox_InfoBoard");
    m_helpLink = new tClickLabel(m_panel1, [this] {
        if (ShowHelpTopic)
            ShowHelpTopic(kHelpContext);
    });
    m_helpLink->setObjectName("Label_WhatExerciseToChoose");
    QFont underline = m_helpLink->font();
    underline.setUnderline(true);
    m_helpLink->setFont(underline);
    // The program's hand; taken again on entry, since the start-up installs
    // its picture after the forms exist.
    m_helpLink->setCursor(InstrumentCursors::CursorFor(Cursors::crHandPoint));
    m_helpLink->installEventFilter(this);
    m_helpLink->hide();

    m_labelAreas = new QLabel(m_panel1);
    m_labelAreas->setObjectName("Label_ExerciseArea");
    m_labelAreas->setFont(big);
    m_labelAreas->resize(300, m_labelAreas->sizeHint().height());

    m_areaPanel = new QWidget(m_panel1);
    m_areaPanel->setObjectName("Panel_ExerciseArea");
    m_areaPanel->resize(315, 447);
    auto* background = new tAreaBackground(m_areaPanel);
    background->setObjectName("PaintBox_ExerciseBackground");
    background->resize(m_areaPanel->size());
    const std::vector<QPixmap> icons = Pictures::LoadImageList("ImageList24x24");
    for (int area = 1; area <= 14; ++area) {
        const HomeForms::tAreaButton& row = HomeForms::AreaButtons()[static_cast<std::size_t>(area - 1)];
        auto* button = new tAreaButton(m_areaPanel);
        button->setObjectName(row.name);
        button->setProperty("Tag", area);
        button->setGeometry(18, row.top, 261, 28);
        button->setAutoRaise(true);
        button->setCheckable(true);
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        const int cell = Pictures::Index24::ForArea(area);
        if (cell < static_cast<int>(icons.size()))
            button->setIcon(icons[static_cast<std::size_t>(cell)]);
        button->setMouseTracking(true);
        button->installEventFilter(this);
        connect(button, &QToolButton::clicked, this, [this, area] { AreaClicked(area); });
        m_areaButtons[static_cast<std::size_t>(area - 1)] = button;
    }

    m_lessonPanel = new QWidget(m_panel1);
    m_lessonPanel->setObjectName("Panel_LessonGroups");
    m_lessonPanel->resize(266, 420);
    m_lessonPanel->setAutoFillBackground(true);
    m_lessonPanel->setPalette(white);
    auto* labelGroup = new QLabel(m_lessonPanel);
    labelGroup->setObjectName("Label_Group");
    labelGroup->move(8, 8);
    m_groups = new QComboBox(m_lessonPanel);
    m_groups->setObjectName("ComboBox_LessonGroups");
    m_groups->setGeometry(8, 28, 250, 22);
    auto* labelLessons = new QLabel(m_lessonPanel);
    labelLessons->setObjectName("Label_Lessons");
    labelLessons->move(8, 60);
    m_lessons = new QListWidget(m_lessonPanel);
    m_lessons->setObjectName("ListBox_LessonItems");
    m_lessons->setGeometry(8, 80, 250, 230);
    // The view does not own its delegate; the list is given as parent so that the delegate is
    // freed with it.
    m_lessons->setItemDelegate(new tLessonRows(m_lessons));
    m_lessons->setUniformItemSizes(true);
    auto* labelInfo = new QLabel(m_lessonPanel);
    labelInfo->setObjectName("Label_LessonInfo");
    labelInfo->move(8, 318);
    m_lessonInfo = new QLabel(m_lessonPanel);
    m_lessonInfo->setObjectName("Label_Info");
    m_lessonInfo->setWordWrap(true);
    m_lessonInfo->setTextFormat(Qt::PlainText);
    m_lessonInfo->setGeometry(8, 338, 250, 72);
    m_lessonPanel->hide();
    // activated comes from the user's choice, not from setCurrentIndex, so refilling the box does
    // not select anything. The item's data holds the group's index in the course, which can differ
    // from its row.
    connect(m_groups, &QComboBox::activated, this, [this](int index) {
        if (m_updating || index < 0)
            return;
        m_manager->SelectLesson(m_groups->itemData(index).toInt(), 0);
    });
    // Clicks report the row alone, with -1 in place of a group. Like the group box, the list is
    // deaf while a mode is being switched.
    connect(m_lessons, &QListWidget::itemClicked, this, [this] {
        if (!m_updating)
            m_manager->SelectLesson(-1, m_lessons->currentRow());
    });

    m_begin = new QPushButton(m_panel1);
    m_begin->setObjectName("Button_Begin");
    m_begin->resize(96, 21);
    m_begin->setEnabled(false);

    m_teacherPanel = new QWidget(m_panel1);
    m_teacherPanel->setObjectName("Panel_Teacher");
    m_teacherPanel->resize(308, 217);
    m_teacherPanel->setAutoFillBackground(true);
    m_teacherPanel->setPalette(white);
    const int teacherIcons[5] = {Pictures::Index16::kCourse, Pictures::Index16::kSongDatabase,
                                 Pictures::Index16::kView, Pictures::Index16::kUser, Pictures::Index16::kUsers};
    // The same counter picks the icon, so the table may have no more rows than teacherIcons has
    // entries, which is five. Rows are 41 pixels apart: the fifth button starts at 173 and ends at
    // 208, within the panel's 217.
    int row = 0;
    for (const HomeForms::tTeacherRow& teacher : HomeForms::TeacherRows()) {
        const char* command = teacher.command;
        // Shared by a row's button and label. A command that is an action is triggered; otherwise
        // the handler named after it with "Click" appended is run. The lambda keeps just the
        // pointer to the name, so the table's strings must outlive the dialog.
        const auto run = [this, command] {
            if (m_common == nullptr)
                return;
            if (QAction* a = m_common->Action(command))
                a->trigger();
            else
                (void)m_common->RunHandler(std::string(command) + "Click", nullptr);
        };
        auto* button = new QToolButton(m_teacherPanel);
        button->setObjectName(teacher.button);
        button->setGeometry(16, 9 + 41 * row, 35, 35);
        button->setAutoRaise(true);
        button->setIcon(Icon16(teacherIcons[row]));
        button->setIconSize(QSize(24, 24));
        connect(button, &QToolButton::clicked, this, run);
        auto* label = new tClickLabel(m_teacherPanel, run);
        label->setObjectName(teacher.label);
        label->setGeometry(56, 9 + 41 * row + 9, 232, 17);
        ++row;
    }
    m_teacherPanel->hide();

    m_scroller = new QTimer(this);
    m_scroller->setObjectName("Timer_PageScroller");
    // At one pixel per tick the text moves ten pixels a second, so the first line needs about 14
    // seconds to reach the top.
    m_scroller->setInterval(100);
    connect(m_scroller, &QTimer::timeout, this, [this] { ScrollerTick(); });
}

void tMenuDialog::RefreshTrainingModes()
{
    m_manager->Refresh();
}

int tMenuDialog::BoardWidth() const
{
    // Text is drawn from x 20 and leaves the same margin on the right: 268 of 308 pixels.
    return m_board->width() - 40;
}

// Brings the rows in line with the mode list. Radio buttons are reused: surplus ones are deleted
// from the end, missing ones added, and the rest get new captions and tags. The next-assignment
// buttons are thrown away and made afresh each time, which is why their click handler must not
// rebuild directly.
void tMenuDialog::BuildModeButtons(const tTrainingModeList& modes)
{
    const HomeLayout::tModeRows rows = HomeLayout::ModeRows(modes.Count());
    m_openSetup->hide();
    for (QToolButton* b : m_nextAssignmentButtons)
        delete b;
    m_nextAssignmentButtons.clear();
    while (static_cast<int>(m_modeButtons.size()) > modes.Count()) {
        delete m_modeButtons.back();
        m_modeButtons.pop_back();
    }
    const int panelWidth = m_modePanel->width();
    while (static_cast<int>(m_modeButtons.size()) < modes.Count()) {
        auto* radio = new TQVRadioButton(m_modePanel);
        radio->SetHost(m_host);
        radio->setMouseTracking(true);
        radio->installEventFilter(this);
        // Mode tags start at 100 to keep them apart from the area codes 1 to 14: tag 102 selects
        // mode 2, anything below 100 selects -1. m_updating silences the group and lesson handlers
        // during the switch.
        radio->OnClick = [this](TQVCbRbControl& sender) {
            m_updating = true;
            m_manager->SelectMode(sender.Tag() > 99 ? sender.Tag() - 100 : -1);
            m_updating = false;
        };
        radio->show();
        m_modeButtons.push_back(radio);
    }
    bool loadTutorInRow = false;
    int top = rows.firstTop;
    for (int i = 0; i < modes.Count(); ++i) {
        const tTrainingModeItem* item = modes.GetItem(i);
        TQVRadioButton* radio = m_modeButtons[static_cast<std::size_t>(i)];
        radio->setEnabled(item->Enabled);
        radio->SetCaption(Q(item->Title));
        radio->SetTag(i + 100);
        radio->setProperty("Tag", i + 100);
        // The row decides on its extra button: 1 is the settings button, 2 the course button, 3 a
        // new next-assignment button. The first two exist once and are moved to the row that wants
        // them.
        QToolButton* extra = nullptr;
        if (item->ExtraButton == 1) {
            extra = m_openSetup;
        } else if (item->ExtraButton == 2) {
            extra = m_loadTutor;
            loadTutorInRow = true;
        } else if (item->ExtraButton == 3) {
            extra = new QToolButton(m_modePanel);
            extra->resize(m_loadTutor->size());
            extra->setIcon(Icon16(Pictures::Index16::kNextAssignment));
            // Keeps the row number rather than the item pointer, so the click looks the item up in
            // the list as it is then.
            const int row = i;
            connect(extra, &QToolButton::clicked, this, [this, row] { NextAssignmentClicked(row); });
            extra->setToolTip(Q(item->NextAssignmentText));
            m_nextAssignmentButtons.push_back(extra);
        }
        int width = panelWidth - 12 - m_openSetup->width();
        if (extra != nullptr) {
            // Squared by its height, because the course button may still have the wide shape it
            // got below the rows in an earlier build. At 27 pixels it sits at x 257, clear of the
            // radio button, which starts at 4 and is 246 wide.
            extra->setGeometry(panelWidth - extra->height() - 1, top + 2, extra->height(), extra->height());
            extra->setText(QString());
            extra->setToolButtonStyle(Qt::ToolButtonIconOnly);
            extra->show();
            width = panelWidth - 12 - extra->width();
        }
        radio->setGeometry(4, top, width, rows.step);
        top += rows.step;
    }
    for (TQVRadioButton* radio : m_modeButtons)
        radio->SetChecked(false);
    // An index outside the rows leaves none of them checked.
    if (TQVRadioButton* current = modes.CurrentIndex >= 0 && modes.CurrentIndex < static_cast<int>(m_modeButtons.size())
                                      ? m_modeButtons[static_cast<std::size_t>(modes.CurrentIndex)]
                                      : nullptr)
        current->SetChecked(true);
    // When no row took the course button it stands below the rows, wide and with the menu action's
    // text.
    if (!loadTutorInRow) {
        QAction* open = m_common != nullptr ? m_common->Action("Action_Tutor_Open") : nullptr;
        m_loadTutor->setText(open != nullptr ? open->text() : QString());
        m_loadTutor->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        const int height = m_loadTutor->height();
        m_loadTutor->setGeometry(0, HomeLayout::ChooseCourseTop(modes.Count(), m_modePanel->height(), height),
                                 HomeLayout::kChooseCourseWidth, height);
        m_loadTutor->show();
    }
}

void tMenuDialog::NextAssignmentClicked(int row)
{
    // Row, user and course state are looked up at the time of the click. Without an item or a user
    // nothing happens; without a state for the item's key no question is asked, but the modes are
    // still refreshed.
    const tTrainingModeItem* item = m_manager->Modes.GetItem(row);
    tUserFileList* store = UserFileList();
    tUserInfo* user = store != nullptr ? store->CurrentUser() : nullptr;
    if (item == nullptr || user == nullptr)
        return;
    // Asks the user, and switches to the newer course on Yes.
    if (tCXCourseState* state = user->CurrentMode.GetState(item->Key))
        user->ConfirmAssignedCourseChange(*state);
    // Later: the button may be freed by this rebuild.
    QTimer::singleShot(0, this, [this] { RefreshTrainingModes(); });
}

// Bit n of the mask enables area n and bit 0 is unused: mask 0x000A enables areas 1 and 3. A
// defaultArea outside 1 to 14 leaves no button checked. The area and lesson panels exclude each
// other, so showing one hides the other.
void tMenuDialog::ShowExerciseAreas(std::uint16_t mask, int defaultArea)
{
    for (int n = 1; n <= 14; ++n) {
        QToolButton* button = AreaButton(n);
        const bool on = (mask >> n) & 1u;
        button->setEnabled(on);
        button->setChecked(n == defaultArea);
    }
    m_labelAreas->setText(Q(LangText(5254)));
    m_areaPanel->show();
    m_lessonPanel->hide();
}

void tMenuDialog::ShowLessonGroups(int group, int lesson)
{
    (void)lesson;
    m_labelAreas->setText(Q(LangText(6143)));
    // The list is emptied here and filled by ShowLessons; until that runs no lesson is offered.
    m_lessons->clear();
    m_groups->clear();
    if (const tTrainingModeItem* item = m_manager->Modes.GetCurrent(); item != nullptr && item->Header) {
        const auto& groups = item->Header->Areas[0];
        // Groups without lessons are left out, so row and group index drift apart: with group 1
        // empty, group 2 sits in row 1. The index is stored with the item, and findData turns it
        // back into a row.
        for (std::size_t g = 0; g < groups.size(); ++g)
            if (!groups[g].Lessons.empty())
                m_groups->addItem(Q(groups[g].Name), static_cast<int>(g));
    }
    m_groups->setCurrentIndex(m_groups->findData(group));
    m_areaPanel->hide();
    m_lessonPanel->show();
}

void tMenuDialog::ShowLessons(int group, int lesson)
{
    // Cleared before the checks, so an invalid group or a mode without a course shows an empty
    // list instead of the previous lessons.
    m_lessons->clear();
    const tTrainingModeItem* item = m_manager->Modes.GetCurrent();
    if (item == nullptr || !item->Header || group < 0 || group >= static_cast<int>(item->Header->Areas[0].size()))
        return;
    for (const tHomeCourseLesson& l : item->Header->Areas[0][static_cast<std::size_t>(group)].Lessons)
        AddLessonRow(l.Area, l.Name);
    m_groups->setCurrentIndex(m_groups->findData(group));
    // Marks the row without selecting it anew in the manager, since itemClicked reacts to the
    // mouse only.
    m_lessons->setCurrentRow(lesson);
}

void tMenuDialog::AddLessonRow(int area, const std::string& name)
{
    // Constructing the item with the list as parent appends it and hands over ownership. The area
    // goes along as item data, from which the delegate picks the icon.
    auto* row = new QListWidgetItem(Q(name), m_lessons);
    row->setData(kLessonAreaRole, area);
}

void tMenuDialog::ShowLessonInfo(const std::string& text)
{
    m_lessonInfo->setText(Q(text));
}

void tMenuDialog::AreaClicked(int area)
{
    QToolButton* clicked = AreaButton(area);
    // Exactly one area is down: a second click on the chosen one keeps it.
    for (int n = 1; n <= 14; ++n)
        if (n != area)
            AreaButton(n)->setChecked(false);
    // Qt has already toggled the button, so a click on the chosen one would have released it; this
    // presses it again. It is disabled while the manager works, so a second click cannot enter
    // SelectArea once more.
    clicked->setChecked(true);
    clicked->setEnabled(false);
    m_manager->SelectArea(area);
    clicked->setEnabled(true);
}

// Takes the code of whatever is under the mouse, 0 for nothing. Mouse moves arrive in great
// numbers, so it stops at once when SetSelection answers false.
void tMenuDialog::Hover(int code)
{
    if (!m_manager->SetSelection(code))
        return;
    if (m_manager->SelectionKind != 0) {
        // Only the scrolling text is paused; with a higher tag the timer is counting down for the
        // teacher panel and goes on.
        if (m_scrollerTag == 1)
            m_scroller->stop();
        HoverLines.clear();
        const QFontMetrics metrics(m_board->font());
        HomeLayout::WrapTextIntoLines(m_manager->GetInfoText(), HoverLines, true, BoardWidth(),
                                      [&metrics](const std::string& s) { return metrics.horizontalAdvance(Q(s)); });
    } else if (FirstVisibleLine < RestLine() && m_scrollerTag == 1 && !m_teacherPanel->isVisible()) {
        m_scroller->start();
    }
    ShowHelpLink();
    // Only a repaint: processing events here would re-enter the handlers.
    m_board->update();
}

bool tMenuDialog::eventFilter(QObject* watched, QEvent* event)
{
    // Watches the panel rather than the dialog: the panel may be placed under another parent, and
    // the layout must follow its size there too.
    if (watched == m_panel1 && event->type() == QEvent::Resize)
        FormResize();
    if (watched == m_helpLink && event->type() == QEvent::Enter)
        m_helpLink->setCursor(InstrumentCursors::CursorFor(Cursors::crHandPoint));
    if (event->type() == QEvent::MouseMove || event->type() == QEvent::Enter) {
        // A watched widget with a tag sets the hover code, and the bare panel clears it. The help
        // link has no tag and leaves the code as it was. The event itself is passed on, so the
        // widgets still react to it.
        const QVariant tag = watched->property("Tag");
        if (tag.isValid())
            Hover(tag.toInt());
        else if (watched == m_panel1)
            Hover(0);
    }
    return QWidget::eventFilter(watched, event);
}

void tMenuDialog::UpdateTeacherPanel(bool teacherWindows, int effectiveAccess)
{
    // Tag 2 turns the timer from scrolling to counting: ScrollerTick raises it to 16 and stops on
    // the following tick, about 1.5 seconds in total. The greeting does not move during that time,
    // as the panel lies over it.
    if (teacherWindows && (effectiveAccess == 2 || effectiveAccess == 3)) {
        m_scrollerTag = 2;
        m_scroller->start();
        m_teacherPanel->show();
        m_teacherPanel->raise();
        return;
    }
    if (m_scrollerTag > 0 && FirstVisibleLine < RestLine())
        m_scroller->start();
    m_teacherPanel->hide();
}

void tMenuDialog::UpdateTeacherPanel()
{
    const tUserFileList* store = UserFileList();
    const tUserInfo* user = store != nullptr ? store->CurrentUser() : nullptr;
    // Without a current user the access is passed as 5, which is neither 2 nor 3, so the teacher
    // panel stays hidden.
    UpdateTeacherPanel(TalKernel != nullptr && TalKernel->TeacherFormsCreated,
                       user != nullptr ? user->GetEffectiveAccess() : 5);
}

void tMenuDialog::ScrollerTick()
{
    // The first mode button is repainted at each tick, in scrolling and counting alike.
    if (!m_modeButtons.empty())
        m_modeButtons.front()->update();
    if (m_scrollerTag > 15) {
        m_scroller->stop();
        return;
    }
    if (m_scrollerTag > 1) {
        ++m_scrollerTag;
        return;
    }
    if (--ScrollOffset <= -LineHeight) {
        ScrollOffset = 0;
        ++FirstVisibleLine;
        if (FirstVisibleLine >= RestLine())
            m_scroller->stop();
    }
    ShowHelpLink();
    m_board->update();
}

int tMenuDialog::RestLine() const
{
    // The text at rest ends above the help link: a blank line that opens it
    // scrolls away too when the lines would otherwise reach the link.
    const int count = static_cast<int>(InfoBoardLines.size());
    int rest = std::max(ScrollStopLine, 0);
    const int room = (m_linkTop > 0 ? m_linkTop : m_helpLink->y()) - m_board->y() - 2;
    while (rest < count - 1 && InfoBoardLines[static_cast<std::size_t>(rest)].empty() &&
           (count - rest) * LineHeight > room)
        ++rest;
    return rest;
}

void tMenuDialog::ShowHelpLink()
{
    const bool atRest = FirstVisibleLine >= RestLine() && FirstVisibleLine >= ScrollStopLine;
    // The link belongs to the resting greeting, so hovering over an item hides it as well.
    m_helpLink->setVisible(atRest && m_manager->SelectionKind == 0);
    if (!atRest)
        return;
    // Under the last line when the text reaches below the link's place,
    // within the board.
    const int textBottom = m_board->y() + (static_cast<int>(InfoBoardLines.size()) - FirstVisibleLine) * LineHeight + 2;
    const int lowest = m_board->y() + m_board->height() - m_helpLink->sizeHint().height();
    // Counted from the board's top, the normal place is 174. Twelve resting lines of 16 pixels end
    // at 194 and push the link there; a link 17 pixels high can go down to 200 at most. The outer
    // max wins, so it never rises above its normal place.
    m_helpLink->move(m_helpLink->x(), std::max(m_linkTop, std::min(textBottom, lowest)));
}

void tMenuDialog::BuildInfoBoardLines(std::vector<std::string>& entries)
{
    // Measured with the board's own font, because lines wrapped for another font could run past
    // the margin.
    const QFontMetrics metrics(m_board->font());
    HomeLayout::BuildInfoBoardLines(entries, InfoBoardLines, ScrollStopLine, BoardWidth(),
                                    [&metrics](const std::string& s) { return metrics.horizontalAdvance(Q(s)); });
    // Starts over with each new text; AppendToFirstLine adds to it, so it has to be called after
    // this method.
    HeadingLines = 1;
}

void tMenuDialog::AppendToFirstLine(const std::string& text)
{
    if (InfoBoardLines.empty())
        return;
    // Extends the heading and wraps it again in bold, the font it is drawn with. Without lines
    // there is no heading, and the text is dropped.
    InfoBoardLines.front() += " " + text;
    // With the user's name the bold heading may no longer fit the board.
    QFont bold = m_board->font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    std::vector<std::string> heading;
    HomeLayout::WrapTextIntoLines(InfoBoardLines.front(), heading, false, BoardWidth(),
                                  [&metrics](const std::string& s) { return metrics.horizontalAdvance(Q(s)); });
    if (heading.size() <= 1)
        return;
    InfoBoardLines.erase(InfoBoardLines.begin());
    InfoBoardLines.insert(InfoBoardLines.begin(), heading.begin(), heading.end());
    const int added = static_cast<int>(heading.size()) - 1;
    HeadingLines += added;
    if (ScrollStopLine > 0)
        ScrollStopLine += added;
}

void tMenuDialog::StartInfoBoard()
{
    const QFontMetrics metrics(m_board->font());
    auto lineAt = [this](std::size_t i) { return i < InfoBoardLines.size() ? InfoBoardLines[i] : std::string(); };
    LineHeight = std::max(metrics.boundingRect(Q(lineAt(3) + "XygHq")).height(),
                          metrics.boundingRect(Q(lineAt(2) + "XygHq")).height());
    m_scrollerTag = 1;
    // The first tick comes only when control is back in the event loop, so the stop line resolved
    // next is in place by then.
    m_scroller->start();
    ScrollStopLine = HomeLayout::ResolveScrollStop(ScrollStopLine, InfoBoardLines);
    // The file's own spelling is tested: Linux file names are case-exact.
    const std::string intro = DataAxs::Folders().MediaDir + "Intro.wav";
    tCXAudioOutput* output = AudioOutput();
    std::error_code error;
    // The intro is optional: it needs the setting, an audio output and the file. The error_code
    // overload makes an unreadable folder count as a missing file instead of throwing.
    if (ProgramSettingsRec.Byte(kPsIntroMusic) != 0 && output != nullptr && std::filesystem::is_regular_file(intro, error))
        (void)output->PlaySoundFile(intro, true);
}

void tMenuDialog::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Once the panel has been moved into another parent, that parent determines its size.
    if (m_panel1->parentWidget() == this)
        m_panel1->resize(size());
}

void tMenuDialog::ApplyFonts(const QFont& font)
{
    QFont heading = font;
    heading.setPointSize(16);
    m_labelModes->setFont(heading);
    m_labelAreas->setFont(heading);
    m_lessons->setFont(font);
    m_groups->setFont(font);
    m_lessonInfo->setFont(font);
    QFont bold = font;
    bold.setBold(true);
    for (const char* name : {"Label_Group", "Label_Lessons", "Label_LessonInfo"})
        if (auto* label = m_lessonPanel->findChild<QLabel*>(name))
            label->setFont(bold);
    // Starts from the link's present font and changes only the family, which keeps the underline.
    QFont link = m_helpLink->font();
    link.setFamily(font.family());
    m_helpLink->setFont(link);
    QFont board = m_board->font();
    board.setFamily(font.family());
    board.setPointSizeF(font.pointSizeF());
    m_board->setFont(board);
    // New fonts change the label sizes, so the layout is redone after the last of them is set.
    FormResize();
    m_board->update();
}

void tMenuDialog::FormResize()
{
    // The texts come from the language file, which may be loaded again.
    for (QLabel* label : {m_labelModes, m_helpLink})
        label->adjustSize();
    m_labelAreas->resize(300, m_labelAreas->sizeHint().height());
    for (const char* name : {"Label_Group", "Label_Lessons", "Label_LessonInfo"})
        if (auto* label = m_lessonPanel->findChild<QLabel*>(name))
            label->resize(250, label->sizeHint().height());
    // From here the positions are fixed offsets from the corner PlaceBox returns, matching the
    // background picture; a new picture would need new offsets. The logo sits on the box's upper
    // right edge and is hidden when PlaceBox finds no room for it.
    const int W = m_panel1->width();
    const int H = m_panel1->height();
    const HomeLayout::tBoxPlace place = HomeLayout::PlaceBox(W, H, m_box->width(), m_box->height(), m_logo->height());
    m_logo->setVisible(place.logoVisible);
    const int left = place.left;
    const int top = place.top;
    m_box->move(left, top);
    m_logo->move(left + m_box->width() - m_logo->width(), top - m_logo->height());
    m_modePanel->move(left + 105, top + 78);
    m_labelModes->move(left + 107, top + 52);
    m_board->move(left + 95, top + 309);
    m_teacherPanel->move(m_board->pos());
    // Sets the link's normal place, from which RestLine and ShowHelpLink calculate. A visible link
    // is then placed again, since a long text may need it lower.
    m_linkTop = top + 483;
    m_helpLink->move(left + 114, m_linkTop);
    if (m_helpLink->isVisible())
        ShowHelpLink();
    m_labelAreas->move(left + 609, top + 52);
    m_areaPanel->move(left + 585, top + 77);
    m_lessonPanel->move(left + 609, m_areaPanel->y());
    // On a short page (a 1366x768 screen) Begin moves up to stay whole.
    constexpr int kBeginMargin = 8;
    // Normally 545 below the box's top. With a page height of 560 and the box at 0, the 21-pixel
    // button moves up to 560 - 21 - 8 = 531. It never goes above the level of the area panel.
    m_begin->move(left + 805, std::max(top + 77, std::min(top + 545, H - m_begin->height() - kBeginMargin)));
}
