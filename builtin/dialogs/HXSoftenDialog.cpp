/*
 * Sets up a single strength row, from 3 to 11, under the caption the caller chooses.
 */
#include "HXSoftenDialog.h"

#include "HXDialogIds.h"

HXSoftenDialog::HXSoftenDialog(const QString& caption, int strength, QWidget* parent)
    : HXEffectDialog(HXDialogId::kSoften, caption, {kMinimum, kMaximum}, strength, parent) {
    AddValueRow(0, QStringLiteral("Strength"));
    AddButtons();
}
