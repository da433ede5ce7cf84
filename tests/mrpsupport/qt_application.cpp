#include "qt_application.h"

#include <QApplication>

namespace mrptest {

QApplication& Application() {
    static int argc = 1;
    static char name[] = "mrpsupport-dialogs";
    static char* argv[] = {name, nullptr};
    static QApplication application(argc, argv);
    return application;
}

} // namespace mrptest
