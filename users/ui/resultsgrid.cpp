/*
 * Shows one user's results as a table with a status bar of totals below it. RefreshResults
 * collects the results into m_filtered, builds the column kinds from the shared ResultColumns()
 * table and resets the model with both; the delegate then fetches a row's raw result from the
 * model and paints the cell itself, since the model supplies no cell text. Column check marks and
 * dragged header edges write back to that shared table. The model keeps a plain pointer to
 * m_filtered, so a new list or column choice has to go through Reset.
 */
#include "users/ui/resultsgrid.h"

#include <vector>

#include <QAction>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QVBoxLayout>

#include "core/settingsaccess.h"
#include "core/ui/langqtext.h"
#include "core/ui/pictures.h"
#include "core/users.h"
#include "music/tonedata.h"
#include "platform/langtexts.h"
#include "users/ui/scorebar.h"

namespace UserRslt {

namespace {

constexpr QRgb kDamagedRow = qRgb(0xFF, 0, 0);

// The program's 16-pixel image list, the same pictures the main window's
// list holds; read on first use.
void DrawProgramIcon(QPainter& painter, const QPoint& at, int index)
{
    static const std::vector<QPixmap> icons = Pictures::LoadImageList("ImageList16x16");
    if (index >= 0 && index < static_cast<int>(icons.size()))
        painter.drawPixmap(at, icons[static_cast<std::size_t>(index)]);
}

// A function-local static returned by reference, so SetExerciseIconPainter can replace the painter
// for the grids of the whole program. It starts as DrawProgramIcon.
tIconPainter& IconPainter()
{
    static tIconPainter painter = DrawProgramIcon;
    return painter;
}

// pair counts from 1 while the definition list counts from 0, so pair 1 reads Definition(0).
// Without tone data or without a list for the exercise the title becomes a question mark.
std::string DefinitionName(int exercise, int pair)
{
    tToneDataV6* data = ToneData();
    tToneDefinitionList* list = data ? data->GetListForExercise(exercise) : nullptr;
    if (list == nullptr)
        return "?";
    return list->Definition(pair - 1).name;
}

// Column actions of the popup menu: object name, text id, table entry.
struct tColumnAction {
    const char* name;
    int textId;
    int entry;
};
// The position in this table is significant: m_columnActions is filled in the same order,
// SpeedButton1Click passes the check marks on by position, and the code that enables the last
// action relies on Detailstext standing at the end, with Details at position 6.
constexpr tColumnAction kColumnActions[] = {
    {"Action_ViewColumn_Time", 4502, 1},       {"Action_ViewColumn_Tutor", 16, 2},
    {"Action_ViewColumn_Module", 4307, 10},    {"Action_ViewColumn_Levelname", 4506, 3},
    {"Action_ViewColumn_Duration", 4504, 5},   {"Action_ViewColumn_Answertime", 4518, 6},
    {"Action_ViewColumn_Details", 4510, 9},    {"Action_ViewColumn_Detailstext", 4511, 8},
};

}  // namespace

// An empty function restores the program's own pictures instead of leaving the grid without icons.
void SetExerciseIconPainter(tIconPainter painter)
{
    IconPainter() = painter ? std::move(painter) : tIconPainter(DrawProgramIcon);
}

// Takes over the columns but merely points at the results, so the list must outlive the model's
// use of it. The reset makes attached views forget their current row and scroll position; callers
// that want to keep them read them beforehand.
void tResultsModel::Reset(const tResultMemoryList* results, std::vector<int> kinds, std::vector<std::string> captions,
                          int exerciseFilter, bool detailsText)
{
    beginResetModel();
    m_results = results;
    m_kinds = std::move(kinds);
    m_captions = std::move(captions);
    m_exercise = exerciseFilter;
    m_detailsText = detailsText;
    endResetModel();
}

int tResultsModel::rowCount(const QModelIndex&) const
{
    // No results: one empty row under the titles.
    return m_results ? std::max(m_results->Count(), 1) : 1;
}

// Returns nullptr for a row outside the list, which includes the placeholder row that rowCount
// reports when nothing is listed. Callers use the null both as the empty-row test and as the end
// of a loop over the rows.
const tResultInfo* tResultsModel::Result(int row) const
{
    if (m_results == nullptr || row < 0 || row >= m_results->Count())
        return nullptr;
    return m_results->GetResult(row).get();
}

// Supplies just the text colour: red for a result whose CheckState is 0, black otherwise. The cell
// text comes from CellContent in the delegate, so views or code asking for DisplayRole get nothing
// here.
QVariant tResultsModel::data(const QModelIndex& index, int role) const
{
    if (role == Qt::ForegroundRole) {
        const tResultInfo* result = Result(index.row());
        return QColor(result && result->CheckState == 0 ? QColor(kDamagedRow) : QColor(Qt::black));
    }
    return {};
}

QVariant tResultsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= static_cast<int>(m_kinds.size()))
        return {};
    const int exercise = m_exercise;
    return QString::fromStdString(ColumnTitle(m_kinds[static_cast<std::size_t>(section)], ResultColumns(), m_captions,
                                              [exercise](int pair) { return DefinitionName(exercise, pair); }));
}

