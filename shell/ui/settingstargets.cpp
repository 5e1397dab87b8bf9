/*
 * Carries the program settings out to the Qt windows, the instruments and the SoundFonts, and runs
 * the settings dialog. The dialog works on a copy of ProgramSettingsRec: LoadSettingsIntoDialog
 * takes it, ShowSettingsDialog has it edited, and StoreSettingsFromDialog writes it back and drops
 * it. Many widgets are found by object name, and a missing one is passed over. ApplyMainFont
 * changes the main window first and then spreads the resulting font through ApplyDisplaySettings.
 */
#include "shell/ui/settingstargets.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFont>
#include <QGuiApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QPalette>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <algorithm>

#include "audio/midiout.h"
#include "audio/soundfont.h"
#include "core/datafolder.h"
#include "courses/songdb.h"
#include "core/programsettings.h"
#include "core/userstore.h"
#include "exercises/exbase.h"
#include "shell/builtinsongs.h"
#include "exercises/kernel.h"
#include "exercises/ui/formhelpers.h"
#include "music/profiles.h"
#include "setup/ui/programsettingsform.h"
#include "shell/kernelanswerhost.h"
#include "shell/langloader.h"
#include "shell/tips.h"
#include "shell/ui/answerinstruments.h"
#include "shell/ui/menudialog.h"
#include "shell/ui/talmaincommon.h"

namespace {

// Starts from the widget's own font and replaces the family, so point size and style survive
// unless the flags ask for them too. A null widget is accepted, which lets callers pass the result
// of Named straight in.
void TakeFamily(QWidget* widget, const QFont& font, bool size, bool style)
{
    if (widget == nullptr)
        return;
    QFont own = widget->font();
    own.setFamily(font.family());
    if (size)
        own.setPointSizeF(font.pointSizeF());
    if (style) {
        own.setBold(font.bold());
        own.setItalic(font.italic());
        own.setUnderline(font.underline());
        own.setStrikeOut(font.strikeOut());
    }
    widget->setFont(own);
}

// Checks each top-level window and then its descendants; the first match wins, so object names
// used here must be unique across the windows. Returns null when nothing matches.
QWidget* Named(const char* name)
{
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->objectName() == QLatin1String(name))
            return top;
        if (auto* child = top->findChild<QWidget*>(QLatin1String(name)))
            return child;
    }
    return nullptr;
}

}  // namespace

tQtSettingsTargets::tQtSettingsTargets(tTalMainCommon& common) : m_common(common)
{
    KernelSettings::SetTargets(this);
}

tQtSettingsTargets::~tQtSettingsTargets()
{
    if (&KernelSettings::Targets() == this)
        KernelSettings::SetTargets(nullptr);
}

void tQtSettingsTargets::SetPrintVisible(bool visible)
{
    if (QAction* print = m_common.Action("Action_Print"))
        print->setVisible(visible);
}

bool tQtSettingsTargets::LoadSoundFont(int, const std::string& file, bool enabled, int volume)
{
    tSoundFonts* fonts = SoundFonts();
    if (fonts == nullptr || !fonts->IsLoaded())
        return false;
    // Enabled state and volume are set only after the output has opened; on false neither was
    // applied.
    TSF2MIDIOut* output = fonts->CreateOutput(tMIDIOut::kKindUserSoundFont, file);
    if (output == nullptr || !output->Open())
        return false;
    output->SetEnabled(enabled);
    output->SetVolume(volume);
    return true;
}

void tQtSettingsTargets::LoadLanguageFile(const std::string& file)
{
    (void)Language::LoadLanguageFile(file, Language::kGroupAll);
}

void tQtSettingsTargets::ApplyMainFont(const std::string& name, int size, int style)
{
    QWidget* main = Named("CantorixMain");
    if (main == nullptr)
        return;
    FormHelpers::ApplyMainFont(*main, name, size, style);
    // Reads the font back from the window after the helper has changed it, so the other windows
    // take the font actually in effect, not the raw arguments.
    ApplyDisplaySettings(main->font());
}

bool tQtSettingsTargets::ScreenSize(int& width, int& height) const
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return false;
    // Both values are written even when the size turns out to be zero, so callers may use them
    // only after a true result.
    width = screen->size().width();
    height = screen->size().height();
    return width > 0 && height > 0;
}

void tQtSettingsTargets::ApplyToolbarLock(bool locked)
{
    if (QAction* lock = m_common.Action("Action_View_LockToolb"); lock != nullptr && locked)
        lock->setChecked(true);
}

