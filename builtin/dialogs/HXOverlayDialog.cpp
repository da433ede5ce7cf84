/*
 * Edits a private copy of the transparency settings and holds the still image that goes with them.
 * The copy is filled in the constructor, changed by the controls' signals and read by the caller
 * through Settings(). exec() first makes sure an image is loaded, asking for files until one loads
 * or the browser is cancelled. Loading an image can also decide whether palette mode is available,
 * and SetMode() keeps the radios and the two groups of widgets in line with the mode, where 1
 * means colour and 0 palette index.
 */
#include "HXOverlayDialog.h"

#include "HXDialogIds.h"
#include "HXImageFile.h"
#include "HXOverlayBrowseFileDialog.h"
#include "HXPackedBitmap.h"
#include "HXPaletteDialog.h"
#include "HXSpinEdit.h"
#include "HXUserInterface.h"

#include <QColorDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

namespace {
// A colour is packed with red in the lowest byte: 0x00FF8000 has red 0, green 128 and blue 255.
constexpr int kRedShift = 0;
constexpr int kGreenShift = 8;
constexpr int kBlueShift = 16;

int Channel(uint32_t colour, int shift) {
    return int((colour >> shift) & 0xFF);
}

QColor ToQColor(uint32_t colour) {
    return QColor(Channel(colour, kRedShift), Channel(colour, kGreenShift),
                  Channel(colour, kBlueShift));
}

uint32_t FromQColor(const QColor& colour) {
    return uint32_t(colour.red()) << kRedShift | uint32_t(colour.green()) << kGreenShift |
           uint32_t(colour.blue()) << kBlueShift;
}

// The entries of an 8-bit header's colour table: colours-used, 256 when that is 0.
std::size_t TableSize(uint32_t coloursUsed) {
    // Larger counts are cut to 256, the number of entries an 8-bit pixel can address.
    return coloursUsed == 0 || coloursUsed > 256 ? 256 : coloursUsed;
}

bool BrowseWithFileDialog(HXSettings& store, QWidget* parent, QString& path, bool overlay) {
    // The browser works on a copy, so `path` changes only when a file was chosen.
    HXOverlayBrowseFileDialog browser(store, path, overlay);
    if (!browser.Run(parent)) {
        return false;
    }
    path = browser.Path();
    return true;
}

bool ChooseWithColourDialog(QWidget* parent, uint32_t& colour) {
    const QColor chosen = QColorDialog::getColor(ToQColor(colour), parent);
    // A cancelled colour dialog returns an invalid colour, and `colour` then keeps its value.
    if (!chosen.isValid()) {
        return false;
    }
    colour = FromQColor(chosen);
    return true;
}

bool ChooseWithPaletteDialog(QWidget* parent, std::span<const MRPRGBQUAD> colours, int& index) {
    HXPaletteDialog dialog(colours, index, parent);
    if (dialog.exec() != QDialog::Accepted) {
        return false;
    }
    index = dialog.SelectedIndex();
    return true;
}

QLabel* Label(const char* text, QWidget* buddy, QWidget* parent) {
    auto* label = new QLabel(QString::fromLatin1(text), parent);
    label->setBuddy(buddy);
    return label;
}
} // namespace

HXOverlayDialog::StaticColourBox::StaticColourBox(QWidget* parent) : QFrame(parent) {
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setMinimumSize(sizeHint());
}

void HXOverlayDialog::StaticColourBox::SetColour(const QColor& colour) {
    m_colour = colour;
    update();
}

void HXOverlayDialog::StaticColourBox::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    QPainter painter(this);
    // The inset of 2 pixels leaves the frame drawn above visible.
    painter.fillRect(rect().adjusted(2, 2, -2, -2), isEnabled() ? m_colour : QColor(192, 192, 192));
}

