#pragma once

// The Qt side of the setup dialogs: the shared button row and text helpers,
// and tQtSetupDialogs, which creates each dialog on first use, keeps it for
// the run and implements ISetupDialogs over them. Main thread only.

#include <functional>
#include <memory>
#include <string>

#include <QString>

#include "setup/setupdialog_common.h"

class QBoxLayout;
class QDialog;
class QPushButton;
class TPitchRangeForm;
class tExPermissionForm;
class tRootsNkeysForm;
class tAkkProgEdit;
class tChordEdit;
namespace ExSetupPermissions {
class IPermissionMenus;
}

namespace SetupDialogUi {

// Language text id as a QString, as the language load leaves it (94, 550, 1746
// and 5110 already end in "..."); Colon appends ":".
QString Text(int id);
QString Colon(int id);

struct tButtonRow {
    QPushButton* Ok = nullptr;
    QPushButton* Cancel = nullptr;
    QPushButton* Help = nullptr;
};
// Help at the left edge, Cancel and OK at the right (OK rightmost), captions
// by language id; OK accepts, Cancel rejects, Help calls the host's help.
tButtonRow AddButtonRow(QDialog& dialog, QBoxLayout& layout, int helpTopic, int okId = 90, int cancelId = 93,
                        int helpId = 80);

// What the dialogs need of the program around them.
struct tHooks {
    // Runs a prepared dialog modally and returns its result; tests script it.
    std::function<int(QDialog&)> Run;
    std::function<void(int topic)> ShowHelpTopic;
    // Hands the note-entry actions back to the main form (after the structure editor).
    std::function<void()> ReturnNoteEntryActions;
    // Enables MIDI input for a user number (the structure editor takes 16).
    std::function<void(int user)> EnableMidiInput;
    // Captions of the main window's menus that the permissions dialog mirrors.
    const ExSetupPermissions::IPermissionMenus* Menus = nullptr;
};
tHooks& Hooks();

}  // namespace SetupDialogUi

class tQtSetupDialogs : public ISetupDialogs {
public:
    tQtSetupDialogs();
    ~tQtSetupDialogs() override;

    bool EditPitchRange(std::uint8_t& low, std::uint8_t& high, const std::string& caption, int kind,
                        int minSpan) override;
    bool EditPermissions(tWindowOptionBlock& block, std::uint32_t forcedOn, std::uint32_t disabled, std::uint32_t extra,
                         std::uint16_t capabilities) override;
    bool EditKeysAndRoots(tRootKeyBlock& block, int exercise, bool keysEnabled, bool rootTonesEnabled,
                          bool rootMovementShown) override;
    bool EditProgression(tChordDefinition& definition) override;
    bool EditStructure(tChordDefinition& definition, int kind, int inputKind, const tPlayType& playType,
                       bool nameEditable, const tToneDefinitionList* chords, int* scaleMode) override;

    // The forms once created (nullptr before), for tests and screenshots.
    TPitchRangeForm* PitchRangeForm() const { return m_pitchRange.get(); }
    tExPermissionForm* PermissionForm() const { return m_permissions.get(); }
    tRootsNkeysForm* RootsNkeysForm() const { return m_rootsNkeys.get(); }
    tAkkProgEdit* AkkProgEdit() const { return m_akkProg.get(); }
    tChordEdit* ChordEdit() const { return m_chordEdit.get(); }

private:
    std::unique_ptr<TPitchRangeForm> m_pitchRange;
    std::unique_ptr<tExPermissionForm> m_permissions;
    std::unique_ptr<tRootsNkeysForm> m_rootsNkeys;
    std::unique_ptr<tAkkProgEdit> m_akkProg;
    std::unique_ptr<tChordEdit> m_chordEdit;
};
