/*
 * Presents the chooser as a modal Qt dialog in which the tCXfileChooser holds the state and the
 * window holds only controls. A click, typed text or a resize goes to the chooser, and
 * StateChanged copies the chooser's answers back into the controls. While it copies, m_syncing is
 * set, so that changes made by the window itself are not reported as the user's. ShowModal fills
 * and places the window before it runs the event loop, and EndModal or reject ends that loop. The
 * controls sit in no Qt layout; ApplyLayout sets their geometry after each resize and each state
 * change.
 */
#include "setup/ui/filechooserform.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QStyle>
#include <QToolBar>
#include <QTreeWidget>

#include <algorithm>

#include "core/settingsaccess.h"
#include "core/textconv.h"
#include "core/ui/langqtext.h"
#include "core/ui/pictures.h"
#include "platform/langtexts.h"
#include "setup/filechooserlayout.h"

namespace {

using namespace FileChooserText;

QString Q(const std::string& text) { return QString::fromStdString(text); }

// Widths in pixels for title, file name and author, used by StateChanged when the chooser has no
// usable width stored.
constexpr int kDefaultColumns[3] = {220, 120, 110};

}  // namespace

// The chooser is held by reference and must outlive the window. Its state is not read here; that
// waits until ShowModal calls StateChanged. The controls must exist before ApplyTexts writes their
// captions.
TFileChooserForm::TFileChooserForm(tCXfileChooser& chooser, QWidget* parent)
    : QDialog(parent), m_chooser(chooser)
{
    setObjectName("tCXfileChooser");
    setModal(true);
    setMinimumSize(kFileChooserMinWidth, kFileChooserMinHeight);
    setFont(QFont("DejaVu Sans", 9));
    BuildControls();
    ApplyTexts();
    resize(kFileChooserMinWidth + 100, kFileChooserMinHeight + 120);
}

TFileChooserForm::~TFileChooserForm() = default;

