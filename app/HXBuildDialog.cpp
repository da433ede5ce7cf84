/*
 * Extends Qt's file dialog with a frame rate and a sort box for picking still images. The
 * constructor sets up the filters, adds the extra row and opens the folder used last time. Run
 * shows the dialog and, once it is accepted, copies the choices into the members that the getters
 * return and stores the folder. The getters therefore describe a choice only after Run has
 * returned true.
 */
#include "HXBuildDialog.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>

#include <algorithm>

#include "HXDialogBase.h"
#include "HXFileTypeList.h"
#include "HXResourceIds.h"
#include "HXSettings.h"

namespace {
constexpr std::string_view kSection = "Directories";
}

HXBuildDialog::HXBuildDialog(HXSettings& settings, QWidget* parent)
    : QFileDialog(parent), m_settings(settings) {
    setObjectName(QStringLiteral("buildDialog"));
    // Has to come before AddBelow, which needs the grid layout of Qt's own dialog; a native dialog
    // would not show the extra row.
    PrepareFileDialog(*this);
    setWindowTitle(QStringLiteral("Build"));
    setAcceptMode(QFileDialog::AcceptOpen);
    setFileMode(QFileDialog::ExistingFiles);
    setNameFilters(QtNameFilters({
        {QStringLiteral("All Supported Formats (*.bmp,*.tga,*.pcx)"),
         QStringLiteral("*.bmp;*.tga;*.pcx")},
        {QStringLiteral("Windows Bitmap (*.bmp)"), QStringLiteral("*.bmp")},
        {QStringLiteral("Truevision Targa (*.tga)"), QStringLiteral("*.tga")},
        {QStringLiteral("ZSoft Paintbrush (*.pcx)"), QStringLiteral("*.pcx")},
        {QStringLiteral("All Files (*.*)"), QStringLiteral("*")},
    }));
    auto* extra = HXWithId(new QWidget(this), HXAppId::kBuildTemplate);
    auto* row = new QHBoxLayout(extra);
    row->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel(QStringLiteral("&Frames Per Second"), extra);
    m_rate = HXWithId(new QSpinBox(extra), HXAppId::kBuildRate);
    m_rate->setRange(1, 1000);
    m_rate->setValue(m_frameRate);
    label->setBuddy(m_rate);
    m_sortBox =
        HXWithId(new QCheckBox(QStringLiteral("Sort &Alphabetically"), extra), HXAppId::kBuildSort);
    m_sortBox->setChecked(m_sort);
    // The sort choice follows each click at once and survives a cancel, while the rate is taken
    // over only on accept.
    connect(m_sortBox, &QCheckBox::clicked, this, [this](bool checked) { m_sort = checked; });
    row->addWidget(label);
    row->addWidget(m_rate);
    row->addSpacing(20);
    row->addWidget(m_sortBox);
    row->addStretch();
    AddBelow(*this, extra);
    const std::string folder = m_settings.ReadString(kSection, "Build", "");
    // A stored folder that has since been removed is ignored, and the dialog keeps its default
    // folder.
    if (!folder.empty() && QFileInfo(QString::fromStdString(folder)).isDir()) {
        setDirectory(QString::fromStdString(folder));
    }
}

void HXBuildDialog::SortByName(QStringList& files) {
    // Compares names without their folders, and the stable sort keeps equal names in the order
    // chosen. The comparison goes by character, so frame10.bmp comes before frame2.bmp.
    std::stable_sort(files.begin(), files.end(), [](const QString& a, const QString& b) {
        return QFileInfo(a).fileName().compare(QFileInfo(b).fileName(), Qt::CaseInsensitive) < 0;
    });
}

bool HXBuildDialog::Run() {
    if (exec() != QDialog::Accepted) {
        return false;
    }
    // Reached only on accept; after a cancel the files and the rate of an earlier run remain.
    m_frameRate = m_rate->value();
    m_files = selectedFiles();
    if (m_sort) {
        SortByName(m_files);
    }
    m_settings.WriteString(kSection, "Build", directory().absolutePath().toStdString());
    return !m_files.isEmpty();
}
