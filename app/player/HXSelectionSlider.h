// A slider that also shows a selected range along its groove.
#pragma once

#include <QSlider>

class HXSelectionSlider : public QSlider {
    Q_OBJECT
public:
    explicit HXSelectionSlider(QWidget* parent);

    // first > last clears it.
    void SetSelection(int first, int last);
    int SelectionStart() const { return m_first; }
    int SelectionEnd() const { return m_last; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_first = 0;
    int m_last = -1;
};
