/*
 * Puts a tSongRefEditor on screen. Three adapters turn the editor's calls on an abstract list,
 * button row and menu into Qt calls, while button clicks, list signals and filtered viewport
 * events go the other way, into the editor. Services come in layers: program defaults fill what
 * was not installed, and an editor's own set overrides both. Refresh writes the merged set into
 * the editor and runs before commands such as adding or playing, so a later installation also
 * reaches editors already made.
 */
#include "courses/ui/songrefeditwidget.h"

#include <QActionGroup>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "core/ui/langqtext.h"
#include "core/userstore.h"
#include "courses/songplayer.h"
#include "courses/ui/songbrowserform.h"
#include "courses/ui/songviewerform.h"
#include "platform/langtexts.h"

namespace {

// The page's texts: columns title, bars, voices, evaluated voice, other voices.
constexpr int kTxtColumns[kSongRefColumns] = {1959, 1960, 1961, 1963, 1962};
constexpr int kTxtAdd = 1951;
constexpr int kTxtRemove = 1952;
constexpr int kTxtDuplicate = 1953;
constexpr int kTxtMoveUp = 1955;
constexpr int kTxtMoveDown = 1956;
constexpr int kTxtPlay = 137;
constexpr int kTxtStop = 805;
constexpr int kSongIdRole = Qt::UserRole;

// A function-local static is built on first use, so installing does not depend on the order in
// which globals are initialised.
tSongRefServices& Installed()
{
    static tSongRefServices services;
    return services;
}

}  // namespace

// Rows are the tree's top-level items, and -1 stands for no selection. Changing the selection here
// can raise itemSelectionChanged, which the widget sends back into the editor's SelectionChanged
// while the call that caused it is still running.
class tSongRefEditWidget::tViewAdapter final : public ISongRefListView {
public:
    explicit tViewAdapter(QTreeWidget& view) : m_view(view) {}
    int RowCount() const override { return m_view.topLevelItemCount(); }
    int SelectedRow() const override
    {
        const QList<QTreeWidgetItem*> items = m_view.selectedItems();
        return items.isEmpty() ? -1 : m_view.indexOfTopLevelItem(items.first());
    }
    void SelectRow(int row) override
    {
        // Cleared first, so a row outside the list, for which topLevelItem gives null, leaves
        // nothing selected.
        m_view.clearSelection();
        if (QTreeWidgetItem* item = m_view.topLevelItem(row)) {
            item->setSelected(true);
            m_view.setCurrentItem(item);
        }
    }
    void InsertRow(int row, const tSongRefRowTexts& texts, std::int64_t songId) override
    {
        auto* item = new QTreeWidgetItem;
        for (int c = 0; c < kSongRefColumns; ++c)
            item->setText(c, QString::fromStdString(texts[static_cast<std::size_t>(c)]));
        // Stored as qlonglong because std::int64_t is plain long on some platforms, which would
        // give the variant a different type there.
        item->setData(0, kSongIdRole, QVariant::fromValue<qlonglong>(songId));
        m_view.insertTopLevelItem(row, item);
    }
    void SetCell(int row, int column, const std::string& text) override
    {
        if (QTreeWidgetItem* item = m_view.topLevelItem(row))
            item->setText(column, QString::fromStdString(text));
    }
    // Taking the item detaches it and passes ownership here; a row outside the list gives null,
    // which delete ignores.
    void DeleteRow(int row) override { delete m_view.takeTopLevelItem(row); }
    void Clear() override { m_view.clear(); }
    int ColumnWidth(int column) const override { return m_view.columnWidth(column); }

private:
    QTreeWidget& m_view;
};

class tSongRefEditWidget::tButtonsAdapter final : public ISongRefButtons {
public:
    // Points at the widget's own array, which must outlive the adapter.
    explicit tButtonsAdapter(QPushButton* const* buttons) : m_buttons(buttons) {}
    void SetEnabled(tSongRefButton button, bool enabled) override
    {
        m_buttons[static_cast<int>(button)]->setEnabled(enabled);
    }

private:
    QPushButton* const* m_buttons;
};

