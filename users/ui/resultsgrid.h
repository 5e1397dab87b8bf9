#pragma once

// The results grid and its status bar (tUserResult): the student overview
// owns the widget and calls RefreshResults whenever its filter, mode or
// selected user changes. Cells are drawn from UserRslt::CellContent.

#include <functional>
#include <string>
#include <vector>

#include <QAbstractTableModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QWidget>

#include "core/resultfilters.h"
#include "users/resultsgrid.h"

class QAction;
class QLabel;
class QMenu;

namespace UserRslt {

class tResultsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit tResultsModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}
    void Reset(const tResultMemoryList* results, std::vector<int> kinds, std::vector<std::string> captions,
               int exerciseFilter, bool detailsText);
    int rowCount(const QModelIndex& = {}) const override;
    int columnCount(const QModelIndex& = {}) const override { return static_cast<int>(m_kinds.size()); }
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    const tResultInfo* Result(int row) const;
    int Kind(int column) const { return m_kinds[static_cast<std::size_t>(column)]; }
    const std::vector<int>& Kinds() const { return m_kinds; }
    bool DetailsText() const { return m_detailsText; }

private:
    const tResultMemoryList* m_results = nullptr;
    std::vector<int> m_kinds;
    std::vector<std::string> m_captions;
    int m_exercise = 0;
    bool m_detailsText = false;
};

// Draws image index of the main window's 16-pixel image list at a point.
// Without one installed (or after an empty one) the grid draws the
// program's own 16-pixel pictures.
using tIconPainter = std::function<void(QPainter& painter, const QPoint& at, int index)>;
void SetExerciseIconPainter(tIconPainter painter);

class tResultsDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// The status bar's score: the selected user's statistics for the exercise.
class tStatusScore : public QWidget {
public:
    explicit tStatusScore(QWidget* parent = nullptr) : QWidget(parent) {}
    tBarValues values{0, 0, 0, 0, true, true};

protected:
    void paintEvent(QPaintEvent*) override;
};

class tUserResult : public QWidget {
    Q_OBJECT
public:
    explicit tUserResult(QWidget* parent = nullptr);

    // Reloads and redraws: the selected user's results that pass the filter.
    // selected may be nullptr (no results). The status shows totals.
    void RefreshResults(tUserInfo* selected, tUserInfo* current, int exerciseFilter);
    // Column check marks from the table (after the kernel loaded it).
    void ApplySettings();
    // The columns and the detail actions for the results of `exercise` (0 all).
    void SetResultsExercise(int exercise);

    QTableView* Grid() const { return m_grid; }
    QWidget* StatusBar() const { return m_status; }
    // The column choice, also offered by the overview's View menu.
    const std::vector<QAction*>& ColumnActions() const { return m_columnActions; }
    QAction* AllAttemptsAction() const { return m_allAttempts; }
    tResultsModel& Model() { return m_model; }
    tResultFilterList& Filtered() { return m_filtered; }
    tResultFileList& Files() { return m_files; }
    // The overview's period items for the status bar's menu (ConnectActions).
    void ConnectActions(const std::vector<QAction*>& periodActions);
    // The all-attempts action reaches the overview's filter change.
    std::function<void(bool)> OnAllAttempts;

private:
    void SpeedButton1Click();
    void StoreWidths();
    void ApplyColumnWidths();
    void LayoutStatusBar();

    QTableView* m_grid = nullptr;
    QWidget* m_status = nullptr;
    QLabel* m_label4 = nullptr;
    QLabel* m_label1 = nullptr;
    QLabel* m_label3 = nullptr;
    QLabel* m_label5 = nullptr;
    QLabel* m_label6 = nullptr;
    QLabel* m_label2 = nullptr;
    tStatusScore* m_paintBox = nullptr;
    QMenu* m_columnsMenu = nullptr;
    QMenu* m_periodMenu = nullptr;
    std::vector<QAction*> m_columnActions;
    QAction* m_allAttempts = nullptr;
    tResultsModel m_model;
    tResultsDelegate m_delegate;
    tResultFileList m_files;
    tResultFilterList m_filtered{false};
    std::vector<std::string> m_captions;
    int m_exercise = 0;
};

}  // namespace UserRslt
