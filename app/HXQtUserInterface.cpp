/*
 * Turns the program's questions into modal Qt boxes and the pressed button back into an HXAnswer.
 * MessageBox adds the program's title and goes through CaptionedMessageBox, which finds the owner,
 * shows the box and maps the result. One known question is diverted to a dialog of its own, whose
 * choice is folded into the same answers. The wait cursor sits on Qt's stack of override cursors,
 * so each BeginWaitCursor needs its own EndWaitCursor.
 */
#include "HXQtUserInterface.h"

#include <QApplication>
#include <QMessageBox>

#include <utility>

#include "HXAppStrings.h"
#include "HXInsertQueryDialogs.h"

HXQtUserInterface::HXQtUserInterface(std::function<QWidget*()> mainWindow)
    : m_mainWindow(std::move(mainWindow)) {}

QWidget* HXQtUserInterface::Owner() const {
    // Looked up afresh for each message, because the modal dialog on top changes. With neither a
    // dialog nor a main window callback the result is null and the box has no parent.
    if (QWidget* modal = QApplication::activeModalWidget()) {
        return modal;
    }
    return m_mainWindow ? m_mainWindow() : nullptr;
}

void* HXQtUserInterface::GetDialogParent() {
    return Owner();
}

HXAnswer HXQtUserInterface::MessageBox(std::string_view text, HXButtons buttons,
                                       HXMessageIcon icon) {
    return CaptionedMessageBox(HXAppText::kAppTitle, text, buttons, icon);
}

HXAnswer HXQtUserInterface::CaptionedMessageBox(std::string_view caption, std::string_view text,
                                                HXButtons buttons, HXMessageIcon icon) {
    // Yes applies the filter to the whole movie, No converts the movie to 16.8M colours first.
    if (buttons == HXButtons::YesNoCancel && text == HXAppText::kSegmentOf256) {
        // The question is recognised by its exact text and buttons; a caller that words it
        // differently gets the plain box below.
        HXApplyFilterSegment256Dialog dialog(Owner());
        if (dialog.exec() != QDialog::Accepted) {
            return HXAnswer::Cancel;
        }
        return dialog.WholeMovie() ? HXAnswer::Yes : HXAnswer::No;
    }
    QMessageBox box(Owner());
    box.setObjectName(QStringLiteral("messageBox"));
    box.setWindowTitle(QString::fromUtf8(caption.data(), static_cast<qsizetype>(caption.size())));
    box.setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    switch (icon) {
    case HXMessageIcon::None:
        break;
    case HXMessageIcon::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case HXMessageIcon::Exclamation:
        box.setIcon(QMessageBox::Warning);
        break;
    case HXMessageIcon::Question:
        box.setIcon(QMessageBox::Question);
        break;
    case HXMessageIcon::Stop:
        box.setIcon(QMessageBox::Critical);
        break;
    }
    switch (buttons) {
    case HXButtons::Ok:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    case HXButtons::OkCancel:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        break;
    case HXButtons::YesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        break;
    case HXButtons::YesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    }
    // A wait cursor set by the operation asking must not hide the pointer over the box.
    const bool waiting = QApplication::overrideCursor() != nullptr;
    // The arrow is pushed on top of the wait cursor and popped after exec, which brings the
    // caller's wait cursor back.
    if (waiting) {
        QApplication::setOverrideCursor(Qt::ArrowCursor);
    }
    const int result = box.exec();
    if (waiting) {
        QApplication::restoreOverrideCursor();
    }
    switch (result) {
    case QMessageBox::Ok:
        return HXAnswer::Ok;
    case QMessageBox::Yes:
        return HXAnswer::Yes;
    case QMessageBox::No:
        return HXAnswer::No;
    default:
        // Cancel arrives here. A YesNo question has no Cancel to give, so anything but Yes counts
        // as No and its callers handle just two answers.
        return buttons == HXButtons::YesNo ? HXAnswer::No : HXAnswer::Cancel;
    }
}

void HXQtUserInterface::BeginWaitCursor() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

void HXQtUserInterface::EndWaitCursor() {
    QApplication::restoreOverrideCursor();
}

void HXQtUserInterface::Beep() {
    QApplication::beep();
}
