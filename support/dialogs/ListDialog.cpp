/*
 * Lets the user browse, install and uninstall the bitmaps of a list and set a strength. The paths
 * in m_state and the pictures in m_previews run in parallel: entry i of one belongs to entry i of
 * the other, so Install and Uninstall change both and then call Choose. Slider, arrow buttons and
 * list changes all go through Choose, which keeps the current index in range and shows its
 * picture. Result hands back the edited list with the strength read from its control.
 */
#include "ListDialog.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSlider>

#include "ExceptionSpace/Exceptions.h"
#include "FileSpace/ReadPackedBitmap.h"
#include "FileSpace/Utility.h"
#include "HostHelp.h"
#include "ImageFilterSpace/Tiling.h"
#include "LevelDialogs.h"

namespace mrpdialogs {
namespace {

constexpr int kPreviewId = 1005;
constexpr int kInstallId = 1006;
constexpr int kUninstallId = 1007;
constexpr int kEntrySliderId = 1010;
constexpr int kNextId = 1011;
constexpr int kPreviousId = 1012;
constexpr int kStrengthEditId = 1013;
constexpr int kStrengthSliderId = 1027;

// Hands the widget back, so that a control can be created, named and stored in one expression.
template <typename T> T* Named(T* widget, int id) {
    widget->setObjectName(QString::number(id));
    return widget;
}

// A 24-bit packed bitmap, bottom-up BGR rows, as a top-down image.
QImage ToImage(ImageFilterSpace::Packed& packed) {
    const BitmapSpace::BitmapInfo& info = BitmapSpace::InfoOf(packed);
    QImage image(info.biWidth, info.biHeight, QImage::Format_RGB888);
    const auto rowWidth = BitmapSpace::RowWidth(info.biWidth, 24);
    const unsigned char* rows = packed.Data() + BitmapSpace::kInfoSize;
    for (int y = 0; y < info.biHeight; ++y) {
        // The first image row is the last stored one: at height 80, y = 0 reads stored row 79. The
        // output goes through scanLine because QImage pads its rows to whole 32-bit words.
        const unsigned char* in = rows + (info.biHeight - 1 - y) * rowWidth;
        uchar* out = image.scanLine(y);
        for (int x = 0; x < info.biWidth; ++x) {
            out[x * 3] = in[x * 3 + 2];
            out[x * 3 + 1] = in[x * 3 + 1];
            out[x * 3 + 2] = in[x * 3];
        }
    }
    return image;
}

QString ChooseBitmap(QWidget* parent) {
    return QFileDialog::getOpenFileName(parent, QString(), QString(), "Bitmap (*.bmp)");
}

} // namespace

// An empty chooser falls back to the file dialog of ChooseBitmap. The order below matters: the
// preview label gets its size before any picture is made, and the controls exist before Choose
// uses them.
ListDialog::ListDialog(const GeneralSpace::ListDialogState& state, RangeControl::Message message,
                       QWidget* parent, FileChooser chooser)
    : QDialog(parent), m_state(state), m_message(std::move(message)),
      m_chooser(chooser ? std::move(chooser) : FileChooser(ChooseBitmap)) {
    const bool texture = state.kind == GeneralSpace::ListDialog::Texture;
    setWindowTitle(texture ? "Texture" : "Watermark");
    HandleHelpKey(*this);
    auto* layout = new QGridLayout(this);
    auto* install = Named(new QPushButton("Install...", this), kInstallId);
    auto* uninstall = Named(new QPushButton("Uninstall", this), kUninstallId);
    m_preview = Named(new QLabel(this), kPreviewId);
    m_preview->setFrameShape(QFrame::Box);
    m_preview->setAlignment(Qt::AlignCenter);
    // Preview tiles each bitmap to this label's width and height, so the size must be fixed before
    // the pictures are built below.
    m_preview->setFixedSize(DialogUnits(*this, 120, 80));
    m_entries = Named(new QSlider(Qt::Horizontal, this), kEntrySliderId);
    auto* previous = Named(new QPushButton("<", this), kPreviousId);
    auto* next = Named(new QPushButton(">", this), kNextId);
    auto* strengthSlider = Named(new QSlider(Qt::Horizontal, this), kStrengthSliderId);
    auto* strengthEdit = Named(new QLineEdit(this), kStrengthEditId);
    // Digits only, so no sign can be typed; the empty text is accepted too, which lets the field
    // be cleared while editing.
    strengthEdit->setValidator(
        new QRegularExpressionValidator(QRegularExpression("[0-9]*"), strengthEdit));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // The button box creates these two itself, so they are named afterwards.
    Named(buttons->button(QDialogButtonBox::Ok), 1);
    Named(buttons->button(QDialogButtonBox::Cancel), 2);

    // The sliders get rows of their own, so that the fixed preview above sets no limit on
    // their length; the buttons and the field beside them take only what their text needs.
    const int narrow = fontMetrics().horizontalAdvance(QStringLiteral("MM")) + 12;
    previous->setFixedWidth(narrow);
    next->setFixedWidth(narrow);
    strengthEdit->setFixedWidth(fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 12);
    for (QSlider* slider : {m_entries, strengthSlider}) {
        slider->setMinimumWidth(slider->sizeHint().width() * 2);
        slider->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    auto* browse = new QHBoxLayout;
    browse->addWidget(previous);
    browse->addWidget(m_entries, 1);
    browse->addWidget(next);
    auto* strength = new QHBoxLayout;
    strength->addWidget(new QLabel("Strength", this));
    strength->addWidget(strengthSlider, 1);
    strength->addWidget(strengthEdit);

    layout->addWidget(m_preview, 0, 0, 3, 1);
    layout->addWidget(install, 0, 1);
    layout->addWidget(uninstall, 1, 1);
    layout->addLayout(browse, 3, 0, 1, 2);
    layout->addLayout(strength, 4, 0, 1, 2);
    layout->addWidget(buttons, 5, 0, 1, 2);

    // The message parameter was moved from in the initialiser list, so the member is passed here.
    m_strength = new RangeControl(strengthSlider, strengthEdit, 0, 100, m_message, this);
    m_strength->SetValue(Percent(state.level));

    const auto count = static_cast<int32_t>(m_state.paths.size());
    if (m_state.current < 0 || m_state.current >= count) {
        m_state.current = 0;
    }
    // Paths that fail the check leave the list before the pictures are made, so both lists start
    // at equal length. Result then returns the list without them.
    std::erase_if(m_state.paths,
                  [](const std::string& path) { return !FileSpace::Utility::ExistStatus(path); });
    for (const std::string& path : m_state.paths) {
        m_previews.push_back(Preview(path));
    }
    Choose(m_state.current);

    connect(m_entries, &QSlider::valueChanged, this, &ListDialog::Choose);
    // At the first entry this asks for -1, which Choose turns back into 0; the next button relies
    // on the same clamp at the other end.
    connect(previous, &QPushButton::clicked, this, [this] { Choose(m_state.current - 1); });
    connect(next, &QPushButton::clicked, this, [this] { Choose(m_state.current + 1); });
    connect(install, &QPushButton::clicked, this, &ListDialog::Install);
    connect(uninstall, &QPushButton::clicked, this, &ListDialog::Uninstall);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    resize(DialogUnits(*this, 197, 151));
}

GeneralSpace::ListDialogState ListDialog::Result() const {
    GeneralSpace::ListDialogState result = m_state;
    // The strength lives in its control while the dialog is open, and m_state.level keeps the
    // value it came with. A control value of 50 becomes 0.5.
    result.level = static_cast<float>(m_strength->Value()) * 0.01F;
    return result;
}

QPixmap ListDialog::Preview(const std::string& path) const {
    ImageFilterSpace::Packed tiled;
    try {
        ImageFilterSpace::LoadTiled(path, m_preview->width(), m_preview->height(), tiled);
    } catch (const ExceptionSpace::Exception&) {
        // A null pixmap stands in for a bitmap that cannot be read or tiled, so its entry keeps
        // its place in m_previews and shows blank.
        return {};
    }
    return QPixmap::fromImage(ToImage(tiled));
}

// Makes index the current entry, clamped to the list: with three paths, 3 becomes 2 and -1 becomes
// 0. For an empty list last is -1, and the max with 0 keeps the clamp's bounds in order; current
// is then 0 although no entry exists.
void ListDialog::Choose(int index) {
    const int last = static_cast<int>(m_state.paths.size()) - 1;
    m_state.current = std::clamp(index, 0, std::max(last, 0));
    // Changing the range or value would emit valueChanged, which is connected to this method, and
    // so call it again halfway through.
    const QSignalBlocker quiet(m_entries);
    m_entries->setRange(0, std::max(last, 0));
    m_entries->setValue(m_state.current);
    ShowCurrent();
}

void ListDialog::ShowCurrent() {
    const bool any = !m_previews.empty();
    // The index is used only when there is a picture; otherwise the null pixmap clears the label.
    m_preview->setPixmap(any ? m_previews[static_cast<std::size_t>(m_state.current)] : QPixmap());
}

void ListDialog::Install() {
    const QString chosen = m_chooser(this);
    // An empty name means that nothing was chosen, so the list stays as it is.
    if (chosen.isEmpty()) {
        return;
    }
    const std::string path = chosen.toStdString();
    try {
        ImageFilterSpace::Packed bitmap;
        // Read only to see whether it can be read; the block is dropped, and Preview reads the
        // file again. The path joins the list only after this succeeds.
        FileSpace::ReadPackedBitmap(path, bitmap);
    } catch (const ExceptionSpace::Exception&) {
        m_message("This is not a recognized bitmap");
        return;
    }
    // Nothing looks for duplicates, so choosing the same file twice gives two entries. The new one
    // is last and becomes current.
    m_state.paths.push_back(path);
    m_previews.push_back(Preview(path));
    Choose(static_cast<int>(m_state.paths.size()) - 1);
}

void ListDialog::Uninstall() {
    // With an empty list current is 0 but names no element, so the erase calls below must not be
    // reached.
    if (m_state.paths.empty()) {
        return;
    }
    const auto at = static_cast<std::ptrdiff_t>(m_state.current);
    // Both lists lose the same index, which keeps the later pictures with their paths. The file
    // itself is not touched, and the first remaining entry becomes current.
    m_state.paths.erase(m_state.paths.begin() + at);
    m_previews.erase(m_previews.begin() + at);
    Choose(0);
}

} // namespace mrpdialogs
