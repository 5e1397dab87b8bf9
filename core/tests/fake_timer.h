#pragma once

// Installs hand-ticked timers as the main-thread timer maker for one test
// and keeps track of those still alive, in the order they were made.

#include <algorithm>
#include <memory>
#include <vector>

#include "core/maintimer.h"

class FakeTimers {
public:
    FakeTimers()
    {
        m_previous = MainTimers::SetMaker([this] {
            auto timer = std::make_unique<TManualMainTimer>();
            timer->onDestroy = [this](TManualMainTimer* gone) { Forget(gone); };
            m_live.push_back(timer.get());
            return std::unique_ptr<TMainTimer>(std::move(timer));
        });
    }
    ~FakeTimers()
    {
        for (TManualMainTimer* timer : m_live)
            timer->onDestroy = nullptr;
        MainTimers::SetMaker(std::move(m_previous));
    }
    FakeTimers(const FakeTimers&) = delete;
    FakeTimers& operator=(const FakeTimers&) = delete;

    // Timers made since installation and not yet destroyed.
    const std::vector<TManualMainTimer*>& Live() const { return m_live; }
    TManualMainTimer* Last() const { return m_live.empty() ? nullptr : m_live.back(); }
    // Ticks every running timer once (those made or freed by a handler
    // during the pass are skipped); returns how many handlers ran.
    int TickAll()
    {
        int ran = 0;
        const std::vector<TManualMainTimer*> snapshot = m_live;
        for (TManualMainTimer* timer : snapshot)
            if (std::find(m_live.begin(), m_live.end(), timer) != m_live.end() && timer->Tick())
                ++ran;
        return ran;
    }

private:
    void Forget(TManualMainTimer* gone) { m_live.erase(std::remove(m_live.begin(), m_live.end(), gone), m_live.end()); }

    MainTimers::TMaker m_previous;
    std::vector<TManualMainTimer*> m_live;
};
