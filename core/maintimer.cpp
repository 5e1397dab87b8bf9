/*
 * Keeps a timer's settings and drives the hand-ticked variant. The setters store a value and call
 * the virtual Restart, and Fire runs the handler; Make picks the kind of timer through the
 * installed maker.
 */
#include "core/maintimer.h"

#include <utility>

void TMainTimer::SetInterval(int ms)
{
    if (ms < 0)
        ms = 0;
    if (ms == m_interval)
        return;
    m_interval = ms;
    Restart();
}

void TMainTimer::SetEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    Restart();
}

void TMainTimer::SetOnTimer(TTimerEvent handler)
{
    m_onTimer = std::move(handler);
    Restart();
}

void TMainTimer::Fire()
{
    // A copy: the handler may replace itself or free the timer.
    const TTimerEvent handler = m_onTimer;
    if (handler)
        handler(*this);
}

TManualMainTimer::~TManualMainTimer()
{
    *m_alive = false;
    if (onDestroy)
        onDestroy(this);
}

bool TManualMainTimer::Tick()
{
    if (!Running())
        return false;
    // Reset before Fire, since the handler may destroy this object.
    m_elapsed = 0;
    Fire();
    return true;
}

int TManualMainTimer::Advance(int ms)
{
    int ticks = 0;
    // This copy outlives the timer, so the loop can notice its destruction before it touches a
    // member.
    const std::shared_ptr<bool> alive = m_alive;
    while (ms > 0 && *alive && Running()) {
        // With interval 100, elapsed 30 and ms 250, ticks come after 70 and 170, and 80 stays as
        // elapsed time.
        const int step = Interval() - m_elapsed;
        if (ms < step) {
            m_elapsed += ms;
            break;
        }
        ms -= step;
        ++ticks;
        Tick();
    }
    return ticks;
}

void TManualMainTimer::Restart()
{
    m_elapsed = 0;
    ++m_restarts;
}

namespace MainTimers {
namespace {

TMaker& InstalledMaker()
{
    static TMaker maker;
    return maker;
}

}  // namespace

std::unique_ptr<TMainTimer> Make()
{
    const TMaker& maker = InstalledMaker();
    if (maker)
        return maker();
    return std::make_unique<TManualMainTimer>();
}

TMaker SetMaker(TMaker maker)
{
    TMaker previous = std::move(InstalledMaker());
    InstalledMaker() = std::move(maker);
    return previous;
}

}  // namespace MainTimers
