// A slider and an edit with its spin that show one value and follow each other. The value
// may range wider in the edit than on the slider; the slider then rests at its end without
// changing the value.
#pragma once

#include <functional>
#include <utility>

class QSlider;
class QWidget;
class HXSpinEdit;

class HXLinkedValue {
public:
    struct Range {
        int minimum;
        int maximum;
    };
    struct Ids {
        int slider;
        int spin;
        int edit; // below 0: none of its own
    };

    HXLinkedValue(QWidget* parent, Range slider, Range edit, Ids ids, int value);

    QSlider* Slider() const { return m_slider; }
    HXSpinEdit* Spin() const { return m_spin; }
    int Value() const { return m_value; }
    void SetValue(int value);
    // Called after every change of the value, from either control.
    void OnChange(std::function<void(int)> callback) { m_onChange = std::move(callback); }

private:
    void FromSlider(int position);
    void FromSpin(int value);

    QSlider* m_slider;
    HXSpinEdit* m_spin;
    int m_value = 0;
    std::function<void(int)> m_onChange;
};