HXOverlayDialog::HXOverlayDialog(HXUserInterface& ui, HXSettings& store, bool overlay,
                                 const HXTransparentSettings& settings, QWidget* parent)
    : HXDialogBase(HXDialogId::kOverlay, parent), m_overlay(overlay), m_ui(ui),
      m_settings(settings), m_file(HXWithId(new QLineEdit(this), HXDialogId::kOverlayFile)),
      m_browse(
          HXWithId(new QPushButton(QStringLiteral("Bro&wse"), this), HXDialogId::kOverlayBrowse)),
      m_colourMode(
          HXWithId(new QRadioButton(QStringLiteral("&Colour"), this), HXDialogId::kColourMode)),
      m_paletteMode(HXWithId(new QRadioButton(QStringLiteral("&Palette Index"), this),
                             HXDialogId::kPaletteMode)),
      m_red(new HXSpinEdit(this, 0, 255, HXDialogId::kRed)),
      m_green(new HXSpinEdit(this, 0, 255, HXDialogId::kGreen)),
      m_blue(new HXSpinEdit(this, 0, 255, HXDialogId::kBlue)),
      m_choose(
          HXWithId(new QPushButton(QStringLiteral("Choose"), this), HXDialogId::kChooseColour)),
      m_colourBox(HXWithId(new StaticColourBox(this), HXDialogId::kColourBox)),
      m_tolerance(std::make_unique<HXLinkedValue>(
          this, HXLinkedValue::Range{0, 100}, HXLinkedValue::Range{0, 100},
          HXLinkedValue::Ids{HXDialogId::kToleranceSlider, HXDialogId::kToleranceSpin,
                             HXDialogId::kToleranceEdit},
          settings.tolerance)),
      m_index(new HXSpinEdit(this, 0, 255, HXDialogId::kPaletteIndex)),
      m_palette(
          HXWithId(new QPushButton(QStringLiteral("Palette"), this), HXDialogId::kPaletteButton)),
      m_indexBox(HXWithId(new StaticColourBox(this), HXDialogId::kIndexColourBox)),
      m_browser([&store](QWidget* owner, QString& path, bool overlay) {
          // The default browser holds the store by reference, so the store must outlive the dialog
          // unless the browser is replaced.
          return BrowseWithFileDialog(store, owner, path, overlay);
      }),
      m_colourChooser(ChooseWithColourDialog), m_paletteChooser(ChooseWithPaletteDialog) {
    setWindowTitle(overlay ? QStringLiteral("Overlay") : QStringLiteral("Underlay"));
    m_file->setReadOnly(true);
    m_file->setMinimumWidth(260);
    m_tolerance->Spin()->setSuffix(QStringLiteral("%"));

    auto* colourBox = new QGroupBox(this);
    auto* colourGrid = new QGridLayout(colourBox);
    auto* redLabel = Label("&Red", m_red, colourBox);
    auto* greenLabel = Label("&Green", m_green, colourBox);
    auto* blueLabel = Label("&Blue", m_blue, colourBox);
    colourGrid->addWidget(redLabel, 0, 0);
    colourGrid->addWidget(m_red, 0, 1);
    colourGrid->addWidget(greenLabel, 1, 0);
    colourGrid->addWidget(m_green, 1, 1);
    colourGrid->addWidget(blueLabel, 2, 0);
    colourGrid->addWidget(m_blue, 2, 1);
    colourGrid->addWidget(m_colourBox, 0, 2, 2, 1);
    colourGrid->addWidget(m_choose, 2, 2);
    auto* toleranceLabel = Label("Tolerance", m_tolerance->Spin(), this);

    auto* indexBox = new QGroupBox(this);
    auto* indexGrid = new QGridLayout(indexBox);
    indexGrid->addWidget(m_index, 0, 0);
    indexGrid->addWidget(m_indexBox, 0, 1);
    indexGrid->addWidget(m_palette, 0, 2);

    auto* transparency = new QGroupBox(QStringLiteral("Transparency"), this);
    auto* modes = new QGridLayout(transparency);
    modes->addWidget(m_colourMode, 0, 0, 1, 3);
    modes->addWidget(colourBox, 1, 0, 1, 3);
    modes->addWidget(toleranceLabel, 2, 0);
    modes->addWidget(m_tolerance->Slider(), 2, 1);
    modes->addWidget(m_tolerance->Spin(), 2, 2);
    modes->addWidget(m_paletteMode, 3, 0, 1, 3);
    modes->addWidget(indexBox, 4, 0, 1, 3);

    auto* layout = new QGridLayout(this);
    layout->addWidget(Label("&File:", m_file, this), 0, 0);
    layout->addWidget(m_file, 0, 1);
    layout->addWidget(m_browse, 0, 2);
    layout->addWidget(transparency, 1, 0, 1, 3);
    // OK and Cancel only; F1 still asks for help.
    layout->addWidget(MakeButtons(false), 2, 0, 1, 3);

    // SetMode() enables these in colour mode only, and the next group in palette mode only. A new
    // control for either mode has to be added to its list to follow the switch.
    m_colourGroup = {toleranceLabel,
                     m_tolerance->Slider(),
                     m_tolerance->Spin(),
                     colourBox,
                     m_colourBox,
                     m_choose,
                     redLabel,
                     greenLabel,
                     blueLabel,
                     m_red,
                     m_green,
                     m_blue};
    m_paletteGroup = {m_index, indexBox, m_indexBox, m_palette};

    // Only the three low bytes hold channels, so the top byte is cleared.
    m_settings.colour &= 0x00FFFFFFu;
    m_red->setValue(Channel(m_settings.colour, kRedShift));
    m_green->setValue(Channel(m_settings.colour, kGreenShift));
    m_blue->setValue(Channel(m_settings.colour, kBlueShift));
    m_index->setValue(qBound(0, m_settings.paletteIndex, 255));
    // The spin's number is read back so that the settings hold what is shown: an index of 300
    // becomes 255 in both. The tolerance is treated the same way.
    m_settings.paletteIndex = m_index->value();
    m_settings.tolerance = m_tolerance->Value();
    m_file->setText(QString::fromStdString(m_settings.path));

    // Underlay frames are the top layer: 24-bit frames have no palette to pick from.
    if (!m_overlay && m_settings.input != nullptr && m_settings.input->header.biBitCount == 24) {
        m_paletteMode->setEnabled(false);
        // Colour mode is forced before SetMode() runs, as the palette radio can no longer be
        // chosen.
        m_settings.mode = 1;
    }
    // Any mode other than 0 is taken as colour. SetMode() also paints the index box, which leaves
    // only the colour box to fill.
    SetMode(m_settings.mode == 0 ? 0 : 1);
    ShowColour();

    // The signals are connected last, so filling in the starting values above runs none of these
    // handlers. The radios use clicked, which setChecked() does not emit, so SetMode() cannot call
    // itself through them.
    connect(m_colourMode, &QRadioButton::clicked, this, [this] { SetMode(1); });
    connect(m_paletteMode, &QRadioButton::clicked, this, [this] { SetMode(0); });
    connect(m_red, &QSpinBox::valueChanged, this, [this](int v) { SetChannel(kRedShift, v); });
    connect(m_green, &QSpinBox::valueChanged, this, [this](int v) { SetChannel(kGreenShift, v); });
    connect(m_blue, &QSpinBox::valueChanged, this, [this](int v) { SetChannel(kBlueShift, v); });
    m_tolerance->OnChange([this](int value) { m_settings.tolerance = value; });
    connect(m_index, &QSpinBox::valueChanged, this, [this](int value) {
        m_settings.paletteIndex = value;
        ShowIndexColour();
    });
    connect(m_browse, &QPushButton::clicked, this, [this] { Browse(); });
    connect(m_choose, &QPushButton::clicked, this, [this] { ChooseColour(); });
    connect(m_palette, &QPushButton::clicked, this, [this] { ChoosePaletteIndex(); });
}

