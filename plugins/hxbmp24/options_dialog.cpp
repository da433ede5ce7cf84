/*
 * Lets the user pick the palette source and edits the caller's options record in place. The
 * constructor fills the controls from the record, the radio buttons write their choice back at
 * once, and Browse changes just the edit's text. Accepting stores that text and closes the dialog
 * once the file passes its checks. A caller that needs the old values after Cancel must keep a
 * copy. The palette entries themselves are not loaded here.
 */
#include "options_dialog.h"

#include "HXPaletteFormat.h"
#include "module_path.h"
#include "options_loading.h"
#include "plugin_strings.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>

#include <cstring>
#include <filesystem>
#include <system_error>

namespace hxbmp24 {
namespace {

QString ToQString(std::string_view text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// A small swatch of colours from the cube, in place of a bitmap resource.
QPixmap PaletteSwatch() {
    // Six cells give channel steps 0 to 5, and 5 * 51 = 255, so a larger count would leave the
    // colour range. Blue falls along the diagonal, from 255 at the top left to 0 at the bottom
    // right.
    constexpr int kCells = 6;
    constexpr int kCell = 6;
    QPixmap pixmap(kCells * kCell, kCells * kCell);
    QPainter painter(&pixmap);
    for (int y = 0; y < kCells; ++y) {
        for (int x = 0; x < kCells; ++x) {
            painter.fillRect(x * kCell, y * kCell, kCell, kCell,
                             QColor(x * 51, y * 51, (kCells - 1 - (x + y) / 2) * 51));
        }
    }
    return pixmap;
}

} // namespace

OptionsDialog::OptionsDialog(Hxbmp24Options& options, QWidget* parent)
    : QDialog(parent), options_(options), useOmni_(new QRadioButton("Use Omni Palette", this)),
      useFile_(new QRadioButton("Use Palette from File", this)), path_(new QLineEdit(this)),
      browse_(new QPushButton("...", this)) {
    setWindowTitle("Reduce Colour Depth");
    useOmni_->setObjectName(QString::number(kUseOmniId));
    useFile_->setObjectName(QString::number(kUseFileId));
    path_->setObjectName(QString::number(kPathId));
    browse_->setObjectName(QString::number(kBrowseId));

    auto* swatch = new QLabel(this);
    swatch->setPixmap(PaletteSwatch());
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);

    auto* layout = new QGridLayout(this);
    layout->addWidget(swatch, 0, 0, 2, 1, Qt::AlignTop);
    layout->addWidget(useOmni_, 0, 1, 1, 2);
    layout->addWidget(useFile_, 1, 1, 1, 2);
    layout->addWidget(path_, 2, 1);
    layout->addWidget(browse_, 2, 2);
    layout->addWidget(buttons, 3, 0, 1, 3);
    path_->setMinimumWidth(320);

    // The clicked signal comes from the user and not from setChecked, so ShowMode can set the
    // buttons without running these handlers and changing the record.
    connect(useOmni_, &QRadioButton::clicked, this, [this] { ChooseOmni(); });
    connect(useFile_, &QRadioButton::clicked, this, [this] { ChooseFile(); });
    connect(browse_, &QPushButton::clicked, this, [this] { Browse(); });
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // The read is bounded by the field size, so a record without a NUL does not run past it.
    path_->setText(QString::fromUtf8(options_.palettePath,
                                     qsizetype(strnlen(options_.palettePath, kPathCapacity))));
    ShowMode(options_.useOmni != 0);
}

void OptionsDialog::ShowMode(bool omni) {
    useOmni_->setChecked(omni);
    useFile_->setChecked(!omni);
    path_->setEnabled(!omni);
    browse_->setEnabled(!omni);
}

void OptionsDialog::ChooseOmni() {
    options_.useOmni = 1;
    // A path that does not fit is dropped whole, since a shortened one could name a different
    // file. The empty path then fails the existence check in accept.
    if (!StorePath(options_, OmniPalettePath())) {
        options_.palettePath[0] = '\0';
    }
    path_->setText(QString::fromUtf8(options_.palettePath));
    ShowMode(true);
}

void OptionsDialog::ChooseFile() {
    options_.useOmni = 0;
    // After a switch from Omni this is still the Omni path, which gives Browse its starting point.
    path_->setText(QString::fromUtf8(options_.palettePath));
    ShowMode(false);
}

void OptionsDialog::Browse() {
    const QString initial = path_->text().left(1024);
    const QString chosen = QFileDialog::getOpenFileName(
        this, QString(), initial, ToQString(LoadString(StringId::PaletteFilter)));
    // Cancelling the file dialog returns an empty string, and the current text stays.
    if (!chosen.isEmpty()) {
        path_->setText(chosen);
    }
}

void OptionsDialog::Warn(const std::string& text) {
    QMessageBox::warning(this, ToQString(LoadString(StringId::Item)), ToQString(text));
}

void OptionsDialog::accept() {
    // The checks below use the stored path, not the edit's text, so they test what the record
    // holds. They run in both modes, and a failure keeps the dialog open with the new path already
    // stored.
    StorePath(options_, path_->text().toStdString());
    const std::string path(options_.palettePath);
    std::error_code error;
    // With the error code this overload does not throw on a file system error; it returns false,
    // and the path is reported as not existing.
    if (!std::filesystem::exists(path, error)) {
        Warn(FormatString(StringId::DoesNotExist, path));
        return;
    }
    if (!HXPaletteFile(path).IsValid()) {
        Warn(FormatString(StringId::NotValidPalette, path));
        return;
    }
    QDialog::accept();
}

} // namespace hxbmp24
