/*
 * Sets up a checkable, icon-only tool button whose object name is its id, so code can find it.
 */
#include "HXBitmapButton.h"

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
