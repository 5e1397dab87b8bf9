#pragma once

// The window of the course and setup file chooser: paints a tCXfileChooser
// and passes every click to it. One window per chooser use.

#include <QDialog>

#include "setup/filechooser.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolBar;
class QTreeWidget;

class TFileChooserForm final : public QDialog, public IFileChooserForm {
    Q_OBJECT
public:
    TFileChooserForm(tCXfileChooser& chooser, QWidget* parent);
    ~TFileChooserForm() override;

    int ShowModal() override;
    void EndModal(int modalResult) override;
    void StateChanged() override;
    bool EditHasFocus() const override;
    std::string ShortenPath(const std::string& folder) const override;

    // The list as shown (captions of column 0), for tests and screenshots.
    QTreeWidget* List() const { return m_list; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void reject() override;

private:
    void BuildControls();
    void ApplyTexts();
    void ApplyLayout();
    void FillList();
    void FillSelector();
    void PlaceOnScreen();
    void OnSelectionChanged();

    tCXfileChooser& m_chooser;
    QLabel* m_goTo;
    QComboBox* m_folders;
    QToolBar* m_toolBar;
    QAction* m_info;
    QTreeWidget* m_list;
    QLabel* m_fileNameLabel;
    QLineEdit* m_fileName;
    QLabel* m_path;
    QPushButton* m_browse;
    QPushButton* m_help;
    QPushButton* m_cancel;
    QPushButton* m_ok;
    int m_shownListVersion = -1;
    bool m_syncing = false;   // the window is copying state into its controls
    bool m_columnsApplied = false;
};

// Makes every chooser routine show this window, parented to the active window.
void InstallFileChooserForms();