// Casts the index's model straight to tResultsModel, so the grid must be attached to that model
// directly and not through a proxy. The background is set as well as filled because DrawScoreBar
// clears the inside of the bar with painter.background(); a selected row would otherwise show a
// patch of another colour.
void tResultsDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto* model = static_cast<const tResultsModel*>(index.model());
    painter->save();
    const bool selected = option.state & QStyle::State_Selected;
    painter->fillRect(option.rect, selected ? QColor(0xD8, 0xE4, 0xF8) : QColor(Qt::white));
    painter->setBackground(selected ? QColor(0xD8, 0xE4, 0xF8) : QColor(Qt::white));
    const tResultInfo* result = model->Result(index.row());
    // The placeholder row ends here, after its background has been painted. The restore has to
    // match the save above on this path too.
    if (result == nullptr) {
        painter->restore();
        return;
    }
    painter->setFont(option.font);
    painter->setPen(index.data(Qt::ForegroundRole).value<QColor>());
    const QFontMetrics metrics(option.font);
    const auto width = [&metrics](std::string_view text) {
        return metrics.horizontalAdvance(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    };
    const tCellContent cell =
        CellContent(*result, model->Kind(index.column()), model->DetailsText(), option.rect.width(), width);
    const QRect r = option.rect;
    // drawText takes a baseline, so the ascent is added to the centred top. In a cell 20 high with
    // a font 14 high and an ascent of 11, the baseline lies (20 - 14) / 2 + 11 = 14 pixels below
    // the cell's top.
    const int y = r.top() + (r.height() - metrics.height()) / 2 + metrics.ascent();
    const QString text = QString::fromStdString(cell.text);
    switch (cell.kind) {
    case tCellContent::tKind::Text: {
        const int w = metrics.horizontalAdvance(text);
        int x = r.left() + 3;
        // QRect::right() is the last pixel inside the cell, hence the + 1. For a cell at 100 that
        // is 80 wide and a text of 30, right alignment gives 179 + 1 - 3 - 30 = 147, so the text
        // ends 3 pixels before the edge at 180; centring gives 100 + 25 = 125.
        if (cell.align == tAlign::Right)
            x = r.right() + 1 - 3 - w;
        else if (cell.align == tAlign::Centre)
            x = r.left() + (r.width() - w) / 2;
        painter->drawText(QPoint(x, y), text);
        break;
    }
    // The picture takes 16 pixels from offset 3, and the text starts at 23, leaving a gap of 4.
    // ApplyColumnWidths adds the same 23 pixels when it fits a column of this sort.
    case tCellContent::tKind::IconText:
        if (IconPainter())
            IconPainter()(*painter, QPoint(r.left() + 3, r.top() + 1), cell.iconIndex);
        painter->drawText(QPoint(r.left() + 23, y), text);
        break;
    case tCellContent::tKind::Bar:
        DrawScoreBar(*painter, cell.bar, r, false);
        break;
    case tCellContent::tKind::Empty:
        break;
    }
    painter->restore();
}

