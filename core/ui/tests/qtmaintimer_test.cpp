/*
 * Tests that the Qt main timer keeps its clock running only with a handler set and the timer
 * enabled, and that an installed maker yields timers driven by the event loop.
 */
#include "core/ui/qtmaintimer.h"

#include <cstdlib>

#include <QApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace {

void App()
{
    // The folder's Qt environment normally made the application already.
    if (QApplication::instance() != nullptr)
        return;
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // QApplication keeps references to argc and argv, so both must live as long as the static
    // application object.
    static int argc = 1;
    static char name[] = "core_ui_tests";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
}

}  // namespace

TEST(QtMainTimer, ClockFollowsTheTimerState)
{
    App();
    TQtMainTimer timer;
    EXPECT_FALSE(timer.Clock().isActive()) << "no handler";
    timer.SetOnTimer([](TMainTimer&) {});
    EXPECT_TRUE(timer.Clock().isActive());
    EXPECT_EQ(timer.Clock().interval(), 1000);
    timer.SetInterval(20);
    EXPECT_EQ(timer.Clock().interval(), 20);
    timer.SetEnabled(false);
    EXPECT_FALSE(timer.Clock().isActive());
}

TEST(QtMainTimer, InstalledMakerTicksFromTheEventLoop)
{
    App();
    InstallQtMainTimers();
    auto timer = MainTimers::Make();
    MainTimers::SetMaker(nullptr);
    ASSERT_NE(dynamic_cast<TQtMainTimer*>(timer.get()), nullptr);
    int ticks = 0;
    timer->SetInterval(5);
    timer->SetOnTimer([&](TMainTimer& sender) {
        if (++ticks == 2)
            sender.SetEnabled(false);
    });
    QElapsedTimer wait;
    wait.start();
    // The second tick disables the timer and ends the loop; the 5000 ms limit turns a silent timer
    // into a failed count.
    while (timer->Enabled() && wait.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_EQ(ticks, 2);
}
