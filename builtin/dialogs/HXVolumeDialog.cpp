/*
 * Lets the user set a volume change with a slider and a spin box that share one linked value. The
 * slider covers only -100 to 100, while the spin box reaches 10000. Level reads the linked value
 * directly, so it follows edits even before OK.
 */
#include "HXVolumeDialog.h"

#include "HXDialogIds.h"
#include "HXSpinEdit.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QSlider>

namespace {
// Rising bars, in place of a bitmap resource.
QPixmap LoudnessPicture() {
    // The transparent fill is needed because a new pixmap's contents are undefined.
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    for (int bar = 0; bar < 4; ++bar) {
        // Heights run 8, 16, 24, 32, and each bar starts at 32 - height to stand on the bottom
        // edge.
        const int height = 8 + bar * 8;
        painter.fillRect(bar * 8 + 1, 32 - height, 6, height, QColor(0, 96 + bar * 40, 0));
    }
    return pixmap;
}
} // namespace

HXVolumeDialog::HXVolumeDialog(int level, QWidget* parent)
    : HXDialogBase(HXDialogId::kVolume, parent),
      m_level(std::make_unique<HXLinkedValue>(this, HXLinkedValue::Range{kMinimum, kSliderMaximum},
                                              HXLinkedValue::Range{kMinimum, kMaximum},
                                              HXLinkedValue::Ids{HXDialogId::kVolumeSlider,
                                                                 HXDialogId::kVolumeSpin,
                                                                 HXDialogId::kVolumeEdit},
                                              level)) {
    setWindowTitle(QStringLiteral("Volume"));
    auto* picture = new QLabel(this);
    picture->setPixmap(LoudnessPicture());

    auto* layout = new QGridLayout(this);
    layout->addWidget(picture, 0, 0);
    layout->addWidget(m_level->Slider(), 0, 1);
    layout->addWidget(m_level->Spin(), 0, 2);
    layout->addWidget(MakeButtons(), 1, 0, 1, 3);
    m_level->Slider()->setMinimumWidth(200);
}

// m_level is destroyed first, before the widget base deletes the remaining child widgets.
HXVolumeDialog::~HXVolumeDialog() = default;
