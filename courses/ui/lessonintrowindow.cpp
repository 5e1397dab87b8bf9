/*
 * Introduces a course's lesson: the user picks a module and lesson, reads the description and may
 * hear examples beside it. A choice goes to m_rules first, and ShowRules then rewrites the
 * controls from what m_rules holds, with m_updating set so that their signals do not feed back. If
 * the lesson allows examples, PrepareExamples and NewExample follow, working through
 * ILessonExamples, which may be null. Prepare has to run before the window is shown; ShowIntro
 * does both and passes the closing code to m_rules.
 */
#include "courses/ui/lessonintrowindow.h"

#include <algorithm>

#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QShowEvent>
#include <QSlider>

#include "core/dialoghelpers.h"
#include "core/languages.h"
#include "core/programsettings.h"
#include "instruments/ui/imagesets.h"
#include "instruments/ui/instrumentart.h"
#include "instruments/ui/staff.h"
#include "music/voicelists.h"
#include "platform/langtexts.h"

namespace {

QString Text(const std::string& text) { return QString::fromStdString(text); }

// The staff pictures, made once for the run.
tCXStaffImages& StaffImages()
{
    // release() gives up ownership and nothing here deletes the sets, so the pointer handed to the
    // staff widget stays valid until the process ends.
    static auto* sets = InstrumentArt::BuildCommonImageSets().release();
    return sets->StaffImages;
}
QString Lang(int id) { return Text(LangText(id)); }

constexpr int kHeight = 470;
constexpr int kMargin = 12;
constexpr int kButtonHeight = 28;
constexpr int kHelpContext = 10058;

constexpr int kTxtHelp = 80;
constexpr int kTxtExampleTitle = 4301;
constexpr int kTxtChangeCourse = 4302;
constexpr int kTxtLessons = 4303;
constexpr int kTxtModule = 4307;
constexpr int kTxtNewExample = 4379;
constexpr int kTxtExamples = 4380;
constexpr int kTxtShowStaff = 4335;
constexpr int kTxtHideStaff = 4336;
constexpr int kTxtStop = 805;

QPushButton* Button(QWidget* parent, const char* name, QRect geometry)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(name);
    button->setGeometry(geometry);
    // Push buttons in a QDialog are auto-default and would take Enter when focused; turned off,
    // Enter stays with the one marked default, Button_Ok.
    button->setAutoDefault(false);
    return button;
}

QLabel* Label(QWidget* parent, const char* name, QRect geometry)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setGeometry(geometry);
    return label;
}

// The shown text's links become anchors whose target is their caption, which
// the link handler maps back to the real target.
QString Anchors(const std::string& html)
{
    // A link element around the word Scales becomes an anchor with Scales as both target and text.
    // The match is non-greedy, so two links in one line stay two anchors instead of merging into
    // one.
    QString text = Text(html);
    static const QRegularExpression link("<link>(.*?)</link>");
    return text.replace(link, "<a href=\"\\1\">\\1</a>");
}

}  // namespace

tTutorLessonIntro::tTutorLessonIntro(tFileTutor& course, ILessonIntroKernel& kernel, ILessonExamples* examples,
                                     QWidget* parent)
    : QDialog(parent), m_rules(course, kernel), m_examples(examples)
{
    setObjectName("tTutorLessonIntro");
    BuildClient();
    BuildExamples();
    setFixedSize(kClientWidth, kHeight);
}

