/*
 * Builds two modal dialogs with fixed pixel geometry, one for a course's header data and one that
 * asks for the area lessons are copied to. For the header, Edit copies the data into m_fields,
 * fills the widgets from there, blocks in exec and writes back only on OK. Title and description
 * are tied to m_fields through the placeholder objects, while author and course type are read from
 * their widgets just before storing. The copy dialog refills its list before each showing and
 * returns the area number attached to the chosen row.
 */
#include "courses/ui/courseheaderedit.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include "core/globaltexts.h"
#include "core/languages.h"
#include "core/ui/langqtext.h"
#include "courses/tutorheader.h"
#include "courses/ui/placeholder.h"
#include "platform/langtexts.h"

namespace {

constexpr int kWidth = 420;
constexpr int kMargin = 12;
constexpr int kLabelWidth = 100;
constexpr int kButtonWidth = 96;
constexpr int kButtonHeight = 28;
constexpr int kHelpContext = 10033;
// The file chooser's column texts 4354 and 4356 do not read as these labels.
constexpr int kTxtDescriptionLabel = 9700;
constexpr int kTxtAuthorLabel = 9701;

QLabel* Label(QWidget* parent, const char* name, const QString& text, QRect geometry)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setGeometry(geometry);
    return label;
}

QPushButton* Button(QWidget* parent, const char* name, const QString& text, QRect geometry)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setGeometry(geometry);
    // Push buttons in a QDialog are auto-default unless told otherwise, so Enter could press
    // Cancel or Help when one of them has the focus. With this off, Enter stays with the button
    // that is made default later.
    button->setAutoDefault(false);
    return button;
}

}  // namespace

// ---- tTutorheaderEdit --------------------------------------------------------------

