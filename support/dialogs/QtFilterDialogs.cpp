/*
 * Runs each dialog modally on the stack and writes the caller's variables only after OK, so a
 * cancel returns False and leaves them as they were. MakeDialogs supplies the object, and the
 * dialogs report their messages through its ShowMessage by way of a lambda.
 */
#include "QtFilterDialogs.h"

#include <QApplication>
#include <QMessageBox>

#include "LevelDialogs.h"
#include "ListDialog.h"

#include <dlfcn.h>

namespace mrpdialogs {
namespace {

// Qt sets up process-wide state once and cannot be unloaded cleanly; in a host without a Qt
// of its own, unloading the plug-in would take Qt with it. So Qt stays loaded from the
// plug-in's first load on.
[[gnu::constructor]] void KeepQtLoaded() {
    Dl_info info{};
    // The address of a Qt object leads to the library file that holds it.
    if (dladdr(reinterpret_cast<const void*>(&QApplication::staticMetaObject), &info) != 0 &&
        info.dli_fname != nullptr) {
        // RTLD_NOLOAD loads nothing new and only reaches the copy already in memory; RTLD_NODELETE
        // marks it to stay. The handle is not needed afterwards.
        dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    }
}

} // namespace

std::unique_ptr<GeneralSpace::Dialogs> MakeDialogs(void* parent) {
    // The cast also turns down a plain QCoreApplication, which cannot show widgets.
    if (parent == nullptr || qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
        return nullptr;
    }
    return std::make_unique<QtFilterDialogs>(static_cast<QWidget*>(parent));
}

void QtFilterDialogs::ShowMessage(std::string_view text) {
    // A string_view need not end in a null, so its size goes along.
    QMessageBox::warning(m_parent, QApplication::applicationName(),
                         QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())),
                         QMessageBox::Ok);
}

GeneralSpace::Bool QtFilterDialogs::EditLevel(GeneralSpace::LevelDialog kind, int32_t& level) {
    LevelDialog dialog(
        kind, level, [this](const QString& text) { ShowMessage(text.toStdString()); }, m_parent);
    if (dialog.exec() != QDialog::Accepted) {
        return GeneralSpace::False;
    }
    level = dialog.Level();
    return GeneralSpace::True;
}

GeneralSpace::Bool QtFilterDialogs::EditRgbLevels(float& red, float& green, float& blue) {
    RgbDialog dialog(
        {red, green, blue}, [this](const QString& text) { ShowMessage(text.toStdString()); },
        m_parent);
    if (dialog.exec() != QDialog::Accepted) {
        return GeneralSpace::False;
    }
    const std::array<float, 3> levels = dialog.Levels();
    red = levels[0];
    green = levels[1];
    blue = levels[2];
    return GeneralSpace::True;
}

GeneralSpace::Bool QtFilterDialogs::EditList(GeneralSpace::ListDialogState& state) {
    ListDialog dialog(
        state, [this](const QString& text) { ShowMessage(text.toStdString()); }, m_parent);
    if (dialog.exec() != QDialog::Accepted) {
        return GeneralSpace::False;
    }
    state = dialog.Result();
    return GeneralSpace::True;
}

} // namespace mrpdialogs