void tTutorLessonIntro::BuildClient()
{
    m_client = new QWidget(this);
    m_client->setObjectName("Panel_Client");
    m_client->setGeometry(0, 0, kClientWidth, kHeight);
    const int inner = kClientWidth - 2 * kMargin;
    m_header = Label(m_client, "Label_Header", {kMargin, 10, inner, 18});
    m_title = Label(m_client, "Label_LessonTitle", {kMargin, 30, inner, 28});
    QFont big = m_title->font();
    big.setPointSize(big.pointSize() + 2);
    big.setBold(true);
    m_title->setFont(big);
    m_scroll = new QScrollArea(m_client);
    m_scroll->setObjectName("ScrollBox_Description");
    m_scroll->setGeometry(kMargin, 62, inner, 230);
    m_scroll->setWidgetResizable(true);
    m_description = new QLabel;
    m_description->setObjectName("Label_Description");
    m_description->setTextFormat(Qt::RichText);
    m_description->setWordWrap(true);
    m_description->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_description->setMargin(6);
    m_scroll->setWidget(m_description);
    connect(m_description, &QLabel::linkActivated, this, [this](const QString& caption) { LinkClicked(caption); });

    m_lessons = new QGroupBox(m_client);
    m_lessons->setObjectName("GroupBox_Lessons");
    m_lessons->setGeometry(kMargin, 300, inner, 116);
    m_areaLabel = Label(m_lessons, "Label_AreaOrGroup", {12, 26, 110, 20});
    m_modules = new QComboBox(m_lessons);
    m_modules->setObjectName("ComboBox_AreaOrGroup");
    m_modules->setGeometry(124, 22, inner - 136, 26);
    m_lessonNumber = Label(m_lessons, "Label_LessonNumber", {12, 56, inner - 24, 20});
    m_track = new QSlider(Qt::Horizontal, m_lessons);
    m_track->setObjectName("TrackBar_LessonNumber");
    m_track->setGeometry(12, 78, inner - 24, 26);
    m_track->setTickPosition(QSlider::TicksBelow);
    m_track->setPageStep(1);
    connect(m_modules, &QComboBox::activated, this, [this](int item) {
        if (m_updating)
            return;
        m_rules.SelectModuleItem(item);
        ShowRules();
    });
    // valueChanged also fires when ShowRules sets the range or value; without the m_updating test
    // that would select a lesson again and re-enter ShowRules.
    connect(m_track, &QSlider::valueChanged, this, [this](int value) {
        if (m_updating)
            return;
        m_rules.SelectLesson(value);
        ShowRules();
    });

    const int buttons = kHeight - kMargin - kButtonHeight;
    m_change = Button(m_client, "Button_ChangeTutor", {kMargin, buttons, 150, kButtonHeight});
    m_help = Button(m_client, "Button_Help", {kMargin + 158, buttons, 90, kButtonHeight});
    m_ok = Button(m_client, "Button_Ok", {kClientWidth - kMargin - 150, buttons, 150, kButtonHeight});
    m_ok->setDefault(true);
    m_expand = Button(m_client, "Button_Expand", {kClientWidth - kMargin - 150, buttons - 34, 150, kButtonHeight});
    m_expand->hide();
    connect(m_ok, &QPushButton::clicked, this, [this] { done(kIntroOk); });
    connect(m_change, &QPushButton::clicked, this, [this] { done(kIntroChangeCourse); });
    connect(m_help, &QPushButton::clicked, this, [] { OSCommon::ShowHelpTopic(kHelpContext); });
}

