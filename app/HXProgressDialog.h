// The progress dialogs of long operations: "Progress" (a text, a bar and Cancel) and
// "Working" (a text and Cancel). While one is up, input to every other window is blocked;
// each reported step pumps the waiting events, so Cancel, repainting and the wake-up event's
// refresh of the views keep working during the operation.
#pragma once

#include <QDialog>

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
    // Set once the application was asked to quit while an operation ran; the operation then
    // sees Cancel.
    static void RequestQuit();
    static bool QuitRequested();

protected:
    void Update() override;
    void reject() override;

private:
    QLabel* m_text;
    QProgressBar* m_bar = nullptr;
    bool m_created = false;
};

class HXWorkingDialog : public HXProgressDialog {
public:
    HXWorkingDialog(QWidget* owner, const QString& title);
};
