/*
 * Adds a row of channel choices below the strength value of the shared effect dialog. The radio
 * button's group id is the channel code itself, so Channel can return the checked id directly.
 */
#include "HXAddNoiseDialog.h"

#include "HXDialogIds.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

#include <array>

HXAddNoiseDialog::HXAddNoiseDialog(int strength, int channel, QWidget* parent)
    : HXEffectDialog(HXDialogId::kAddNoise, QStringLiteral("Add Noise"), {kMinimum, kMaximum},
                     strength, parent),
      m_channels(new QButtonGroup(this)) {
    AddValueRow(0, QStringLiteral("Strength"));
    static constexpr std::array<const char*, 4> kTexts{"All", "&Red Only", "&Green Only",
                                                       "&Blue Only"};
    auto* group = new QGroupBox(QStringLiteral("Channels"), this);
    auto* column = new QVBoxLayout(group);
    for (int code = 0; code < int(kTexts.size()); ++code) {
        // Dialog ids count up from kChannelAll in the order of kTexts, so the two must be changed
        // together.
        auto* radio = HXWithId(new QRadioButton(QString::fromLatin1(kTexts[code]), group),
                               HXDialogId::kChannelAll + code);
        m_channels->addButton(radio, code);
        column->addWidget(radio);
    }
    // An unknown code such as 5 selects All, so one button starts checked.
    const int checked = channel >= 0 && channel < int(kTexts.size()) ? channel : 0;
    m_channels->button(checked)->setChecked(true);
    Grid()->addWidget(group, 1, 0, 1, 3);
    AddButtons();
}

int HXAddNoiseDialog::Channel() const {
    // checkedId is -1 when nothing is checked, which is reported as all channels.
    return qMax(0, m_channels->checkedId());
}