// The palette's button brush is also set as the painter's background, so the unfilled part of the
// bar blends with the panel around it.
void tStatusScore::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().button());
    painter.setBackground(palette().button());
    DrawScoreBar(painter, values, rect(), true);
}

tUserResult::tUserResult(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_grid = new QTableView(this);
    m_grid->setObjectName("DrawGrid1");
    // The model and the delegate are members of this widget; the view takes ownership of neither.
    m_grid->setModel(&m_model);
    m_grid->setItemDelegate(&m_delegate);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setFocusPolicy(Qt::NoFocus);
    m_grid->setFrameShape(QFrame::NoFrame);
    m_grid->verticalHeader()->hide();
    m_grid->verticalHeader()->setDefaultSectionSize(20);
    m_grid->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(m_grid, 1);

    m_status = new QWidget(this);
    m_status->setObjectName("Panel_Statusbar");
    m_status->setAutoFillBackground(true);
    QPalette pal = m_status->palette();
    pal.setColor(QPalette::Window, QColor(0xF0, 0xF0, 0xF0));
    m_status->setPalette(pal);
    m_status->setFixedHeight(22);
    auto* row = new QHBoxLayout(m_status);
    row->setContentsMargins(4, 1, 4, 1);
    row->setSpacing(0);
    // Text id 0 makes an empty label, used for the two values that RefreshResults fills in.
    auto label = [&](const char* name, int textId) {
        auto* l = new QLabel(textId ? LangQText(textId) : QString(), m_status);
        l->setObjectName(name);
        return l;
    };
    auto bevel = [&](const char* name) {
        auto* b = new QFrame(m_status);
        b->setObjectName(name);
        b->setFrameShape(QFrame::VLine);
        b->setFrameShadow(QFrame::Sunken);
        return b;
    };
    m_label4 = label("Label4", 4516);
    m_label1 = label("Label1", 4512);
    m_label3 = label("Label3", 0);
    m_label5 = label("Label5", 4518);
    m_label6 = label("Label6", 0);
    m_label2 = label("Label2", 4514);
    m_paintBox = new tStatusScore(m_status);
    m_paintBox->setObjectName("PaintBox1");
    m_paintBox->setMinimumWidth(200);
    row->addWidget(m_label4);
    row->addSpacing(10);
    row->addWidget(bevel("Bevel1"));
    row->addSpacing(12);
    row->addWidget(m_label1);
    row->addSpacing(4);
    row->addWidget(m_label3);
    row->addSpacing(10);
    row->addWidget(bevel("Bevel2"));
    row->addSpacing(12);
    row->addWidget(m_label5);
    row->addSpacing(4);
    row->addWidget(m_label6);
    row->addSpacing(10);
    row->addWidget(bevel("Bevel3"));
    row->addSpacing(12);
    row->addWidget(m_label2);
    row->addSpacing(1);
    row->addWidget(m_paintBox, 1);
    layout->addWidget(m_status);

    m_columnsMenu = new QMenu(this);
    m_columnsMenu->setObjectName("PopupMenu1");
    for (const tColumnAction& a : kColumnActions) {
        auto* action = new QAction(LangQText(a.textId), this);
        action->setObjectName(a.name);
        action->setCheckable(true);
        // Connected to triggered, which setChecked does not emit, so ApplySettings can set the
        // check marks without rebuilding the columns.
        connect(action, &QAction::triggered, this, [this] { SpeedButton1Click(); });
        m_columnsMenu->addAction(action);
        m_columnActions.push_back(action);
    }
    m_allAttempts = new QAction(LangQText(4536), this);
    m_allAttempts->setObjectName("Action_ViewAllAttempts");
    m_allAttempts->setCheckable(true);
    m_allAttempts->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F11));
    // Table entry 4 is hidden while the action is on. The table changes before the callback runs,
    // so a reload started by the callback already builds its columns from the new state.
    connect(m_allAttempts, &QAction::triggered, this, [this](bool on) {
        ResultColumns()[4].visible = !on;
        if (OnAllAttempts)
            OnAllAttempts(on);
    });
    // Adding the action to the widget makes its shortcut work even while no menu holds the action.
    addAction(m_allAttempts);
    m_periodMenu = new QMenu(this);
    m_periodMenu->setObjectName("PopupMenu2");
    m_status->setContextMenuPolicy(Qt::CustomContextMenu);
    // A scroll area reports the position in viewport coordinates, so it is mapped from the
    // viewport; mapping from the grid would shift the menu by the header's height.
    connect(m_grid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { m_columnsMenu->popup(m_grid->viewport()->mapToGlobal(at)); });
    connect(m_status, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { m_periodMenu->popup(m_status->mapToGlobal(at)); });
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionResized, this, [this] { StoreWidths(); });
    // Needs m_columnActions filled, as it reads the last element. The reset after it shows eight
    // plain columns over one empty row until the first RefreshResults.
    ApplySettings();
    m_model.Reset(nullptr, {0, 1, 2, 3, 4, 5, 6, 7}, {}, 0, false);
}

