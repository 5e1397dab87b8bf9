/*
 * Writes translated texts into the running Qt widgets and reads them back. A call names a form and
 * a component by string; the pair is resolved to a live QObject on each call, and casts on that
 * object pick the Qt property that fits its kind. A second class passes exercise texts to the
 * kernel and writes others straight into windows that exist at that moment. The last class owns
 * one of each, joins them in an assigner and keeps that installed as the language target during
 * its own lifetime.
 */
#include "shell/ui/qtlangforms.h"

#include "exercises/kernel.h"
#include "instruments/ui/framedinstrument.h"
#include "shell/ui/menudialog.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolBar>
#include <QWidget>

#include <vector>

namespace {

// A view need not end in a zero byte, so its length goes along.
QString Q(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }
QString Q(const std::string& text) { return QString::fromStdString(text); }

// A page of a tab widget sits in the tab widget's stack.
QTabWidget* TabOf(QWidget* page, int& index)
{
    // QTabWidget keeps its pages in an inner QStackedWidget, so the tab widget is the page's
    // grandparent. Any other parentage leaves index at -1 and gives null.
    auto* stack = qobject_cast<QStackedWidget*>(page->parentWidget());
    auto* tabs = stack ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr;
    index = tabs ? tabs->indexOf(page) : -1;
    return index >= 0 ? tabs : nullptr;
}

// An action without a submenu gives null just as an unrelated object does, so callers go on to
// their other casts.
QMenu* MenuOf(QObject* object)
{
    if (auto* menu = qobject_cast<QMenu*>(object))
        return menu;
    if (auto* action = qobject_cast<QAction*>(object))
        return action->menu();
    return nullptr;
}

// The buttons of a radio group, in the order they were made.
std::vector<QAbstractButton*> RadioButtons(QObject* object)
{
    // Stays empty for anything but a group box, null included, which is how ItemCount arrives at 0
    // for objects without items. Only direct children count, so buttons in a nested box do not
    // shift the indexes.
    std::vector<QAbstractButton*> buttons;
    if (qobject_cast<QGroupBox*>(object) != nullptr)
        for (QRadioButton* button : object->findChildren<QRadioButton*>(QString(), Qt::FindDirectChildrenOnly))
            buttons.push_back(button);
    return buttons;
}

}  // namespace

tQtLangForms::tQtLangForms(std::initializer_list<std::string_view> topLevelForms)
{
    for (std::string_view form : topLevelForms)
        m_topLevelForms.emplace_back(form);
}

void tQtLangForms::Register(std::string_view form, QObject* widget)
{
    // The map holds QPointers: a widget destroyed without being removed here reads as null later
    // instead of dangling. Registering a name again replaces its widget.
    if (widget == nullptr)
        m_forms.erase(std::string(form));
    else
        m_forms[std::string(form)] = widget;
}

QObject* tQtLangForms::Form(std::string_view form) const
{
    // A live registration wins over the search among the top-level widgets below.
    const auto found = m_forms.find(form);
    if (found != m_forms.end() && !found->second.isNull())
        return found->second.data();
    // Searched anew on each call, so a form made later is found without registration. The size
    // check keeps a one-character name from becoming an empty string, which would match any widget
    // without an object name.
    for (const std::string& name : m_topLevelForms)
        if (name == form && name.size() > 1)
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (widget->objectName() == Q(std::string_view(name).substr(1)))
                    return widget;
    return nullptr;
}

QObject* tQtLangForms::Object(std::string_view form, std::string_view object) const
{
    // An empty object name means the form itself.
    QObject* owner = Form(form);
    if (owner == nullptr || object.empty())
        return owner;
    const QString name = Q(object);
    if (auto* action = owner->findChild<QAction*>(name))
        return action;
    if (QObject* child = owner->findChild<QObject*>(name))
        return child;
    // The home screen's page lives in the main window while no exercise runs.
    if (auto* home = qobject_cast<tMenuDialog*>(owner); home != nullptr && home->Panel1() != nullptr)
        return home->Panel1()->findChild<QObject*>(name);
    return nullptr;
}

