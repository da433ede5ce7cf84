// "Convert Frame Rate": the new frame duration, typed as frames per second or as
// milliseconds per frame, each edit with a scroll bar that steps it by one.
#pragma once

#include <QLineEdit>

#include <cstdint>
#include <functional>

#include "HXDialogBase.h"

class QCheckBox;
class QScrollBar;

class HXConvertFrameRateDialog : public HXDialogBase {
public:
    // proposed -1: the current duration.
    HXConvertFrameRateDialog(uint32_t current, int64_t proposed, bool dropDuplicate,
                             QWidget* parent);

    // In microseconds; 0 when not set, negative when a negative time was typed.
    int64_t Duration() const { return m_duration; }
    bool DropDuplicate() const { return m_dropDuplicate; }

    // Accepts only digits, a point and backspace; any other character beeps. Leaving it is
    // reported, so the other edit can follow.
    class HXDecimalEditBox : public QLineEdit {
    public:
        using QLineEdit::QLineEdit;
        std::function<void()> onLeave;

    protected:
        void keyPressEvent(QKeyEvent* event) override;
        void focusInEvent(QFocusEvent* event) override;
        void focusOutEvent(QFocusEvent* event) override;
    };

    void accept() override;

private:
    void Fill();
    void FromFramesPerSecond(double value);
    void FromMilliseconds(double value);
    void Step(QLineEdit* edit, bool up, bool framesPerSecond);

    int64_t m_duration;
    bool m_dropDuplicate;
    HXDecimalEditBox* m_fps;
    HXDecimalEditBox* m_ms;
    QCheckBox* m_box;
};
