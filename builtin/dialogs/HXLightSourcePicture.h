// The emboss dialog's "Light Source" picture: shows where the light comes from and picks a
// direction from the third of its width and height that a click falls in.
#pragma once

#include <QFrame>

#include <functional>
#include <utility>

class HXLightSourcePicture : public QFrame {
public:
    // Directions by index, clockwise from north: N, NE, E, SE, S, SW, W, NW.
    static constexpr int kDirections = 8;

    explicit HXLightSourcePicture(QWidget* parent);

    int Direction() const { return m_direction; }
    void SetDirection(int index);
    void OnChoose(std::function<void(int)> callback) { m_onChoose = std::move(callback); }

    // The direction for a point, or -1 for the centre third and points outside.
    int DirectionAt(const QPoint& point) const;

    QSize sizeHint() const override { return {96, 96}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    int m_direction = 7;
    std::function<void(int)> m_onChoose;
};