// Copies visibility from the shared table to the check marks. The last action, Detailstext, can be
// used only while the details column is shown.
void tUserResult::ApplySettings()
{
    const tResultColumnTable& table = ResultColumns();
    for (std::size_t i = 0; i < m_columnActions.size(); ++i)
        m_columnActions[i]->setChecked(table[static_cast<std::size_t>(kColumnActions[i].entry)].visible);
    m_columnActions.back()->setEnabled(table[kDetailsEntry].visible);
}

// Adapts the shared column table to the exercise and hides the two detail actions where the
// exercise has no such columns. It does not rebuild the model, so a RefreshResults has to follow
// for the grid to change.
void tUserResult::SetResultsExercise(int exercise)
{
    ApplyResultsExercise(ResultColumns(), exercise);
    const bool details = HasDetailColumns(exercise);
    for (std::size_t i = 0; i < m_columnActions.size(); ++i)
        if (kColumnActions[i].entry == kDetailsEntry || kColumnActions[i].entry == kDetailsTextEntry)
            m_columnActions[i]->setVisible(details);
}

void tUserResult::ConnectActions(const std::vector<QAction*>& periodActions)
{
    m_periodMenu->clear();
    for (QAction* action : periodActions)
        m_periodMenu->addAction(action);
}

// Runs after a column check mark was clicked: the marks go into the shared table, then the columns
// are rebuilt over the results already in m_filtered, without collecting them again.
void tUserResult::SpeedButton1Click()
{
    auto checked = [this](int i) { return m_columnActions[static_cast<std::size_t>(i)]->isChecked(); };
    ApplyColumnChecks({checked(0), checked(1), checked(2), checked(3), checked(4), checked(5), checked(6), checked(7)},
                      ResultColumns());
    m_columnActions.back()->setEnabled(checked(6));
    m_model.Reset(&m_filtered, BuildColumns(m_filtered, m_exercise, ResultColumns(), m_captions), m_captions,
                  m_exercise, ResultColumns()[kDetailsTextEntry].visible);
    ApplyColumnWidths();
}

void tUserResult::ApplyColumnWidths()
{
    // The stored widths, widened where a title, an area's name or a lesson
    // would be cut; the table keeps what the user set.
    QSignalBlocker block(m_grid->horizontalHeader());
    const QFontMetrics header(m_grid->horizontalHeader()->font());
    const QFontMetrics cells(m_grid->font());
    constexpr int kPadding = 12;
    constexpr int kMaxFitted = 360;
    // The fitted width is capped but a larger stored width stays. A stored 60 with a title 80 wide
    // becomes 80 + 12 = 92; a title 500 wide gives 360; a stored 400 remains 400.
    for (int c = 0; c < m_model.columnCount(); ++c) {
        const int kind = m_model.Kind(c);
        int width = ColumnWidth(kind, ResultColumns());
        const QString title = m_model.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        width = std::max(width, std::min(kMaxFitted, header.horizontalAdvance(title) + kPadding));
        // These two kinds are measured row by row until Result returns nullptr, so the cost grows
        // with the length of the list.
        if (kind == 3 || kind == 11)
            for (int row = 0; const tResultInfo* result = m_model.Result(row); ++row) {
                const tCellContent cell = CellContent(*result, kind, false, kMaxFitted, {});
                const int extra = kind == 11 ? 20 + 3 : 0;   // the icon before the name
                width = std::max(width, std::min(kMaxFitted, cells.horizontalAdvance(QString::fromStdString(cell.text)) +
                                                                 extra + kPadding));
            }
        m_grid->setColumnWidth(c, width);
    }
}