void TFileChooserForm::BuildControls()
{
    m_goTo = new QLabel(this);
    m_goTo->setObjectName("Label1");
    m_folders = new QComboBox(this);
    m_folders->setObjectName("ComboBox_DefaultFolders");
    m_toolBar = new QToolBar(this);
    m_toolBar->setObjectName("ToolBar1");
    m_toolBar->setIconSize(QSize(16, 16));
    m_info = m_toolBar->addAction(QString());
    m_info->setObjectName("Toolb_Info");
    // The picture list may be shorter than expected or empty, so the index is checked before use
    // and the style's own information icon steps in.
    const std::vector<QPixmap> icons = Pictures::LoadImageList("ImageList16x16");
    if (Pictures::Index16::kInfo < static_cast<int>(icons.size()))
        m_info->setIcon(QIcon(icons[Pictures::Index16::kInfo]));
    else
        m_info->setIcon(style()->standardIcon(QStyle::SP_MessageBoxInformation));   // pictures not installed
    m_toolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_list = new QTreeWidget(this);
    m_list->setObjectName("ListView1");
    m_list->setColumnCount(3);
    m_list->setRootIsDecorated(false);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A row's position in the list is also its index in the chooser's entries, so the header must
    // not invite the user to reorder rows.
    m_list->header()->setSectionsClickable(false);
    m_list->header()->setStretchLastSection(true);
    m_fileNameLabel = new QLabel(this);
    m_fileNameLabel->setObjectName("Label_Filename");
    m_fileName = new QLineEdit(this);
    m_fileName->setObjectName("Edit_Filename");
    m_fileNameLabel->setBuddy(m_fileName);
    m_path = new QLabel(this);
    m_path->setObjectName("Label_Path");
    m_browse = new QPushButton(this);
    m_browse->setObjectName("Button_Browse");
    m_help = new QPushButton(this);
    m_help->setObjectName("Button_Help");
    m_cancel = new QPushButton(this);
    m_cancel->setObjectName("Button_Cancel");
    m_ok = new QPushButton(this);
    m_ok->setObjectName("Button_Ok");
    // OK is the default button, and the others give up autoDefault, which a QDialog otherwise
    // turns on for its push buttons. Without that, Enter would press whichever of them has the
    // focus.
    m_ok->setDefault(true);
    for (QPushButton* b : {m_browse, m_help, m_cancel})
        b->setAutoDefault(false);

    // The signals activated and textEdited come only from the user, not from setCurrentIndex or
    // setText, so filling these two controls in StateChanged does not call back into the chooser.
    connect(m_folders, qOverload<int>(&QComboBox::activated), this, [this](int i) { m_chooser.SelectorChanged(i); });
    connect(m_info, &QAction::triggered, this, [this] { m_chooser.ShowDescription(); });
    connect(m_list, &QTreeWidget::itemSelectionChanged, this, [this] { OnSelectionChanged(); });
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this] { m_chooser.ConfirmChoice(); });
    connect(m_fileName, &QLineEdit::textEdited, this, [this](const QString& t) { m_chooser.EditChanged(t.toStdString()); });
    connect(m_ok, &QPushButton::clicked, this, [this] { m_chooser.ConfirmChoice(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { m_chooser.Close(kMrCancel); });
    connect(m_browse, &QPushButton::clicked, this, [this] { m_chooser.Browse(); });
    // The help service is optional; with no function set the click does nothing.
    connect(m_help, &QPushButton::clicked, this, [] {
        if (const auto& show = FileChooserServices().ShowHelpTopic)
            show(kFileChooserHelpContext);
    });
    // Keeps the user's column widths in the chooser. The last section stretches, so a wider window
    // can also report a new width here.
    connect(m_list->header(), &QHeaderView::sectionResized, this, [this](int column, int, int size) {
        if (!m_syncing && m_chooser.CourseMode())   // the plain list has one stretched column
            m_chooser.SetColumnWidth(column, size);
    });
}

void TFileChooserForm::ApplyTexts()
{
    m_help->setText(LangQText(kTxtHelp));
    m_cancel->setText(LangQText(kTxtCancel));
    m_list->setHeaderLabels({LangQText(kTxtColumnTitle), LangQText(kTxtColumnFileName), LangQText(kTxtColumnAuthor)});
    m_fileNameLabel->setText(LangQText(kTxtColumnFileName) + ":");
    m_goTo->setText(LangQText(kTxtGoTo));
    m_browse->setText(LangQText(kTxtBrowse));
    m_info->setToolTip(LangQText(kTxtDescriptionHint));
    // The button shows its icon only, so this text names the action without appearing on the tool
    // bar.
    m_info->setText(LangQText(kTxtDescriptionHint));
}

// Sizes depend on the translated captions, so they are measured anew on each call. Both labels get
// the width of the longer one and all four buttons that of the widest caption: with captions of 30
// and 60 pixels, each button is 60 + 24 = 84 wide.
void TFileChooserForm::ApplyLayout()
{
    const QFontMetrics fm(font());
    const int labelWidth = std::max(fm.horizontalAdvance(m_goTo->text()), fm.horizontalAdvance(m_fileNameLabel->text())) + 6;
    int buttonWidth = 0;
    for (QPushButton* b : {m_browse, m_help, m_cancel, m_ok})
        buttonWidth = std::max(buttonWidth, fm.horizontalAdvance(b->text()) + 24);
    const FileChooserLayout::tLayout l =
        FileChooserLayout::Layout(width(), height(), m_chooser.SaveMode(), labelWidth, buttonWidth);
    const auto place = [](QWidget* w, const FileChooserLayout::tBox& b) { w->setGeometry(b.X, b.Y, b.W, b.H); };
    place(m_goTo, l.GoToLabel);
    place(m_folders, l.Folders);
    place(m_toolBar, l.ToolBar);
    place(m_list, l.List);
    place(m_fileNameLabel, l.FileNameLabel);
    place(m_fileName, l.FileName);
    place(m_path, l.Path);
    place(m_browse, l.Browse);
    place(m_help, l.Help);
    place(m_cancel, l.Cancel);
    place(m_ok, l.Ok);
}

// StateChanged comes first so that the window opens with its lists and captions filled. Each
// result other than kMrOk counts as a cancel.
int TFileChooserForm::ShowModal()
{
    StateChanged();
    PlaceOnScreen();
    const int result = exec();
    return result == kMrOk ? kMrOk : kMrCancel;
}

void TFileChooserForm::EndModal(int modalResult) { done(modalResult); }

// Qt calls this for Escape and for the window's close button, so both end the dialog with the
// chooser's own cancel code.
void TFileChooserForm::reject() { done(kMrCancel); }

// Takes the size stored in the chooser, raised to the minimum, and centres it in the screen's free
// area. With an area 1920 wide starting at 0 and a window of 600, the left edge is (1920 - 600) /
// 2 = 660. With no screen only the size is set.
void TFileChooserForm::PlaceOnScreen()
{
    const int w = std::max(m_chooser.WindowWidth(), kFileChooserMinWidth);
    const int h = std::max(m_chooser.WindowHeight(), kFileChooserMinHeight);
    const QScreen* screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    if (!screen) {
        resize(w, h);
        return;
    }
    const QRect area = screen->availableGeometry();
    tWindowRect rect;
    rect.Left = area.x() + (area.width() - w) / 2;
    rect.Top = area.y() + (area.height() - h) / 2;
    rect.Right = rect.Left + w;
    rect.Bottom = rect.Top + h;
    DataAxs::FitWindowRect(rect, {area.x(), area.y(), area.x() + area.width(), area.y() + area.height()});
    setGeometry(rect.Left, rect.Top, rect.Width(), rect.Height());
}

// The order matters: ApplyLayout gives the path label its new width, which ShortenPath measures,
// before the chooser is handed its folder again. That last step is left out while the chooser is
// busy or has no folder.
void TFileChooserForm::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    ApplyLayout();
    if (m_syncing)
        return;
    m_chooser.SetWindowSize(width(), height());
    if (!m_chooser.Folder().empty() && !m_chooser.Busy())
        m_chooser.SetFolder(m_chooser.Folder(), false);
}

void TFileChooserForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_fileName->isVisible())
        m_fileName->setFocus();
}

bool TFileChooserForm::EditHasFocus() const { return m_fileName->hasFocus(); }

// Measures with the path label's own font and leaves 4 pixels spare: a label 300 wide offers 296,
// and one narrower than 4 offers 0 rather than a negative width.
std::string TFileChooserForm::ShortenPath(const std::string& folder) const
{
    const QFontMetrics fm(m_path->font());
    const OSCommon::TextWidthFn measure = [fm](std::string_view text) {
        return fm.horizontalAdvance(QString::fromUtf8(text.data(), static_cast<int>(text.size())));
    };
    return OSCommon::ShortenPathToWidth(folder, measure, std::max(0, m_path->width() - 4));
}

// Passes the selected row on as an entry index. An emptied selection is not reported.
void TFileChooserForm::OnSelectionChanged()
{
    if (m_syncing)
        return;
    const QList<QTreeWidgetItem*> selected = m_list->selectedItems();
    if (!selected.isEmpty())
        m_chooser.SelectEntry(m_list->indexOfTopLevelItem(selected.front()));
}

// Adds the rows in the order of the entries, which OnSelectionChanged relies on. It runs inside
// StateChanged, so neither the clearing nor the widened column reaches the chooser.
void TFileChooserForm::FillList()
{
    const auto& entries = m_chooser.Entries();
    m_list->clear();
    for (const tChooserEntry& e : entries) {
        auto* item = new QTreeWidgetItem(m_list);
        item->setText(0, Q(e.Caption));
        if (m_chooser.CourseMode()) {
            item->setText(1, Q(e.FileName));
            item->setText(2, Q(e.Author));
        }
    }
    // A file name is read whole: its column widens to the longest one.
    if (m_chooser.CourseMode()) {
        int wanted = 0;
        for (int row = 0; row < m_list->topLevelItemCount(); ++row)
            wanted = std::max(wanted, m_list->fontMetrics().horizontalAdvance(m_list->topLevelItem(row)->text(1)));
        // Adds the cell margins and 12 pixels of air. The column only grows: a wanted width of 166
        // replaces 120, while a column already at 200 stays.
        wanted += 2 * m_list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_list) + 12;
        if (wanted > m_list->columnWidth(1))
            m_list->setColumnWidth(1, wanted);
    }
    m_shownListVersion = m_chooser.ListVersion();
}

