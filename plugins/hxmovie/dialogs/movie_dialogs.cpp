/*
 * Puts the export options in front of the user as modal Qt dialogs and shows the about box. Both
 * option dialogs fill their widgets from the caller's block, run through one helper that adds the
 * buttons and waits, and write back only after OK, so a cancelled dialog leaves the block as it
 * was. Row positions in the combo boxes double as codec and preset numbers, which ties the order
 * of the rows to the enums and the container's codec table.
 */
#include "movie_dialogs.h"

#include "../container_codecs.h"
#include "../export_option_text.h"

#include <algorithm>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QMessageBox>
#include <QSpinBox>

namespace hxmovie {

namespace {
// qobject_cast answers null both for no application object and for a plain QCoreApplication, and a
// widget made in either case would end the process.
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
    // The window title must be set before this runs, since the width is measured from it: a title
    // 200 pixels wide gives 200 * 5 / 4 + 160 = 410.
    const int title = dialog.fontMetrics().horizontalAdvance(dialog.windowTitle());
    dialog.setMinimumWidth(title * 5 / 4 + kTitleBarExtras);
    return dialog.exec() == QDialog::Accepted;
}
} // namespace

bool RunAviOptionsDialog(AviExportOptions& options, void* parent) {
    if (!CanShow(parent)) {
        return false;
    }
    // The cast from void* is unchecked, so the caller has to pass a pointer that was a QWidget*
    // when it became void*.
    QDialog dialog(static_cast<QWidget*>(parent));
    dialog.setWindowTitle(QStringLiteral("AVI Options"));
    auto* layout = new QFormLayout(&dialog);
    auto* codec = new QComboBox(&dialog);
    codec->setObjectName(QStringLiteral("codec"));
    // The captions stand in the order of AviVideoCodec, 0 to 4: the index is set from
    // options.codec and stored back as it is. A new codec goes at the same place in both.
    codec->addItems({QStringLiteral("Uncompressed"), QStringLiteral("Lossless (HuffYUV)"),
                     QStringLiteral("Motion JPEG"), QStringLiteral("MPEG-4 part 2"),
                     QStringLiteral("H.264")});
    codec->setCurrentIndex(static_cast<int>(options.codec));
    auto* quality = new QSpinBox(&dialog);
    quality->setObjectName(QStringLiteral("quality"));
    // The range comes before the value: a spin box starts with 0 to 99 and would cut a quality of
    // 100 down to 99.
    quality->setRange(1, 100);
    quality->setValue(static_cast<int>(options.quality));
    const auto updateQuality = [codec, quality] {
        // Indexes 0 and 1, uncompressed and lossless, have no use for a quality. The box is only
        // greyed out, and its number is still stored on OK.
        quality->setEnabled(codec->currentIndex() >= static_cast<int>(AviVideoCodec::Mjpeg));
    };
    // Called once by hand, because the signal connected next reports only later changes.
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

namespace {

QString PresetCaption(PresetKind kind) {
    return kind == PresetKind::Speed ? QStringLiteral("&Preset:") : QStringLiteral("P&rofile:");
}

} // namespace

// Offers the codecs of one container. The widgets are filled from its codec table, and `update`
// rebuilds the preset list whenever the chosen codec's kind of preset changes.
bool RunMovieOptionsDialog(MovieExportOptions& options, ExportContainer container, void* parent) {
    const std::span<const CodecDescription> codecs = ContainerCodecs(container);
    // An empty table has to stop here, as the code below reads codecs[current] with `current` at
    // least 0.
    if (!CanShow(parent) || codecs.empty()) {
        return false;
    }
    QDialog dialog(static_cast<QWidget*>(parent));
    const std::string_view title = ContainerTitle(container);
    dialog.setWindowTitle(QString::fromLatin1(title.data(), static_cast<qsizetype>(title.size())) +
                          QStringLiteral(" Options"));
    auto* layout = new QFormLayout(&dialog);
    auto* codec = new QComboBox(&dialog);
    codec->setObjectName(QStringLiteral("codec"));
    // Stays at the first row when the block names a codec this container does not list.
    int current = 0;
    for (std::size_t i = 0; i < codecs.size(); ++i) {
        const std::string_view label = codecs[i].label;
        codec->addItem(QString::fromLatin1(label.data(), static_cast<qsizetype>(label.size())));
        if (static_cast<uint32_t>(codecs[i].codec) == options.codec) {
            current = static_cast<int>(i);
        }
    }
    codec->setCurrentIndex(current);
    auto* quality = new QSpinBox(&dialog);
    quality->setObjectName(QStringLiteral("quality"));
    quality->setRange(1, 100);
    quality->setValue(static_cast<int>(options.quality));
    auto* preset = new QComboBox(&dialog);
    preset->setObjectName(QStringLiteral("preset"));
    layout->addRow(QStringLiteral("&Video codec:"), codec);
    layout->addRow(QStringLiteral("&Quality:"), quality);
    layout->addRow(PresetCaption(codecs[static_cast<std::size_t>(current)].presets), preset);
    // The preset list is the chosen codec's own: speeds, or the editing codec's profiles. A
    // codec of the same kind keeps the setting chosen; another kind starts from its default.
    PresetKind shown = PresetKind::None;
    uint32_t kept = options.preset;
    // Captures locals by reference, which holds because it runs only inside this function, up to
    // the end of the modal dialog.
    const auto update = [&, codec, quality, preset, layout] {
        const CodecDescription& chosen = codecs[static_cast<std::size_t>(codec->currentIndex())];
        quality->setEnabled(chosen.usesQuality);
        // Two codecs of one kind share their names, so the list and the selection in it are left
        // alone.
        if (chosen.presets != shown) {
            if (shown != PresetKind::None) {
                kept = DefaultPreset(chosen.presets);
            }
            shown = chosen.presets;
            preset->clear();
            for (const std::string_view name : PresetNames(chosen.presets)) {
                preset->addItem(
                    QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())));
            }
            // The names were added in the order of their numbers, so the preset number is also the
            // index.
            preset->setCurrentIndex(static_cast<int>(kept));
            // The label exists only once the row is in the layout, so the addRow calls have to
            // come before the first update().
            if (auto* label = qobject_cast<QLabel*>(layout->labelForField(preset))) {
                label->setText(PresetCaption(chosen.presets));
            }
        }
        preset->setEnabled(chosen.presets != PresetKind::None);
    };
    update();
    QObject::connect(codec, &QComboBox::currentIndexChanged, &dialog, [&] {
        // Read before update(), which may clear the list and the selection with it.
        kept = static_cast<uint32_t>(std::max(0, preset->currentIndex()));
        update();
    });
    if (!Accepted(dialog, *layout)) {
        return false;
    }
    const CodecDescription& chosen = codecs[static_cast<std::size_t>(codec->currentIndex())];
    options.codec = static_cast<uint32_t>(chosen.codec);
    options.quality = static_cast<uint32_t>(quality->value());
    // A codec without presets leaves the number in the block untouched.
    if (chosen.presets != PresetKind::None) {
        // Qt reports -1 when nothing is selected; it is stored as 0, not as a huge unsigned
        // number.
        options.preset = static_cast<uint32_t>(std::max(0, preset->currentIndex()));
    }
    return true;
}

// Returns after the user has closed the box; true means it was shown.
bool ShowAboutBox(void* parent) {
    if (!CanShow(parent)) {
        return false;
    }
    QMessageBox::about(static_cast<QWidget*>(parent), QStringLiteral("About"),
                       QStringLiteral("Movie Filters for Mirastel 1.00\n"
                                      "Movies and sound in every container FFmpeg reads; "
                                      "AVI, MPEG-4, Matroska, WebM, QuickTime, GIF, FLAC, MP3, "
                                      "Opus, Ogg Vorbis and M4A written through FFmpeg."));
    return true;
}

} // namespace hxmovie
