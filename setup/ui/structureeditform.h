#pragma once

// The chord and scale structure editor: a name or a chord choice with its
// inversions, the scale mode (melody page), a note-entry toolbar and one of
// staff, piano and guitar that share one chord-edit manager and one voice.

#include <memory>

#include <QDialog>

#include "instruments/cursormanagers.h"
#include "music/playorder.h"
#include "setup/structureedit.h"
#include "setup/ui/setupdialog_common.h"

class QAction;
class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QToolBar;
class QToolButton;
class tGuitarWidget;
class tPianoWidget;
class tQtNoteToolbar;
class tStaffWidget;
namespace InstrumentArt {
struct tCommonImageSets;
}

class tChordEdit : public QDialog {
public:
    explicit tChordEdit(QWidget* parent = nullptr);
    ~tChordEdit() override;

    // The steps of a run before the modal part; chords is the list the
    // inversion choice reads.
    void Prepare(const tChordDefinition& definition, int kind, int inputKind, const tPlayType& playType,
                 bool nameEditable, const tToneDefinitionList* chords);
    // The definition as OK leaves it.
    tChordDefinition Result(const tChordDefinition& definition);
    // The melody page's scale mode, 0..6.
    int ScaleMode() const;
    void SetScaleMode(int mode);
    void Play();

    ChrdEdit::tStructureEditModel& Model() { return m_model; }
    tCXChordEditManager& Manager() { return m_manager; }
    QToolBar& Toolbar() const { return *m_toolbar; }

private:
    void ShowInversionChoice();
    void ChordChanged();

    void PlaceInstruments();

    std::unique_ptr<InstrumentArt::tCommonImageSets> m_art;
    ChrdEdit::tStructureEditModel m_model;
    tCXChordEditManager m_manager;
    std::unique_ptr<tQtNoteToolbar> m_noteToolbar;
    tPlayType m_playType{pcHarmonic, 0, 0, 4};
    QLabel* m_nameLabel = nullptr;
    QLineEdit* m_name = nullptr;
    QComboBox* m_chords = nullptr;
    QGroupBox* m_inversions = nullptr;
    QButtonGroup* m_inversionButtons = nullptr;
    QLabel* m_scaleModeLabel = nullptr;
    QComboBox* m_scaleMode = nullptr;
    QLabel* m_instrumentLabel = nullptr;
    QToolButton* m_play = nullptr;
    QToolBar* m_toolbar = nullptr;
    QAction* m_rubber = nullptr;
    QAction* m_whole = nullptr;
    QAction* m_separator = nullptr;
    tStaffWidget* m_staff = nullptr;
    tPianoWidget* m_piano = nullptr;
    tGuitarWidget* m_guitar = nullptr;
};
