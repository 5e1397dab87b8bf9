/*
 * Builds the song database window and ties its widgets to a tSongBrowser, which does the actual
 * work. Clicks, filter changes and check marks go to the browser; its OnStateChanged comes back
 * through SyncState, which copies the browser's flags, entries and counts into the widgets. One
 * form is created on first request and used again afterwards, so Prepare must run before each
 * showing to set the mode. PickSongs runs that same form modally and lends it the caller's id list
 * for the length of the run.
 */
#include "courses/ui/songbrowserform.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/languages.h"
#include "core/programsettings.h"
#include "core/ui/langqtext.h"
#include "courses/songplayer.h"
#include "courses/ui/songeditorform.h"
#include "courses/ui/songlistview.h"
#include "platform/langtexts.h"

namespace {

constexpr int kHelpContext = 10081;
constexpr int kWindowRectEntry = 8;

// Some texts (the composer's) are loaded with their colon already.
QString Colon(int id)
{
    const QString text = LangQText(id);
    return text.endsWith(':') ? text : text + ":";
}

ISongEditorHost* g_editor = nullptr;
ISongPlayback* g_player = nullptr;
tSongDatabaseForm* g_form = nullptr;

// Clearing, adding and selecting all emit currentIndexChanged, so the caller must hold m_syncing
// or each step would start a filter run. An index of -1 leaves the box without a selection.
void Fill(QComboBox& box, const std::vector<std::string>& entries, int index)
{
    box.clear();
    for (const std::string& entry : entries)
        box.addItem(QString::fromStdString(entry));
    box.setCurrentIndex(index);
}

}  // namespace

// The pointers are kept, not owned, and are read only when the form is created. They must
// therefore be set before the first ShowSongDatabase; an existing form keeps the services it was
// built with.
void MDDatabase::SetServices(ISongEditorHost* editor, ISongPlayback* player)
{
    g_editor = editor;
    g_player = player;
}

tSongDatabaseForm& MDDatabase::ShowSongDatabase(QWidget* owner, const std::string& databasePath, bool pickMode)
{
    // Owner, services and database path take effect only here, on creation; later calls just
    // prepare the existing form for the wanted mode. The fallback editor is static so that it
    // outlives the form that points to it.
    if (!g_form) {
        static MDSongEdit::tEditorHost editor;
        g_form = new tSongDatabaseForm(owner, g_editor ? g_editor : &editor,
                                       g_player ? g_player : &tSongMidiPlayback::Program());
        g_form->Browser().Database.Path = databasePath;
    }
    g_form->Prepare(pickMode);
    return *g_form;
}

int MDDatabase::tPickHost::PickSongs(const std::string& databasePath, const std::string& authorName,
                                     std::vector<std::int64_t>& ids,
                                     const std::function<void(bool, std::int64_t, std::int64_t)>& changed)
{
    tSongDatabaseForm& form = ShowSongDatabase(nullptr, databasePath, true);
    // The list and callback are set after Prepare but before the dialog is shown, so they are in
    // place when showEvent calls the browser's Shown.
    form.Browser().PickedSongIDs = &ids;
    form.Browser().OnSongChanged = changed;
    form.Browser().Database.AuthorName = authorName;
    // A RunModal function, when set, replaces exec and supplies the result itself.
    const int result = RunModal ? RunModal(form) : form.exec();
    // The form outlives this call while the list belongs to the caller, so the borrowed pointer
    // and the callback must not stay behind.
    form.Browser().PickedSongIDs = nullptr;
    form.Browser().OnSongChanged = nullptr;
    return result;
}

QPushButton* tSongDatabaseForm::AddButton(QWidget* parent, const char* name, const QString& text)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    return button;
}

