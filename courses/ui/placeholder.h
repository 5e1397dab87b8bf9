#pragma once

// The grey (808080) placeholder of an empty line edit or memo, kept by a
// tPlaceholderText: shown while the field is empty and not focused, cleared
// on entering, never taken as the field's text.

#include <QObject>

#include "courses/coursedialogs.h"

class QLineEdit;
class QPlainTextEdit;
class QWidget;

class tGreyPlaceholder final : public QObject {
public:
    // The helper lives with the field.
    tGreyPlaceholder(QLineEdit& edit, tPlaceholderText& text);
    tGreyPlaceholder(QPlainTextEdit& memo, tPlaceholderText& text);

    // Shows the text's state in the field.
    void Refresh();
    // The field was entered (also called when the dialog focuses it).
    void Enter();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Install(QWidget& field);
    void Edited();

    QLineEdit* m_edit = nullptr;
    QPlainTextEdit* m_memo = nullptr;
    tPlaceholderText& m_text;
    bool m_refreshing = false;
};