void tQtSettingsTargets::SetGuitarImageSet(int set) { m_common.AnswerInstruments().SetGuitarImageSet(set); }

void tQtSettingsTargets::SetMidiRemoteChecked(bool on)
{
    if (QAction* remote = m_common.Action("Action_MIDIremote"))
        remote->setChecked(on);
}

bool tQtSettingsTargets::MainWindowPlacement(tWindowRect& bounds) const
{
    const QWidget* main = Named("CantorixMain");
    if (main == nullptr)
        return false;
    // A minimised window keeps the place it comes back to.
    const QRect r = main->isMinimized() ? main->normalGeometry() : main->geometry();
    // Right and bottom are origin plus size, one more than QRect's own right() and bottom(): x 100
    // and width 800 give 900, where r.right() gives 899. The last value is 2 for maximised, 1 for
    // minimised and 0 otherwise; a window that is both reports 2.
    bounds = {r.x(), r.y(), r.x() + r.width(), r.y() + r.height(),
              main->isMaximized() ? 2 : (main->isMinimized() ? 1 : 0)};
    return true;
}

void tQtSettingsTargets::OfferTip(int tip) { (void)Tips::ShowTip(tip, false, false); }

std::uint32_t tQtSettingsTargets::CurrentUserId() const
{
    const tUserFileList* store = UserFileList();
    const tUserInfo* user = store != nullptr ? store->CurrentUser() : nullptr;
    // No store, nobody logged in, or an id of 0 or below all give user 1.
    return user != nullptr && user->userID > 0 ? static_cast<std::uint32_t>(user->userID) : 1u;
}

double tQtSettingsTargets::TotalExerciseTimeDays() const { return TotalExerciseTime(); }

void tQtSettingsTargets::ApplyInstrumentProfiles()
{
    // The callback runs instead of the direct call, not in addition to it.
    if (OnApplyInstrumentProfiles)
        OnApplyInstrumentProfiles();
    else
        m_common.AnswerInstruments().ApplyInstrumentProfiles();
}

bool tQtSettingsTargets::ImportBuiltInSongs(const std::string& database, std::string& error)
{
    tCXSongDatabase* songs = TalKernel != nullptr ? TalKernel->SongDatabase() : nullptr;
    if (songs == nullptr) {
        error = "No song database.";
        return false;
    }
    return BuiltInSongs::ImportCollection(*songs, database, error);
}

bool tQtSettingsTargets::ShowSettingsDialog()
{
    // Cleared first, so that an early return does not leave the answer of an earlier showing in
    // Accepted().
    m_accepted = false;
    tCXProfiles* profiles = ProfilesUnit::Profiles();
    if (profiles == nullptr)
        return false;
    // The dialog's texts come with the language file's settings group.
    std::string used;
    const std::string name = ProgramSettingsRec.Text(kPsLanguageName, kPsLanguageNameHigh);
    (void)Language::LoadLanguageFile(
        Language::ConfiguredLanguageFile(DataAxs::Folders().LanguageDir, name, used), Language::kGroupProgramSettings);
    // A copy that is still held is kept, so a showing can continue from edits that were accepted
    // but not yet stored.
    if (!m_edited)
        LoadSettingsIntoDialog();
    // The dialog is made inside the modal call; its play buttons get their
    // pictures and its transposing list the opener's entries as soon as it runs.
    QTimer::singleShot(0, [entries = m_transpositions] {
        TProgramSettingsForm* form = TProgramSettingsForm::Current();
        if (form == nullptr)
            return;
        FormHelpers::LoadButtonGlyphs(FormHelpers::kGlyphsProgramSettings, form);
        // Stops at the shorter of the two: with 12 rows and 10 entries, the first 10 rows are
        // renamed and the last 2 keep their text.
        if (auto* list = form->findChild<QComboBox*>("ComboBox_TransposingInstrument"))
            for (int i = 0; i < list->count() && i < static_cast<int>(entries.size()); ++i)
                list->setItemText(i, QString::fromStdString(entries[static_cast<std::size_t>(i)]));
    });
    m_accepted = ShowProgramSettings(*profiles, *m_edited, m_page, m_parent);
    if (!m_accepted)
        m_edited.reset();   // cancelled: the next showing starts from the record again
    // A page choice holds for one showing. Back at its initial -1, the next showing has no page
    // chosen unless SelectSettingsPage is called again.
    m_page = -1;
    return m_accepted;
}