tSongDatabaseForm::tSongDatabaseForm(QWidget* parent, ISongEditorHost* editor, ISongPlayback* player)
    : QDialog(parent)
{
    setObjectName("SongDatabaseForm");
    setWindowTitle(LangQText(1964));
    setMinimumSize(750, 450);
    resize(820, 560);
    auto* layout = new QVBoxLayout(this);

    auto* filters = new QGroupBox(LangQText(1965), this);
    filters->setObjectName("GroupBox_ShowMelodies");
    auto* grid = new QGridLayout(filters);
    const auto label = [&](const char* name, int id, int row, int column) {
        auto* l = new QLabel(Colon(id), filters);
        l->setObjectName(name);
        grid->addWidget(l, row, column);
    };
    label("Label_Category", 1966, 0, 0);
    m_categories = new QComboBox(filters);
    m_categories->setObjectName("ComboBoxCategories");
    grid->addWidget(m_categories, 0, 1);
    label("Label_Composer", 1967, 0, 2);
    m_composers = new QComboBox(filters);
    m_composers->setObjectName("ComboBoxComposers");
    grid->addWidget(m_composers, 0, 3);
    label("Label_Voices", 1968, 1, 0);
    m_voiceCount = new QComboBox(filters);
    m_voiceCount->setObjectName("ComboBox_VoiceCount");
    // FilterSelected passes the index of this box, not its text, so the order matters: item 0 is
    // the general entry and index 3 is the entry "3". A new entry placed in between would shift
    // the numbers the browser receives.
    m_voiceCount->addItems({LangQText(1983), "1", "2", "3", "4"});
    grid->addWidget(m_voiceCount, 1, 1);
    label("Label_Chords", 2202, 1, 2);
    m_chords = new QComboBox(filters);
    m_chords->setObjectName("ComboBox_Chords");
    // Also passed on by index, so these items must keep their order.
    m_chords->addItems({LangQText(1983), LangQText(5116), LangQText(5117)});
    grid->addWidget(m_chords, 1, 3);
    label("Label_Title", 1977, 2, 0);
    m_title = new QLineEdit(filters);
    m_title->setObjectName("Edit_Title");
    grid->addWidget(m_title, 2, 1, 1, 2);
    auto* reset = AddButton(filters, "ButtonFilterReset", LangQText(1969));
    grid->addWidget(reset, 2, 3);
    layout->addWidget(filters);

    auto* tools = new QHBoxLayout;
    m_play = AddButton(this, "Button_Play", LangQText(137));
    m_stop = AddButton(this, "Button_Stop", LangQText(805));
    m_add = AddButton(this, "Button_AddMelody", LangQText(1974));
    m_edit = AddButton(this, "Button_EditMelody", LangQText(1746));
    m_duplicate = AddButton(this, "Button_Duplicate", LangQText(1953));
    m_delete = AddButton(this, "Button_DeleteMelody", LangQText(1976));
    // Check marks as pictures, the words as hints.
    m_selectAll = AddButton(this, "Button_SelectAll", QString::fromUtf8("\u2611"));
    m_deselectAll = AddButton(this, "Button_DeselectAll", QString::fromUtf8("\u2610"));
    m_selectAll->setToolTip(LangQText(1979));
    m_deselectAll->setToolTip(LangQText(1980));
    m_play->setToolTip(LangQText(137));
    m_stop->setToolTip(LangQText(805));
    m_add->setToolTip(LangQText(1974));
    m_duplicate->setToolTip(LangQText(1953));
    m_delete->setToolTip(LangQText(1976));
    m_edit->setToolTip(LangQText(1975));
    for (QPushButton* b : {m_play, m_stop, m_add, m_edit, m_duplicate, m_delete, m_selectAll, m_deselectAll})
        tools->addWidget(b);
    tools->addStretch(1);
    layout->addLayout(tools);

    m_list = new tCXSongDatabaseListView(this);
    m_list->setObjectName("CXSongDatabaseListView");
    m_list->setHeaderLabels({LangQText(1977), LangQText(1966), LangQText(1978), LangQText(1968)});
    const int widths[] = {300, 170, 80, 110};
    for (int c = 0; c < 4; ++c)
        m_list->setColumnWidth(c, widths[c]);
    layout->addWidget(m_list, 1);

    auto* counts = new QHBoxLayout;
    // Adds a caption and its number to the row and returns only the number's label, which
    // SyncState later fills.
    const auto count = [&](const char* name, int id, const char* countName) {
        auto* l = new QLabel(LangQText(id), this);
        l->setObjectName(name);
        auto* n = new QLabel("0", this);
        n->setObjectName(countName);
        counts->addWidget(l);
        counts->addWidget(n);
        counts->addSpacing(16);
        return n;
    };
    m_total = count("Label_MelodiesTotal", 1970, "Label_MelodiesTotalCount");
    m_shown = count("Label_MelodiesShown", 1971, "Label_MelodiesShownCount");
    m_selected = count("Label_MelodiesSelected", 1972, "Label_MelodiesSelectedCount");
    counts->addStretch(1);
    layout->addLayout(counts);

    auto* panel = new QHBoxLayout;
    m_import = AddButton(this, "Button_ImportDatabase", LangQText(1981) + "...");
    m_export = AddButton(this, "Button_ExportDatabase", LangQText(1982) + "...");
    m_importXml = AddButton(this, "Button_ImportMusicXML", LangQText(2217) + "...");
    auto* help = AddButton(this, "Button_Help", LangQText(80));
    m_ok = AddButton(this, "Button_Ok", LangQText(90));
    m_ok->setDefault(true);
    m_cancel = AddButton(this, "Button_Cancel", LangQText(93));
    for (QPushButton* b : {m_import, m_export, m_importXml})
        panel->addWidget(b);
    panel->addStretch(1);
    for (QPushButton* b : {help, m_ok, m_cancel})
        panel->addWidget(b);
    layout->addLayout(panel);

    // The browser works on the list widget, so it is made once the widgets exist. OnStateChanged
    // can be set only after construction, so the SyncState call at the end of this constructor
    // fetches the initial state.
    m_browser = std::make_unique<tSongBrowser>(*m_list, editor, player);
    m_browser->OnStateChanged = [this] { SyncState(); };
    // The lambdas below capture this reference, so m_browser must keep the same object for as long
    // as the buttons can be clicked.
    tSongBrowser& b = *m_browser;
    connect(m_play, &QPushButton::clicked, this, [&b] { b.Play(); });
    connect(m_stop, &QPushButton::clicked, this, [&b] { b.Stop(); });
    connect(m_add, &QPushButton::clicked, this, [&b] { b.AddSong(); });
    connect(m_edit, &QPushButton::clicked, this, [&b] { b.EditSong(); });
    connect(m_duplicate, &QPushButton::clicked, this, [&b] { b.DuplicateSong(); });
    connect(m_delete, &QPushButton::clicked, this, [&b] { b.DeleteSong(); });
    connect(m_selectAll, &QPushButton::clicked, this, [&b] { b.SelectAll(true); });
    connect(m_deselectAll, &QPushButton::clicked, this, [&b] { b.SelectAll(false); });
    connect(m_import, &QPushButton::clicked, this, [&b] { b.ImportDatabase(); });
    connect(m_export, &QPushButton::clicked, this, [&b] { b.ExportDatabase(); });
    connect(m_importXml, &QPushButton::clicked, this, [&b] { b.ImportMusicXML(); });
    connect(help, &QPushButton::clicked, this, [] { OSCommon::ShowHelpTopic(kHelpContext); });
    // Each box that really moves emits its own change signal and so runs FilterSelected; a box
    // already at its first entry stays silent.
    connect(reset, &QPushButton::clicked, this, [this] {
        for (QComboBox* box : {m_categories, m_composers, m_chords, m_voiceCount})
            box->setCurrentIndex(0);
    });
    // The result 1 equals QDialog::Accepted. Cancel gives 2, which differs from the 0 that QDialog
    // itself passes to done on Escape.
    connect(m_ok, &QPushButton::clicked, this, [this] { done(1); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { done(2); });
    for (QComboBox* box : {m_categories, m_composers, m_voiceCount, m_chords})
        connect(box, &QComboBox::currentIndexChanged, this, [this] { FilterSelected(); });
    connect(m_title, &QLineEdit::textChanged, this, [this] { FilterSelected(); });
    connect(m_list, &QTreeWidget::itemSelectionChanged, this, [&b] { b.SelectionChanged(); });
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, [&b] { b.EditSong(); });
    // itemChanged is emitted for a change in any column and also for changes made by code. Only
    // check marks in column 0 that the list is not setting itself may reach the browser, which is
    // told the row's index.
    connect(m_list, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
        if (column != 0 || m_list->SettingChecks())
            return;
        m_browser->ItemChecked(m_list->indexOfTopLevelItem(item), item->checkState(0) == Qt::Checked);
    });
    SyncState();
}

