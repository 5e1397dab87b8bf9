#pragma once

// One offscreen QApplication for the whole test program, made before the
// first test and freed after the last (a static one would outlive Qt's
// input devices at exit). Skips making one when another file already did.

#include <cstdlib>
#include <memory>

#include <QApplication>

#include <gtest/gtest.h>

namespace OffscreenApp {

class Environment : public ::testing::Environment {
public:
    void SetUp() override
    {
        if (QApplication::instance() != nullptr)
            return;
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        static int argc = 1;
        static char name[] = "instruments_ui_tests";
        static char* argv[] = {name, nullptr};
        m_app = std::make_unique<QApplication>(argc, argv);
    }
    void TearDown() override { m_app.reset(); }

private:
    std::unique_ptr<QApplication> m_app;
};

inline ::testing::Environment* const g_environment = ::testing::AddGlobalTestEnvironment(new Environment);

}  // namespace OffscreenApp