// Lays out the panel right of the client area, at x = 440, outside the window until
// ShowExamplesPanel widens it. The list and the Play and Stop buttons share one column, and
// PrepareExamples shows one set or the other.
void tTutorLessonIntro::BuildExamples()
{
    m_panel = new QWidget(this);
    m_panel->setObjectName("Panel_Examples");
    m_panel->setGeometry(kClientWidth, 0, kExamplesWidth, kHeight);
    m_panel->hide();
    const int inner = kExamplesWidth - kMargin;
    m_exampleTitle = Label(m_panel, "Label_ExampleTitle", {0, 10, inner, 28});
    QFont big = m_exampleTitle->font();
    big.setPointSize(big.pointSize() + 2);
    m_exampleTitle->setFont(big);
    m_exampleDescription = Label(m_panel, "Label_ExampleDescription", {0, 40, inner, 36});
    m_exampleDescription->setWordWrap(true);
    m_staff = new tStaffWidget(m_panel);
    m_staff->setObjectName("CXStaff");
    m_staff->SetFrames(&StaffImages());
    m_staff->Staff().SetInstrumentManager(&m_manager);
    m_staff->setGeometry(0, 82, inner - 124, 250);
    m_examplesLabel = Label(m_panel, "Label_Examples", {inner - 116, 82, 116, 20});
    m_list = new QListWidget(m_panel);
    m_list->setObjectName("ListBox_Examples");
    m_list->setGeometry(inner - 116, 104, 116, 125);
    const int right = inner - 116;
    m_play1 = Button(m_panel, "Button_Play1", {right, 82, 116, kButtonHeight});
    m_play2 = Button(m_panel, "Button_Play2", {right, 116, 116, kButtonHeight});
    m_stop = Button(m_panel, "Button_Stop", {right, 150, 116, kButtonHeight});
    m_newExample = Button(m_panel, "Button_NewExample", {0, 340, 160, kButtonHeight});
    m_showStaff = Button(m_panel, "Button_ShowStaff", {168, 340, 160, kButtonHeight});
    // With two play buttons this one plays voice 0 and the other voice 1; alone it passes -1, for
    // all voices. The item is -1 because these buttons go with a free example.
    connect(m_play1, &QPushButton::clicked, this, [this] {
        m_stop->setEnabled(true);
        if (m_examples)
            m_examples->Play(m_rules.Area(), -1, m_play2->isVisible() ? 0 : -1);
    });
    connect(m_play2, &QPushButton::clicked, this, [this] {
        m_stop->setEnabled(true);
        if (m_examples)
            m_examples->Play(m_rules.Area(), -1, 1);
    });
    connect(m_stop, &QPushButton::clicked, this, [this] { ResetPlayButtons(true); });
    connect(m_newExample, &QPushButton::clicked, this, [this] {
        ResetPlayButtons(true);
        NewExample();
    });
    connect(m_list, &QListWidget::itemClicked, this, [this] {
        if (!m_examples)
            return;
        NewExample();
        m_stop->setEnabled(true);
        m_examples->Play(m_rules.Area(), m_list->currentRow(), -1);
    });
    connect(m_showStaff, &QPushButton::clicked, this, [this] {
        m_staff->setVisible(!m_staff->isVisible());
        m_showStaff->setText(Lang(m_staff->isVisible() ? kTxtHideStaff : kTxtShowStaff));
    });
}

// Shows or hides the panel and resizes the window, shifting it by half the panel's width so its
// middle stays put: a window at x 700 asks for 700 - 270 = 430 on opening, and its centre remains
// 700 + 220 = 430 + 490 = 920. KeptLeft turns that wish into the final position on the screen.
void tTutorLessonIntro::ShowExamplesPanel(bool on)
{
    // isVisible() is false for the panel while the dialog itself is hidden, so the width is
    // compared too; otherwise a panel opened before the showing could not be closed again.
    if (on == m_panel->isVisible() && width() == (on ? kClientWidth + kExamplesWidth : kClientWidth))
        return;
    const int shift = on ? -kExamplesWidth / 2 : kExamplesWidth / 2;
    m_panel->setVisible(on);
    setFixedSize(on ? kClientWidth + kExamplesWidth : kClientWidth, kHeight);
    if (isVisible()) {
        const QRect screen = ScreenArea();
        move(LessonIntroLayout::KeptLeft(x() + shift, width(), screen.left(), screen.width()), y());
    }
    m_expand->setText(Lang(kTxtExampleTitle) + (on ? " <" : " >"));
}

QRect tTutorLessonIntro::ScreenArea() const
{
    const QScreen* shown = screen() ? screen() : QGuiApplication::primaryScreen();
    return shown ? shown->availableGeometry() : QRect(0, 0, width(), height());
}

// Centred on the screen's width, not over the main window, which may sit
// at the screen's edge: the wide window then starts left of the screen.
void tTutorLessonIntro::showEvent(QShowEvent* event)
{
    // QDialog positions itself in its own showEvent, so the move below has to come after it.
    QDialog::showEvent(event);
    const QRect screen = ScreenArea();
    // The inner max() keeps clamp's upper bound from falling below its lower one: on a screen with
    // top 0 and bottom 399, 399 - 470 = -71 becomes 0, and the window starts at the top edge.
    const int top = std::clamp(y(), screen.top(), std::max(screen.top(), screen.bottom() - height()));
    move(LessonIntroLayout::CentredLeft(screen.left(), screen.width(), width()), top);
}

