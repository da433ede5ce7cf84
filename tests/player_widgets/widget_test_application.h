// One application object for every test of the executable, made on first use.
#pragma once

#include <QApplication>

inline QApplication& WidgetTestApplication() {
    static int argc = 1;
    static char name[] = "player_widgets_tests";
    static char* argv[] = {name, nullptr};
    static auto* application = new QApplication(argc, argv);
    return *application;
}
