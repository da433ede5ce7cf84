/*
 * Asks for the still images to build a movie from. The still types, built in or passed by the
 * caller (StillTypes makes such a list from the import filters), are framed by an entry for all of
 * them and one for all files, and become the dialog's name filters. The rate and sort controls sit
 * below Qt's own. Run shows the dialog and on OK copies the files and the rate into members, so
 * their getters give the user's answer only after Run has returned true.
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
#include "HXFilterExtension.h"
#include "HXFilterRegistry.h"
#include "HXResourceIds.h"
#include "HXSettings.h"

namespace {
constexpr std::string_view kSection = "Directories";

QList<HXFileType> BuiltInStills() {
    return {
        {QStringLiteral("Windows Bitmap (*.bmp)"), QStringLiteral("*.bmp")},
        {QStringLiteral("Truevision Targa (*.tga)"), QStringLiteral("*.tga")},
        {QStringLiteral("ZSoft Paintbrush (*.pcx)"), QStringLiteral("*.pcx")},
    };
}

QList<HXFileType> WithSupportedAndAll(const QList<HXFileType>& stills) {
    QStringList patterns;
    for (const HXFileType& type : stills) {
        patterns.append(type.pattern);
    }
    QList<HXFileType> types;
    // The label shows commas where the filter uses semicolons, so semicolons inside one type are
    // turned too: "*.bmp" and "*.jpg;*.jpeg" give the label "*.bmp,*.jpg,*.jpeg" and the pattern
    // "*.bmp;*.jpg;*.jpeg".
    const QString listed =
        patterns.join(QLatin1Char(',')).replace(QLatin1Char(';'), QLatin1Char(','));
    types.append({QStringLiteral("All Supported Formats (%1)").arg(listed),
                  patterns.join(QLatin1Char(';'))});
    types.append(stills);
    types.append({QStringLiteral("All Files (*.*)"), QStringLiteral("*")});
    return types;
}
} // namespace

QList<HXFileType> HXBuildDialog::StillTypes(HXFilterRegistry& registry) {
    QList<HXFileType> stills;
    for (const auto& filter : registry.ImportFilters()) {
        const MRPIMPORTINFO* info = filter->GetImportInfo();
        // An equality, not a bit test: a filter that declares another kind of stream besides video
        // is left out as well.
        if (info == nullptr || info->streamTypes != MRP_STREAM_VIDEO) {
            continue;
        }
        const std::string_view extension = RecordText(info->extension);
        const std::string_view name = RecordText(info->name);
        // A name that ends with its own patterns ("WebP Image (*.webp)") is shown as it is.
        const std::string patterns = FilterNamePatterns(name, extension);
        if (!patterns.empty()) {
            stills.append(
                {QString::fromStdString(std::string(name)), QString::fromStdString(patterns)});
            continue;
        }
        const QString shown = QString::fromStdString(std::string(extension));
        stills.append(
            {QStringLiteral("%1 (*.%2)").arg(QString::fromStdString(std::string(name)), shown),
             QStringLiteral("*.%1").arg(shown)});
    }
    return stills;
}

HXBuildDialog::HXBuildDialog(HXSettings& settings, QWidget* parent)
    : HXBuildDialog(settings, parent, BuiltInStills()) {}

HXBuildDialog::HXBuildDialog(HXSettings& settings, QWidget* parent, const QList<HXFileType>& stills)
    : QFileDialog(parent), m_settings(settings) {
    setObjectName(QStringLiteral("buildDialog"));
    PrepareFileDialog(*this);
    setWindowTitle(QStringLiteral("Build"));
    setAcceptMode(QFileDialog::AcceptOpen);
    setFileMode(QFileDialog::ExistingFiles);
    setNameFilters(QtNameFilters(WithSupportedAndAll(stills)));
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
    // The clicked signal comes from the user and not from setChecked. It changes m_sort at once,
    // so the choice stays even when the dialog is cancelled.
    connect(m_sortBox, &QCheckBox::clicked, this, [this](bool checked) { m_sort = checked; });
    row->addWidget(label);
    row->addWidget(m_rate);
    row->addSpacing(20);
    row->addWidget(m_sortBox);
    row->addStretch();
    AddBelow(*this, extra);
    // A remembered folder that no longer exists is ignored.
    const std::string folder = m_settings.ReadString(kSection, "Build", "");
    if (!folder.empty() && QFileInfo(QString::fromStdString(folder)).isDir()) {
        setDirectory(QString::fromStdString(folder));
    }
}

void HXBuildDialog::SortByName(QStringList& files) {
    // Only the file name counts, not its folder. The sort is stable, so names that differ only in
    // case keep their order. Characters are compared one by one: "img10.bmp" comes before
    // "img2.bmp".
    std::stable_sort(files.begin(), files.end(), [](const QString& a, const QString& b) {
        return QFileInfo(a).fileName().compare(QFileInfo(b).fileName(), Qt::CaseInsensitive) < 0;
    });
}

bool HXBuildDialog::Run() {
    if (exec() != QDialog::Accepted) {
        return false;
    }
    // Reached on OK only, so a cancelled run leaves the files, the rate and the stored folder as
    // they were.
    m_frameRate = m_rate->value();
    m_files = selectedFiles();
    if (m_sort) {
        SortByName(m_files);
    }
    m_settings.WriteString(kSection, "Build", directory().absolutePath().toStdString());
    return !m_files.isEmpty();
}
