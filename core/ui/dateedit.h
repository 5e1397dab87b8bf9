#pragma once

// The small edit control through which dialogs take a date: an edit box that
// shows its date as the locale's short date text.

#include <functional>

#include <QLineEdit>

class TDateTimePicker : public QLineEdit {
    Q_OBJECT
public:
    // 186 x 21 pixels, holding and showing the current date and time.
    explicit TDateTimePicker(QWidget* parent = nullptr);

    // The date of the edit text as typed; raises DateLocale::EConvertError
    // when the text is not a short date of the locale.
    double GetDate() const;
    // Stores and shows a new date and calls OnChange; an equal value changes
    // nothing and fires nothing.
    void SetDate(double value);
    // The date last set; typing does not change it.
    double StoredDate() const { return m_date; }

    std::function<void(TDateTimePicker* sender)> OnChange;

    // Wide enough for the locale's widest short date: a strip of controls
    // squeezes a line edit to a few characters otherwise.
    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

private:
    double m_date;   // days since 1899-12-30
};