void TFileChooserForm::FillSelector()
{
    // The entries are rebuilt only when their number changes. An index beyond them, such as 1 when
    // only the common folder is offered, leaves the box with nothing chosen.
    const int wanted = m_chooser.CloudOffered() ? 2 : 1;
    if (m_folders->count() != wanted) {
        m_folders->clear();
        m_folders->addItem(LangQText(kTxtCommonFolder));
        if (wanted == 2)
            m_folders->addItem(LangQText(kTxtCloudFolder));
    }
    m_folders->setCurrentIndex(m_chooser.SelectorIndex() < wanted ? m_chooser.SelectorIndex() : -1);
    m_folders->setEnabled(m_chooser.SelectorEnabled());
}

void TFileChooserForm::StateChanged()
{
    m_syncing = true;
    setWindowTitle(Q(m_chooser.Caption()));
    m_ok->setText(Q(m_chooser.OkCaption()));
    const bool course = m_chooser.CourseMode();
    m_list->setHeaderHidden(!course);
    m_list->setColumnHidden(1, !course);
    m_list->setColumnHidden(2, !course);
    // Stored widths are applied once, so later calls keep what the user has dragged. A width of 20
    // or less counts as unset: 0 for the first column becomes 220. The result is written back by
    // hand, because the resize handler is silent during m_syncing. This must precede FillList,
    // which may widen the file name column.
    if (course && !m_columnsApplied) {
        for (int i = 0; i < 3; ++i) {
            const int stored = m_chooser.ColumnWidth(i);
            m_list->setColumnWidth(i, stored > 20 ? stored : kDefaultColumns[i]);
            m_chooser.SetColumnWidth(i, m_list->columnWidth(i));
        }
        m_columnsApplied = true;
    }
    if (m_shownListVersion != m_chooser.ListVersion())
        FillList();
    const int selected = m_chooser.SelectedIndex();
    if (selected >= 0 && selected < m_list->topLevelItemCount())
        m_list->setCurrentItem(m_list->topLevelItem(selected));
    else
        m_list->clearSelection();
    FillSelector();
    m_toolBar->setVisible(m_chooser.ToolbarVisible());
    m_info->setEnabled(m_chooser.DescriptionEnabled());
    m_fileNameLabel->setVisible(m_chooser.EditVisible());
    m_fileName->setVisible(m_chooser.EditVisible());
    // Setting the text moves the cursor to the end, so equal text is left alone and the user can
    // type in the middle of a name.
    if (m_fileName->text().toStdString() != m_chooser.EditText())
        m_fileName->setText(Q(m_chooser.EditText()));
    m_path->setText(Q(m_chooser.FolderCaption()));
    m_path->setToolTip(Q(m_chooser.Folder()));
    m_path->setVisible(m_chooser.BrowseVisible());
    m_browse->setVisible(m_chooser.BrowseVisible());
    m_browse->setEnabled(m_chooser.BrowseEnabled());
    m_help->setVisible(m_chooser.HelpVisible());
    m_ok->setEnabled(m_chooser.OkEnabled());
    // Comes after the captions are set, since the OK text can change the button width.
    ApplyLayout();
    m_syncing = false;
}

// The active window is looked up each time a chooser opens, not at installation. If there is none,
// the form has no parent and PlaceOnScreen uses the primary screen. The caller owns the form
// through the unique_ptr.
void InstallFileChooserForms()
{
    SetFileChooserFormFactory([](tCXfileChooser& chooser) -> std::unique_ptr<IFileChooserForm> {
        return std::make_unique<TFileChooserForm>(chooser, QApplication::activeWindow());
    });
}
