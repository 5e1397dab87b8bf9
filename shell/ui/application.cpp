#include "shell/ui/application.h"

#include <exception>

#include "shell/exceptionreport.h"

tCantorixApplication::tCantorixApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool tCantorixApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        ExceptionReport::Report(e.what());
    } catch (...) {
        ExceptionReport::Report("Unknown exception");
    }
    return false;
}
