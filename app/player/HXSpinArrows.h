// The up and down arrows beside a number box of the transport bar: a spin box that counts
// but shows no number of its own, since the box beside it shows it.
#pragma once

#include <QSpinBox>

class HXSpinArrows : public QSpinBox {
    Q_OBJECT
public:
    using QSpinBox::QSpinBox;

protected:
    QString textFromValue(int value) const override;
};
