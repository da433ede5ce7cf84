// What the effect dialogs share: one value shown on a slider and in an edit with its spin,
// taken from the edit only when it is a whole number inside the range.
#pragma once

#include "HXDialogBase.h"
#include "HXLinkedValue.h"

#include <memory>

class QGridLayout;

class HXEffectDialog : public HXDialogBase {
public:
    ~HXEffectDialog() override;

    int Value() const { return m_value->Value(); }
    HXLinkedValue& Linked() const { return *m_value; }

protected:
    // Subclasses lay out their rows in Grid() and finish with AddButtons().
    HXEffectDialog(int dialogId, const QString& caption, HXLinkedValue::Range range, int value,
                   QWidget* parent);

    QGridLayout* Grid() const { return m_grid; }
    // The label, the slider and the edit side by side in `row`.
    void AddValueRow(int row, const QString& label);
    void AddButtons();

private:
    std::unique_ptr<HXLinkedValue> m_value;
    QGridLayout* m_grid;
};
