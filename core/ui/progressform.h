#pragma once

// The small always-on-top progress window: a text above a bar that runs as
// a marquee until a caller sets a range.

#include <QWidget>

class QLabel;
class QProgressBar;

class tProgressForm : public QWidget {
    Q_OBJECT
public:
    explicit tProgressForm(QWidget* parent = nullptr);

    // Text, marquee bar, shown at once (pending events are processed).
    void ShowText(const QString& text);
    // Bar from 0 to maximum (at least 1) at position (held in range).
    void SetRange(int maximum, int position);

    QLabel* Label() const { return m_label; }
    QProgressBar* Bar() const { return m_bar; }

private:
    void FormCreate();
    void CentreOnScreen();

    QLabel* m_label = nullptr;
    QProgressBar* m_bar = nullptr;
    bool m_placed = false;   // centred once, then where the user leaves it
};
