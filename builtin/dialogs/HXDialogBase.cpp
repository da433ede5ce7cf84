#include "HXDialogBase.h"

#include "HXDialogIds.h"

#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QPushButton>

#include <utility>

namespace {
HXDialogBase::HelpHandler& Handler() {
    static HXDialogBase::HelpHandler handler;
    return handler;
}
} // namespace

HXDialogBase::HXDialogBase(int dialogId, QWidget* parent) : QDialog(parent), m_dialogId(dialogId) {
    setObjectName(QString::number(dialogId));
    setModal(true);
}

void HXDialogBase::SetHelpHandler(HelpHandler handler) {
    Handler() = std::move(handler);
}

void HXDialogBase::ShowHelp() {
    if (Handler()) {
        Handler()(m_dialogId);
    }
}

QDialogButtonBox* HXDialogBase::MakeButtons(bool withHelp) {
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    HXWithId(buttons->button(QDialogButtonBox::Ok), HXDialogId::kOk);
    HXWithId(buttons->button(QDialogButtonBox::Cancel), HXDialogId::kCancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    if (withHelp) {
        auto* help = buttons->addButton(QStringLiteral("&Help"), QDialogButtonBox::HelpRole);
        HXWithId(help, HXDialogId::kHelp);
        // A help-role button would otherwise also emit helpRequested, so connect only the
        // button itself.
        connect(help, &QPushButton::clicked, this, [this] { ShowHelp(); });
    }
    return buttons;
}

// Controls leave F1 unhandled, so it reaches the dialog from wherever the focus is. Both
// the press and its release are kept from the default handling.
void HXDialogBase::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1) {
        if (!event->isAutoRepeat()) {
            ShowHelp();
        }
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void HXDialogBase::keyReleaseEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1) {
        event->accept();
        return;
    }
    QDialog::keyReleaseEvent(event);
}