// Defined here, where HXPackedBitmap is a complete type; the header only declares it, and the
// owning pointer needs the full type to delete it.
HXOverlayDialog::~HXOverlayDialog() = default;

// Replaces the image, the path and the shown name together, and only after the new image has
// proved valid. On failure the earlier image and path stay in use.
bool HXOverlayDialog::LoadImage(const QString& path) {
    auto image = HXLoadImageFile(path.toStdString());
    if (image == nullptr || !image->IsValid()) {
        return false;
    }
    m_image = std::move(image);
    m_settings.path = path.toStdString();
    m_file->setText(path);
    // Both calls read m_image, so they must come after it is replaced.
    UpdatePaletteAvailability();
    ShowIndexColour();
    return true;
}

void HXOverlayDialog::UpdatePaletteAvailability() {
    // For an underlay the palette belongs to the movie's frames, so the still image has no say and
    // the constructor's choice stands.
    if (!m_overlay || m_image == nullptr) {
        return;
    }
    const bool indexed = m_image->BitCount() == 8;
    m_paletteMode->setEnabled(indexed);
    // A switch from an 8-bit image to one of another depth would otherwise leave palette mode
    // active behind a disabled radio.
    if (!indexed && m_settings.mode == 0) {
        SetMode(1);
    }
}

bool HXOverlayDialog::Prepare() {
    // LoadImage() is called directly, so a path from the settings that fails to load shows no
    // message and leads straight to the browser.
    if (!m_settings.path.empty() && LoadImage(QString::fromStdString(m_settings.path))) {
        return true;
    }
    // Without an image there is nothing to lay: keep asking until one loads or the user
    // gives up.
    while (m_image == nullptr) {
        QString path = QString::fromStdString(m_settings.path);
        if (!m_browser || !m_browser(this, path, m_overlay)) {
            return false;
        }
        // The result is not needed, because the loop tests m_image itself. After a failure the
        // message has been shown and the browser opens again with the unchanged settings path.
        LoadChosenFile(path);
    }
    return true;
}

