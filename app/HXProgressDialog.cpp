/*
 * Shows the progress of an operation that runs on the GUI thread. The owner calls Create once and
 * then Update repeatedly; each Update copies the current figures to the widgets and lets pending
 * events run, which is how the Cancel button gets its clicks. Cancelling only marks the operation,
 * so the owner has to notice the mark and stop.
 */
#include "HXProgressDialog.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <atomic>

#include "HXDialogBase.h"
#include "HXResourceIds.h"

namespace {
// Shared by all progress dialogs and not reset here: once set, each later Update cancels its own
// operation too.
std::atomic<bool> g_quitRequested{false};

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
    : QDialog(MainWindowOf(owner)) {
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
        // Room for two lines from the start, so that wrapping text does not change the height.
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
    // Events are processed during the operation, so input to the other windows has to be blocked.
    setWindowModality(Qt::ApplicationModal);
}

HXProgressDialog::~HXProgressDialog() {
    hide();
}

bool HXProgressDialog::Create() {
    // Set before Update, which leaves the widgets alone until then.
    m_created = true;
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

void HXProgressDialog::RequestQuit() {
    g_quitRequested = true;
}

bool HXProgressDialog::QuitRequested() {
    return g_quitRequested;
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
    // Checked after the events, so a quit requested by one of them counts in this same call.
    if (g_quitRequested) {
        Cancel();
    }
}

// Cancel (and Escape) mark the operation cancelled; the dialog stays until its owner ends it.
void HXProgressDialog::reject() {
    Cancel();
}

// Passing false leaves out the bar, which Update allows for by testing m_bar.
HXWorkingDialog::HXWorkingDialog(QWidget* owner, const QString& title)
    : HXProgressDialog(owner, title, false) {}