bool tQtLangForms::FormExists(std::string_view form) const { return Form(form) != nullptr; }

bool tQtLangForms::HasObject(std::string_view form, std::string_view object) const
{
    return Object(form, object) != nullptr;
}

void tQtLangForms::SetCaption(std::string_view form, std::string_view object, const std::string& text)
{
    QObject* target = Object(form, object);
    const QString caption = Q(text);
    // The order of the casts matters: menus, buttons, labels and group boxes are QWidgets too, and
    // would get a window title if that case came first. A null target fails every cast, so an
    // unknown name changes nothing.
    if (auto* action = qobject_cast<QAction*>(target)) {
        action->setText(caption);
    } else if (auto* menu = qobject_cast<QMenu*>(target)) {
        menu->setTitle(caption);
    } else if (auto* button = qobject_cast<QAbstractButton*>(target)) {
        button->setText(caption);
    } else if (auto* label = qobject_cast<QLabel*>(target)) {
        label->setText(caption);
    } else if (auto* group = qobject_cast<QGroupBox*>(target)) {
        group->setTitle(caption);
    } else if (auto* widget = qobject_cast<QWidget*>(target)) {
        // A tab page shows its caption on the tab, not on itself: for the third page TabOf sets
        // index to 2 and the text goes to tab 2.
        int index = -1;
        if (QTabWidget* tabs = TabOf(widget, index))
            tabs->setTabText(index, caption);
        else
            widget->setWindowTitle(caption);
    }
}

// Casts in the same order as SetCaption, so a text is read from the property it was written to. An
// unknown object gives an empty string.
std::string tQtLangForms::Caption(std::string_view form, std::string_view object) const
{
    QObject* target = Object(form, object);
    if (auto* action = qobject_cast<QAction*>(target))
        return action->text().toStdString();
    if (auto* menu = qobject_cast<QMenu*>(target))
        return menu->title().toStdString();
    if (auto* button = qobject_cast<QAbstractButton*>(target))
        return button->text().toStdString();
    if (auto* label = qobject_cast<QLabel*>(target))
        return label->text().toStdString();
    if (auto* group = qobject_cast<QGroupBox*>(target))
        return group->title().toStdString();
    if (auto* widget = qobject_cast<QWidget*>(target)) {
        int index = -1;
        if (QTabWidget* tabs = TabOf(widget, index))
            return tabs->tabText(index).toStdString();
        return widget->windowTitle().toStdString();
    }
    return {};
}

void tQtLangForms::SetHint(std::string_view form, std::string_view object, const std::string& text)
{
    QObject* target = Object(form, object);
    if (auto* action = qobject_cast<QAction*>(target)) {
        // Hint reads the status tip back, so the two have to be set together.
        action->setToolTip(Q(text));
        action->setStatusTip(Q(text));
    } else if (auto* widget = qobject_cast<QWidget*>(target)) {
        widget->setToolTip(Q(text));
    }
}

std::string tQtLangForms::Hint(std::string_view form, std::string_view object) const
{
    QObject* target = Object(form, object);
    if (auto* action = qobject_cast<QAction*>(target))
        return action->statusTip().toStdString();   // toolTip() falls back to the caption
    if (auto* widget = qobject_cast<QWidget*>(target))
        return widget->toolTip().toStdString();
    return {};
}

int tQtLangForms::ItemCount(std::string_view form, std::string_view object) const
{
    QObject* target = Object(form, object);
    // SetItemText and ItemText test the kinds in this same order and rely on this count for their
    // bounds, so a new kind has to be added in all three. Separators in a menu are actions too and
    // take up an index.
    if (QMenu* menu = MenuOf(target))
        return static_cast<int>(menu->actions().size());
    if (auto* combo = qobject_cast<QComboBox*>(target))
        return combo->count();
    if (auto* list = qobject_cast<QListWidget*>(target))
        return list->count();
    return static_cast<int>(RadioButtons(target).size());
}

