#include "HXBitmapButton.h"

#include <QPainter>

HXBitmapButton::HXBitmapButton(int id, const QString& name, const QIcon& icon, QWidget* parent)
    : QToolButton(parent) {
    setObjectName(QString::number(id));
    setText(name);
    setIcon(icon);
    setCheckable(true);
    setAutoRaise(false);
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    setFocusPolicy(Qt::TabFocus);
}

// The style's shade of a checked button is too faint to read at a glance: a pressed button is
// also washed and framed in the highlight colour.
void HXBitmapButton::paintEvent(QPaintEvent* event) {
    QToolButton::paintEvent(event);
    if (!isChecked()) {
        return;
    }
    QPainter painter(this);
    QColor wash = palette().color(QPalette::Highlight);
    wash.setAlpha(90);
    const QRect inside = rect().adjusted(1, 1, -1, -1);
    painter.fillRect(inside, wash);
    painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
    painter.drawRect(inside.adjusted(1, 1, -1, -1));
}
