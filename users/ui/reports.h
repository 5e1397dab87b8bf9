#pragma once

// The report dialog (tReports): users, exercises, course type and period
// for a PDF report (print mode) or CSV files (export mode). Its rules are in
// users/reportdialog.h; the PDF is laid out by users/reportpdf.h and written
// by users/ui/reportwriter.h. Main thread.

#include <array>
#include <functional>
#include <memory>
#include <string>

#include <QDialog>

#include "users/reportdialog.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TDateTimePicker;

namespace Report {

// Where the dialog's groups stand: the Users group above Results in the
// right column; without it Results takes its place; Options or Destination
// follow Results.
struct tGroupPlaces {
    int usersTop, resultsTop, optionsTop;
};
tGroupPlaces GroupPlaces(bool usersShown);
// The stored position's top; a top above the screen reopens at 128.
int StoredTop(int top);

class tReports : public QDialog {
    Q_OBJECT
public:
    explicit tReports(QWidget* parent = nullptr);
    ~tReports() override;

    // Fills the dialog; source (may be null) is the caller's filter.
    void Prepare(const tResultFilters* source, int exercise, int userId, int filterGroup, bool multiUser);
    void ConfigurePrintMode();
    void ConfigureExportMode();
    // After the dialog closed: the filter is saved (print mode) and the position stored.
    void Finish();

    bool ExportMode() const { return m_exportMode; }
    tReportBinding& Binding() { return *m_binding; }
    tResultFilters& Filter() { return *m_filter; }
    // Collects users, texts and exercises; false after a message or nothing to do.
    bool Gather(tReportData& data);
    // Print: Results.pdf in the private temporary folder, then opened.
    bool PrintClick();
    bool ExportClick();
    // The file the last PrintClick wrote.
    const std::string& LastPdf() const { return m_lastPdf; }
    // Opens the PDF without waiting; shown hears later whether a viewer showed it.
    using tOpenPdf = std::function<void(const std::string& path, std::function<void(bool shown)> shown)>;
    static tOpenPdf& OpenPdf();

private:
    void BuildControls();
    void ShowControls(const tReportControls& c);
    void PickerChanged(int tag);
    tGatherInput GatherInput() const;
    void BrowseClick();

    std::unique_ptr<tResultFilters> m_filter;
    std::unique_ptr<tReportBinding> m_binding;
    std::vector<std::int32_t> m_usersRowTags;
    bool m_exportMode = false;
    bool m_multiUser = false;
    std::string m_lastPdf;

    QGroupBox* m_users = nullptr;
    QRadioButton* m_selectUsers = nullptr;
    QRadioButton* m_classRadio = nullptr;
    QRadioButton* m_singleRadio = nullptr;
    QComboBox* m_usersCombo = nullptr;
    QComboBox* m_classCombo = nullptr;
    QComboBox* m_singleCombo = nullptr;
    QGroupBox* m_exercises = nullptr;
    QCheckBox* m_all = nullptr;
    std::array<QCheckBox*, 14> m_boxes{};
    QGroupBox* m_results = nullptr;
    QComboBox* m_courseCombo = nullptr;
    QComboBox* m_periodCombo = nullptr;
    TDateTimePicker* m_from = nullptr;
    TDateTimePicker* m_to = nullptr;
    QCheckBox* m_allAttempts = nullptr;
    QGroupBox* m_options = nullptr;
    QCheckBox* m_landscape = nullptr;
    QCheckBox* m_lines = nullptr;
    QGroupBox* m_destination = nullptr;
    QLabel* m_folderLabel = nullptr;
    QLineEdit* m_folder = nullptr;
    QPushButton* m_browse = nullptr;
    QPushButton* m_help = nullptr;
    QPushButton* m_print = nullptr;
    QPushButton* m_export = nullptr;
    QPushButton* m_close = nullptr;
};

// Runs a prepared dialog (exec); tests install one that only looks.
std::function<void(tReports&)>& DialogRunner();

// Entry points. The main window's print command: exercise 0 all or 1..14,
// its teacher-mode flag, group 3 and the current user's ID.
void ShowPrintReport(QWidget* owner, int exercise, bool teacherMode, int filterGroup, int userId, int reserved,
                     const QFont& font);
// The student overview's print command with its filter.
void ShowFilterReport(QWidget* owner, const tResultFilters& filter);
// The main window's export-results command (export mode).
void ShowUserExerciseReport(int exercise, bool teacherMode, int filterGroup, int userId, int reserved,
                            const QFont& font);

}  // namespace Report
