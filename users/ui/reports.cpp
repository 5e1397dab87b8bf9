/*
 * Builds and runs the report dialog, where people, exercises, course type and period are picked
 * for a PDF or for CSV files. The entry points at the end share Run, which constructs the dialog,
 * calls Prepare, then one of the two Configure methods, then the dialog runner and last Finish.
 * Prepare creates the filter and the binding that the click handlers need, so it has to run before
 * the dialog is used. Clicks go to the binding, which answers through ShowControls with the state
 * the widgets must show. Print and export both begin with Gather, which takes a snapshot of the
 * widgets.
 */
#include "users/ui/reports.h"

#include <cmath>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "core/classes.h"
#include "core/datelocale.h"
#include "core/dialoghelpers.h"
#include "core/globaltexts.h"
#include "core/languages.h"
#include "core/programsettings.h"
#include "core/regaccess.h"
#include "core/resultfilters.h"
#include "core/results.h"
#include "core/sysinfo.h"
#include "core/ui/dateedit.h"
#include "core/ui/langqtext.h"
#include "core/userlists.h"
#include "core/userstore.h"
#include "music/builtintones.h"
#include "music/tonedata.h"
#include "platform/format.h"
#include "platform/langtexts.h"
#include "platform/tempdir.h"
#include "users/reportcsv.h"
#include "users/reportpdf.h"
#include "users/reporttexts.h"
#include "users/studentoverview.h"
#include "users/ui/reportwriter.h"

