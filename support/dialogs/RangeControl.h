// A slider and its edit kept in step: moving the slider writes its position into the edit;
// any change of the edit's text reads its leading integer and moves the slider, and a value
// outside the range shows the range message and puts "0" into the edit.
#pragma once

#include <functional>

#include <QObject>
#include <QString>

class QLineEdit;
class QSlider;
class QWidget;

namespace mrpdialogs {

class RangeControl : public QObject {
public:
    using Message = std::function<void(const QString&)>;

    RangeControl(QSlider* slider, QLineEdit* edit, int minimum, int maximum, Message message,
                 QObject* parent);
    void SetValue(int value);
    // The edit's leading integer, 0 when it has none.
    int Value() const;

private:
    void OnTextChanged(const QString& text);
    void OnSliderMoved(int position);

    QSlider* m_slider;
    QLineEdit* m_edit;
    int m_minimum;
    int m_maximum;
    Message m_message;
};

// The leading integer of text, as the edits read it: optional spaces, a sign, digits.
int LeadingInteger(const QString& text);
// Dialog units (a quarter of the average character width, an eighth of the line height)
// in pixels for parent's font.
QSize DialogUnits(const QWidget& widget, int width, int height);

} // namespace mrpdialogs
