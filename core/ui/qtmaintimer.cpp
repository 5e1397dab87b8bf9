/*
 * Drives a TMainTimer from a coarse QTimer: each timeout calls Fire, and Restart starts the clock
 * with Interval or stops it.
 */
#include "core/ui/qtmaintimer.h"

#include <memory>

TQtMainTimer::TQtMainTimer()
{
    m_clock.setTimerType(Qt::CoarseTimer);
    QObject::connect(&m_clock, &QTimer::timeout, [this] { Fire(); });
    Restart();
}

void TQtMainTimer::Restart()
{
    if (Running())
        m_clock.start(Interval());
    else
        m_clock.stop();
}

void InstallQtMainTimers()
{
    MainTimers::SetMaker([] { return std::make_unique<TQtMainTimer>(); });
}
