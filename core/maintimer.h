#pragma once

// Timers of the main thread, as the form library's timer component: an
// interval in milliseconds, an enabled switch, an integer tag and a tick
// handler. The timer runs while it is enabled, its interval is above 0 and a
// handler is set; any change of those three restarts its count. Windows use
// the QTimer adapter of core/ui; tests tick a TManualMainTimer by hand.
// Main thread only.

#include <cstdint>
#include <functional>
#include <memory>

class TMainTimer {
public:
    using TTimerEvent = std::function<void(TMainTimer& sender)>;

    // Interval 1000 ms and enabled, as the component is when dropped on a form.
    TMainTimer() = default;
    virtual ~TMainTimer() = default;
    TMainTimer(const TMainTimer&) = delete;
    TMainTimer& operator=(const TMainTimer&) = delete;

    int Interval() const { return m_interval; }
    // Negative counts as 0 (never ticks). Restarts the count when it changes.
    void SetInterval(int ms);
    bool Enabled() const { return m_enabled; }
    // Restarts the count when switched on; setting the same value does nothing.
    void SetEnabled(bool enabled);
    // Free for the owner (seconds left, an index); the timer never reads it.
    std::intptr_t Tag() const { return m_tag; }
    void SetTag(std::intptr_t tag) { m_tag = tag; }
    const TTimerEvent& OnTimer() const { return m_onTimer; }
    // Empty stops the ticks. The handler may change or destroy the timer.
    void SetOnTimer(TTimerEvent handler);

    // Enabled, a positive interval and a handler.
    bool Running() const { return m_enabled && m_interval > 0 && m_onTimer; }

protected:
    // After a change of interval, switch or handler: the clock starts anew
    // when Running(), else stops.
    virtual void Restart() = 0;
    // One tick: calls the handler. The handler may destroy this timer, so
    // nothing of it is touched afterwards.
    void Fire();

private:
    int m_interval = 1000;
    bool m_enabled = true;
    std::intptr_t m_tag = 0;
    TTimerEvent m_onTimer;
};

// A timer without a clock: the test calls Tick or Advance.
class TManualMainTimer : public TMainTimer {
public:
    TManualMainTimer() = default;
    ~TManualMainTimer() override;

    // One tick when running; true when the handler ran.
    bool Tick();
    // Lets ms pass and ticks once per full interval while running; returns
    // the ticks that ran. A handler that stops or restarts the timer is seen.
    int Advance(int ms);
    // Milliseconds since the last restart.
    int Elapsed() const { return m_elapsed; }
    // How many times the count was restarted or stopped.
    int Restarts() const { return m_restarts; }

    // Called from the destructor; lets a test's pool forget the timer.
    std::function<void(TManualMainTimer*)> onDestroy;

protected:
    void Restart() override;

private:
    int m_elapsed = 0;
    int m_restarts = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

namespace MainTimers {

using TMaker = std::function<std::unique_ptr<TMainTimer>()>;

// A new timer from the installed maker: the QTimer adapter in the program,
// a TManualMainTimer when nothing is installed.
std::unique_ptr<TMainTimer> Make();
// Installs a maker (empty restores the default) and returns the previous one.
TMaker SetMaker(TMaker maker);

}  // namespace MainTimers