class tSongRefEditWidget::tMenuAdapter final : public ISongRefMenu {
public:
    tMenuAdapter(QMenu& menu, tSongRefEditWidget& owner) : m_menu(menu), m_owner(owner) {}
    void Popup(const std::vector<tSongRefMenuItem>& items, int x, int y) override
    {
        // Deletes the menu's own actions from the last filling, and their connections with them.
        m_menu.clear();
        // Each filling brings its own radio group; the previous one goes with its items.
        qDeleteAll(m_menu.findChildren<QActionGroup*>(Qt::FindDirectChildrenOnly));
        // Exclusive by default, so ticking one radio item unticks the others. As the menu's child
        // it is found and deleted by the next filling.
        auto* group = new QActionGroup(&m_menu);
        for (std::size_t i = 0; i < items.size(); ++i) {
            QAction* action = m_menu.addAction(QString::fromStdString(items[i].Caption));
            action->setCheckable(true);
            action->setChecked(items[i].Checked);
            if (items[i].Radio)
                group->addAction(action);
            const int index = static_cast<int>(i);
            QObject::connect(action, &QAction::triggered, &m_owner,
                             [this, index] { m_owner.Editor().MenuItemClicked(index); });
        }
        // Returns at once; the choice arrives later through triggered, as the item's position in
        // items.
        m_menu.popup(QPoint(x, y));
    }

private:
    QMenu& m_menu;
    tSongRefEditWidget& m_owner;
};

void tSongRefEditWidget::InstallServices(const tSongRefServices& services) { Installed() = services; }
const tSongRefServices& tSongRefEditWidget::InstalledServices() { return Installed(); }

// Copies the installed set and fills its gaps. The two hosts are static because editors keep bare
// pointers to them. SongDatabase gets no default and may stay null.
tSongRefServices tSongRefEditWidget::EffectiveServices()
{
    static MDDatabase::tPickHost browser;
    static MDSongViewer::tViewerHost viewer;
    tSongRefServices services = Installed();
    if (!services.Browser)
        services.Browser = &browser;
    if (!services.Viewer)
        services.Viewer = &viewer;
    if (!services.Player)
        services.Player = &tSongMidiPlayback::Program();
    // The user is looked up at each call, so a change of login is followed; without a user list or
    // a current user the name is empty.
    if (!services.AuthorName)
        services.AuthorName = [] {
            const tUserInfo* user = UserFileList() ? UserFileList()->CurrentUser() : nullptr;
            return user ? user->GetFullName() : std::string();
        };
    return services;
}

// The set is kept as well as applied, since each Refresh rebuilds the merged services from scratch
// and would otherwise lose it.
void tSongRefEditWidget::SetOwnServices(const tSongRefServices& services)
{
    m_own = services;
    Refresh();
}

// Fields are overridden one by one: an own set holding only a SongDatabase gives the editor that
// database together with the installed or default browser, viewer, player and author name. Needs
// m_editor to exist.
void tSongRefEditWidget::Refresh()
{
    tSongRefServices services = EffectiveServices();
    if (m_own.SongDatabase)
        services.SongDatabase = m_own.SongDatabase;
    if (m_own.Browser)
        services.Browser = m_own.Browser;
    if (m_own.Viewer)
        services.Viewer = m_own.Viewer;
    if (m_own.Player)
        services.Player = m_own.Player;
    if (m_own.AuthorName)
        services.AuthorName = m_own.AuthorName;
    m_editor->Services() = services;
    m_add->setEnabled(services.SongDatabase != nullptr);
}

void tSongRefEditWidget::SetSongRefList(tLessonSongRefList* list)
{
    // Services go first, so the editor meets the new list with the current ones in place.
    Refresh();
    m_editor->SetSongRefList(list);
}

