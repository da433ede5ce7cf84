#include "qt_application.h"

#include <gtest/gtest.h>

#include <QApplication>

namespace mrptest {
namespace {

// The application object goes when the tests end, before static destructors run: Qt's own
// process-wide objects (the input devices that key events bring into being) are destroyed
// among those, and an application object destroyed after them would touch them.
class ApplicationOwner : public testing::Environment {
public:
    explicit ApplicationOwner(QApplication* application) : m_application(application) {}
    void TearDown() override { delete m_application; }

private:
    QApplication* m_application;
};

} // namespace

QApplication& Application() {
    static int argc = 1;
    static char name[] = "mrpsupport-dialogs";
    static char* argv[] = {name, nullptr};
    static QApplication* application = [] {
        auto* made = new QApplication(argc, argv);
        testing::AddGlobalTestEnvironment(new ApplicationOwner(made));
        return made;
    }();
    return *application;
}

} // namespace mrptest
