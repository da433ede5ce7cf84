/*
 * Lays out a picture, a slider and a spin box for one signed amount. The base class receives the
 * range and the starting amount and supplies the grid and the linked controls, so the code here
 * only places them.
 */
#include "HXSharpenDialog.h"

#include "HXDialogIds.h"
#include "HXSpinEdit.h"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QSlider>

namespace {
// A soft edge beside a hard one, in place of a bitmap resource.
QPixmap SharpnessPicture() {
    // A new pixmap has undefined contents, so the three fills must cover its full width: 48 + 24 +
    // 24 = 96.
    QPixmap pixmap(96, 24);
    QPainter painter(&pixmap);
    QLinearGradient soft(0, 0, 48, 0);
    soft.setColorAt(0, Qt::black);
    soft.setColorAt(1, Qt::white);
    painter.fillRect(0, 0, 48, 24, soft);
    painter.fillRect(48, 0, 24, 24, Qt::black);
    painter.fillRect(72, 0, 24, 24, Qt::white);
    return pixmap;
}
} // namespace

HXSharpenDialog::HXSharpenDialog(int amount, QWidget* parent)
    : HXEffectDialog(HXDialogId::kSharpen, QStringLiteral("Sharpen / Blur"), {kMinimum, kMaximum},
                     amount, parent) {
    auto* picture = new QLabel(this);
    picture->setPixmap(SharpnessPicture());
    picture->setAlignment(Qt::AlignCenter);
    auto* grid = Grid();
    grid->addWidget(picture, 0, 0, 1, 3);
    grid->addWidget(Linked().Slider(), 1, 0, 1, 3);
    // The end captions sit under the slider's ends, with the spin box between them.
    grid->addWidget(new QLabel(QStringLiteral("Blur"), this), 2, 0, Qt::AlignLeft);
    grid->addWidget(Linked().Spin(), 2, 1, Qt::AlignCenter);
    grid->addWidget(new QLabel(QStringLiteral("Sharpen"), this), 2, 2, Qt::AlignRight);
    AddButtons();
}
