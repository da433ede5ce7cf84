// Messages, questions, the wait cursor and beeps as Qt shows them. The question whether to
// apply a filter to the whole of a 256-colour movie gets its own dialog.
#pragma once

#include <functional>

#include "HXUserInterface.h"

class QWidget;

class HXQtUserInterface : public HXUserInterface {
public:
    // mainWindow gives the owner of messages when no dialog is up.
    explicit HXQtUserInterface(std::function<QWidget*()> mainWindow);

    HXAnswer MessageBox(std::string_view text, HXButtons buttons, HXMessageIcon icon) override;
    HXAnswer CaptionedMessageBox(std::string_view caption, std::string_view text, HXButtons buttons,
                                 HXMessageIcon icon) override;
    void BeginWaitCursor() override;
    void EndWaitCursor() override;
    void Beep() override;
    void* GetDialogParent() override;

    // The window that owns a message now: the active modal dialog, else the main window.
    QWidget* Owner() const;

private:
    std::function<QWidget*()> m_mainWindow;
};