// Runs after each change of place and again when closing is refused. If m_rules reports an error,
// just the play buttons, module list and header are renewed, and the rest keeps its earlier
// contents.
void tTutorLessonIntro::ShowRules()
{
    m_updating = true;
    ResetPlayButtons(true);
    m_modules->clear();
    for (const auto& [text, module] : m_rules.Modules)
        m_modules->addItem(Text(text), module);
    m_modules->setCurrentIndex(m_rules.ModuleItem);
    m_header->setText(Text(m_rules.HeaderText));
    if (!m_rules.Error.empty()) {
        // Cleared before the message and the early return, or the module and lesson controls would
        // go on ignoring the user.
        m_updating = false;
        DialogHelpers::ShowInfoMessage(m_rules.Error, "");
        return;
    }
    setWindowTitle(Text(m_rules.Caption));
    m_title->setText(Text(m_rules.TitleText));
    m_links = tLinkLabelHandler{};
    for (const auto& [caption, target] : m_rules.Links)
        m_links.AddLink(caption, target);
    m_description->setText(Anchors(m_rules.DescriptionHtml));
    m_lessonNumber->setText(Text(m_rules.LessonNumberText));
    // The range comes before the value, which the slider clamps to it: lesson 9 set under an old
    // maximum of 5 would end as 5.
    m_track->setRange(0, m_rules.TrackMax);
    if (m_track->value() != m_rules.Lesson())
        m_track->setValue(m_rules.Lesson());
    m_track->setEnabled(m_rules.TrackEnabled);
    m_ok->setText(Text(m_rules.OkCaption));
    m_expand->setEnabled(m_rules.ExamplesShown);
    m_exampleDescription->setText(Text(m_rules.ExampleDescription));
    m_staff->setVisible(m_rules.StaffVisible);
    m_showStaff->setVisible(m_rules.ShowStaffButton);
    m_showStaff->setText(Lang(m_rules.StaffVisible ? kTxtHideStaff : kTxtShowStaff));
    m_play2->setVisible(m_rules.Play2Visible);
    m_play1->setText(Text(m_rules.Play1Caption));
    m_play2->setText(Text(m_rules.Play2Caption));
    m_newExample->setVisible(m_rules.NewExampleVisible);
    ShowExamplesPanel(m_rules.ExamplesShown);
    m_updating = false;
    // Comes last, as it may hide Play2 again when the lesson has listed items.
    if (m_rules.ExamplesShown)
        PrepareExamples();
}

// Asks the host for the lesson's example items and arranges the panel: items bring the list, none
// brings the play buttons and a free example. A missing host or lesson counts as no items.
void tTutorLessonIntro::PrepareExamples()
{
    m_items.clear();
    if (m_examples && m_rules.CurrentLesson())
        m_items = m_examples->Prepare(*m_rules.CurrentLesson(), m_rules.Area());
    m_list->clear();
    for (const std::string& item : m_items)
        m_list->addItem(Text(item));
    const bool items = !m_items.empty();
    if (items)
        m_list->setCurrentRow(0);
    m_list->setVisible(items);
    m_examplesLabel->setVisible(items);
    m_play1->setVisible(!items);
    m_stop->setVisible(!items);
    if (items)
        m_play2->setVisible(false);
    const int inner = kExamplesWidth - kMargin;
    // The staff ends short of the column beside it: that column starts at 528 - 116 = 412, giving
    // a width of 408 next to the list and 404 next to the buttons.
    m_staff->setFixedWidth(items ? m_examplesLabel->x() - 4 : m_play1->x() - 8);
    m_list->setFixedHeight(m_rules.Area() == 10 ? m_staff->height() - 8 : m_staff->height() / 2);
    (void)inner;
    NewExample();
}

