#pragma once

// The main-thread timer on a QTimer. InstallQtMainTimers makes it the
// timer that MainTimers::Make hands out; the application calls it once at
// start-up, before any window is built.

#include <QTimer>

#include "core/maintimer.h"

class TQtMainTimer final : public TMainTimer {
public:
    TQtMainTimer();

    // The clock under the timer (tests read its state).
    const QTimer& Clock() const { return m_clock; }

protected:
    void Restart() override;

private:
    QTimer m_clock;
};

void InstallQtMainTimers();
