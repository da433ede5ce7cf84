// The dialogs run on the host's own application object; a host without one, or a call
// without a parent window, gets no dialog.
#include "about_box.h"
#include "options_dialog.h"
#include "plugin_dialogs.h"

#include <QApplication>

#include <dlfcn.h>

namespace hxbmp24 {
namespace {

// The record the options dialog is editing; only one such dialog is open at a time.
Hxbmp24Options* editedOptions = nullptr;

QWidget* ParentWidget(void* parent) {
    if (parent == nullptr || qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
        return nullptr;
    }
    return static_cast<QWidget*>(parent);
}

// Qt sets up its global state once per process and cannot be unloaded cleanly. In a host
// that has no Qt of its own, unloading this library would take Qt with it, so the Qt
// libraries stay loaded from the first load on.
[[gnu::constructor]] void KeepQtLoaded() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<const void*>(&QApplication::staticMetaObject), &info) != 0 &&
        info.dli_fname != nullptr) {
        dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    }
}

} // namespace

bool ShowOptionsDialog(Hxbmp24Options& options, void* parent) {
    QWidget* window = ParentWidget(parent);
    if (window == nullptr || editedOptions != nullptr) {
        return false;
    }
    editedOptions = &options;
    OptionsDialog dialog(*editedOptions, window);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    editedOptions = nullptr;
    return accepted;
}

bool ShowAboutBox(void* parent) {
    QWidget* window = ParentWidget(parent);
    if (window == nullptr) {
        return false;
    }
    AboutBox box(window);
    box.exec();
    return true;
}

} // namespace hxbmp24
