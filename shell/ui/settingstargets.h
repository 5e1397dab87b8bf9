#pragma once

// What applying and saving the program settings reaches on the Qt side:
// the print actions, the user's SoundFonts, the language loader, the display
// font, and the user whose record is in use. Installed while it lives.
// Main thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/programsettings.h"
#include "exercises/programsettings_apply.h"

class QFont;
class QWidget;
class tTalMainCommon;

class tQtSettingsTargets final : public ISettingsTargets {
public:
    // The background of the program's windows (blue, green, red from the top byte down).
    static constexpr std::uint32_t kFormsColor = 0x8E7362;

    explicit tQtSettingsTargets(tTalMainCommon& common);
    ~tQtSettingsTargets() override;
    tQtSettingsTargets(const tQtSettingsTargets&) = delete;
    tQtSettingsTargets& operator=(const tQtSettingsTargets&) = delete;

    void SetPrintVisible(bool visible) override;
    bool LoadSoundFont(int slot, const std::string& file, bool enabled, int volume) override;
    void LoadLanguageFile(const std::string& file) override;
    void ApplyMainFont(const std::string& name, int size, int style) override;
    bool ImportBuiltInSongs(const std::string& database, std::string& error) override;
    void ApplyInstrumentProfiles() override;
    void ApplyTipButtonSetting() override;
    void ApplyWindowSettings() override;
    bool ScreenSize(int& width, int& height) const override;
    void ApplyToolbarLock(bool locked) override;
    void SetGuitarImageSet(int set) override;
    void SetMidiRemoteChecked(bool on) override;
    bool MainWindowPlacement(tWindowRect& bounds) const override;
    void OfferTip(int tip) override;
    std::uint32_t CurrentUserId() const override;
    double TotalExerciseTimeDays() const override;
    void SetInstrumentOptions(int insertTimeMs, bool oneNoteInput) override;
    // The results window and the student overview are modal and read the
    // shared tables each time they fill their grids: the tables are all they need.
    void ApplyColumnSettings() override {}
    // The settings dialog: made for each showing on a copy of the record,
    // which becomes the record only when the kernel stores after OK, so it is
    // never reopened. To the kernel it exists from the first showing on, so a
    // menu that keeps the page opens the page it was closed on.
    bool SettingsDialogExists() const override { return m_created; }
    void SetSettingsReopen() override {}
    bool CreateSettingsDialog() override
    {
        m_created = true;
        return true;
    }
    void SelectSettingsPage(int page) override { m_page = page; }
    // The entries of the dialog's transposing-instrument list.
    void SetTranspositionList(const std::vector<std::string>& entries) override { m_transpositions = entries; }
    // Takes the copy of the record that the dialog edits.
    void LoadSettingsIntoDialog() override;
    bool ShowSettingsDialog() override;
    void StoreSettingsFromDialog() override;

    void SetParentWindow(QWidget* parent) { m_parent = parent; }
    // The last showing ended with OK.
    bool Accepted() const { return m_accepted; }

    // The main window's part of applying the profiles, once its menus exist.
    std::function<void()> OnApplyInstrumentProfiles;
    std::function<void()> OnApplyWindowSettings;

private:
    tTalMainCommon& m_common;
    QWidget* m_parent = nullptr;
    int m_page = -1;
    bool m_created = false;
    bool m_accepted = false;
    std::unique_ptr<tProgramSettingsRec> m_edited;
    std::vector<std::string> m_transpositions;
};

// Every window takes the display font; the labels that keep their own sizes
// take its family.
void ApplyDisplaySettings(const QFont& font);