namespace Report {

namespace {

constexpr int kClientWidth = 535;
constexpr int kClientHeight = 634;
constexpr int kGap = 8;
// Wide enough for the longest exercise name.
constexpr int kExercisesWidth = 282;
// The right column starts at 8 + 282 + 6 = 296 and is 535 - 296 - 8 = 231 wide, which leaves 215
// for the controls inside a group.
constexpr int kRightLeft = kGap + kExercisesWidth + 6;
constexpr int kRightWidth = kClientWidth - kRightLeft - kGap;
constexpr int kInnerWidth = kRightWidth - 16;
// Must hold three radio and combo pairs, 48 apart from y 20: the last combo ends at 116 + 20 + 24
// = 160.
constexpr int kUsersHeight = 168;
constexpr int kResultsHeight = 196;
// The dialog keeps its left and top in the reports entry of the window rectangles.
constexpr int kPositionSlot = 6;
// Text ids in the row order of the period combo. GatherInput recognises the whole period as the
// last row but one, here row 5, so adding or moving rows at the end changes which row counts as
// that.
constexpr int kPeriodTexts[] = {51, 53, 55, 56, 58, 4501, 4503};
constexpr int kLevelTexts[] = {4130, 4132, 4134, 4135};
constexpr int kPrintHelp = 10056;
constexpr int kExportHelp = 10028;

// Parenting also hands over ownership: Qt deletes the widget with its parent, so the dialog's raw
// pointers need no delete. Returning the widget lets creation, naming and assignment share one
// statement.
template <typename T>
T* Named(T* widget, const char* name, QWidget* parent)
{
    widget->setObjectName(name);
    widget->setParent(parent);
    return widget;
}

// Writes only a changed state. setChecked does not emit clicked, the signal the handlers use, so
// updating a box from the binding's state does not call back into the binding.
template <typename W>
void SetChecked(W* w, bool on)
{
    if (w->isChecked() != on)
        w->setChecked(on);
}

// A cast would swap two states: here 1 is checked and 2 partial, while Qt numbers PartiallyChecked
// 1 and Checked 2.
Qt::CheckState CheckState(int state) { return state == 1 ? Qt::Checked : state == 2 ? Qt::PartiallyChecked : Qt::Unchecked; }

// Supplies the CSV export with name lookups as callbacks, so the export needs no access to the
// tone data or text tables itself. A missing table or an index out of range gives an empty string,
// not an error.
tCsvNames ProgramCsvNames()
{
    tCsvNames names;
    names.definition = [](int exercise, int index) {
        const tToneDataV6* data = ToneData();
        const tToneDefinitionList* list = data ? data->GetListForExercise(exercise) : nullptr;
        if (list == nullptr)
            return std::string();
        tChordDefinition definition;
        list->GetDefinition(index, definition);
        return definition.name;
    };
    names.accessLevel = [](int level) {
        return level >= 0 && level < 4 ? LangText(kLevelTexts[level]) : std::string();
    };
    names.exercise = [](int exercise) {
        const auto& all = GlobalTexts::Tables().ExerciseNames;
        // The exercise number is the table index itself, with 1 to 14 accepted; slot 0 is not used
        // for a name here.
        return exercise >= 1 && exercise <= 14 ? all[static_cast<std::size_t>(exercise)] : std::string();
    };
    return names;
}

// Handed to both the PDF layout and the CSV export as their loader. It reads through the
// program-wide result file list and appends to the given list without clearing it; when loading
// fails, that list stays untouched.
bool LoadStoredResults(std::int32_t userId, tResultMemoryList& into)
{
    tResultFileList& files = ResultFileList();
    if (!files.LoadUser(userId))
        return false;
    for (int i = 0; i < files.Count(); ++i)
        into.AddResult(files.GetResult(i));
    return true;
}

}  // namespace

// With the Users group, Results starts at 8 + 168 + 8 = 184 and the group below it at 184 + 196 +
// 8 = 388. Without it they move up to 8 and 212.
tGroupPlaces GroupPlaces(bool usersShown)
{
    tGroupPlaces p;
    p.usersTop = kGap;
    p.resultsTop = usersShown ? kGap + kUsersHeight + kGap : kGap;
    p.optionsTop = p.resultsTop + kResultsHeight + kGap;
    return p;
}

// Used both when the position is read and when it is stored, so 0 or a negative top becomes 128
// either way, while 1 is kept.
int StoredTop(int top) { return top < 1 ? 128 : top; }

// Returns a reference to one function object, so assigning to it replaces the runner for the calls
// that follow. A runner has to return only when the dialog is done, because Run calls Finish
// directly after it.
std::function<void(tReports&)>& DialogRunner()
{
    static std::function<void(tReports&)> runner = [](tReports& dialog) { dialog.exec(); };
    return runner;
}

// Replaceable in the same way as the dialog runner. It may also be set to an empty function, which
// PrintClick treats as a PDF that could not be shown.
tReports::tOpenPdf& tReports::OpenPdf()
{
    static tOpenPdf open = [](const std::string& path, std::function<void(bool)> shown) {
        OSCommon::OpenFile(path, std::move(shown));
    };
    return open;
}

tReports::tReports(QWidget* parent) : QDialog(parent)
{
    setObjectName("tReports");
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(kClientWidth, kClientHeight);
    BuildControls();
    // Only left and top matter here, since the size is fixed above.
    const tWindowRect stored = ProgramSettingsRec.WindowRect(kPositionSlot);
    move(stored.Left, StoredTop(stored.Top));
}

// Drops the binding while the filter it was built on, and the child widgets its callback writes
// to, still exist.
tReports::~tReports()
{
    m_binding.reset();
}

// Creates the widgets and connects their handlers once, from the constructor. The handlers look up
// m_binding when they run, so connecting them before Prepare has created it is fine, but no click
// may arrive before then.
void tReports::BuildControls()
{
    m_exercises = Named(new QGroupBox(LangQText(kTxtExercisesGroup)), "GroupBox_Exercises", this);
    m_exercises->setGeometry(kGap, kGap, kExercisesWidth, 352);
    m_all = Named(new QCheckBox(LangQText(kTxtAllExercisesBox)), "CheckBox_AllExercises", m_exercises);
    m_all->setTristate(true);
    m_all->setGeometry(8, 18, kExercisesWidth - 16, 17);
    auto* bevel = Named(new QFrame, "Bevel2", m_exercises);
    bevel->setFrameShape(QFrame::HLine);
    bevel->setGeometry(8, 36, kExercisesWidth - 16, 2);
    const auto& names = GlobalTexts::Tables().ExerciseNames;
    for (std::size_t i = 0; i < m_boxes.size(); ++i) {
        // Boxes are stored by display row, not by exercise number. The object name carries the
        // exercise number, while the tag and the index passed to the binding carry the row.
        const int e = kExerciseDisplayOrder[i];
        auto* box = new QCheckBox(QString::fromStdString(names[static_cast<std::size_t>(e)]), m_exercises);
        box->setObjectName(QStringLiteral("CheckBox_Exercise%1").arg(e));
        box->setGeometry(8, 40 + 21 * static_cast<int>(i), kExercisesWidth - 16, 17);
        box->setProperty("Tag", static_cast<int>(i) + 1);
        connect(box, &QCheckBox::clicked, this, [this, i](bool on) {
            m_binding->ExerciseBoxClick(static_cast<int>(i), on);
        });
        m_boxes[i] = box;
    }
    // Qt has already moved the box to its next state when clicked arrives, so this reads the new
    // state and codes it as 0, 1 or 2, the reverse of CheckState.
    connect(m_all, &QCheckBox::clicked, this, [this] {
        const int state = m_all->checkState() == Qt::Checked ? 1 : m_all->checkState() == Qt::PartiallyChecked ? 2 : 0;
        m_binding->AllExercisesClick(state);
    });

    m_users = Named(new QGroupBox(LangQText(kTxtUsersGroup)), "GroupBox_Users", this);
    m_users->setGeometry(kRightLeft, kGap, kRightWidth, kUsersHeight);
    m_selectUsers = Named(new QRadioButton(LangQText(kTxtUserGroupRadio)), "RadioButton_SelectUsers", m_users);
    m_usersCombo = Named(new QComboBox, "ComboBox_SelectUsers", m_users);
    m_classRadio = Named(new QRadioButton(QString::fromStdString(WithColon(LangText(6006)))), "RadioButton_Class", m_users);
    m_classCombo = Named(new QComboBox, "ComboBox_Class", m_users);
    m_singleRadio = Named(new QRadioButton(QString::fromStdString(WithColon(LangText(kTxtSingleUser)))), "RadioButton_SingleUser", m_users);
    m_singleCombo = Named(new QComboBox, "ComboBox_SingleUser", m_users);
    int y = 20;
    // Each combo sits 20 below its radio button, and the pairs start at y 20, 68 and 116.
    for (auto [radio, combo] : {std::pair{m_selectUsers, m_usersCombo}, std::pair{m_classRadio, m_classCombo},
                                std::pair{m_singleRadio, m_singleCombo}}) {
        radio->setGeometry(8, y, kInnerWidth, 18);
        combo->setGeometry(8, y + 20, kInnerWidth, 24);
        y += 48;
    }
    // The three radio buttons share one parent, so Qt keeps them exclusive and checking one clears
    // the others.
    m_selectUsers->setChecked(true);
    connect(m_selectUsers, &QRadioButton::clicked, this, [this] { m_binding->FilterGroupClick(kGroupUserList); });
    connect(m_classRadio, &QRadioButton::clicked, this, [this] { m_binding->FilterGroupClick(kGroupClass); });
    connect(m_singleRadio, &QRadioButton::clicked, this, [this] { m_binding->FilterGroupClick(kGroupSingleUser); });
    // activated is emitted for a choice by the user only. With currentIndexChanged, filling the
    // combos in Prepare would already call these handlers, at a time when m_binding is null.
    connect(m_usersCombo, &QComboBox::activated, this, [this](int row) { m_binding->SelectUsersChange(row); });
    connect(m_classCombo, &QComboBox::activated, this, [this](int row) { m_binding->ClassChange(row); });
    connect(m_singleCombo, &QComboBox::activated, this, [this](int row) { m_binding->SingleUserChange(row); });

    m_results = Named(new QGroupBox(LangQText(kTxtResultsGroup)), "GroupBox_Results", this);
    // Placed as if the Users group were shown; Prepare moves this group and those below it once
    // the mode is known.
    m_results->setGeometry(kRightLeft, GroupPlaces(true).resultsTop, kRightWidth, kResultsHeight);
    Named(new QLabel(LangQText(kTxtCourses)), "Label_TutorTypes", m_results)->setGeometry(8, 20, kInnerWidth, 16);
    m_courseCombo = Named(new QComboBox, "ComboBox_ResultTutorTypes", m_results);
    m_courseCombo->setGeometry(8, 38, kInnerWidth, 24);
    Named(new QLabel(LangQText(kTxtPeriod)), "Label_DateRange", m_results)->setGeometry(8, 68, kInnerWidth, 16);
    m_periodCombo = Named(new QComboBox, "ComboBox_ResultFilterPeriod", m_results);
    m_periodCombo->setGeometry(8, 86, kInnerWidth, 24);
    Named(new QLabel(LangQText(kTxtFrom)), "Label_FromDate", m_results)->setGeometry(8, 120, 50, 21);
    m_from = Named(new TDateTimePicker, "DateTimePicker1", m_results);
    m_from->setGeometry(60, 118, kInnerWidth - 52, 24);
    m_from->setProperty("Tag", 1);
    Named(new QLabel(LangQText(kTxtTo)), "Label_ToDate", m_results)->setGeometry(8, 148, 50, 21);
    m_to = Named(new TDateTimePicker, "DateTimePicker2", m_results);
    m_to->setGeometry(60, 146, kInnerWidth - 52, 24);
    m_to->setProperty("Tag", 2);
    m_allAttempts = Named(new QCheckBox(LangQText(4536)), "CheckBox_ShowAllAttempts", m_results);
    m_allAttempts->setGeometry(8, 174, kInnerWidth, 18);
    connect(m_periodCombo, &QComboBox::activated, this, [this](int row) { m_binding->PeriodChange(row); });
    connect(m_courseCombo, &QComboBox::activated, this, [this](int row) { m_binding->CourseTypeChange(row); });
    connect(m_allAttempts, &QCheckBox::clicked, this, [this](bool on) { m_binding->ShowAllAttemptsClick(on); });
    // editingFinished also comes when the field is merely left, so PickerChanged has to check
    // whether the date really changed.
    connect(m_from, &QLineEdit::editingFinished, this, [this] { PickerChanged(1); });
    connect(m_to, &QLineEdit::editingFinished, this, [this] { PickerChanged(2); });

    const int optionsTop = GroupPlaces(true).optionsTop;
    m_options = Named(new QGroupBox(LangQText(kTxtOptionsGroup)), "GroupBox_Options", this);
    m_options->setGeometry(kRightLeft, optionsTop, kRightWidth, 72);
    m_landscape = Named(new QCheckBox(LangQText(kTxtLandscape)), "CheckBoxLandscape", m_options);
    m_landscape->setGeometry(8, 22, kInnerWidth, 18);
    m_lines = Named(new QCheckBox(LangQText(kTxtBands)), "CheckBoxLines", m_options);
    m_lines->setGeometry(8, 46, kInnerWidth, 18);

    // Takes the same place as the Options group. The Configure methods show one of the two and
    // hide the other, as they do with the Print and Export buttons.
    m_destination = Named(new QGroupBox(LangQText(kTxtDestination)), "GroupBox_Destination", this);
    m_destination->setGeometry(kRightLeft, optionsTop, kRightWidth, 112);
    m_folderLabel = Named(new QLabel(LangQText(kTxtExportFolder)), "Label1", m_destination);
    m_folderLabel->setGeometry(8, 20, kInnerWidth, 16);
    m_folder = Named(new QLineEdit, "Edit_ToFolder", m_destination);
    m_folder->setGeometry(8, 40, kInnerWidth, 24);
    m_browse = Named(new QPushButton(LangQText(5110)), "Button_Browse", m_destination);
    m_browse->setGeometry(8, 72, 110, 28);
    m_destination->hide();
    connect(m_browse, &QPushButton::clicked, this, [this] { BrowseClick(); });

    const int buttonTop = kClientHeight - 40;
    m_help = Named(new QPushButton(LangQText(80)), "Button_Help", this);
    m_help->setGeometry(kGap, buttonTop, 90, 30);
    m_close = Named(new QPushButton(LangQText(95)), "Button_Close", this);
    m_close->setGeometry(kClientWidth - kGap - 90, buttonTop, 90, 30);
    m_print = Named(new QPushButton(LangQText(kTxtPrint)), "Button_Print", this);
    m_print->setGeometry(kClientWidth - 2 * (kGap + 90), buttonTop, 90, 30);
    m_print->setDefault(true);
    m_export = Named(new QPushButton(LangQText(4012)), "Button_Export", this);
    m_export->setGeometry(m_print->geometry());
    m_export->hide();
    // An auto-default button becomes the default when it gets the focus. Turning that off keeps
    // Enter on Print while one of these has the focus.
    for (QPushButton* b : {m_help, m_close, m_export})
        b->setAutoDefault(false);
    // The mode is looked up at the click, because it is not yet set when the handlers are
    // connected.
    connect(m_help, &QPushButton::clicked, this, [this] {
        OSCommon::ShowHelpTopic(m_exportMode ? kExportHelp : kPrintHelp);
    });
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    // The results are for direct callers. Neither action closes the dialog, so several reports can
    // be made in one session.
    connect(m_print, &QPushButton::clicked, this, [this] { (void)PrintClick(); });
    connect(m_export, &QPushButton::clicked, this, [this] { (void)ExportClick(); });
}

// Fills the combos and, in step with them, the row lists for the binding, then sets up a new
// filter and connects the two. With a source the filter becomes a copy of it; without one the
// exercise argument decides the boxes. It can be called again, as it clears the combos and
// replaces both objects.
void tReports::Prepare(const tResultFilters* source, int exercise, int userId, int filterGroup, bool multiUser)
{
    // The old binding refers to the old filter, so it has to go before the next line replaces that
    // filter.
    m_binding.reset();
    m_filter = std::make_unique<tResultFilters>();
    // The matching EndUpdate is the last statement, when the combos, the binding and its callback
    // are all in place. An early return between the two would leave the update open.
    m_filter->BeginUpdate();
    // A source brings its own flag, and the multiUser argument counts only without one.
    m_multiUser = source ? source->ExtraFlag : multiUser;
    m_filter->ExtraFlag = m_multiUser;
    tUserFileList* store = UserFileList();

    // Mirrors the combos row by row: each list has to grow together with its combo, or a row
    // number from a widget would point at the wrong entry in the binding.
    tReportRows rows;
    // Course rows: all results, outside courses, courses, then the titles met.
    tUserFilteredList all;
    if (store)
        store->GetAllUsers(all);
    all.CollectCourseTitles(!m_multiUser);
    const UserListCommon::tCourseFilter courses =
        UserListCommon::BuildCourseFilter(ResultFilter(), all.CourseTitles, true);
    // The binding keeps the untranslated lines, placeholders included; only the combo shows the
    // translated text, so the two differ in wording but not in order.
    rows.courseLines = courses.comboLines;
    m_courseCombo->clear();
    for (const std::string& line : rows.courseLines) {
        // The general rows carry placeholders; show their texts.
        const int id = line == "all" ? 4539 : line == "customized" ? 4538 : line == "courses" ? 4537 : 0;
        m_courseCombo->addItem(id ? LangQText(id) : QString::fromStdString(line));
    }
    m_periodCombo->clear();
    for (const int id : kPeriodTexts)
        m_periodCombo->addItem(LangQText(id));

    m_usersCombo->clear();
    m_classCombo->clear();
    m_singleCombo->clear();
    m_usersRowTags.clear();
    // Without multi-user mode the three user combos stay empty, so GatherInput reads row -1, empty
    // texts and null pointers from them.
    if (m_multiUser) {
        for (const UserListCommon::tFilterEntry& row :
             UserListCommon::UserFilterRows(ClassList(), store && store->IsCloudSyncActive())) {
            m_usersCombo->addItem(QString::fromStdString(row.caption));
            m_usersRowTags.push_back(row.tag);
        }
        for (int i = 0; i < all.Count(); ++i) {
            // GatherInput casts the void pointer back to tUserInfo, so the stored type must match.
            // The list itself ends with this method while the combo keeps the pointers, so the
            // users must outlive the dialog's use of them.
            m_singleCombo->addItem(QString::fromStdString(all.Line(i)),
                                   QVariant::fromValue(static_cast<void*>(all.GetUser(i))));
            rows.singleUserIds.push_back(all.GetUser(i) ? all.GetUser(i)->userID : -1);
        }
        if (const tClassList* classes = ClassList()) {
            std::vector<std::pair<std::string, tClassInfo*>> list;
            classes->FillClassNames(list);
            for (const auto& [name, info] : list) {
                m_classCombo->addItem(QString::fromStdString(name), QVariant::fromValue(static_cast<void*>(info)));
                // An entry without class information still gets a row, with ID 0, so that the
                // later rows keep their numbers.
                rows.classIds.push_back(info ? info->GetID() : 0);
            }
        }
        m_filter->SingleUserId = source ? source->SingleUserId : userId;
        m_filter->SetFilterGroup(source ? source->FilterGroup : filterGroup);
        m_users->setEnabled(true);
        m_users->show();
    } else {
        m_filter->SetFilterGroup(filterGroup);
        m_users->setEnabled(false);
        m_users->hide();
    }
    const tGroupPlaces places = GroupPlaces(m_multiUser);
    m_results->move(kRightLeft, places.resultsTop);
    m_options->move(kRightLeft, places.optionsTop);
    m_destination->move(kRightLeft, places.optionsTop);
    if (source)
        m_filter->Assign(*source);
    else {
        // The filter ignores its own single exercise again; the caller's
        // exercise decides the boxes whatever the settings held.
        m_filter->SetSingleExercise(-1);
        m_filter->SetSingleExercise(exercise);
    }
    // The row lists move into the binding, so they must be complete here and rows is not to be
    // used afterwards.
    m_binding = std::make_unique<tReportBinding>(*m_filter, std::move(rows));
    m_binding->ShowControls = [this](const tReportControls& c) { ShowControls(c); };
    // Set after the callback, so a binding marked ready can already reach the widgets.
    m_binding->Ready = true;
    m_filter->EndUpdate();
}

// Copies the binding's state into the widgets. Setting boxes, radio buttons and combos from code
// emits neither clicked nor activated, so this cannot loop back into the binding.
void tReports::ShowControls(const tReportControls& c)
{
    const Qt::CheckState all = CheckState(c.allState);
    if (m_all->checkState() != all)
        m_all->setCheckState(all);
    for (std::size_t i = 0; i < m_boxes.size(); ++i)
        SetChecked(m_boxes[i], c.boxes[i]);
    // The whole part of the number is the day and the fraction the time, so truncation turns
    // 45000.75 into 45000.
    m_from->SetDate(std::trunc(c.from));
    m_to->SetDate(std::trunc(c.to));
    SetChecked(m_selectUsers, c.group == kGroupUserList);
    SetChecked(m_classRadio, c.group == kGroupClass);
    SetChecked(m_singleRadio, c.group == kGroupSingleUser);
    // A row beyond the end shows as no selection: with three classes the rows are 0 to 2, and row
    // 3 becomes -1. The other combos below follow the same rule.
    m_classCombo->setCurrentIndex(c.classRow < m_classCombo->count() ? c.classRow : -1);
    m_usersCombo->setCurrentIndex(c.usersRow < m_usersCombo->count() ? c.usersRow : -1);
    m_singleCombo->setCurrentIndex(c.singleUserRow < m_singleCombo->count() ? c.singleUserRow : -1);
    SetChecked(m_allAttempts, c.showAllAttempts);
    m_periodCombo->setCurrentIndex(c.periodRow < m_periodCombo->count() ? c.periodRow : -1);
    m_courseCombo->setCurrentIndex(c.courseRow < m_courseCombo->count() ? c.courseRow : -1);
}

// Tag 1 means the from date and other values the to date. The binding hears of a date only if it
// differs from the one held; text that cannot be read as a date is replaced by the held date, with
// no message.
void tReports::PickerChanged(int tag)
{
    TDateTimePicker* picker = tag == 1 ? m_from : m_to;
    try {
        const double date = std::trunc(picker->GetDate());
        if (date != picker->StoredDate())
            m_binding->DateChange(tag, date);
    } catch (const DateLocale::EConvertError&) {
        picker->SetDate(picker->StoredDate());   // shows the date it holds again
    }
}

// Leaves the filter's SaveOnDestroy alone, unlike export mode. Prepare has to run first in both
// modes.
void tReports::ConfigurePrintMode()
{
    m_exportMode = false;
    setWindowTitle(LangQText(97));
    m_destination->hide();
    m_options->show();
    m_export->hide();
    m_print->show();
}

void tReports::ConfigureExportMode()
{
    m_exportMode = true;
    // Export mode switches all attempts on below. Without this line that forced choice would be
    // saved along with the filter when Finish destroys it.
    m_filter->SaveOnDestroy = false;
    setWindowTitle(LangQText(kTxtExportCaption));
    m_options->hide();
    m_destination->show();
    m_print->hide();
    m_export->show();
    // Stays empty, and so does the field, when there is no settings access to read the last folder
    // from.
    std::string folder;
    if (tOSregAccess* reg = OSregAccess())
        reg->GetExportPath(folder);
    m_folder->setText(QString::fromStdString(folder));
    m_filter->SetShowAllAttempts(true);   // the box follows the filter
}

// Has to be the last call on the dialog: it destroys the binding and the filter, which Gather and
// the accessors dereference. The widgets are still alive, so position and folder can be read from
// them.
void tReports::Finish()
{
    m_binding.reset();
    m_filter.reset();   // saves the filter unless export mode cleared that
    tWindowRect rect = ProgramSettingsRec.WindowRect(kPositionSlot);
    // Only the corner comes from the dialog. The stored width and height are carried over: a
    // rectangle from 100 to 600 moved to x 40 is stored as 40 to 540.
    const int w = rect.Right - rect.Left;
    const int h = rect.Bottom - rect.Top;
    rect.Left = x();
    rect.Top = StoredTop(y());
    rect.Right = rect.Left + w;
    rect.Bottom = rect.Top + h;
    ProgramSettingsRec.SetWindowRect(kPositionSlot, rect);
    // The folder is kept even if nothing was exported, as this depends on the mode alone.
    if (m_exportMode)
        if (tOSregAccess* reg = OSregAccess())
            reg->SetExportPath(m_folder->text().toStdString());
}

// Starts from the binding's state and overwrites the parts the widgets can answer themselves; the
// rest, such as the class row, stays as the binding has it. The dates are those the pickers hold,
// not text still being typed.
tGatherInput tReports::GatherInput() const
{
    tGatherInput in;
    in.exportMode = m_exportMode;
    in.multiUser = m_multiUser;
    in.controls = m_binding->Controls();
    // The radio buttons and the All attempts box as they stand now.
    in.controls.group = m_singleRadio->isChecked() ? kGroupSingleUser
                        : m_classRadio->isChecked() ? kGroupClass
                                                    : kGroupUserList;
    in.controls.usersRow = m_usersCombo->currentIndex();
    in.controls.showAllAttempts = m_allAttempts->isChecked();
    for (std::size_t i = 0; i < m_boxes.size(); ++i) {
        in.controls.boxes[i] = m_boxes[i]->isChecked();
        in.boxCaptions[i] = m_boxes[i]->text().toStdString();
    }
    in.controls.from = m_from->StoredDate();
    in.controls.to = m_to->StoredDate();
    in.usersRowTags = m_usersRowTags;
    in.usersText = m_usersCombo->currentText().toStdString();
    in.classText = m_classCombo->currentText().toStdString();
    in.singleUserText = m_singleCombo->currentText().toStdString();
    // With no row selected the item data is empty and the cast gives null, which GatherReportData
    // has to expect for the class below as well.
    in.singleUser = static_cast<tUserInfo*>(m_singleCombo->currentData().value<void*>());
    in.cls = static_cast<tClassInfo*>(m_classCombo->currentData().value<void*>());
    // With seven rows this is row 5. An empty combo compares -1 with -2 and so does not count as
    // the whole period.
    in.wholePeriod = m_periodCombo->currentIndex() == m_periodCombo->count() - 2;
    in.today = std::trunc(DateLocale::Now());
    in.courseText = m_courseCombo->currentText().toStdString();
    return in;
}

// Turns the outcome of GatherReportData into a yes or no for both actions. A missing user brings a
// message, and a missing class ends quietly.
bool tReports::Gather(tReportData& data)
{
    switch (GatherReportData(GatherInput(), data)) {
    case tGatherResult::Ready: return true;
    case tGatherResult::ChooseUser:
        // The combo is hidden outside multi-user mode, so only here can it take the focus.
        if (m_multiUser)
            m_singleCombo->setFocus();
        (void)DialogHelpers::ShowAppMessageBox(LangText(kTxtChooseUser), "", 0);
        return false;
    case tGatherResult::NoClass: return false;
    }
    return false;
}

// Gathers the choices, lays out the pages, writes the file and asks for it to be opened. False
// means that no PDF was written; a viewer that fails to open does not change the result.
bool tReports::PrintClick()
{
    tReportData data;
    if (!Gather(data))
        return false;
    // A report of headings alone helps nobody: say what is missing.
    if (data.exercises.empty()) {
        DialogHelpers::ShowInfoMessage(LangText(kTxtNoExercise), "");
        return false;
    }
    tReportInput in;
    in.labels = data.labels;
    // An entry may have a name but no user record; it then gets empty class names and the ID -1.
    for (const tReportUser& u : data.users)
        in.users.push_back({u.name, u.user ? u.user->ResultSummary.ClassNames : std::string(),
                            u.user ? u.user->userID : -1});
    in.exercises = data.exercises;
    in.dateFrom = data.dateFrom;
    in.dateTo = data.dateTo;
    in.showAllAttempts = m_allAttempts->isChecked();
    in.landscape = m_landscape->isChecked();
    in.bands = m_lines->isChecked();
    in.classGrouping = m_classRadio->isChecked();
    in.classCaption = m_classRadio->text().toStdString();
    in.courseType = m_filter->CourseType;
    in.courseName = m_filter->CourseName;
    in.now = DateLocale::Now();
    in.today = std::trunc(in.now);
    // The layout calls back for data and measurements: results are loaded per user ID, and widths
    // come from the font that the PDF writer uses.
    in.loadResults = LoadStoredResults;
    in.textWidth = ReportTextWidth;
    const tReportLayout layout = BuildReportPages(in);
    // The whole period starts at the first result the report met.
    m_filter->StartDate = layout.earliestDate;
    // The name is fixed, so each print replaces the previous file. It is remembered even when
    // writing fails.
    m_lastPdf = Paths::PrivateTempDir() + "Results.pdf";
    if (!WriteReportPdf(layout, m_lastPdf)) {
        DialogHelpers::ShowInfoMessage(SafeFormat(LangText(kTxtPdfFailed), {m_lastPdf}), "");
        return false;
    }
    // The viewer may come later or never: the box only needs the file's name.
    const auto notShown = [pdf = m_lastPdf](bool shown) {
        if (!shown)
            DialogHelpers::ShowInfoMessage(SafeFormat(LangText(kTxtPdfNotShown), {pdf}), "");
    };
    if (!OpenPdf())
        notShown(false);
    else
        OpenPdf()(m_lastPdf, notShown);
    return true;
}

bool tReports::ExportClick()
{
    tReportData data;
    if (!Gather(data))
        return false;
    tCsvExport job;
    for (const tReportUser& u : data.users)
        job.users.push_back(u.user);
    // The bit number is the exercise number, not the display row: exercise 3 sets 1 << 3 = 8,
    // whichever row it stands in. Bit 14 is the highest and fits the 16-bit mask.
    for (std::size_t i = 0; i < m_boxes.size(); ++i)
        if (m_boxes[i]->isChecked())
            job.exerciseMask = static_cast<std::uint16_t>(job.exerciseMask | 1u << kExerciseDisplayOrder[i]);
    // The dates pass through the filter's setters and are read back, so the export gets the limits
    // as the filter holds them, not the pickers' raw values.
    m_filter->SetDateFrom(m_from->StoredDate());
    m_filter->SetDateTo(m_to->StoredDate());
    job.dateFrom = m_filter->GetDateFrom();
    job.dateTo = m_filter->GetDateTo();
    job.folder = m_folder->text().toStdString();
    const tUserFileList* store = UserFileList();
    job.cloudActive = store && store->IsCloudSyncActive();
    job.names = ProgramCsvNames();
    job.loadResults = LoadStoredResults;
    std::string listing;
    // The listing filled here becomes the second text of the closing message. A failure returns
    // without a message from this method.
    if (!ExportUsersResults(job, listing))
        return false;
    DialogHelpers::ShowInfoMessage(LangText(kTxtExported), listing);
    return true;
}

// Offers the current field text as the starting folder and changes the field only when a folder
// was chosen. The choice is stored later, by Finish.
void tReports::BrowseClick()
{
    std::string folder = m_folder->text().toStdString();
    if (DialogHelpers::SelectFolder(LangText(kTxtExportFolder), folder))
        m_folder->setText(QString::fromStdString(folder));
}

namespace {

// Carries out the whole life of one dialog for the three entry points. Only a failing constructor
// is caught and reported; then nothing is prepared or saved.
void Run(QWidget* owner, const tResultFilters* source, int exercise, int userId, int group, bool multiUser,
         const QFont* font, bool exportMode)
{
    std::unique_ptr<tReports> made;
    try {
        made = std::make_unique<tReports>(owner);
    } catch (const std::exception& e) {
        DialogHelpers::ShowInfoMessage("error initializing Report form", e.what());
        return;
    }
    tReports& dialog = *made;
    if (font)
        dialog.setFont(*font);
    {
        // Filling the lists takes a while with many users.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // A destructor restores the cursor, so it also comes back if Prepare throws, and before
        // the dialog appears.
        struct tRestore {
            ~tRestore() { QApplication::restoreOverrideCursor(); }
        } restore;
        dialog.Prepare(source, exercise, userId, group, multiUser);
    }
    if (exportMode)
        dialog.ConfigureExportMode();
    else
        dialog.ConfigurePrintMode();
    DialogRunner()(dialog);
    // Runs before the unique_ptr destroys the dialog, because it still reads the window position
    // and the folder field.
    dialog.Finish();
}

}  // namespace

// Teacher mode becomes the multi-user flag, and the unnamed number is ignored. With no source
// filter, Prepare applies the given exercise, user and group.
void ShowPrintReport(QWidget* owner, int exercise, bool teacherMode, int filterGroup, int userId, int, const QFont& font)
{
    Run(owner, nullptr, exercise, userId, filterGroup, teacherMode, &font, false);
}

void ShowFilterReport(QWidget* owner, const tResultFilters& filter)
{
    // The exercise 0 has no effect, because with a source Prepare copies the filter's own choices.
    // Without an owner the dialog keeps its default font.
    Run(owner, &filter, 0, filter.SingleUserId, filter.FilterGroup, filter.ExtraFlag, owner ? &owner->font() : nullptr,
        false);
}

void ShowUserExerciseReport(int exercise, bool teacherMode, int filterGroup, int userId, int, const QFont& font)
{
    // Has no owner widget, so the dialog is a top-level window of its own; the last argument
    // selects export mode.
    Run(nullptr, nullptr, exercise, userId, filterGroup, teacherMode, &font, true);
}

}  // namespace Report
