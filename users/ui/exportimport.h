#pragma once

// The export and import dialog (tExportImport) over users/exportimport.h.
// Files dropped on it (local-file URLs) go to OpenImportFile.

#include <memory>
#include <string>

#include <QDialog>

#include "users/exportimport.h"

class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace ExpImp {

class tExportImport : public QDialog {
    Q_OBJECT
public:
    explicit tExportImport(QWidget* parent = nullptr);

    // Sets the dialog up for export (toMail checks the mail target) or import;
    // ShowDialog also runs it.
    void Prepare(bool exportMode, bool toMail);
    void ShowDialog(bool exportMode, bool toMail);
    // Writes the user's archive into folder (asked to be made when missing) or
    // attaches it to a mail; archiveName empty = the default name. Tells the
    // outcome; false for a nil user or any failure.
    bool ExportUser(tUserInfo* user, std::uint8_t& parts, const std::string& folder, bool toMail,
                    const std::string& archiveName);
    // The chosen archive: ".cxz" that reads as an export archive enables Import.
    bool OpenImportFile(const std::string& path);
    void ExportClick();
    void ImportClick();
    bool DropHighlighted() const { return m_dropHighlight; }

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void FillUserCombo(QComboBox* combo);
    void SetBusy(bool busy);
    bool TeacherRights() const;
    tUserInfo* SelectedUser() const;

    std::string m_exportFolder;
    std::string m_archive;
    tImportArchive m_data;
    std::unique_ptr<tUserInfo> m_imported;
    bool m_idle = true;
    bool m_dropHighlight = false;

    QTabWidget* m_pages = nullptr;
    QComboBox* m_fromUser = nullptr;
    QRadioButton* m_toFolder = nullptr;
    QRadioButton* m_toMail = nullptr;
    QPushButton* m_export = nullptr;
    QLabel* m_found = nullptr;
    QPushButton* m_choose = nullptr;
    QComboBox* m_toUser = nullptr;
    QPushButton* m_import = nullptr;
    QPushButton* m_close = nullptr;
    QLabel* m_busyExport = nullptr;
    QLabel* m_busyImport = nullptr;
};

}  // namespace ExpImp
