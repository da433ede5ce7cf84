#include "HXProgressDialog.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <QWindow>

#include <algorithm>
#include <vector>

#include "HXDialogBase.h"
#include "HXResourceIds.h"

namespace {
// The dialogs alive now, newest last; the user-interface thread's only.
std::vector<HXProgressDialog*> g_running;

// Without an owner, the first top-level QMainWindow serves as parent; if there is none, the dialog
// has no parent.
QWidget* MainWindowOf(QWidget* owner) {
    if (owner != nullptr) {
        return owner;
    }
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->inherits("QMainWindow")) {
            return widget;
        }
    }
    return nullptr;
}
} // namespace

HXProgressDialog::HXProgressDialog(QWidget* owner, const QString& title, bool withBar)
    : QDialog(nullptr), m_owner(MainWindowOf(owner)) {
    // No parent: disabling the owner must leave this dialog working. It stays above the owner
    // as its transient window instead.
    setWindowFlag(Qt::Dialog);
    const bool progress = withBar;
    setObjectName(QString::number(progress ? HXAppId::kProgressDialog : HXAppId::kWorkingDialog));
    setWindowTitle(!title.isEmpty()
                       ? title
                       : (progress ? QStringLiteral("Progress") : QStringLiteral("Working")));
    auto* layout = new QVBoxLayout(this);
    m_text = HXWithId(new QLabel(this), HXAppId::kStatusText);
    m_text->setAlignment(Qt::AlignCenter);
    m_text->setMinimumWidth(320);
    if (!progress) {
        m_text->setWordWrap(true);
        m_text->setMinimumHeight(m_text->fontMetrics().lineSpacing() * 2);
    }
    layout->addWidget(m_text);
    if (progress) {
        m_bar = HXWithId(new QProgressBar(this), HXAppId::kProgressBar);
        layout->addWidget(m_bar);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    HXWithId(buttons->button(QDialogButtonBox::Cancel), HXAppId::kCancel);
    connect(buttons, &QDialogButtonBox::rejected, this, &HXProgressDialog::reject);
    layout->addWidget(buttons);
    // The shell's conversations are short and hold everything; an operation only its owner.
    setWindowModality(progress ? Qt::NonModal : Qt::ApplicationModal);
    g_running.push_back(this);
}

HXProgressDialog::~HXProgressDialog() {
    hide();
    std::erase(g_running, this);
}

bool HXProgressDialog::Create() {
    m_created = true;
    if (m_owner != nullptr) {
        winId();
        if (QWindow* above = m_owner->window()->windowHandle()) {
            windowHandle()->setTransientParent(above);
        }
    }
    show();
    raise();
    activateWindow();
    Update();
    return true;
}

// Lasts only until the next Update after Create, which replaces it with GetText().
void HXProgressDialog::ShowText(const QString& text) {
    m_text->setText(text);
}

bool HXProgressDialog::RequestQuit() {
    for (HXProgressDialog* dialog : g_running) {
        dialog->Cancel();
    }
    return !g_running.empty();
}

bool HXProgressDialog::AnyRunning() {
    return !g_running.empty();
}

void HXProgressDialog::Update() {
    if (m_created) {
        if (m_bar != nullptr) {
            // The full range, so that movies of more than 32767 frames still move the bar.
            m_bar->setRange(GetMinimum(), std::max(GetMinimum(), GetMaximum()));
            m_bar->setValue(GetPos());
        }
        m_text->setText(QString::fromStdString(GetText()));
    }
    // Posted events include the wake-up event, whose handler refreshes the views.
    QApplication::processEvents();
}

// Cancel (and Escape) mark the operation cancelled; the dialog stays until its owner ends it.
void HXProgressDialog::reject() {
    Cancel();
    if (m_onCancel) {
        m_onCancel();
    }
}

void HXProgressDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Only the dialog that disabled the owner enables it again, so nested dialogs keep it off
    // until the outermost one goes.
    if (windowModality() == Qt::NonModal && m_owner != nullptr && m_owner->isEnabled() &&
        !m_disabledOwner) {
        m_owner->setEnabled(false);
        m_disabledOwner = true;
    }
}

void HXProgressDialog::hideEvent(QHideEvent* event) {
    if (m_disabledOwner && m_owner != nullptr) {
        m_owner->setEnabled(true);
    }
    m_disabledOwner = false;
    QDialog::hideEvent(event);
}

// Passing false leaves out the bar, which Update allows for by testing m_bar.
HXWorkingDialog::HXWorkingDialog(QWidget* owner, const QString& title)
    : HXProgressDialog(owner, title, false) {}