void tQtLangForms::SetItemText(std::string_view form, std::string_view object, int index, const std::string& text)
{
    // Everything below indexes without further tests. With 3 items, 0 to 2 pass; a missing form or
    // object counts 0 items, so each index is turned away.
    if (index < 0 || index >= ItemCount(form, object))
        return;
    QObject* target = Object(form, object);
    const QString caption = Q(text);
    if (QMenu* menu = MenuOf(target))
        menu->actions().at(index)->setText(caption);
    else if (auto* combo = qobject_cast<QComboBox*>(target))
        combo->setItemText(index, caption);
    else if (auto* list = qobject_cast<QListWidget*>(target))
        list->item(index)->setText(caption);
    else
        RadioButtons(target).at(static_cast<std::size_t>(index))->setText(caption);
}

std::string tQtLangForms::ItemText(std::string_view form, std::string_view object, int index) const
{
    if (index < 0 || index >= ItemCount(form, object))
        return {};
    QObject* target = Object(form, object);
    if (QMenu* menu = MenuOf(target))
        return menu->actions().at(index)->text().toStdString();
    if (auto* combo = qobject_cast<QComboBox*>(target))
        return combo->itemText(index).toStdString();
    if (auto* list = qobject_cast<QListWidget*>(target))
        return list->item(index)->text().toStdString();
    return RadioButtons(target).at(static_cast<std::size_t>(index))->text().toStdString();
}

int tQtLangForms::ItemTag(std::string_view form, std::string_view object, int index) const
{
    // Only menu items have a tag, the integer in their action's data. Data that is unset or not a
    // number also gives 0, so a caller can't tell that from a tag of 0.
    QMenu* menu = MenuOf(Object(form, object));
    if (menu == nullptr || index < 0 || index >= menu->actions().size())
        return 0;
    return menu->actions().at(index)->data().toInt();
}

int tQtLangForms::TextWidth(std::string_view form, std::string_view object, const std::string& text) const
{
    QObject* target = Object(form, object);
    QWidget* widget = qobject_cast<QWidget*>(target);
    // An action has no font of its own, so the tool bar button that shows it supplies one. With
    // several tool bars the last one decides; with none, the application font is used.
    if (auto* action = qobject_cast<QAction*>(target))
        for (QObject* user : action->associatedObjects())
            if (auto* bar = qobject_cast<QToolBar*>(user))
                widget = bar->widgetForAction(action);
    const QFontMetrics metrics(widget ? widget->font() : QApplication::font());
    return metrics.horizontalAdvance(Q(text));
}

void tQtLangForms::SetWidth(std::string_view form, std::string_view object, int width)
{
    QObject* target = Object(form, object);
    if (auto* action = qobject_cast<QAction*>(target)) {
        // The width goes to the action's button on each tool bar that shows it. A fixed width sets
        // both minimum and maximum, so the layout no longer resizes the button.
        for (QObject* user : action->associatedObjects())
            if (auto* bar = qobject_cast<QToolBar*>(user))
                if (QWidget* button = bar->widgetForAction(action))
                    button->setFixedWidth(width);
    } else if (auto* widget = qobject_cast<QWidget*>(target)) {
        widget->setFixedWidth(width);
    }
}

Language::tKernelLanguageHost* tProgramLanguageHost::Kernel()
{
    if (TalKernel == nullptr)
        return nullptr;
    // The host is bound to one kernel, so it is rebuilt when TalKernel points to a different one.
    // A rebuild destroys the previous host: fetch it through here each time and don't keep the
    // pointer.
    if (m_kernel != TalKernel || !m_kernelHost) {
        m_kernelHost = std::make_unique<Language::tKernelLanguageHost>(*TalKernel);
        m_kernel = TalKernel;
    }
    return m_kernelHost.get();
}

