/*
 * Edits a width, a height and a resample choice, and publishes them only once OK is accepted. The
 * constructor fills the controls from the caller's values, while accept checks the sizes and
 * copies the controls into the members that the getters return. Until then the getters give the
 * values passed in.
 */
#include "HXResizeDialog.h"

#include "HXDialogIds.h"
#include "HXSpinEdit.h"
#include "HXUserInterface.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>

HXResizeDialog::HXResizeDialog(HXUserInterface& ui, int width, int height, int resample,
                               QWidget* parent)
    : HXDialogBase(HXDialogId::kResize, parent), m_ui(ui),
      m_widthEdit(new HXSpinEdit(this, 0, kMaximumSize, HXDialogId::kResizeWidth)),
      m_heightEdit(new HXSpinEdit(this, 0, kMaximumSize, HXDialogId::kResizeHeight)),
      m_resampleBox(
          HXWithId(new QCheckBox(QStringLiteral("&Resample"), this), HXDialogId::kResample)),
      m_width(width), m_height(height), m_resample(resample) {
    setWindowTitle(QStringLiteral("Resize"));

    auto* widthLabel = new QLabel(QStringLiteral("New &Width"), this);
    auto* heightLabel = new QLabel(QStringLiteral("New &Height"), this);
    // The buddies give Alt+W and Alt+H, which focus the edits with their text selected.
    widthLabel->setBuddy(m_widthEdit);
    heightLabel->setBuddy(m_heightEdit);

    auto* layout = new QGridLayout(this);
    layout->addWidget(widthLabel, 0, 0);
    layout->addWidget(m_widthEdit, 0, 1);
    layout->addWidget(heightLabel, 1, 0);
    layout->addWidget(m_heightEdit, 1, 1);
    layout->addWidget(m_resampleBox, 2, 0, 1, 2);
    // The button box fills column 2 beside all three rows. The lookup below finds it by this cell
    // and uses the result without a null test, so the two positions must change together.
    layout->addWidget(MakeButtons(), 0, 2, 3, 1);
    qobject_cast<QDialogButtonBox*>(layout->itemAtPosition(0, 2)->widget())
        ->setOrientation(Qt::Vertical);

    // The spin boxes already have their range, so setValue clamps: 40000 shows as 32767.
    m_widthEdit->setValue(width);
    m_heightEdit->setValue(height);
    if (resample == -1) {
        m_resampleBox->setEnabled(false);
    } else {
        m_resampleBox->setChecked(resample == 1);
    }
    m_widthEdit->FocusAndSelect();
}

// A frame needs at least one pixel each way, so a size of 0 keeps the dialog open.
void HXResizeDialog::accept() {
    const int width = m_widthEdit->value();
    const int height = m_heightEdit->value();
    if (width < 1 || height < 1) {
        // When both sizes are 0 the width gets the focus first.
        m_ui.Beep();
        (width < 1 ? m_widthEdit : m_heightEdit)->FocusAndSelect();
        return;
    }
    m_width = width;
    m_height = height;
    // An unchecked box gives 0, whether or not it is enabled.
    m_resample = m_resampleBox->isChecked() ? 1 : 0;
    HXDialogBase::accept();
}