tTutorheaderEdit::tTutorheaderEdit(QWidget* parent) : QDialog(parent)
{
    setObjectName("tTutorheaderEdit");
    setWindowTitle(LangQText(6108));
    // The fields start at 12 + 100 + 8 = 120 and are 420 - 120 - 12 = 288 pixels wide, which
    // leaves the same margin on the right as on the left.
    const int field = kMargin + kLabelWidth + 8;
    const int fieldWidth = kWidth - field - kMargin;
    Label(this, "Label_TutorTitle", LangQText(6172) + ":", {kMargin, 16, kLabelWidth, 20});
    m_title = new QLineEdit(this);
    m_title->setObjectName("Edit_TutorTitle");
    m_title->setGeometry(field, 12, fieldWidth, 26);
    m_title->setMaxLength(static_cast<int>(tCourseHeaderFields::kTitleChars));
    Label(this, "Label_TutorDescription", LangQText(kTxtDescriptionLabel) + ":", {kMargin, 50, kLabelWidth, 20});
    m_description = new QPlainTextEdit(this);
    m_description->setObjectName("Memo_TutorDescription");
    m_description->setGeometry(field, 46, fieldWidth, 90);
    Label(this, "Label_TutorAuthor", LangQText(kTxtAuthorLabel) + ":", {kMargin, 150, kLabelWidth, 20});
    m_author = new QLineEdit(this);
    m_author->setObjectName("Edit_TutorAuthor");
    m_author->setGeometry(field, 146, fieldWidth, 26);
    m_author->setMaxLength(static_cast<int>(tCourseHeaderFields::kAuthorChars));
    auto* bevel = new QFrame(this);
    bevel->setObjectName("Bevel1");
    bevel->setFrameShape(QFrame::HLine);
    bevel->setGeometry(kMargin, 182, kWidth - 2 * kMargin, 4);
    Label(this, "Label_TutorType", LangQText(6175), {kMargin, 192, kWidth - 2 * kMargin, 20});
    m_byArea = new QRadioButton(LangQText(6176), this);
    m_byArea->setObjectName("RadioButton_ExerciseAreas");
    m_byArea->setGeometry(field, 214, fieldWidth, 22);
    // Radio buttons with the same parent exclude each other, so checking one clears the other.
    // This gives the pair a defined state before any header is loaded.
    m_byArea->setChecked(true);
    m_plan = new QRadioButton(LangQText(6177), this);
    m_plan->setObjectName("RadioButton_LessonGroups");
    m_plan->setGeometry(field, 238, fieldWidth, 22);
    auto* bevel2 = new QFrame(this);
    bevel2->setObjectName("Bevel2");
    bevel2->setFrameShape(QFrame::HLine);
    bevel2->setGeometry(kMargin, 268, kWidth - 2 * kMargin, 4);
    const int buttons = 280;
    auto* help = Button(this, "Button_Help", LangQText(80), {kMargin, buttons, kButtonWidth, kButtonHeight});
    auto* cancel = Button(this, "Button_Cancel", LangQText(93),
                          {kWidth - kMargin - 2 * kButtonWidth - 8, buttons, kButtonWidth, kButtonHeight});
    m_ok = Button(this, "Button_Ok", LangQText(90), {kWidth - kMargin - kButtonWidth, buttons, kButtonWidth, kButtonHeight});
    m_ok->setDefault(true);
    // The height follows from the button row: 280 + 28 + 12 = 320. Moving the row means changing
    // only the buttons constant.
    setFixedSize(kWidth, buttons + kButtonHeight + kMargin);
    // Both placeholders are bound to members of m_fields, not to copies, so m_fields has to live
    // as long as they do.
    m_titleGrey = new tGreyPlaceholder(*m_title, m_fields.Title);
    m_descriptionGrey = new tGreyPlaceholder(*m_description, m_fields.Description);
    connect(m_title, &QLineEdit::textChanged, this, [this] { TitleChanged(); });
    connect(m_description, &QPlainTextEdit::textChanged, this, [this] {
        // The memo has no length limit of its own.
        const std::string text = m_description->toPlainText().toStdString();
        // Setting the cut text emits textChanged again and re-enters this handler. The second pass
        // finds nothing left to cut, and the comparison below ends the recursion. A greyed text is
        // left at its full length.
        const std::string cut = CourseDialogs::CutToChars(text, tCourseHeaderFields::kDescriptionChars);
        if (cut != text && !m_fields.Description.Grey())
            m_description->setPlainText(QString::fromStdString(cut));
    });
    connect(m_ok, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
    connect(cancel, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    connect(help, &QPushButton::clicked, this, [] { OSCommon::ShowHelpTopic(kHelpContext); });
}

// The decision comes from m_fields, not from the line edit, so m_fields has to be current when
// this runs.
void tTutorheaderEdit::TitleChanged() { m_ok->setEnabled(m_fields.OkEnabled()); }

// Loads m_fields first, because the widgets and placeholders are filled from it. Whatever an
// earlier, cancelled showing left behind is overwritten here.
void tTutorheaderEdit::LoadHeader(const tTutorHeaderV6& header)
{
    m_fields.Load(header);
    m_author->setText(QString::fromStdString(m_fields.Author));
    (m_fields.ByArea ? m_byArea : m_plan)->setChecked(true);
    m_titleGrey->Refresh();
    m_descriptionGrey->Refresh();
    // Called explicitly because a line edit emits no textChanged when its text stays the same, for
    // example when a header with the same title is loaded twice.
    TitleChanged();
}

// Only author and course type are fetched from widgets; title and description are taken as
// m_fields already holds them. One radio button is enough to read, since the two exclude each
// other.
void tTutorheaderEdit::StoreHeader(tTutorHeaderV6& header)
{
    m_fields.Author = m_author->text().toStdString();
    m_fields.ByArea = m_byArea->isChecked();
    m_fields.Store(header);
}

void tTutorheaderEdit::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    m_title->setFocus();
    // The title is entered explicitly at each showing, and the OK button is then evaluated again
    // in case that changed the title's state.
    m_titleGrey->Enter();
    TitleChanged();
}

// On cancel the caller's header stays untouched, because the edits so far have reached only the
// widgets and m_fields.
bool tTutorheaderEdit::Edit(tTutorHeaderV6& header)
{
    LoadHeader(header);
    if (exec() != QDialog::Accepted)
        return false;
    StoreHeader(header);
    return true;
}

// ---- tTutorEdit_CopyRhythms ------------------------------------------------------

tTutorEdit_CopyRhythms::tTutorEdit_CopyRhythms(QWidget* parent) : QDialog(parent)
{
    setObjectName("TutorEdit_CopyRhythms");
    constexpr int width = 380;
    m_text = Label(this, "Label1", LangQText(6133), {kMargin, kMargin, width - 2 * kMargin, 72});
    m_text->setWordWrap(true);
    m_text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The language loader may have given the text its colon already.
    QString listCaption = LangQText(6134);
    if (!listCaption.endsWith(':'))
        listCaption += ':';
    m_listLabel = Label(this, "Label2", listCaption, {kMargin, 94, 110, 22});
    m_listLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_list = new QComboBox(this);
    m_list->setObjectName("ComboBox1");
    // The 118 is the label's width of 110 plus a gap of 8, so the list is 380 - 24 - 118 = 238
    // pixels wide.
    m_list->setGeometry(kMargin + 118, 92, width - 2 * kMargin - 118, 26);
    m_cancel = Button(this, "Button_Cancel", LangQText(93),
                      {width - kMargin - 2 * kButtonWidth - 8, 132, kButtonWidth, kButtonHeight});
    m_ok = Button(this, "Button_Ok", LangQText(90), {width - kMargin - kButtonWidth, 132, kButtonWidth, kButtonHeight});
    m_ok->setDefault(true);
    setFixedSize(width, 132 + kButtonHeight + kMargin);
    connect(m_ok, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
}

// Each row shows the area's name and carries the area number as item data, so row order and area
// numbers need not agree. The numbers from CopyDestinations also index the name table and must lie
// within it.
void tTutorEdit_CopyRhythms::Prepare(int source, const std::string& caption)
{
    setWindowTitle(QString::fromStdString(caption));
    m_list->clear();
    const auto& names = GlobalTexts::Tables().ExerciseNames;
    for (int area : CourseDialogs::CopyDestinations(source))
        m_list->addItem(QString::fromStdString(names[static_cast<std::size_t>(area)]), area);
    // Preselects the first destination. With no destinations the index is -1, which
    // ChooseCopyDestination treats as no choice even after OK.
    m_list->setCurrentIndex(m_list->count() > 0 ? 0 : -1);
}

// Leaves destination unchanged when it returns false, either on cancel or because the list was
// empty.
bool tTutorEdit_CopyRhythms::ChooseCopyDestination(int source, const std::string& caption, std::uint8_t& destination)
{
    Prepare(source, caption);
    if (exec() != QDialog::Accepted || m_list->currentIndex() < 0)
        return false;
    // The area number comes from the item data, not from the row index, and has to fit into eight
    // bits.
    destination = static_cast<std::uint8_t>(m_list->currentData().toInt());
    return true;
}
