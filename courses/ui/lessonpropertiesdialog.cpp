/*
 * Edits a lesson's properties and, for a new lesson, also its area, its place in the course and
 * the setup to copy. LoadLesson starts each use; m_fields holds the values, ReadControls and the
 * change handlers bring the controls into it, and ShowFields writes it back. For a new lesson
 * PrepareLessonLists fills the linked area, module and lesson lists, and choices made in them lead
 * back to it. m_updating silences the handlers that edit m_fields, m_rebuilding those that rebuild
 * the lists. StoreLesson and the small query methods give out the result.
 */
#include "courses/ui/lessonpropertiesdialog.h"

#include <algorithm>
#include <utility>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>

#include "core/dialoghelpers.h"
#include "setups/exsetups.h"
#include "core/languages.h"
#include "core/settingsaccess.h"
#include "core/ui/langqtext.h"
#include "courses/coursetree.h"
#include "courses/lessongroups.h"
#include "courses/tutor.h"
#include "courses/ui/placeholder.h"
#include "platform/langtexts.h"

namespace {

constexpr int kWidth = 500;
constexpr int kPageHeight = 440;
constexpr int kHelpContext = 10057;
constexpr int kTxtTitleLabel = 9703;
constexpr int kTxtMissingFile = 6234;
constexpr int kTxtNoLesson = 6213;

template <class T>
T* Make(QWidget* parent, const char* name, QRect geometry)
{
    auto* widget = new T(parent);
    widget->setObjectName(name);
    widget->setGeometry(geometry);
    return widget;
}

QLabel* Label(QWidget* parent, const char* name, const QString& text, QRect geometry)
{
    QLabel* label = Make<QLabel>(parent, name, geometry);
    label->setText(text);
    return label;
}

QSpinBox* Spin(QWidget* parent, const char* name, QRect geometry, int low, int high)
{
    QSpinBox* spin = Make<QSpinBox>(parent, name, geometry);
    spin->setRange(low, high);
    return spin;
}

}  // namespace

