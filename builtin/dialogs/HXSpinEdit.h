// An edit with an attached spin control. Its line edit can carry an id of its own.
#pragma once

#include <QLineEdit>
#include <QSpinBox>

class HXSpinEdit : public QSpinBox {
public:
    // `editId` below 0 leaves the line edit without an id.
    HXSpinEdit(QWidget* parent, int minimum, int maximum, int spinId, int editId = -1);

    QLineEdit* Edit() const { return lineEdit(); }
    // Puts the focus into the edit with its whole text selected.
    void FocusAndSelect();
};