void tProgramLanguageHost::RebuildInfoBoard()
{
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* home = qobject_cast<tMenuDialog*>(top)) {
            home->InfoBoardLines.clear();
            // page refers to the loaded table itself, while entries is a copy. What the call
            // leaves in the copy is written back, so the shared texts change with it.
            auto& page = Language::ShellTexts().TxtTable5210;
            std::vector<std::string> entries(page.begin(), page.end());
            home->BuildInfoBoardLines(entries);
            for (std::size_t i = 0; i < page.size(); ++i)
                page[i] = entries[i];   // each text is taken once
            home->FormResize();        // the labels take their new texts' sizes
        }
}

bool tProgramLanguageHost::TeacherFormsCreated() const { return TalKernel != nullptr && TalKernel->TeacherFormsCreated; }

// The settings dialog and the configuration wizard read these texts by number
// when they open: they are kept from every load.
bool tProgramLanguageHost::SettingsFormCreated() const { return true; }

void tProgramLanguageHost::SetExerciseText(int exercise, Language::tExerciseTextKind kind, int index,
                                           const std::string& text)
{
    // Without a kernel the text is dropped, not queued.
    if (Language::tKernelLanguageHost* host = Kernel())
        host->SetExerciseText(exercise, kind, index, text);
}

void tProgramLanguageHost::SetAnswerInstrumentName(std::string_view instrument, const std::string& text)
{
    // The exercise page moves between the common form and the main window.
    const QString name = QString::fromUtf8(instrument.data(), static_cast<int>(instrument.size()));
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->objectName() == QLatin1String("TalMainCommon") || top->objectName() == QLatin1String("CantorixMain"))
            if (QWidget* page = top->findChild<QWidget*>("Panel1"))
                if (auto* widget = page->findChild<tFramedInstrumentWidget*>(name)) {
                    widget->Control().PromptText = text;
                    widget->update();
                }
}

void tProgramLanguageHost::SetExerciseActionTexts(int exercise, const std::string& caption, const std::string& hint)
{
    // The setup window names its actions as the main window does; the user list by number.
    static const char* const kSetupActions[] = {
        "Action_Ex1_ChordID",    "Action_Ex2_IntvID",     "Action_Ex3_IntvComp",      "Action_Ex4_RhythmImit",
        "Action_Ex5_RhythmRead", "Action_Ex6_RhythmCorr", "Action_Ex7_ChordINV",      "Action_Ex8_Scales",
        "Action_Ex9_MelodyDict", "Action_Ex10_ChordProg", "Action_Ex11_RhythmNotate", "Action_Ex12_IntvSing",
        "Action_Ex13_MeloRead",  "Action_Ex14_MeloImit"};
    // Exercises count from 1 and the table from 0: exercise 14 takes entry 13, the last one.
    if (exercise < 1 || exercise > 14)
        return;
    // Exercise 1 gives "Action_Ex1_ChordID" and "Action_Ex1". Names are matched whole, so the
    // short one doesn't also hit "Action_Ex10".
    const QString names[] = {QString::fromLatin1(kSetupActions[exercise - 1]), QString("Action_Ex%1").arg(exercise)};
    for (QWidget* top : QApplication::topLevelWidgets()) {
        const QString form = top->objectName();
        if (form != QLatin1String("tExSetupParentForm") && form != QLatin1String("tUserListParentForm"))
            continue;
        for (const QString& name : names)
            for (QAction* action : top->findChildren<QAction*>(name)) {
                action->setText(QString::fromStdString(caption));
                action->setToolTip(QString::fromStdString(hint));
            }
    }
}

tQtLanguageTargets::tQtLanguageTargets()
    : m_forms({"tCantorixMain", "tTalMainCommon", "tMenuDialog"}), m_assigner(m_forms, m_host)
{
    // Installed only now, when m_assigner is complete. It is built from m_forms and m_host, so
    // both must stay declared before it.
    Language::InstallLanguageTargets(&m_assigner);
}

tQtLanguageTargets::~tQtLanguageTargets()
{
    // m_assigner is destroyed right after this body, so the installed pointer has to go first. An
    // assigner installed by someone else since then stays.
    if (Language::InstalledLanguageTargets() == &m_assigner)
        Language::InstallLanguageTargets(nullptr);
}
