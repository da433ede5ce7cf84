/*
 * Builds the shared part of a one-value option dialog: a linked slider and spin box, the grid that
 * holds them and a column of buttons at the right. A subclass places its rows first and calls
 * AddButtons() last, since the button column spans the rows the grid has at that moment.
 */
#include "HXEffectDialog.h"

#include "HXDialogIds.h"
#include "HXSpinEdit.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QSlider>

HXEffectDialog::HXEffectDialog(int dialogId, const QString& caption, HXLinkedValue::Range range,
                               int value, QWidget* parent)
    : HXDialogBase(dialogId, parent),
      m_value(std::make_unique<HXLinkedValue>(this, range, range,
                                              HXLinkedValue::Ids{HXDialogId::kEffectSlider,
                                                                 HXDialogId::kEffectSpin,
                                                                 HXDialogId::kEffectEdit},
                                              value)),
      m_grid(new QGridLayout(this)) {
    setWindowTitle(caption);
    m_value->Slider()->setMinimumWidth(200);
}

void HXEffectDialog::AddValueRow(int row, const QString& label) {
    auto* text = new QLabel(label, this);
    text->setBuddy(m_value->Spin());
    m_grid->addWidget(text, row, 0);
    m_grid->addWidget(m_value->Slider(), row, 1);
    m_grid->addWidget(m_value->Spin(), row, 2);
}

HXEffectDialog::~HXEffectDialog() = default;

void HXEffectDialog::AddButtons() {
    auto* buttons = MakeButtons();
    buttons->setOrientation(Qt::Vertical);
    // Column 3 lies right of the label, slider and spin in columns 0 to 2. rowCount() is read
    // once, so rows added afterwards are not covered.
    m_grid->addWidget(buttons, 0, 3, m_grid->rowCount(), 1, Qt::AlignTop);
}