tSongDatabaseForm::~tSongDatabaseForm()
{
    // Without this, ShowSongDatabase would return a dead form after a parent widget had destroyed
    // it. The next request then creates a new one.
    if (g_form == this)
        g_form = nullptr;
}

void tSongDatabaseForm::Prepare(bool pickMode)
{
    m_selectAll->setVisible(true);
    m_deselectAll->setVisible(true);
    // Only pick mode offers Cancel, and the remaining button changes its text to match.
    m_cancel->setVisible(pickMode);
    m_ok->setText(LangQText(pickMode ? 90 : 95));
    m_browser->Prepare(pickMode);
}

// Runs for each filter widget, whichever one changed, and hands over the complete filter. Category
// and composer go as text, voices and chords as item indexes. Changes made by SyncState are
// ignored, since they mirror what the browser already holds.
void tSongDatabaseForm::FilterSelected()
{
    if (m_syncing)
        return;
    m_browser->FilterChanged(m_categories->currentText().toStdString(), m_composers->currentText().toStdString(),
                             m_title->text().toStdString(), m_voiceCount->currentIndex(), m_chords->currentIndex());
}

void tSongDatabaseForm::SyncState()
{
    if (m_syncing)
        return;
    // Refilling the boxes below emits change signals. The flag keeps them from reaching the
    // browser as new filters, and also stops a nested call of this method.
    m_syncing = true;
    const tSongBrowser& b = *m_browser;
    m_list->setEnabled(b.ListEnabled);
    m_add->setEnabled(b.AddEnabled);
    m_edit->setEnabled(b.EditEnabled);
    m_duplicate->setEnabled(b.DuplicateEnabled);
    m_delete->setEnabled(b.DeleteEnabled);
    m_import->setEnabled(b.ImportEnabled);
    m_export->setEnabled(b.ExportEnabled);
    // Both imports share one flag.
    m_importXml->setEnabled(b.ImportEnabled);
    m_play->setEnabled(b.PlayEnabled);
    m_stop->setEnabled(b.StopEnabled);
    m_categories->setEnabled(b.CategoriesEnabled);
    m_composers->setEnabled(b.ComposersEnabled);
    Fill(*m_categories, b.CategoryEntries, b.CategoryIndex);
    Fill(*m_composers, b.ComposerEntries, b.ComposerIndex);
    m_total->setText(QString::number(b.TotalCount));
    // Taken from the list's rows, whereas the total comes from the browser.
    m_shown->setText(QString::number(m_list->topLevelItemCount()));
    m_selected->setText(QString::number(b.SelectedSongs.Count()));
    m_syncing = false;
}

