/*
 * Builds a question dialog from a list of choices and reads the answer back from the radio
 * buttons. The control ids are the link between the two: the constructor attaches one to each
 * radio, and ChosenId and IsChecked recover it as a number from the object name. AddBox relies on
 * the button row being the last item of the layout.
 */
#include "HXRadioQueryDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

HXRadioQueryDialog::HXRadioQueryDialog(int dialogId, const QString& defaultCaption,
                                       const QString& caption, const QString& question,
                                       std::initializer_list<Choice> choices, QWidget* parent)
    : HXDialogBase(dialogId, parent), m_layout(new QVBoxLayout(this)) {
    setWindowTitle(caption.isEmpty() ? defaultCaption : caption);
    auto* label = new QLabel(question, this);
    label->setWordWrap(true);
    m_layout->addWidget(label);
    auto* grid = new QGridLayout;
    int row = 0;
    for (const Choice& choice : choices) {
        auto* radio = HXWithId(new QRadioButton(choice.text, this), choice.id);
        grid->addWidget(radio, row, 0);
        // A detailId of 0 means no text beside the radio, and column 1 stays empty in that row.
        if (choice.detailId != 0) {
            grid->addWidget(HXWithId(new QLabel(choice.detail, this), choice.detailId), row, 1);
        }
        m_radios.push_back(radio);
        ++row;
    }
    m_layout->addLayout(grid);
    if (!m_radios.empty()) {
        m_radios.front()->setChecked(true);
    }
    m_layout->addWidget(MakeButtons());
}

QCheckBox* HXRadioQueryDialog::AddBox(int id, const QString& text, bool checked) {
    auto* box = HXWithId(new QCheckBox(text, this), id);
    box->setChecked(checked);
    // Inserts before the button row: with question, grid and buttons the count is 3 and the first
    // box goes to index 2, the next to 3, so boxes appear in the order they were added.
    m_layout->insertWidget(m_layout->count() - 1, box);
    return box;
}

int HXRadioQueryDialog::ChosenId() const {
    // The last radio is left out because it is the fallback below. Writing i + 1 < size() also
    // avoids the unsigned wrap of size() - 1 for an empty list.
    for (std::size_t i = 0; i + 1 < m_radios.size(); ++i) {
        if (m_radios[i]->isChecked()) {
            return m_radios[i]->objectName().toInt();
        }
    }
    return m_radios.empty() ? 0 : m_radios.back()->objectName().toInt();
}

// Searches the radios only; an id that belongs to none of them gives false.
bool HXRadioQueryDialog::IsChecked(int id) const {
    for (const QRadioButton* radio : m_radios) {
        if (radio->objectName().toInt() == id) {
            return radio->isChecked();
        }
    }
    return false;
}
