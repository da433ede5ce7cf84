// "Convert to 16.8M Colours": offers to save the palette an operation will discard, with a
// box to stop asking. Answers Yes (6), No (7) or Cancel (2).
#pragma once

#include <QDialog>

class HXSavePaletteQueryDialog : public QDialog {
public:
    explicit HXSavePaletteQueryDialog(QWidget* parent);
    bool DoNotAskAgain() const { return m_doNotAskAgain; }

private:
    bool m_doNotAskAgain = false;
};