void tSongDatabaseForm::showEvent(QShowEvent* event)
{
    const tWindowRect rect = ProgramSettingsRec.WindowRect(kWindowRectEntry);
    // A Bottom of 0 or less counts as no stored place, and the window keeps its present size. A
    // stored size below the minimum is raised: a width of 600 becomes 750.
    if (rect.Bottom > 0)
        setGeometry(rect.Left, rect.Top, std::max(rect.Width(), minimumWidth()), std::max(rect.Height(), minimumHeight()));
    QDialog::showEvent(event);
    m_browser->Shown();
}

void tSongDatabaseForm::hideEvent(QHideEvent* event)
{
    m_browser->Hidden();
    const QRect g = geometry();
    // Right and bottom are computed because QRect::right() is one less than left plus width. With
    // left 100 and width 820 the stored right is 920, so the difference gives back the full width.
    ProgramSettingsRec.SetWindowRect(kWindowRectEntry, {g.left(), g.top(), g.left() + g.width(), g.top() + g.height(), 0});
    QDialog::hideEvent(event);
}

void tSongDatabaseForm::done(int result)
{
    // The browser gets the result while the window is still up. QDialog::done then hides it, so
    // for a visible dialog CloseQuery runs before Hidden, and in PickSongs the caller's list is
    // still attached.
    m_browser->CloseQuery(result);
    QDialog::done(result);
}
