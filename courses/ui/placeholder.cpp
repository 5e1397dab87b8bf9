/*
 * Keeps a line edit or memo in step with its tPlaceholderText: focus events change the text
 * object's state and Refresh paints the result, while typing flows back through Edited. The text
 * object is held by reference and must stay alive as long as the field, which owns the helper as
 * its child.
 */
#include "courses/ui/placeholder.h"

#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>

tGreyPlaceholder::tGreyPlaceholder(QLineEdit& edit, tPlaceholderText& text) : QObject(&edit), m_edit(&edit), m_text(text)
{
    Install(edit);
    connect(&edit, &QLineEdit::textEdited, this, [this] { Edited(); });
}

tGreyPlaceholder::tGreyPlaceholder(QPlainTextEdit& memo, tPlaceholderText& text)
    : QObject(&memo), m_memo(&memo), m_text(text)
{
    Install(memo);
    connect(&memo, &QPlainTextEdit::textChanged, this, [this] { Edited(); });
}

void tGreyPlaceholder::Install(QWidget& field) { field.installEventFilter(this); }

void tGreyPlaceholder::Refresh()
{
    // Setting a memo's text emits textChanged, so without this flag the grey placeholder would
    // come back through Edited as the user's own text.
    m_refreshing = true;
    const QString shown = QString::fromStdString(m_text.Shown());
    QWidget* field = m_edit ? static_cast<QWidget*>(m_edit) : m_memo;
    QPalette palette = field->palette();
    palette.setColor(QPalette::Text, m_text.Grey() ? QColor(QRgb(tPlaceholderText::kGrey))
                                                   : field->palette().color(QPalette::WindowText));
    field->setPalette(palette);
    // Setting text that is already there would move the cursor, so equal text is skipped.
    if (m_edit && m_edit->text() != shown)
        m_edit->setText(shown);
    if (m_memo && m_memo->toPlainText() != shown)
        m_memo->setPlainText(shown);
    m_refreshing = false;
}

void tGreyPlaceholder::Enter()
{
    m_text.Enter();
    Refresh();
}

void tGreyPlaceholder::Edited()
{
    if (m_refreshing)
        return;
    m_text.Edit(m_edit ? m_edit->text().toStdString() : m_memo->toPlainText().toStdString());
}

bool tGreyPlaceholder::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        Enter();
    } else if (event->type() == QEvent::FocusOut) {
        m_text.Leave();
        Refresh();
    }
    return QObject::eventFilter(watched, event);
}