tSongRefEditWidget::tSongRefEditWidget(QWidget* parent) : QWidget(parent)
{
    setObjectName("SongRefEditor");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_view = new QTreeWidget(this);
    m_view->setObjectName("SongListView");
    m_view->setRootIsDecorated(false);
    m_view->setSortingEnabled(false);   // the references keep the order of the setup
    QStringList headers;
    for (int c = 0; c < kSongRefColumns; ++c)
        headers << LangQText(kTxtColumns[c]);
    m_view->setHeaderLabels(headers);
    const int widths[kSongRefColumns] = {180, 70, 60, 100, 120};
    for (int c = 0; c < kSongRefColumns; ++c)
        m_view->setColumnWidth(c, widths[c]);
    m_view->setContextMenuPolicy(Qt::DefaultContextMenu);
    // Mouse and context-menu events over the rows are delivered to the viewport, so the filter has
    // to sit there and not on the tree.
    m_view->viewport()->installEventFilter(this);
    layout->addWidget(m_view, 1);

    auto* row = new QHBoxLayout;
    m_add = new QPushButton(LangQText(kTxtAdd) + "...", this);
    m_add->setObjectName("ButtonAddMelody");
    row->addWidget(m_add);
    // Must stand in the order of tSongRefButton, whose value is the index Button and
    // tButtonsAdapter use.
    const std::pair<const char*, int> named[] = {
        {"Btn_MoveUp", kTxtMoveUp}, {"Btn_MoveDown", kTxtMoveDown}, {"Btn_Play", kTxtPlay},
        {"Btn_Stop", kTxtStop},     {"ButtonRemove", kTxtRemove},   {"btnDuplicate", kTxtDuplicate},
    };
    for (int i = 0; i < 6; ++i) {
        m_buttons[i] = new QPushButton(LangQText(named[i].second), this);
        m_buttons[i]->setObjectName(named[i].first);
        row->addWidget(m_buttons[i]);
    }
    row->addStretch(1);
    layout->addLayout(row);
    m_menu = new QMenu(this);
    m_menu->setObjectName("pmEvalVoice");

    // The adapters come before the editor, which is handed references to them.
    m_viewAdapter = std::make_unique<tViewAdapter>(*m_view);
    m_buttonsAdapter = std::make_unique<tButtonsAdapter>(m_buttons);
    m_menuAdapter = std::make_unique<tMenuAdapter>(*m_menu, *this);
    m_editor = std::make_unique<tSongRefEditor>(*m_viewAdapter, *m_buttonsAdapter, *m_menuAdapter, EffectiveServices());
    tSongRefEditor& editor = *m_editor;
    // Capturing the editor by reference holds because m_editor is never replaced after this
    // constructor.
    connect(m_add, &QPushButton::clicked, this, [this, &editor] {
        Refresh();
        editor.AddClick();
    });
    connect(Button(tSongRefButton::MoveUp), &QPushButton::clicked, this, [&editor] { editor.MoveUpClick(); });
    connect(Button(tSongRefButton::MoveDown), &QPushButton::clicked, this, [&editor] { editor.MoveDownClick(); });
    connect(Button(tSongRefButton::Play), &QPushButton::clicked, this, [this, &editor] {
        Refresh();
        editor.PlayClick();
    });
    connect(Button(tSongRefButton::Stop), &QPushButton::clicked, this, [&editor] { editor.StopClick(); });
    connect(Button(tSongRefButton::Delete), &QPushButton::clicked, this, [&editor] { editor.DeleteClick(); });
    connect(Button(tSongRefButton::Duplicate), &QPushButton::clicked, this, [&editor] { editor.DuplicateClick(); });
    connect(m_view, &QTreeWidget::itemSelectionChanged, this, [&editor] { editor.SelectionChanged(); });
    connect(m_view, &QTreeWidget::itemClicked, this, [this, &editor] {
        Refresh();
        editor.Click();
    });
    connect(m_view, &QTreeWidget::itemDoubleClicked, this, [this, &editor] {
        Refresh();
        editor.OpenSongViewer();
    });
    // Nothing is selected yet and no signal has fired, so the editor is told once by hand.
    editor.SelectionChanged();
    Refresh();
}

// Defaulted here because the unique_ptr members need the complete adapter classes. The editor is
// declared after the adapters, so it is destroyed before them.
tSongRefEditWidget::~tSongRefEditWidget() = default;

QPushButton* tSongRefEditWidget::Button(tSongRefButton button) const { return m_buttons[static_cast<int>(button)]; }

bool tSongRefEditWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_view->viewport()) {
        // Turns a viewport position into one along the whole header. Scrolled by 70, a click at
        // 150 becomes 220, which at the initial widths 180 and 70 lies in column 1 (180 to 249),
        // not column 0.
        const int offset = m_view->header()->offset();   // columns scrolled away count
        if (event->type() == QEvent::MouseButtonPress) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            const QPoint p = mouse->position().toPoint();
            const QPoint screen = m_view->viewport()->mapToGlobal(p);
            // The press is noted but not consumed, so the tree still handles it; itemClicked
            // follows on release and runs Click.
            m_editor->MouseDown(p.x() + offset, p.y(), screen.x(), screen.y());
        } else if (event->type() == QEvent::ContextMenu) {
            Refresh();
            auto* menu = static_cast<QContextMenuEvent*>(event);
            // A right click on a row selects it before the editor builds the menu; on empty space
            // the selection stays as it was.
            if (QTreeWidgetItem* item = m_view->itemAt(menu->pos()))
                m_viewAdapter->SelectRow(m_view->indexOfTopLevelItem(item));
            m_editor->ContextPopup(menu->pos().x() + offset, menu->pos().y(), menu->globalPos().x(),
                                   menu->globalPos().y());
            // Consumed, so the tree does not handle the request a second time.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
