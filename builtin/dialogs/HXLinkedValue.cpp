/*
 * Keeps a slider, a spin box and one stored number in step. A change in either control stores the
 * number, copies it to the other control with that control's signals blocked, and then calls the
 * callback once. SetValue() blocks both controls and so calls no callback.
 */
#include "HXLinkedValue.h"

#include "HXDialogBase.h"
#include "HXSpinEdit.h"

#include <QSignalBlocker>
#include <QSlider>

HXLinkedValue::HXLinkedValue(QWidget* parent, Range slider, Range edit, Ids ids, int value)
    : m_slider(HXWithId(new QSlider(Qt::Horizontal, parent), ids.slider)),
      m_spin(new HXSpinEdit(parent, edit.minimum, edit.maximum, ids.spin, ids.edit)) {
    m_slider->setRange(slider.minimum, slider.maximum);
    m_slider->setTickPosition(QSlider::TicksBelow);
    // The lower bound of 1 matters for ranges shorter than 10, where the division gives 0.
    m_slider->setTickInterval(qMax(1, (slider.maximum - slider.minimum) / 10));
    m_slider->setPageStep(qMax(1, (slider.maximum - slider.minimum) / 10));
    SetValue(value);
    QObject::connect(m_slider, &QSlider::valueChanged, m_spin,
                     [this](int position) { FromSlider(position); });
    QObject::connect(m_spin, &QSpinBox::valueChanged, m_slider,
                     [this](int number) { FromSpin(number); });
}

void HXLinkedValue::SetValue(int value) {
    // The edit's range sets the limits, as it may be wider than the slider's.
    m_value = qBound(m_spin->minimum(), value, m_spin->maximum());
    const QSignalBlocker slider(m_slider);
    const QSignalBlocker spin(m_spin);
    m_slider->setValue(m_value);
    m_spin->setValue(m_value);
}

void HXLinkedValue::FromSlider(int position) {
    m_value = position;
    {
        const QSignalBlocker spin(m_spin);
        m_spin->setValue(position);
    }
    m_spin->selectAll();
    if (m_onChange) {
        m_onChange(m_value);
    }
}

void HXLinkedValue::FromSpin(int value) {
    m_value = value;
    {
        // Setting a value beyond the slider's range only moves it to its end.
        const QSignalBlocker slider(m_slider);
        // Unblocked, the slider would send its clamped position through FromSlider() and overwrite
        // the larger number.
        m_slider->setValue(value);
    }
    if (m_onChange) {
        m_onChange(m_value);
    }
}