// Replaces any copy already held, so edits in it that were not stored are lost.
void tQtSettingsTargets::LoadSettingsIntoDialog() { m_edited = std::make_unique<tProgramSettingsRec>(ProgramSettingsRec); }

void tQtSettingsTargets::SetInstrumentOptions(int insertTimeMs, bool oneNoteInput)
{
    // The insert time goes to both instruments, the one-note option to the MIDI input alone.
    tAnswerInstruments& instruments = m_common.AnswerInstruments();
    instruments.MidiInput().InsertTime = insertTimeMs;
    instruments.MidiInput().OneNoteInput = oneNoteInput;
    instruments.AudioInput().InsertTime = insertTimeMs;
}

void tQtSettingsTargets::StoreSettingsFromDialog()
{
    // Without a copy the record stays as it is. Dropping the copy afterwards makes the next
    // showing start from the record.
    if (m_edited)
        ProgramSettingsRec = *m_edited;
    m_edited.reset();
}

void tQtSettingsTargets::ApplyWindowSettings()
{
    // The program's windows share one background; dialogs keep their own,
    // and the main window's menu bar keeps the system's look, as a menu bar
    // outside the window has.
    FormHelpers::SetFormsColor(kFormsColor);
    if (auto* main = qobject_cast<QMainWindow*>(Named("CantorixMain"))) {
        // A colour set on the bar itself, so that it does not inherit the window's.
        QPalette bar = main->menuBar()->palette();
        // QApplication::palette gives the application's default for this widget class, whereas the
        // bar's own palette may already carry the colour inherited from the window.
        bar.setColor(QPalette::Window, QApplication::palette(main->menuBar()).color(QPalette::Window));
        main->menuBar()->setPalette(bar);
    }
    if (OnApplyWindowSettings)
        OnApplyWindowSettings();
}

void tQtSettingsTargets::ApplyTipButtonSetting()
{
    // SpeedButton_tip carries tip 6, the clap exercises' tip.
    constexpr int kTipButtonTip = 6;
    constexpr std::uint32_t kTipButtonControl = 1u << 2;
    // Tests bit 6 of the mask: 0x40 passes, 0x3F returns here. Returning leaves the Controls words
    // untouched, so a bit set by an earlier call is not taken back.
    if (TalKernel == nullptr || (ProgramSettingsRec.Longword(kPsTipsMask) & (1u << kTipButtonTip)) == 0)
        return;
    // Numbers without an exercise and exercises without the clap option are skipped. The bit,
    // value 4, is OR-ed in so that the other control bits stay.
    for (int n = 1; n <= 14; ++n)
        if (tExerciseBaseClass* exercise = TalKernel->ExerciseList().GetExercise(n); exercise != nullptr && exercise->HasOption(kObMicClaps))
            exercise->WinState().Controls |= kTipButtonControl;
}

void ApplyDisplaySettings(const QFont& font)
{
    // Without a family there is no usable font to hand on, so everything keeps what it has.
    if (font.family().isEmpty())
        return;
    // Qt passes a window's font down to children for the attributes they have not set themselves.
    // Labels with sizes or styles of their own need the separate calls below.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->objectName() != QLatin1String("SplashForm"))
            top->setFont(font);
    if (QWidget* splash = Named("SplashForm")) {
        QFont small = font;
        small.setPointSize(10);
        splash->setFont(small);
    }
    TakeFamily(Named("Label_Score"), font, false, true);
    TakeFamily(Named("Label_ExerciseName"), font, false, false);
    TakeFamily(Named("Label_QuestionXis"), font, false, false);
    TakeFamily(Named("Label_LessonInfo1"), font, true, false);
    // Ends up one point smaller than the display font: 12 points give 11. The floor of 1 keeps the
    // size above zero, which Qt requires.
    if (QWidget* info2 = Named("Label_LessonInfo2")) {
        TakeFamily(info2, font, true, false);
        QFont f = info2->font();
        f.setPointSizeF(std::max(1.0, font.pointSizeF() - 1));
        info2->setFont(f);
    }
    TakeFamily(Named("Label_ScoreValue"), font, true, false);
    TakeFamily(Named("Label_Info"), font, false, true);
    for (const char* name : {"Label_info2", "ButtonA", "ButtonB"})
        TakeFamily(Named(name), font, false, false);
    if (auto* home = qobject_cast<tMenuDialog*>(Named("MenuDialog")))
        home->ApplyFonts(font);
}
