// The progress dialogs of long operations: "Progress" (a text, a bar and Cancel) and
// "Working" (a text and Cancel). While a progress dialog is up its owner (the main window) is
// disabled, so that no other command can start, but it still hears a request to close: that
// cancels the operation first. The working dialog holds every other window while it shows.
// Each reported step pumps the waiting events, so Cancel, repainting and the wake-up event's
// refresh of the views keep working during the operation.
#pragma once

#include <QDialog>
#include <QPointer>

#include <functional>

#include "HXProgress.h"

class QLabel;
class QProgressBar;

class HXProgressDialog : public QDialog, public HXProgress {
public:
    // owner null: the application's main window. An empty title keeps "Progress".
    HXProgressDialog(QWidget* owner, const QString& title, bool withBar = true);
    ~HXProgressDialog() override;

    bool Create();
    // Shows a text without pumping events, for callers inside an event handler.
    void ShowText(const QString& text);
    // Run after Cancel was pressed, for work that does not report through this dialog.
    void SetCancelHandler(std::function<void()> handler) { m_onCancel = std::move(handler); }

    // The program was asked to quit: every operation running under a dialog sees Cancel.
    // True when one was running.
    static bool RequestQuit();
    // Whether a dialog is up, so that an operation is still unwinding.
    static bool AnyRunning();

protected:
    void Update() override;
    void reject() override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QPointer<QWidget> m_owner;
    QLabel* m_text;
    QProgressBar* m_bar = nullptr;
    std::function<void()> m_onCancel;
    bool m_created = false;
    bool m_disabledOwner = false;
};

class HXWorkingDialog : public HXProgressDialog {
public:
    HXWorkingDialog(QWidget* owner, const QString& title);
};
