#include "QtFilterDialogs.h"

#include <QApplication>
#include <QMessageBox>

#include "LevelDialogs.h"

namespace mrpdialogs {

std::unique_ptr<GeneralSpace::Dialogs> MakeDialogs(void* parent) {
    if (parent == nullptr || qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
        return nullptr;
    }
    return std::make_unique<QtFilterDialogs>(static_cast<QWidget*>(parent));
}

void QtFilterDialogs::ShowMessage(std::string_view text) {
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

GeneralSpace::Bool QtFilterDialogs::EditList(GeneralSpace::ListDialogState&) {
    return GeneralSpace::False;
}

} // namespace mrpdialogs
