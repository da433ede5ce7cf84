// The transport bar's picture buttons. A transport button shows pressed for as long as code
// says so, whatever the mouse does; a toggle flips its pressed state on each click, before the
// click is handled, so the handler sees the new state.
#pragma once

#include <QToolButton>

class HXBitmapButton : public QToolButton {
    Q_OBJECT
public:
    // name: the bitmap's name, kept as the button's text.
    HXBitmapButton(int id, const QString& name, const QIcon& icon, QWidget* parent);

    void SetPressed(bool pressed) { setChecked(pressed); }
    bool IsPressed() const { return isChecked(); }

protected:
    void nextCheckState() override {}
    void paintEvent(QPaintEvent* event) override;
};

class HXBitmapToggleButton : public HXBitmapButton {
    Q_OBJECT
public:
    using HXBitmapButton::HXBitmapButton;

protected:
    void nextCheckState() override { setChecked(!isChecked()); }
};
