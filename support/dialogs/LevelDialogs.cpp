/*
 * Builds the dialogs that set brightness, contrast and the three colour levels, each level being a
 * slider and an edit field tied together by a RangeControl over -100..100. Controls carry their
 * numeric ids as object names. Levels are fractions outside and whole percents inside: RgbDialog
 * converts with Percent on the way in and Levels on the way out, while LevelDialog is given a
 * percent already.
 */
#include "LevelDialogs.h"

#include <cmath>

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QStyle>

#include "HostHelp.h"

namespace mrpdialogs {
namespace {

constexpr int kEditId = 1013;
constexpr int kBrightnessSliderId = 1022;
constexpr int kContrastSliderId = 1000;
constexpr std::array<int, 3> kRgbSliderIds = {1001, 1002, 1003};
constexpr std::array<int, 3> kRgbEditIds = {1014, 1015, 1016};

QSlider* Slider(int id, QWidget* parent) {
    auto* slider = new QSlider(Qt::Horizontal, parent);
    slider->setObjectName(QString::number(id));
    // With tracking on, the slider reports its value while it is dragged, not just on release.
    slider->setTracking(true);
    return slider;
}

QLineEdit* Edit(int id, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::number(id));
    // Wide enough for one character more than the longest value, -100, plus 12 pixels for the
    // frame and margins.
    edit->setMaximumWidth(edit->fontMetrics().horizontalAdvance("-1000") + 12);
    return edit;
}

QLabel* Picture(QStyle::StandardPixmap which, QWidget* parent) {
    auto* picture = new QLabel(parent);
    picture->setPixmap(parent->style()->standardIcon(which).pixmap(24, 24));
    return picture;
}

QLabel* Swatch(Qt::GlobalColor colour, QWidget* parent) {
    QPixmap pixmap(16, 16);
    pixmap.fill(colour);
    auto* swatch = new QLabel(parent);
    swatch->setPixmap(pixmap);
    return swatch;
}

QDialogButtonBox* Buttons(QDialog* dialog) {
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    // The ids of OK and Cancel, as every dialog's controls carry theirs.
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("1"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("2"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

} // namespace

int Percent(float level) {
    // Rounds because a float often lies just under its decimal value: 0.29F times 100 is about
    // 28.999999, which a plain cast would cut to 28.
    return static_cast<int>(std::lround(static_cast<double>(level) * 100.0));
}

LevelDialog::LevelDialog(GeneralSpace::LevelDialog kind, int level, RangeControl::Message message,
                         QWidget* parent)
    : QDialog(parent) {
    // Every kind other than Brightness gets the contrast title and slider id.
    const bool brightness = kind == GeneralSpace::LevelDialog::Brightness;
    setWindowTitle(brightness ? "Brightness" : "Contrast");
    HandleHelpKey(*this);
    auto* layout = new QGridLayout(this);
    QSlider* slider = Slider(brightness ? kBrightnessSliderId : kContrastSliderId, this);
    QLineEdit* edit = Edit(kEditId, this);
    layout->addWidget(Picture(QStyle::SP_DesktopIcon, this), 0, 0);
    layout->addWidget(new QLabel("Strength", this), 0, 1);
    layout->addWidget(slider, 0, 2);
    layout->addWidget(edit, 0, 3);
    layout->addWidget(Buttons(this), 1, 0, 1, 4);
    m_control = new RangeControl(slider, edit, -100, 100, std::move(message), this);
    m_control->SetValue(level);
    resize(DialogUnits(*this, 192, 50));
}

RgbDialog::RgbDialog(std::array<float, 3> levels, RangeControl::Message message, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle("Red/Green/Blue");
    HandleHelpKey(*this);
    auto* layout = new QGridLayout(this);
    layout->addWidget(Picture(QStyle::SP_ComputerIcon, this), 0, 0, 1, 3);
    const std::array<Qt::GlobalColor, 3> colours = {Qt::red, Qt::green, Qt::blue};
    // Index i means red, green, blue in that order for the ids, swatches, controls and levels
    // alike, so the arrays must stay in step. Row 0 holds the picture, which puts channel i in row
    // i + 1 and the buttons in row 4.
    for (int i = 0; i < 3; ++i) {
        QSlider* slider = Slider(kRgbSliderIds[i], this);
        QLineEdit* edit = Edit(kRgbEditIds[i], this);
        layout->addWidget(Swatch(colours[i], this), i + 1, 0);
        layout->addWidget(slider, i + 1, 1);
        layout->addWidget(edit, i + 1, 2);
        // The message is passed as a copy, unlike the move in LevelDialog, because all three
        // controls need it.
        m_controls[i] = new RangeControl(slider, edit, -100, 100, message, this);
        m_controls[i]->SetValue(Percent(levels[i]));
    }
    layout->addWidget(Buttons(this), 4, 0, 1, 3);
    resize(DialogUnits(*this, 213, 117));
}

std::array<float, 3> RgbDialog::Levels() const {
    std::array<float, 3> levels{};
    for (int i = 0; i < 3; ++i) {
        // Undoes Percent, so 29 becomes about 0.29 and the range -100..100 becomes -1..1. A level
        // that was not a whole percent comes back rounded, even if the user changed nothing.
        levels[i] = static_cast<float>(m_controls[i]->Value()) * 0.01F;
    }
    return levels;
}

} // namespace mrpdialogs
