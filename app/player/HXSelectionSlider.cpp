/*
 * Paints a translucent band over an ordinary slider to mark a range of values; SetSelection stores
 * the ends and requests the repaint that shows them.
 */
#include "HXSelectionSlider.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionSlider>

HXSelectionSlider::HXSelectionSlider(QWidget* parent) : QSlider(Qt::Horizontal, parent) {}

void HXSelectionSlider::SetSelection(int first, int last) {
    m_first = first;
    m_last = last;
    update();
}

void HXSelectionSlider::paintEvent(QPaintEvent* event) {
    QSlider::paintEvent(event);
    // A cleared selection has no band, and a slider with a single value has no scale to place one
    // on.
    if (m_last < m_first || maximum() <= minimum()) {
        return;
    }
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect groove =
        style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
    const int span = groove.width();
    const auto at = [&](int value) {
        return groove.left() + QStyle::sliderPositionFromValue(minimum(), maximum(), value, span);
    };
    QPainter painter(this);
    QColor band = palette().color(QPalette::Highlight);
    // The band goes on top of the finished slider, so it must let the groove and handle show
    // through.
    band.setAlpha(140);
    painter.fillRect(QRect(QPoint(at(m_first), groove.top()), QPoint(at(m_last), groove.bottom())),
                     band);
}
