/*
 * Keeps the edit's text as the one source of the value: SetValue writes it, Value parses it and
 * the slider follows it. A slider move sets the text, which comes back through OnTextChanged,
 * finds the slider already there and stops.
 */
#include "RangeControl.h"

#include <QFontMetrics>
#include <QLineEdit>
#include <QSlider>

namespace mrpdialogs {

int LeadingInteger(const QString& text) {
    const QString trimmed = text.trimmed();
    int end = 0;
    if (end < trimmed.size() && (trimmed[end] == '-' || trimmed[end] == '+')) {
        ++end;
    }
    const int digitsStart = end;
    // Nine digits at most keep toInt within an int: 1234567890 is read as 123456789.
    while (end < trimmed.size() && trimmed[end].isDigit() && end - digitsStart < 9) {
        ++end;
    }
    if (end == digitsStart) {
        return 0;
    }
    return trimmed.left(end).toInt();
}

QSize DialogUnits(const QWidget& widget, int width, int height) {
    const QFontMetrics metrics(widget.font());
    // Multiplying first keeps the fraction: 120 units at an average width of 7 give 210, not 120.
    return {width * metrics.averageCharWidth() / 4, height * metrics.height() / 8};
}

RangeControl::RangeControl(QSlider* slider, QLineEdit* edit, int minimum, int maximum,
                           Message message, QObject* parent)
    : QObject(parent), m_slider(slider), m_edit(edit), m_minimum(minimum), m_maximum(maximum),
      m_message(std::move(message)) {
    m_slider->setRange(minimum, maximum);
    connect(m_edit, &QLineEdit::textChanged, this, &RangeControl::OnTextChanged);
    connect(m_slider, &QSlider::valueChanged, this, &RangeControl::OnSliderMoved);
}

void RangeControl::SetValue(int value) {
    m_edit->setText(QString::number(value));
}

int RangeControl::Value() const {
    return LeadingInteger(m_edit->text());
}

void RangeControl::OnTextChanged(const QString& text) {
    int value = LeadingInteger(text);
    if (value < m_minimum || value > m_maximum) {
        m_message(QString("This control understands the range: [ %1, %2 ]")
                      .arg(m_minimum)
                      .arg(m_maximum));
        value = 0;
        // With a range that includes 0, this re-enters the method with the new text and puts the
        // slider at 0 before control returns here.
        m_edit->setText("0");
    }
    if (m_slider->value() != value) {
        const QSignalBlocker quiet(m_slider);
        m_slider->setValue(value);
    }
}

void RangeControl::OnSliderMoved(int position) {
    if (LeadingInteger(m_edit->text()) != position) {
        m_edit->setText(QString::number(position));
    }
}

} // namespace mrpdialogs
