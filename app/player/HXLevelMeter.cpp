/*
 * Draws two upright bars whose lengths follow sound peaks on a decibel scale. SetPeaks stores a
 * new pair and asks for a repaint only if it differs. Painting sends each peak through Fill, which
 * also places the colour changes, so the bars and their colours share one scale.
 */
#include "HXLevelMeter.h"

#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kFloorDb = -60.0;

} // namespace

HXLevelMeter::HXLevelMeter(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("levelMeter"));
    setToolTip(QStringLiteral("Sound level (left and right)"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
}

double HXLevelMeter::Fill(float peak) {
    if (peak <= 0.0F) {
        return 0.0;
    }
    // Peaks above full scale count as 1, which is 0 dB. A peak of 0.5 is about -6 dB and fills 54
    // / 60, or 0.9.
    const double db = 20.0 * std::log10(std::min(1.0, static_cast<double>(peak)));
    return std::clamp((db - kFloorDb) / -kFloorDb, 0.0, 1.0);
}

void HXLevelMeter::SetPeaks(float left, float right) {
    const std::array<float, 2> peaks{left, right};
    if (peaks != m_peaks) {
        m_peaks = peaks;
        update();
    }
}

QSize HXLevelMeter::sizeHint() const {
    return {14, 40};
}

void HXLevelMeter::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    const QRect area = rect().adjusted(1, 3, -1, -3);
    painter.fillRect(area, QColor(32, 32, 32));
    // The gradient spans the whole area, not the bar, so a given height keeps its colour whatever
    // the peak; yellow falls at 0.8 and red at 0.95.
    QLinearGradient colours(area.bottomLeft(), area.topLeft());
    colours.setColorAt(0.0, QColor(40, 180, 60));
    colours.setColorAt(Fill(std::pow(10.0F, -12.0F / 20.0F)), QColor(200, 200, 40));
    colours.setColorAt(Fill(std::pow(10.0F, -3.0F / 20.0F)), QColor(220, 50, 40));
    colours.setColorAt(1.0, QColor(220, 50, 40));
    const int half = (area.width() - 1) / 2;
    for (std::size_t side = 0; side < m_peaks.size(); ++side) {
        const int left = area.left() + static_cast<int>(side) * (half + 1);
        const int length = static_cast<int>(std::lround(Fill(m_peaks[side]) * area.height()));
        if (length > 0) {
            painter.fillRect(QRect(left, area.bottom() + 1 - length, half, length), colours);
        }
    }
}