int HXOverlayDialog::exec() {
    if (!Prepare()) {
        // The modal loop is not started in this case, so the result is set by hand to make
        // result() agree with the returned value.
        setResult(QDialog::Rejected);
        return QDialog::Rejected;
    }
    return HXDialogBase::exec();
}

void HXOverlayDialog::accept() {
    // OK needs an image. If the browser is cancelled here, the dialog stays open and is not
    // accepted.
    if (m_image == nullptr && !Prepare()) {
        return;
    }
    HXDialogBase::accept();
}

bool HXOverlayDialog::LoadChosenFile(const QString& path) {
    if (LoadImage(path)) {
        return true;
    }
    m_ui.MessageBox("Not a valid file!", HXButtons::Ok, HXMessageIcon::Exclamation);
    return false;
}

void HXOverlayDialog::Browse() {
    QString path = QString::fromStdString(m_settings.path);
    if (m_browser && m_browser(this, path, m_overlay)) {
        // The result can be ignored: a file that fails has been reported, and the image loaded
        // before it is kept.
        LoadChosenFile(path);
    }
}

void HXOverlayDialog::SetMode(int mode) {
    m_settings.mode = mode;
    // A checked radio of an exclusive pair cannot be unchecked directly. When switching to palette
    // mode the first call has no effect, and checking the other radio in the second call clears
    // it.
    m_colourMode->setChecked(mode == 1);
    m_paletteMode->setChecked(mode == 0);
    for (QWidget* widget : m_colourGroup) {
        widget->setEnabled(mode == 1);
    }
    for (QWidget* widget : m_paletteGroup) {
        widget->setEnabled(mode == 0);
    }
    // The index box is repainted here because this is also the path by which the constructor first
    // shows its colour.
    ShowIndexColour();
    update();
}

void HXOverlayDialog::SetChannel(int shift, int value) {
    // A value outside one byte would spill into the neighbouring channels.
    if (value < 0 || value > 255) {
        return;
    }
    // The channel's byte is cleared and then filled: colour 0x00102030 with shift 8 and value 255
    // becomes 0x00100030 and then 0x0010FF30.
    m_settings.colour = (m_settings.colour & ~(0xFFu << shift)) | uint32_t(value) << shift;
    ShowColour();
}

void HXOverlayDialog::ShowColour() {
    m_colourBox->SetColour(ToQColor(m_settings.colour));
}

void HXOverlayDialog::ChooseColour() {
    // The chooser gets a copy, so a cancelled choice leaves the settings untouched.
    uint32_t colour = m_settings.colour;
    if (!m_colourChooser || !m_colourChooser(this, colour)) {
        return;
    }
    // Each spin that changes calls SetChannel(), which updates the settings one channel at a time;
    // the assignment below then stores the chosen colour as a whole.
    m_red->setValue(Channel(colour, kRedShift));
    m_green->setValue(Channel(colour, kGreenShift));
    m_blue->setValue(Channel(colour, kBlueShift));
    m_settings.colour = colour;
    ShowColour();
}

// The result is a view into memory owned by the still image or the movie input, not a copy. It
// must not be kept across LoadImage(), which frees the earlier image.
std::span<const MRPRGBQUAD> HXOverlayDialog::TopLayerColours() const {
    if (m_overlay) {
        if (m_image == nullptr || m_image->BitCount() != 8 || m_image->GetColours() == nullptr) {
            return {};
        }
        return {m_image->GetColours(), m_image->GetColourCount()};
    }
    const MRPIMAGEDATAFORMAT* input = m_settings.input;
    if (input == nullptr || input->header.biBitCount != 8) {
        return {};
    }
    // A colours-used count of 0 means a full table, so the view then has 256 entries.
    return {input->colours, TableSize(input->header.biClrUsed)};
}

void HXOverlayDialog::ShowIndexColour() {
    const auto colours = TopLayerColours();
    const auto index = std::size_t(m_settings.paletteIndex);
    QColor colour(Qt::black);
    // An index beyond the table shows black, for example index 20 in a table of 16 colours. The
    // same happens when the top layer has no table, because the view is then empty.
    if (index < colours.size()) {
        colour = QColor(colours[index].rgbRed, colours[index].rgbGreen, colours[index].rgbBlue);
    }
    m_indexBox->SetColour(colour);
}

void HXOverlayDialog::ChoosePaletteIndex() {
    int index = m_settings.paletteIndex;
    if (m_paletteChooser && m_paletteChooser(this, TopLayerColours(), index)) {
        // Setting the spin is enough: its signal stores the index and repaints the box. Picking
        // the index already shown emits nothing, and nothing needs to change.
        m_index->setValue(qBound(0, index, 255));
    }
}
