/*
 * Lets the user pick files to open, with the import filters' types as name filters. The
 * constructor sets up the list and the starting folder, OfferProjects() may append one more type,
 * and Run() shows the dialog, keeps the answer and remembers the folder.
 */
#include "HXMRPOpenFileDialog.h"

#include <QDir>
#include <QFileInfo>

#include "HXFileTypeList.h"
#include "HXFilterRegistry.h"
#include "HXSettings.h"

namespace {
constexpr std::string_view kSection = "Directories";
}

HXMRPOpenFileDialog::HXMRPOpenFileDialog(const HXFilterRegistry& registry, HXSettings& settings,
                                         const QString& title, bool multiple, QWidget* parent,
                                         uint32_t mask)
    : QFileDialog(parent), m_settings(settings) {
    setObjectName(QStringLiteral("openDialog"));
    PrepareFileDialog(*this);
    setAcceptMode(QFileDialog::AcceptOpen);
    setFileMode(multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    m_filters = QtNameFilters(ParseFileTypes(registry.BuildImportFilterString(mask)));
    setNameFilters(m_filters);
    // Counted before OfferProjects() can append, so Run() can tell a project type by its position.
    m_importTypes = static_cast<int>(m_filters.size());
    if (!title.isEmpty()) {
        setWindowTitle(title);
    }
    const std::string folder = m_settings.ReadString(kSection, "OpenFile", "");
    // The remembered folder may be gone by now; the dialog then keeps its default one.
    if (!folder.empty() && QFileInfo(QString::fromStdString(folder)).isDir()) {
        setDirectory(QString::fromStdString(folder));
    }
}

void HXMRPOpenFileDialog::OfferProjects(const QString& nameFilter) {
    m_filters << nameFilter;
    setNameFilters(m_filters);
}

bool HXMRPOpenFileDialog::Run() {
    if (exec() != QDialog::Accepted) {
        return false;
    }
    m_files = selectedFiles();
    // FilterIndex() counts from 0 and gives -1 for no match, so the sum is 0 then. With 5 import
    // types a project type comes out as 6, and both cases fall back to 1 below.
    m_typeIndex = FilterIndex(m_filters, selectedNameFilter()) + 1;
    // Projects are no import type: their files open as projects whatever was chosen.
    if (m_typeIndex <= 0 || m_typeIndex > m_importTypes) {
        m_typeIndex = 1;
    }
    m_settings.WriteString(kSection, "OpenFile", directory().absolutePath().toStdString());
    return !m_files.isEmpty();
}
