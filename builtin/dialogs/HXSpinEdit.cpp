#include "HXSpinEdit.h"

#include "HXDialogBase.h"

HXSpinEdit::HXSpinEdit(QWidget* parent, int minimum, int maximum, int spinId, int editId)
    : QSpinBox(parent) {
    HXWithId(this, spinId);
    if (editId >= 0) {
        HXWithId(lineEdit(), editId);
    }
    setRange(minimum, maximum);
    // Out-of-range text is never taken: the value changes only for a number inside the
    // range, and leaving the edit puts the last good value back.
    setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
    setKeyboardTracking(true);
}

void HXSpinEdit::FocusAndSelect() {
    setFocus(Qt::ShortcutFocusReason);
    selectAll();
}
