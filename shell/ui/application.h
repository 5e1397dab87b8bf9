#pragma once

// The application object: every exception that reaches the event loop is
// reported as "Custom Exception" and the program goes on.

#include <QApplication>

class tCantorixApplication final : public QApplication {
public:
    tCantorixApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};