tEditTutorLevel::tEditTutorLevel(QWidget* parent)
    : QDialog(parent), m_fileSetups(std::make_unique<tExerciseSetupV6>(nullptr))
{
    setObjectName("tEditTutorLevel");
    setWindowTitle(LangQText(6200));
    m_pages = Make<QTabWidget>(this, "PageControl1", {8, 8, kWidth - 16, kPageHeight});
    m_propertiesPage = new QWidget;
    m_propertiesPage->setObjectName("TabSheet_Properties");
    m_newPage = new QWidget;
    m_newPage->setObjectName("TabSheet_NewLesson");
    m_pages->addTab(m_propertiesPage, LangQText(6218));
    m_pages->addTab(m_newPage, LangQText(6202));

    QWidget* p = m_propertiesPage;
    const int right = kWidth - 40;
    Label(p, "Label_ExerciseArea", LangQText(5254) + ":", {10, 12, 130, 22});
    m_area = Make<QComboBox>(p, "ComboBox_ExerciseArea", {150, 10, right - 150, 26});
    Label(p, "Label_LessonTitle", LangQText(kTxtTitleLabel) + ":", {10, 46, 130, 22});
    m_title = Make<QLineEdit>(p, "Edit_LessonTitle", {150, 44, right - 150, 26});
    // The title passes through this object, tied to m_fields.Title: ShowFields merely refreshes
    // it, and ReadControls leaves the title out.
    m_titleGrey = new tGreyPlaceholder(*m_title, m_fields.Title);
    Label(p, "Label_LessonHints", LangQText(6228) + ":", {10, 78, 300, 20});
    m_hints = Make<QPlainTextEdit>(p, "Memo_LessonHints", {10, 100, right - 10, 90});
    m_instruction = Make<QCheckBox>(p, "CheckBox_InstructionLesson", {10, 196, right - 10, 22});
    m_instruction->setText(LangQText(6221));
    m_questionsLabel = Label(p, "Label_Questions", LangQText(6222) + ":", {10, 226, 200, 22});
    m_questions = Spin(p, "Edit_Questions", {220, 224, 80, 26}, 1, 999);
    m_supplementalLabel = Label(p, "Label_Supplemental", LangQText(6223) + ":", {10, 256, 200, 22});
    m_supplemental = Spin(p, "Edit_Supplemental", {220, 254, 80, 26}, 0, 999);
    m_flow = Make<QGroupBox>(p, "GroupBox_Flow", {10, 286, right - 10, 116});
    m_flow->setTitle(LangQText(6225));
    Label(m_flow, "Label_UpgradeLevel", LangQText(6224) + ":", {10, 24, 200, 22});
    m_upLevel = Spin(m_flow, "Edit_UpLevel", {210, 22, 70, 26}, 0, 100);
    Label(m_flow, "Label_DowngradeLevel", LangQText(6226) + ":", {10, 54, 200, 22});
    m_downLevel = Spin(m_flow, "Edit_DownLevel", {210, 52, 70, 26}, 0, 100);
    Label(m_flow, "Label_GotoLessonIfBelow", LangQText(6227) + ":", {10, 84, 200, 22});
    m_goto = Make<QComboBox>(m_flow, "ComboBox_GotoLessonIfBelow", {210, 82, right - 230, 26});
    m_examples = Make<QCheckBox>(p, "CheckBox_AllowExamples", {310, 226, right - 310, 22});
    m_examples->setText(LangQText(6229));
    m_adaptive = Make<QCheckBox>(p, "CheckBox_AdaptiveQuestions", {310, 256, right - 310, 22});
    m_adaptive->setText(LangQText(6232));

    QWidget* n = m_newPage;
    auto* copy = Make<QGroupBox>(n, "GroupBox_CopySetupFrom", {10, 10, right - 10, 150});
    copy->setTitle(LangQText(6210));
    // Radio buttons exclude each other per parent, so this pair in the copy box and the
    // before/after pair in the box below are independent.
    m_copyFromLesson = Make<QRadioButton>(copy, "RadioButton_CopyFromLesson", {10, 24, 140, 22});
    m_copyFromLesson->setText(LangQText(6211));
    m_copyFromLesson->setChecked(true);
    m_copyLesson = Make<QComboBox>(copy, "ComboBox_CopyFromLesson", {150, 22, right - 180, 26});
    QLabel* info = Label(copy, "Label_CopyInfo", LangQText(6212), {30, 52, right - 60, 36});
    info->setWordWrap(true);
    m_copyFile = Make<QRadioButton>(copy, "RadioButton_CopyFile", {10, 96, 140, 22});
    m_copyFile->setText(LangQText(6216) + ":");
    m_file = Make<QLineEdit>(copy, "Edit_File", {30, 118, right - 160, 26});
    auto* browse = Make<QPushButton>(copy, "Button_Browse", {right - 120, 116, 90, 28});
    browse->setText(LangQText(5110));
    browse->setAutoDefault(false);
    auto* place = Make<QGroupBox>(n, "GroupBox_InsertPos", {10, 170, right - 10, 110});
    place->setTitle(LangQText(6204));
    Label(place, "Label_InsertIntoLessonGroup", LangQText(6205) + ":", {10, 26, 130, 22});
    m_module = Make<QComboBox>(place, "ComboBox_InsertIntoLessonGroup", {150, 24, right - 180, 26});
    m_before = Make<QRadioButton>(place, "RadioButton_InsertBefore", {10, 62, 90, 22});
    m_before->setText(LangQText(6206));
    m_after = Make<QRadioButton>(place, "RadioButton_InsertAfter", {100, 62, 90, 22});
    m_after->setText(LangQText(6208));
    m_after->setChecked(true);
    m_relative = Make<QComboBox>(place, "ComboBox_RelativeToLesson", {190, 60, right - 220, 26});

    const int buttons = kPageHeight + 16;
    auto* help = Make<QPushButton>(this, "Button_Help", {8, buttons, 90, 28});
    help->setText(LangQText(80));
    auto* cancel = Make<QPushButton>(this, "Button_Cancel", {kWidth - 208, buttons, 96, 28});
    cancel->setText(LangQText(93));
    m_ok = Make<QPushButton>(this, "Button_Ok", {kWidth - 104, buttons, 96, 28});
    m_ok->setText(LangQText(90));
    m_ok->setDefault(true);
    // Left auto-default, these would take Enter when focused; this way Enter goes to OK.
    for (QPushButton* button : {help, cancel})
        button->setAutoDefault(false);
    setFixedSize(kWidth, buttons + 36);

    // Items carry their area number as data, and the code goes by that number, not by the position
    // in the list.
    std::vector<std::pair<std::string, int>> areas;
    DataAxs::FillExerciseTypeList(areas);
    for (const auto& [name, area] : areas)
        m_area->addItem(QString::fromStdString(name), area);
    // A combo box selects the first item added to it; here nothing may be selected until an area
    // is chosen or loaded.
    m_area->setCurrentIndex(-1);

    // Needed before the first LoadLesson, which begins by reading the controls: without it the
    // spin boxes' bare minimum values would replace those in m_fields.
    ShowFields();   // the controls start from the first-use values
    m_hints->installEventFilter(this);
    connect(m_ok, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
    connect(cancel, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    connect(help, &QPushButton::clicked, this, [] { OSCommon::ShowHelpTopic(kHelpContext); });
    // toggled also fires when ShowFields sets the box, hence the guard. ReadControls goes first in
    // these handlers so that ShowFields does not overwrite typed hints or counts with older
    // values.
    connect(m_instruction, &QCheckBox::toggled, this, [this](bool on) {
        if (m_updating)
            return;
        ReadControls();
        m_fields.SetInstruction(on);
        ShowFields();
    });
    // The controls' two levels reach m_fields just here and in the handler below, as ReadControls
    // skips them. ShowFields then writes both back, together with the goto list.
    connect(m_upLevel, &QSpinBox::valueChanged, this, [this](int value) {
        if (m_updating)
            return;
        ReadControls();
        m_fields.SetUpLevel(value);
        ShowFields();
    });
    connect(m_downLevel, &QSpinBox::valueChanged, this, [this](int value) {
        if (m_updating)
            return;
        ReadControls();
        m_fields.SetDownLevel(value);
        ShowFields();
    });
    // Runs when the item changes, before activated is sent, so m_fields.Area is already set when
    // AreaChange rebuilds the lists.
    connect(m_area, &QComboBox::currentIndexChanged, this, [this] {
        if (m_updating)
            return;
        ReadControls();
        m_fields.Area = GetSelectedArea();
        ShowFields();
    });
    connect(m_area, qOverload<int>(&QComboBox::activated), this, [this] { AreaChange(); });
    connect(m_module, qOverload<int>(&QComboBox::activated), this, [this] { ModuleChange(); });
    connect(m_relative, qOverload<int>(&QComboBox::activated), this, [this] { RelativeChange(); });
    connect(browse, &QPushButton::clicked, this, [this] { BrowseClick(); });
}

tEditTutorLevel::~tEditTutorLevel() = default;

// With grouping 2 one module list serves the whole course and is filled here; otherwise the
// modules depend on the area and PrepareLessonLists fills them.
void tEditTutorLevel::SetCourse(tFileTutor* course)
{
    m_course = course;
    if (course && course->GetGrouping() == 2)
        ListModules(course->GetGroupList(0));
}

// Lists the modules and leaves none selected, which makes PrepareLessonLists select one and list
// its lessons. The old m_rebuilding is put back rather than cleared, because PrepareLessonLists
// calls this while its own rebuild is still going on.
void tEditTutorLevel::ListModules(const tTutorGroupList& list)
{
    const bool rebuilding = std::exchange(m_rebuilding, true);
    m_module->clear();
    for (const auto& [name, group] : list.ListGroupNames(false))
        m_module->addItem(QString::fromStdString(name));
    m_module->setCurrentIndex(-1);
    m_rebuilding = rebuilding;
}

// Brings the lists and the area in line with a place: area (0 for none), module index (negative
// for none) and lesson (may be null). The lists are touched only for a new lesson; otherwise just
// the area is taken over. A list already showing the requested area or module is not refilled, so
// the handlers that want it refilled deselect it first.
void tEditTutorLevel::PrepareLessonLists(int area, int module, const tTutorLesson* lesson)
{
    const bool rebuilding = std::exchange(m_rebuilding, true);
    if (m_newLesson) {
        if (area == 0 || area != GetSelectedArea()) {
            // m_copyLessons runs parallel to the combo box: entry 0 is null for the no-lesson
            // item, so lessons A and B of an area land at 1 and 2.
            m_copyLessons.assign(1, nullptr);
            m_copyLesson->clear();
            m_copyLesson->addItem(LangQText(kTxtNoLesson));
            if (area != 0 && m_course) {
                for (const auto& [name, listed] : m_course->ListLessonsOfExercise(area)) {
                    m_copyLessons.push_back(listed);
                    m_copyLesson->addItem(QString::fromStdString(name));
                }
                if (m_course->GetGrouping() != 2) {
                    m_course->SetCurrentArea(area);
                    ListModules(m_course->GetGroupList(m_course->ListOfArea(area)));
                }
            }
            m_copyLesson->setCurrentIndex(-1);
        }
        m_copyLesson->setEnabled(m_copyLesson->count() > 0);
        // Applies after a refill, which leaves nothing selected; a source the user picked
        // otherwise stays. A null lesson, or one not in the list, gives item 0.
        if (m_copyLesson->currentIndex() < 0) {
            const auto at = std::find(m_copyLessons.begin(), m_copyLessons.end(), lesson);
            m_copyLesson->setCurrentIndex(lesson && at != m_copyLessons.end() ? static_cast<int>(at - m_copyLessons.begin()) : 0);
        }
        // A module chosen lists its lessons; without one the first module is.
        if (module < 0)
            module = m_module->count() > 0 ? 0 : -1;
        if (module >= 0 && module < m_module->count() && m_module->currentIndex() != module) {
            m_module->setCurrentIndex(module);
            m_relativeLessons.clear();
            m_relative->clear();
            const tLessonGroup* group = nullptr;
            // Unless the grouping is 2, only areas 1 to 14 are looked up; for another area the
            // lesson list stays empty.
            if (m_course && (m_course->GetGrouping() == 2 || (area >= 1 && area <= 14)))
                group = m_course->GetGroupList(m_course->ListOfArea(area)).GetGroup(module);
            if (group)
                for (const auto& [name, listed] : group->ListLessonNames(true)) {
                    m_relativeLessons.push_back(listed);
                    m_relative->addItem(QString::fromStdString(name));
                }
            m_relative->setCurrentIndex(-1);
        } else if (module < 0) {
            m_module->setCurrentIndex(-1);
            m_relativeLessons.clear();
            m_relative->clear();
        }
        const bool places = m_relative->count() > 0;
        m_relative->setEnabled(places);
        // The selection stays while the lesson is the remembered one. A different lesson, or a
        // list with nothing selected, is searched anew, and the result is -1 if the lesson is not
        // there.
        if (lesson != m_remembered || m_relative->currentIndex() < 0) {
            const auto at = std::find(m_relativeLessons.begin(), m_relativeLessons.end(), lesson);
            m_relative->setCurrentIndex(lesson && places && at != m_relativeLessons.end()
                                            ? static_cast<int>(at - m_relativeLessons.begin())
                                            : -1);
        }
        m_before->setEnabled(places);
        m_after->setEnabled(places);
    }
    m_updating = true;
    SelectAreaItem(area);
    m_updating = false;
    m_fields.Area = area;
    ApplyInstructionState();
    // Set after the comparison above; it also serves as the lesson when the module changes next.
    m_remembered = lesson;
    m_rebuilding = rebuilding;
}

// Moves a new lesson to the area just chosen. SelectAreaNode, when set, supplies the module and
// lesson to go with it; without it the area starts with neither. With grouping 2 the module and
// the remembered lesson carry over, as the modules do not depend on the area.
void tEditTutorLevel::AreaChange()
{
    const int area = GetSelectedArea();
    if (m_rebuilding || !m_newLesson || area == 0)
        return;
    const bool rebuilding = std::exchange(m_rebuilding, true);
    tPlace place{area, m_module->currentIndex(), m_remembered};
    if (m_course && m_course->GetGrouping() != 2 && SelectAreaNode)
        place = SelectAreaNode(area);
    else if (m_course && m_course->GetGrouping() != 2)
        place = {area, -1, nullptr};
    // The combo box already shows the new area, so without deselecting it PrepareLessonLists would
    // find no difference and keep the old lists.
    m_updating = true;
    SelectAreaItem(0);   // the area's lists are rebuilt
    m_updating = false;
    if (m_course && m_course->GetGrouping() != 2)
        m_module->setCurrentIndex(-1);
    m_rebuilding = rebuilding;
    PrepareLessonLists(place.Area ? place.Area : area, place.Module, place.Lesson);
}

void tEditTutorLevel::ModuleChange()
{
    const int module = m_module->currentIndex();
    if (m_rebuilding || module < 0)
        return;
    m_rebuilding = true;
    // The user's click has already selected the module; deselecting it makes PrepareLessonLists
    // see a change and list its lessons.
    m_module->setCurrentIndex(-1);
    m_rebuilding = false;
    PrepareLessonLists(GetSelectedArea(), module, m_remembered);
}

// Hands the chosen lesson to SelectLessonNode and follows the place it answers with. Without that
// callback the choice simply stays in the combo box, where RelativeLesson reads it.
void tEditTutorLevel::RelativeChange()
{
    const int item = m_relative->currentIndex();
    if (m_rebuilding || item < 0 || item >= static_cast<int>(m_relativeLessons.size()))
        return;
    const tTutorLesson* chosen = m_relativeLessons[static_cast<std::size_t>(item)];
    if (!SelectLessonNode)
        return;
    const tPlace place = SelectLessonNode(chosen);
    PrepareLessonLists(place.Area, place.Module, place.Lesson);
}

void tEditTutorLevel::BrowseClick()
{
    std::string path;
    if (!ChooseSetupFile || !ChooseSetupFile(path) || path.empty())
        return;
    // A file that cannot be loaded leaves the shown name, the option and m_loadedFile as they
    // were.
    if (!m_fileSetups->LoadFromFile(path, true))
        return;
    // Remembers which file m_fileSetups was loaded from, so done() does not read it again.
    m_loadedFile = path;
    m_file->setText(QString::fromStdString(path));
    m_copyFile->setChecked(true);
}

// A null lesson means a new one: the tabs and the second page appear and the area can be chosen.
// For an existing lesson they are hidden and the area is fixed.
void tEditTutorLevel::LoadLesson(const tTutorLesson* lesson, const tLessonGroup* module)
{
    ReadControls();   // a new lesson starts from the values shown last
    m_newLesson = lesson == nullptr;
    m_fields.Load(lesson, module);
    m_pages->tabBar()->setVisible(m_newLesson);
    m_pages->setTabVisible(1, m_newLesson);
    m_area->setEnabled(m_newLesson);
    m_updating = true;
    SelectAreaItem(m_newLesson ? 0 : m_fields.Area);
    m_updating = false;
    m_rebuilding = true;
    m_module->setCurrentIndex(-1);
    m_rebuilding = false;
    m_remembered = nullptr;
    ShowFields();
}

void tEditTutorLevel::ShowFields()
{
    m_updating = true;
    m_titleGrey->Refresh();
    // setPlainText would move the cursor to the start and drop the undo history, so equal text is
    // not set again.
    if (m_hints->toPlainText().toStdString() != m_fields.Hints)
        m_hints->setPlainText(QString::fromStdString(m_fields.Hints));
    m_questions->setValue(m_fields.Questions);
    m_supplemental->setValue(m_fields.Supplemental);
    m_upLevel->setValue(m_fields.UpLevel);
    m_downLevel->setValue(m_fields.DownLevel);
    m_goto->clear();
    for (const std::string& item : m_fields.GotoItems)
        m_goto->addItem(QString::fromStdString(item));
    m_goto->setCurrentIndex(m_fields.GotoItem);
    m_goto->setEnabled(m_fields.GotoEnabled());
    m_examples->setChecked(m_fields.Examples);
    m_adaptive->setChecked(m_fields.Adaptive);
    m_instruction->setChecked(m_fields.Instruction);
    ApplyInstructionState();
    m_updating = false;
}

// Shows or enables the controls that depend on other fields; PrepareLessonLists calls it by itself
// after changing just the area. Hiding m_flow also hides the levels and the goto list inside it.
void tEditTutorLevel::ApplyInstructionState()
{
    const bool counts = m_fields.CountsVisible();
    for (QWidget* widget : std::initializer_list<QWidget*>{m_questionsLabel, m_questions, m_supplementalLabel,
                                                          m_supplemental, m_flow})
        widget->setVisible(counts);
    m_adaptive->setVisible(m_fields.AdaptiveVisible());
    m_examples->setEnabled(m_fields.ExamplesEnabled());
}

// Title, levels, instruction mark and area are left out, since they reach m_fields in other ways.
// Hints are cut to kHintChars, and a goto list without a selection counts as item 0.
void tEditTutorLevel::ReadControls()
{
    m_fields.Hints = CourseDialogs::CutToChars(m_hints->toPlainText().toStdString(), tLessonPropertyFields::kHintChars);
    m_fields.SetQuestions(m_questions->value());
    m_fields.SetSupplemental(m_supplemental->value());
    m_fields.Examples = m_examples->isChecked();
    m_fields.Adaptive = m_adaptive->isChecked();
    m_fields.GotoItem = std::max(0, m_goto->currentIndex());
}

void tEditTutorLevel::StoreLesson(tTutorLesson& lesson)
{
    ReadControls();
    m_fields.Store(lesson);
}

bool tEditTutorLevel::InsertAfter() const { return m_after->isChecked(); }

bool tEditTutorLevel::CopyFromFile() const { return m_copyFile->isChecked(); }

int tEditTutorLevel::InsertModule() const { return m_module->currentIndex(); }

int tEditTutorLevel::RelativeLesson() const { return m_relative->isEnabled() ? m_relative->currentIndex() : -1; }

int tEditTutorLevel::CopyFromItem() const { return m_copyFromLesson->isChecked() ? m_copyLesson->currentIndex() : -1; }

// Item 0 is the no-lesson entry, and -1 means a file is the source or nothing is selected; both
// give null.
const tTutorLesson* tEditTutorLevel::CopyFromLesson() const
{
    const int item = CopyFromItem();
    return item > 0 && item < static_cast<int>(m_copyLessons.size()) ? m_copyLessons[static_cast<std::size_t>(item)]
                                                                      : nullptr;
}

std::string tEditTutorLevel::SetupFileName() const { return m_file->text().toStdString(); }

int tEditTutorLevel::GetSelectedArea() const { return m_area->currentIndex() < 0 ? 0 : m_area->currentData().toInt(); }

// The reverse of GetSelectedArea: 0 deselects, and so does a number not in the list, for which
// findData gives -1.
void tEditTutorLevel::SelectAreaItem(int area)
{
    m_area->setCurrentIndex(area == 0 ? -1 : m_area->findData(area));
}

bool tEditTutorLevel::ShowLessonDialog()
{
    m_pages->setCurrentIndex(0);
    return exec() == QDialog::Accepted;
}

// Checks an OK before closing; a failed check brings up the page concerned and returns without
// QDialog::done, so the dialog stays open. Rejecting skips the checks.
void tEditTutorLevel::done(int result)
{
    if (result == QDialog::Accepted) {
        using LessonProperties::tOkCheck;
        switch (LessonProperties::CheckOk(m_newLesson, m_copyFile->isChecked(), m_file->text().toStdString(),
                                          m_newLesson ? GetSelectedArea() : m_fields.Area)) {
        case tOkCheck::MissingSetupFile:
            m_pages->setCurrentIndex(1);
            DialogHelpers::ShowAppMessageBox(LangText(kTxtMissingFile), "", DialogHelpers::mbOk);
            return;
        case tOkCheck::NoArea:
            // The page has to be in front before its combo box can take the focus and drop down
            // its list.
            m_pages->setCurrentIndex(0);
            m_area->setFocus();
            m_area->showPopup();
            return;
        case tOkCheck::Close:
            break;
        }
        // A file named by hand is read now, as Browse reads a chosen one.
        if (m_newLesson && m_copyFile->isChecked() && m_file->text().toStdString() != m_loadedFile) {
            if (m_fileSetups->LoadFromFile(m_file->text().toStdString(), true))
                m_loadedFile = m_file->text().toStdString();
        }
    }
    QDialog::done(result);
}

bool tEditTutorLevel::eventFilter(QObject* watched, QEvent* event)
{
    // Enter confirms the dialog everywhere except in the hints, where it makes a new line.
    if (watched == m_hints && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->matches(QKeySequence::SelectAll)) {
            m_hints->selectAll();
            // Returning true ends the event here, so the text box does not handle the key a second
            // time.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
