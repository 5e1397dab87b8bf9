/*
 * Presents the verdict on a finished lesson and lets the user go back, repeat or move on. The
 * constructor lays out the widgets once; each ShowEndOfLesson call then runs Prepare, the modal
 * loop and the move, in that order. m_rules does the deciding: its Prepare yields the texts,
 * choice states and preselection that are copied into the widgets, and its Apply receives the
 * choice read back from the radio buttons.
 */
#include "courses/ui/endlessondialog.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include "core/dialoghelpers.h"
#include "platform/langtexts.h"

namespace {

QString Text(const std::string& text) { return QString::fromStdString(text); }

constexpr int kWidth = 420;
constexpr int kMargin = 12;
constexpr int kButtonWidth = 130;
constexpr int kButtonHeight = 28;
constexpr int kTxtContinue = 5114;
constexpr int kTxtClose = 4334;
constexpr int kTxtChoose = 4325;

}  // namespace

tEndTutorLesson::tEndTutorLesson(QWidget* parent) : QDialog(parent)
{
    setObjectName("tEndTutorLesson");
    m_header = new QLabel(this);
    m_header->setObjectName("Label_InfoHeader");
    QFont bold = m_header->font();
    bold.setBold(true);
    bold.setPointSize(std::max(bold.pointSize(), 11));
    m_header->setFont(bold);
    m_header->setWordWrap(true);
    m_header->setGeometry(kMargin, kMargin, kWidth - 2 * kMargin, 40);
    m_text = new QLabel(this);
    m_text->setObjectName("Label_InfoText");
    m_text->setWordWrap(true);
    m_text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_text->setGeometry(kMargin, 56, kWidth - 2 * kMargin, 56);
    m_choose = new QGroupBox(this);
    m_choose->setObjectName("GroupBox_ChooseLesson");
    m_choose->setGeometry(kMargin, 118, kWidth - 2 * kMargin, 104);
    // The buttons are children of m_choose, so their positions count from the group box and Qt
    // lets just one of them be checked.
    const auto radio = [this](const char* name, int top) {
        auto* button = new QRadioButton(m_choose);
        button->setObjectName(name);
        button->setGeometry(12, top, kWidth - 2 * kMargin - 24, 22);
        return button;
    };
    m_previous = radio("RadioButton_PreviousLesson", 22);
    m_repeat = radio("RadioButton_RepeatLesson", 48);
    m_next = radio("RadioButton_NextLesson", 74);
    // Continue sits right of Close, as the platform orders them.
    m_close = new QPushButton(this);
    m_close->setObjectName("Button_Close");
    m_close->setGeometry(kWidth - 2 * kButtonWidth - kMargin - 8, 234, kButtonWidth, kButtonHeight);
    m_continue = new QPushButton(this);
    m_continue->setObjectName("Button_Continue");
    m_continue->setDefault(true);
    m_continue->setGeometry(kWidth - kButtonWidth - kMargin, 234, kButtonWidth, kButtonHeight);
    setFixedSize(kWidth, 234 + kButtonHeight + kMargin);
    // exec() returns these codes: 1 for Continue, 2 for Close, and 0 when the dialog is dismissed
    // with Escape or its title bar.
    connect(m_continue, &QPushButton::clicked, this, [this] { done(1); });
    connect(m_close, &QPushButton::clicked, this, [this] { done(2); });
}

void tEndTutorLesson::ApplyChoice(QRadioButton* button, const tLessonChoiceState& state)
{
    button->setText(Text(state.Caption));
    button->setToolTip(Text(state.Hint));
    button->setVisible(state.Visible);
    button->setEnabled(state.Enabled);
}

void tEndTutorLesson::Prepare(tFileTutor& course, tUserInfo* user, int score, int area)
{
    setWindowTitle(Text(LangText(kTxtChoose)));
    m_continue->setText(Text(LangText(kTxtContinue) + " >>"));
    m_close->setText(Text(LangText(kTxtClose)));
    m_choose->setTitle(Text(LangText(kTxtChoose)));
    // Must run before the copying below, which reads m_rules; the result is held until the widgets
    // are filled, so the error message comes last.
    const bool ok = m_rules.Prepare(course, user, score, area);
    ApplyChoice(m_previous, m_rules.Previous);
    ApplyChoice(m_repeat, m_rules.Repeat);
    ApplyChoice(m_next, m_rules.Next);
    m_header->setText(Text(m_rules.Header));
    m_text->setText(Text(m_rules.Advice));
    QRadioButton* selected = m_rules.Selected > 0 ? m_next : m_rules.Selected < 0 ? m_previous : m_repeat;
    selected->setChecked(true);
    // Focus is chosen apart from the selection; a value other than 1, 0 or -1 leaves it on
    // Continue.
    const int focus = m_rules.FirstFocus();
    QWidget* focused = m_continue;
    if (focus == 1)
        focused = m_next;
    else if (focus == 0)
        focused = m_repeat;
    else if (focus == -1)
        focused = m_previous;
    focused->setFocus();
    if (!ok)
        DialogHelpers::ShowInfoMessage("Error reading users tutor data", "");
}

// Reads the buttons, not m_rules.Selected, since the user may have moved the choice after Prepare.
int tEndTutorLesson::GetChosenLesson() const
{
    if (m_next->isChecked())
        return 1;
    if (m_previous->isChecked())
        return -1;
    return 0;
}

bool tEndTutorLesson::ShowEndOfLesson(tFileTutor& course, tUserInfo* user, int score, int area)
{
    Prepare(course, user, score, area);
    // Closing hides the dialog without destroying its widgets, so the choice can still be read
    // below.
    const bool goOn = exec() == 1;
    (void)m_rules.Apply(course, user, GetChosenLesson());
    return goOn;
}
