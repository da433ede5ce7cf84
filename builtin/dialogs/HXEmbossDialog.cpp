/*
 * Edits the emboss depth and a light direction, translating between the clockwise index of the
 * picture and the counter-clockwise direction code. The code passed in becomes an index, Choose()
 * puts it on both the hidden radios and the picture, and DirectionCode() converts the checked
 * radio's id back.
 */
#include "HXEmbossDialog.h"

#include "HXDialogIds.h"
#include "HXLightSourcePicture.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

#include <array>

namespace {
constexpr std::array<const char*, HXLightSourcePicture::kDirections> kDirectionTexts{
    "North", "North-East", "East", "South-East", "South", "South-West", "West", "North-West"};
constexpr int kDefaultCode = 1;
} // namespace

int HXEmbossDialog::CodeOfIndex(int index) {
    if (index < 0 || index >= HXLightSourcePicture::kDirections) {
        return -1;
    }
    // The two orders run opposite ways, so index 1 (north-east) gives 8 - 1 = 7 and index 7 gives
    // 1. The modulo turns the 8 of index 0 back into 0.
    return (HXLightSourcePicture::kDirections - index) % HXLightSourcePicture::kDirections;
}

int HXEmbossDialog::IndexOfCode(int code) {
    // The mapping is its own inverse.
    return CodeOfIndex(code);
}

HXEmbossDialog::HXEmbossDialog(int directionCode, int depth, QWidget* parent)
    : HXEffectDialog(HXDialogId::kEmboss, QStringLiteral("Emboss"), {kMinimum, kMaximum}, depth,
                     parent),
      m_picture(HXWithId(new HXLightSourcePicture(this), HXDialogId::kLightSource)),
      m_directions(new QButtonGroup(this)) {
    AddValueRow(0, QStringLiteral("Depth"));
    auto* group = new QGroupBox(QStringLiteral("Light Source"), this);
    auto* column = new QVBoxLayout(group);
    column->addWidget(m_picture, 0, Qt::AlignCenter);
    for (int index = 0; index < HXLightSourcePicture::kDirections; ++index) {
        auto* radio = HXWithId(new QRadioButton(QString::fromLatin1(kDirectionTexts[index]), group),
                               HXDialogId::kDirectionNorth + index);
        radio->hide();
        // The direction index serves as the group id, which button() and checkedId() depend on
        // below.
        m_directions->addButton(radio, index);
    }
    Grid()->addWidget(group, 1, 0, 1, 3);
    AddButtons();

    int index = IndexOfCode(directionCode);
    if (index < 0) {
        index = IndexOfCode(kDefaultCode);
    }
    Choose(index);
    m_picture->OnChoose([this](int chosen) { Choose(chosen); });
}

void HXEmbossDialog::Choose(int index) {
    // The index must be 0 to 7, because button() returns null for an id the group does not hold.
    m_directions->button(index)->setChecked(true);
    m_picture->SetDirection(index);
}

int HXEmbossDialog::DirectionCode() const {
    return CodeOfIndex(m_directions->checkedId());
}
