#include "dialog_test_support.h"

#include <QTimer>

#include <memory>

QApplication& TestApplication() {
    static int argc = 1;
    static char name[] = "builtin_dialogs_tests";
    static char* argv[] = {name, nullptr};
    // Never destroyed: tearing it down at exit crashes in the destructor of an input device
    // that QTest registered.
    static auto* application = new QApplication(argc, argv);
    return *application;
}

void WhenModalShows(std::function<void(QDialog&)> action) {
    auto shared = std::make_shared<std::function<void(QDialog&)>>(std::move(action));
    QTimer::singleShot(0, [shared] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            (*shared)(*dialog);
        } else {
            WhenModalShows(*shared);
        }
    });
}

std::string CorpusImage(const char* name) {
    return std::string(MIRASTEL_CORPUS_DIR) + "/images/" + name;
}
