/*
 * Draws a disc lit from one of eight sides and turns clicks into directions. Painting and hit
 * testing both divide the widget into a three by three grid and share the table of cells, so the
 * light appears in the third that was clicked. A left click updates the direction first and then
 * calls the callback, whereas SetDirection() alone only repaints.
 */
#include "HXLightSourcePicture.h"

#include <QMouseEvent>
#include <QPainter>
#include <QRadialGradient>

#include <array>

namespace {
// Column and row (each 0 to 2) of every direction's third of the picture.
constexpr std::array<std::array<int, 2>, HXLightSourcePicture::kDirections> kCells{{
    {1, 0},
    {2, 0},
    {2, 1},
    {2, 2},
    {1, 2},
    {0, 2},
    {0, 1},
    {0, 0},
}};
} // namespace

HXLightSourcePicture::HXLightSourcePicture(QWidget* parent) : QFrame(parent) {
    setFrameStyle(QFrame::Sunken | QFrame::Panel);
    setMinimumSize(sizeHint());
    setCursor(Qt::PointingHandCursor);
}

void HXLightSourcePicture::SetDirection(int index) {
    if (index >= 0 && index < kDirections && index != m_direction) {
        m_direction = index;
        update();
    }
}

int HXLightSourcePicture::DirectionAt(const QPoint& point) const {
    if (width() < 3 || height() < 3 || !rect().contains(point)) {
        return -1;
    }
    // Integer division gives 0 to 2: at a width of 96, x = 31 gives 93 / 96 = 0, x = 32 gives 1
    // and the last x, 95, gives 2.
    const int column = point.x() * 3 / width();
    const int row = point.y() * 3 / height();
    for (int index = 0; index < kDirections; ++index) {
        if (kCells[index][0] == column && kCells[index][1] == row) {
            return index;
        }
    }
    return -1;
}

void HXLightSourcePicture::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QFrame::mousePressEvent(event);
        return;
    }
    const int index = DirectionAt(event->position().toPoint());
    if (index >= 0) {
        SetDirection(index);
        if (m_onChoose) {
            m_onChoose(index);
        }
    }
    // A left click on the centre is consumed too, though it changes nothing.
    event->accept();
}

// A raised disc lit from the chosen side, with the light drawn in its third.
void HXLightSourcePicture::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area = contentsRect();
    const qreal cellWidth = area.width() / 3;
    const qreal cellHeight = area.height() / 3;
    const auto& cell = kCells[m_direction];
    // Adding 0.5 aims at the middle of the cell: in an area 90 wide, column 2 puts the light 75
    // from the left edge.
    const QPointF light(area.left() + (cell[0] + 0.5) * cellWidth,
                        area.top() + (cell[1] + 0.5) * cellHeight);

    painter.fillRect(area, QColor(128, 128, 128));
    const QRectF disc =
        area.adjusted(cellWidth * 0.8, cellHeight * 0.8, -cellWidth * 0.8, -cellHeight * 0.8);
    // The gradient starts at the light, so the disc is brightest on the side facing it.
    QRadialGradient shade(light, area.width());
    shade.setColorAt(0, Qt::white);
    shade.setColorAt(1, QColor(48, 48, 48));
    painter.setPen(Qt::NoPen);
    painter.setBrush(shade);
    painter.drawEllipse(disc);

    painter.setBrush(QColor(255, 224, 64));
    painter.setPen(QColor(160, 120, 0));
    const qreal radius = qMin(cellWidth, cellHeight) / 4;
    painter.drawEllipse(light, radius, radius);
}