// Runs when a header section is resized with signals on, in practice a drag by the user. Widths
// are collected in model column order so that they pair up with Kinds().
void tUserResult::StoreWidths()
{
    std::vector<int> widths;
    for (int c = 0; c < m_model.columnCount(); ++c)
        widths.push_back(m_grid->columnWidth(c));
    StoreColumnWidths(m_model.Kinds(), widths, ResultColumns());
}

void tUserResult::RefreshResults(tUserInfo* selected, tUserInfo* current, int exerciseFilter)
{
    // Both rows are read before the reset, which clears them. Each is -1 when there is none, and
    // the checks after the reset then skip it.
    const int selectedRow = m_grid->currentIndex().row();
    const int topRow = m_grid->rowAt(0);
    m_exercise = exerciseFilter;
    m_filtered.Filter().ExerciseType = static_cast<std::uint8_t>(exerciseFilter);
    (void)CollectResults(m_files, m_filtered, selected, current, exerciseFilter, TemporarlyResults());
    const std::vector<int> kinds = BuildColumns(m_filtered, exerciseFilter, ResultColumns(), m_captions);
    // Held to the end of the method, so neither the reset nor the fitted widths reach StoreWidths.
    // The blocker inside ApplyColumnWidths puts back the blocked state it found, so nesting the
    // two is fine.
    QSignalBlocker block(m_grid->horizontalHeader());
    m_model.Reset(&m_filtered, kinds, m_captions, exerciseFilter, ResultColumns()[kDetailsTextEntry].visible);
    ApplyColumnWidths();
    // The row number is restored, not the result: after a filter change the same row may show
    // another entry. A row beyond the new end is dropped.
    if (selectedRow >= 0 && selectedRow < m_model.rowCount())
        m_grid->selectRow(selectedRow);
    if (topRow >= 0 && topRow < m_model.rowCount())
        m_grid->scrollTo(m_model.index(topRow, 0), QAbstractItemView::PositionAtTop);

    // What was answered and not yet saved counts as it is listed.
    tResultSummarySlot figures;
    // The running, unsaved results are added only when the selected user is the current one,
    // compared by userID. With no user or an exercise outside 0 to kExerciseCount the labels are
    // emptied and the bar gets zeros.
    const bool shown = selected && exerciseFilter >= 0 && exerciseFilter <= kExerciseCount;
    if (shown)
        figures = StatusFigures(*selected, m_files,
                                current && current->userID == selected->userID
                                    ? RunningResults(TemporarlyResults())
                                    : std::vector<const tResultInfo*>{},
                                exerciseFilter);
    const tResultSummarySlot* slot = shown ? &figures : nullptr;
    m_label3->setText(slot ? QString::fromStdString(DataAxs::FormatDuration(slot->TrainingTime)) : QString());
    m_label6->setText(slot ? QString::fromStdString(DataAxs::FormatSeconds(slot->AnswerTime)) : QString());
    if (slot)
        m_paintBox->values = {slot->Score, slot->Asked, slot->Upgrade, slot->Downgrade, true, slot->CountMode, true};
    else
        m_paintBox->values = {0, 0, 0, 0, true, true, true};
    LayoutStatusBar();
    m_grid->viewport()->update();
    m_paintBox->update();
}

void tUserResult::LayoutStatusBar()
{
    m_label4->setText(LangQText(4516));
    // isVisible is also false while a parent window is still closed, as on a refresh made before
    // the dialog opens. The fixed width sets both the minimum and the maximum, so the other branch
    // has to release both.
    if (!m_status->isVisible())
        m_label6->setFixedWidth(50);
    else
        m_label6->setMinimumWidth(0), m_label6->setMaximumWidth(QWIDGETSIZE_MAX);
}

}  // namespace UserRslt
