#include "movie_dialogs.h"

#include "../export_option_text.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QMessageBox>
#include <QSpinBox>

namespace hxmovie {

namespace {
bool CanShow(void* parent) {
    return parent != nullptr &&
           qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

// Room a title bar takes besides its text: the window's icon and its buttons.
constexpr int kTitleBarExtras = 160;

// Adds OK and Cancel under the rows and runs the dialog, wide enough for its whole title
// (title bars use a bolder font than the dialog's, hence the extra share).
bool Accepted(QDialog& dialog, QFormLayout& layout) {
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout.addRow(buttons);
    const int title = dialog.fontMetrics().horizontalAdvance(dialog.windowTitle());
    dialog.setMinimumWidth(title * 5 / 4 + kTitleBarExtras);
    return dialog.exec() == QDialog::Accepted;
}
} // namespace

bool RunAviOptionsDialog(AviExportOptions& options, void* parent) {
    if (!CanShow(parent)) {
        return false;
    }
    QDialog dialog(static_cast<QWidget*>(parent));
    dialog.setWindowTitle(QStringLiteral("AVI Options"));
    auto* layout = new QFormLayout(&dialog);
    auto* codec = new QComboBox(&dialog);
    codec->setObjectName(QStringLiteral("codec"));
    codec->addItems({QStringLiteral("Uncompressed"), QStringLiteral("Lossless (HuffYUV)"),
                     QStringLiteral("Motion JPEG"), QStringLiteral("MPEG-4 part 2"),
                     QStringLiteral("H.264")});
    codec->setCurrentIndex(static_cast<int>(options.codec));
    auto* quality = new QSpinBox(&dialog);
    quality->setObjectName(QStringLiteral("quality"));
    quality->setRange(1, 100);
    quality->setValue(static_cast<int>(options.quality));
    const auto updateQuality = [codec, quality] {
        quality->setEnabled(codec->currentIndex() >= static_cast<int>(AviVideoCodec::Mjpeg));
    };
    updateQuality();
    QObject::connect(codec, &QComboBox::currentIndexChanged, &dialog, updateQuality);
    layout->addRow(QStringLiteral("&Video codec:"), codec);
    layout->addRow(QStringLiteral("&Quality:"), quality);
    if (!Accepted(dialog, *layout)) {
        return false;
    }
    options.codec = static_cast<uint32_t>(codec->currentIndex());
    options.quality = static_cast<uint32_t>(quality->value());
    return true;
}

bool RunMovieOptionsDialog(MovieExportOptions& options, bool matroska, void* parent) {
    if (!CanShow(parent)) {
        return false;
    }
    QDialog dialog(static_cast<QWidget*>(parent));
    dialog.setWindowTitle(matroska ? QStringLiteral("Matroska Options")
                                   : QStringLiteral("MPEG-4 Options"));
    auto* layout = new QFormLayout(&dialog);
    auto* codec = new QComboBox(&dialog);
    codec->setObjectName(QStringLiteral("codec"));
    codec->addItems({QStringLiteral("Lossless (FFV1)"), QStringLiteral("H.264")});
    codec->setCurrentIndex(options.codec == static_cast<uint32_t>(AviVideoCodec::H264) ? 1 : 0);
    auto* quality = new QSpinBox(&dialog);
    quality->setObjectName(QStringLiteral("quality"));
    quality->setRange(1, 100);
    quality->setValue(static_cast<int>(options.quality));
    auto* preset = new QComboBox(&dialog);
    preset->setObjectName(QStringLiteral("preset"));
    for (uint32_t i = 0; i < kH264PresetCount; ++i) {
        preset->addItem(QString::fromLatin1(H264PresetName(static_cast<H264Preset>(i))));
    }
    preset->setCurrentIndex(static_cast<int>(options.preset));
    // Only one of the two choices belongs to each container; the other is no row at all.
    codec->setVisible(matroska);
    preset->setVisible(!matroska);
    if (matroska) {
        layout->addRow(QStringLiteral("&Video codec:"), codec);
        const auto updateQuality = [codec, quality] {
            quality->setEnabled(codec->currentIndex() == 1);
        };
        updateQuality();
        QObject::connect(codec, &QComboBox::currentIndexChanged, &dialog, updateQuality);
    }
    layout->addRow(QStringLiteral("&Quality:"), quality);
    if (!matroska) {
        layout->addRow(QStringLiteral("&Preset:"), preset);
    }
    if (!Accepted(dialog, *layout)) {
        return false;
    }
    if (matroska) {
        options.codec = static_cast<uint32_t>(codec->currentIndex() == 1 ? AviVideoCodec::H264
                                                                         : AviVideoCodec::Lossless);
    }
    options.quality = static_cast<uint32_t>(quality->value());
    options.preset = static_cast<uint32_t>(preset->currentIndex());
    return true;
}

bool ShowAboutBox(void* parent) {
    if (!CanShow(parent)) {
        return false;
    }
    QMessageBox::about(static_cast<QWidget*>(parent), QStringLiteral("About"),
                       QStringLiteral("Movie Filters for Mirastel 1.00\n"
                                      "AVI, MPEG-4, QuickTime, Matroska, MPEG, GIF and MP3 "
                                      "through FFmpeg."));
    return true;
}

} // namespace hxmovie