// Has the host build an example, for the list's current item or a free one, and puts its voices on
// the staff.
void tTutorLessonIntro::NewExample()
{
    if (!m_examples)
        return;
    // isVisibleTo tells whether the list is hidden within the panel, even while the dialog is not
    // yet shown, as when Prepare runs before exec().
    const bool item = m_list->isVisibleTo(m_panel) && m_list->currentRow() >= 0;
    tCXVoiceListBase* voices = m_examples->NewExample(m_rules.Area(), item ? m_list->currentRow() : -1);
    tCXStaffControl& staff = m_staff->Staff();
    // Undoes the shrinking that an earlier free example may have left.
    staff.SetZoom(100);
    m_manager.SetVoiceList(voices);
    staff.SetInstrumentManager(&m_manager);   // takes the new list
    if (!item && voices) {
        // A free example fits the staff's width: no margins, then smaller
        // steps while its notes would start beyond the staff.
        if (auto* list = dynamic_cast<tCXVoiceListStaff*>(voices)) {
            tSheetRect margins = list->Sheet().MarginsPct();
            margins.left = margins.right = 0;
            list->Sheet().SetMarginsPct(margins);
        }
        staff.InvalidateLayout(0);
        // Goes 100, 90, 80 and so on down to 50, and accepts 50 even if the notes still start
        // beyond the staff.
        while (staff.GetNotesStartX() >= m_staff->width() && staff.GetZoom() > 50)
            staff.SetZoom(staff.GetZoom() - 10);
    }
    staff.InvalidateLayout(0);
    m_staff->update();
}

void tTutorLessonIntro::ResetPlayButtons(bool stopPlayer)
{
    if (stopPlayer && m_examples)
        m_examples->Stop();
    m_stop->setEnabled(false);
    m_play1->setEnabled(true);
    if (!m_play1->isHidden())
        m_play2->setEnabled(true);
}

void tTutorLessonIntro::PlayerNotify(int value)
{
    // The player has ended on its own, so it is not told to stop again.
    if (value == -2)
        ResetPlayButtons(false);
}

void tTutorLessonIntro::LinkClicked(const QString& caption) { m_links.OpenLink(caption.toStdString()); }

// Sets the fixed captions at each opening, then has m_rules open on the user; ShowRules must
// follow, as it displays what Open left there.
void tTutorLessonIntro::Prepare(tUserInfo* user)
{
    m_help->setText(Lang(kTxtHelp));
    m_exampleTitle->setText(Lang(kTxtExampleTitle));
    m_change->setText(Lang(kTxtChangeCourse) + "...");
    m_lessons->setTitle(Lang(kTxtLessons));
    m_areaLabel->setText(Lang(kTxtModule) + ":");
    m_newExample->setText(Lang(kTxtNewExample));
    m_examplesLabel->setText(Lang(kTxtExamples));
    m_stop->setText(Lang(kTxtStop));
    // The jazz notation style (option bit 1) draws with the second music font.
    (void)m_staff->Staff().SetMusicFont((ProgramSettingsRec.Longword(kPsOptionBits) >> 1) & 1u ? 2 : 1);
    (void)m_rules.Open(user);
    ShowRules();
    if (m_track->isEnabled())
        m_track->setFocus();
    else
        m_ok->setFocus();
}

// The buttons, Escape and the title bar all close through here, so m_rules can refuse. A refusal
// redraws the window from m_rules and leaves it open, with no call to QDialog::done.
void tTutorLessonIntro::done(int result)
{
    if (!m_rules.CloseQuery(result)) {
        ShowRules();
        return;
    }
    if (m_examples)
        m_examples->Stop();
    QDialog::done(result);
}

bool tTutorLessonIntro::ShowIntro(tUserInfo* user)
{
    Prepare(user);
    const int result = exec();
    // exec() gives 0 for Escape or the title bar, which is passed on as kIntroCancel.
    return m_rules.Finish(result == 0 ? kIntroCancel : result);
}
