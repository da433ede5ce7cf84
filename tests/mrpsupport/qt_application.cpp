#include "qt_application.h"

#include <QApplication>

namespace mrptest {

// Made once and never destroyed: Qt's own process-wide objects (the input devices that key
// events bring into being) go before static destructors run, and an application object
// destroyed after them would touch them.
QApplication& Application() {
    static int argc = 1;
    static char name[] = "mrpsupport-dialogs";
    static char* argv[] = {name, nullptr};
    static QApplication* application = new QApplication(argc, argv);
    return *application;
}

} // namespace mrptest
