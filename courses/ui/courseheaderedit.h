#pragma once

// The course properties dialog (tTutorheaderEdit) and the dialog that asks
// where lessons are copied to (tTutorEdit_CopyRhythms).

#include <cstdint>
#include <string>

#include <QDialog>

#include "courses/coursedialogs.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class tGreyPlaceholder;

class tTutorheaderEdit : public QDialog {
    Q_OBJECT
public:
    explicit tTutorheaderEdit(QWidget* parent = nullptr);

    void LoadHeader(const tTutorHeaderV6& header);
    void StoreHeader(tTutorHeaderV6& header);
    // LoadHeader, the modal showing, and on OK StoreHeader; true for OK.
    bool Edit(tTutorHeaderV6& header);
    const tCourseHeaderFields& Fields() const { return m_fields; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void TitleChanged();

    tCourseHeaderFields m_fields;
    QLineEdit* m_title = nullptr;
    QPlainTextEdit* m_description = nullptr;
    QLineEdit* m_author = nullptr;
    QRadioButton* m_byArea = nullptr;
    QRadioButton* m_plan = nullptr;
    QPushButton* m_ok = nullptr;
    tGreyPlaceholder* m_titleGrey = nullptr;
    tGreyPlaceholder* m_descriptionGrey = nullptr;
};

class tTutorEdit_CopyRhythms : public QDialog {
    Q_OBJECT
public:
    explicit tTutorEdit_CopyRhythms(QWidget* parent = nullptr);

    // Fills the list for source (caption: the editor's menu item); Choose
    // also shows it and gives the chosen area.
    void Prepare(int source, const std::string& caption);
    bool ChooseCopyDestination(int source, const std::string& caption, std::uint8_t& destination);
    QComboBox* List() const { return m_list; }

private:
    QLabel* m_text = nullptr;
    QLabel* m_listLabel = nullptr;
    QComboBox* m_list = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};
