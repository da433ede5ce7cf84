/*
 * Runs a file dialog that opens in the folder kept in the settings store and, once a file is
 * accepted, saves that file's folder there. Cancelling leaves both the path and the stored folder
 * as they were.
 */
#include "HXOverlayBrowseFileDialog.h"

#include "HXSettings.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

#include <utility>

namespace {
constexpr std::string_view kSection = "Directories";
constexpr std::string_view kKey = "Overlay";
} // namespace

// The store is held by reference and must outlive this object.
HXOverlayBrowseFileDialog::HXOverlayBrowseFileDialog(HXSettings& store, QString path, bool overlay)
    : m_store(store), m_path(std::move(path)), m_overlay(overlay) {}

QString HXOverlayBrowseFileDialog::Title(bool overlay) {
    return overlay ? QStringLiteral("Overlay File") : QStringLiteral("Underlay File");
}

QString HXOverlayBrowseFileDialog::NameFilters() {
    return QStringLiteral("Windows Bitmap (*.bmp);;Truevision Targa (*.tga);;"
                          "ZSoft Paintbrush (*.pcx)");
}

bool HXOverlayBrowseFileDialog::Run(QWidget* parent) {
    QFileDialog dialog(parent, Title(m_overlay));
    // Qt's own dialog, the same on every desktop and drivable by tests.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters(NameFilters().split(QStringLiteral(";;")));
    const std::string folder = m_store.ReadString(kSection, kKey, "");
    if (!folder.empty()) {
        dialog.setDirectory(QString::fromStdString(folder));
    }
    if (!m_path.isEmpty()) {
        // This follows setDirectory() because selecting an absolute path moves the dialog to that
        // file's own folder, which then wins over the remembered one.
        dialog.selectFile(m_path);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return false;
    }
    m_path = dialog.selectedFiles().constFirst();
    // Only the folder is stored: "/a/b/c.bmp" leaves "/a/b".
    m_store.WriteString(kSection, kKey, QFileInfo(m_path).absolutePath().toStdString());
    return true;
}
