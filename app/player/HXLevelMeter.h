// Two level meters, left and right, for the sound being heard: each bar rises with the peak
// on a decibel scale from -60 dB to full scale, green, then yellow from -12 dB and red from
// -3 dB. Empty while nothing plays.
#pragma once

#include <QWidget>

#include <array>

class HXLevelMeter : public QWidget {
    Q_OBJECT
public:
    explicit HXLevelMeter(QWidget* parent);

    // Peaks 0..1 of full scale; both 0 empties the meters.
    void SetPeaks(float left, float right);
    std::array<float, 2> Peaks() const { return m_peaks; }
    // The share of a meter's length a peak fills, 0..1.
    static double Fill(float peak);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::array<float, 2> m_peaks{};
};
