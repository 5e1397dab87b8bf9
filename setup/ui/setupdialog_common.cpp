/*
 * Provides the texts, button row and hooks that setup dialogs share, and runs five editors as
 * modal dialogs. Each Edit method follows one path: Ensure makes the form on first use and keeps
 * it, Prepare loads the caller's values, RunModal shows it, and the values are written back on
 * acceptance. A result of false means that the form could not be made or was not accepted, and the
 * caller's data is then unchanged. Hooks holds functions that the program may set; each is tested
 * before use, so an unset one is simply passed over.
 */
#include "setup/ui/setupdialog_common.h"

#include <exception>

#include <QApplication>
#include <QBoxLayout>
#include <QCursor>
#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>

#include "core/dialoghelpers.h"
#include "core/ui/langqtext.h"
#include "platform/langtexts.h"
#include "setup/permissions.h"
#include "setup/ui/chordprogeditform.h"
#include "setup/ui/permissionsform.h"
#include "setup/ui/pitchrangeform.h"
#include "setup/ui/rootkeysform.h"
#include "setup/ui/structureeditform.h"

namespace SetupDialogUi {

QString Text(int id) { return LangQText(id); }
QString Colon(int id) { return Text(id) + ":"; }

// Adds Help on the left and Cancel and Ok on the right. Ok and Cancel end the dialog with the
// accept and reject codes that the Edit methods test for. The dialog owns the buttons, so the
// returned pointers are valid as long as it lives.
tButtonRow AddButtonRow(QDialog& dialog, QBoxLayout& layout, int helpTopic, int okId, int cancelId, int helpId)
{
    auto* row = new QHBoxLayout;
    tButtonRow buttons;
    buttons.Help = new QPushButton(Text(helpId), &dialog);
    buttons.Help->setObjectName("Button_Help");
    buttons.Cancel = new QPushButton(Text(cancelId), &dialog);
    buttons.Cancel->setObjectName("Button_Cancel");
    buttons.Ok = new QPushButton(Text(okId), &dialog);
    buttons.Ok->setObjectName("Button_Ok");
    buttons.Ok->setDefault(true);
    row->addWidget(buttons.Help);
    row->addStretch(1);
    row->addWidget(buttons.Cancel);
    row->addWidget(buttons.Ok);
    layout.addLayout(row);
    QObject::connect(buttons.Ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    QObject::connect(buttons.Cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    // The topic is captured by value because the handler outlives this call. The hook is looked up
    // at the click, so it may be set after the dialog was built; help leaves the dialog open.
    QObject::connect(buttons.Help, &QPushButton::clicked, &dialog, [helpTopic] {
        if (Hooks().ShowHelpTopic)
            Hooks().ShowHelpTopic(helpTopic);
    });
    return buttons;
}

// One shared set for the whole program, created on first use and returned by reference so that
// callers can fill it in.
tHooks& Hooks()
{
    static tHooks hooks;
    return hooks;
}

}  // namespace SetupDialogUi

namespace {

// Menus that name nothing, until the main window hands its own in.
class tNoMenus : public ExSetupPermissions::IPermissionMenus {
public:
    std::string Caption(std::string_view) const override { return {}; }
    std::vector<std::string> ItemCaptions(std::string_view) const override { return {}; }
    std::vector<int> ItemTags(std::string_view) const override { return {}; }
};

// A Run hook replaces the normal modal loop and must return a QDialog result code, since callers
// compare it with Accepted.
int RunModal(QDialog& dialog)
{
    if (SetupDialogUi::Hooks().Run)
        return SetupDialogUi::Hooks().Run(dialog);
    return dialog.exec();
}

// Makes the form on first use; a failure shows the box that names it.
template <typename Form, typename Make>
Form* Ensure(std::unique_ptr<Form>& form, const char* failureCaption, Make make)
{
    if (form)
        return form.get();
    // Building a form may take a moment, so the wait cursor is shown. Qt stacks override cursors,
    // which is why success and failure each restore it once.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        // If make throws, form stays empty and the next call tries again.
        form = make();
    } catch (const std::exception& e) {
        // Restored before the message box, which would otherwise wait for the user under a busy
        // cursor.
        QApplication::restoreOverrideCursor();
        DialogHelpers::ShowInfoMessage(failureCaption, e.what());
        return nullptr;
    }
    QApplication::restoreOverrideCursor();
    return form.get();
}

// Hands the note-entry actions back however the run ends.
class tNoteEntryReturn {
public:
    ~tNoteEntryReturn()
    {
        if (SetupDialogUi::Hooks().ReturnNoteEntryActions)
            SetupDialogUi::Hooks().ReturnNoteEntryActions();
    }
};

}  // namespace

tQtSetupDialogs::tQtSetupDialogs() = default;
// Defined here because destroying the owned forms needs their complete types, which this file
// includes.
tQtSetupDialogs::~tQtSetupDialogs() = default;

// low and high carry the range in and out; they are assigned together, after acceptance.
bool tQtSetupDialogs::EditPitchRange(std::uint8_t& low, std::uint8_t& high, const std::string& caption, int kind,
                                     int minSpan)
{
    TPitchRangeForm* form = Ensure(m_pitchRange, "error initializing Pitch range form",
                                   [] { return std::make_unique<TPitchRangeForm>(); });
    if (!form)
        return false;
    form->Prepare(low, high, caption, kind, minSpan);
    if (RunModal(*form) != QDialog::Accepted)
        return false;
    low = static_cast<std::uint8_t>(form->State().Low());
    high = static_cast<std::uint8_t>(form->State().High());
    return true;
}

bool tQtSetupDialogs::EditPermissions(tWindowOptionBlock& block, std::uint32_t forcedOn, std::uint32_t disabled,
                                      std::uint32_t extra, std::uint16_t capabilities)
{
    tExPermissionForm* form = Ensure(m_permissions, "error initializing Permission editor form", [] {
        // Static, so that it outlives any form that keeps the reference.
        static const tNoMenus noMenus;
        // Read when the form is first made. Menus handed in later do not reach a form that already
        // exists, so the hook has to be set before the first call.
        const ExSetupPermissions::IPermissionMenus* menus = SetupDialogUi::Hooks().Menus;
        return std::make_unique<tExPermissionForm>(menus ? *menus : noMenus);
    });
    if (!form)
        return false;
    form->Prepare(block, {forcedOn, disabled, extra}, capabilities);
    if (RunModal(*form) != QDialog::Accepted)
        return false;
    block = form->Result();
    return true;
}

// The form edits its own model, and the block is replaced as a whole on acceptance.
bool tQtSetupDialogs::EditKeysAndRoots(tRootKeyBlock& block, int exercise, bool keysEnabled, bool rootTonesEnabled,
                                       bool rootMovementShown)
{
    tRootsNkeysForm* form = Ensure(m_rootsNkeys, "error initializing Keys and roots form",
                                   [] { return std::make_unique<tRootsNkeysForm>(); });
    if (!form)
        return false;
    form->Prepare(block, exercise, keysEnabled, rootTonesEnabled, rootMovementShown);
    if (RunModal(*form) != QDialog::Accepted)
        return false;
    block = form->Result();
    return true;
}

bool tQtSetupDialogs::EditProgression(tChordDefinition& definition)
{
    tAkkProgEdit* form = Ensure(m_akkProg, "error initializing Chord progression form",
                                [] { return std::make_unique<tAkkProgEdit>(); });
    if (!form)
        return false;
    form->Prepare(definition);
    if (RunModal(*form) != QDialog::Accepted)
        return false;
    // Result receives the old definition as its input, and the assignment takes place after it has
    // returned.
    definition = form->Result(definition);
    return true;
}

// scaleMode is optional and works both ways: when given, it sets the form's mode before Prepare
// and receives the final mode on acceptance. With nullptr the mode is neither set nor reported.
bool tQtSetupDialogs::EditStructure(tChordDefinition& definition, int kind, int inputKind, const tPlayType& playType,
                                    bool nameEditable, const tToneDefinitionList* chords, int* scaleMode)
{
    tChordEdit* form = Ensure(m_chordEdit, "error initializing Chord edit form",
                              [] { return std::make_unique<tChordEdit>(); });
    if (!form)
        return false;
    // Declared after the form check and before Prepare: a form that could not be made hands
    // nothing back, while acceptance, cancelling and an exception all do so when this object goes
    // out of scope. On acceptance the results have been read by then.
    const tNoteEntryReturn giveBack;
    if (scaleMode)
        form->SetScaleMode(*scaleMode);
    form->Prepare(definition, kind, inputKind, playType, nameEditable, chords);
    if (RunModal(*form) != QDialog::Accepted)
        return false;
    definition = form->Result(definition);
    if (scaleMode)
        *scaleMode = form->ScaleMode();
    return true;
}
