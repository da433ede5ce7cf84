// The base of the option dialogs: a modal dialog known by its resource id, which is also its
// help id. F1 anywhere in the dialog and its "&Help" button ask for the dialog's help topic.
#pragma once

#include <QDialog>

#include <functional>

class QDialogButtonBox;

class HXDialogBase : public QDialog {
public:
    using HelpHandler = std::function<void(int dialogId)>;

    HXDialogBase(int dialogId, QWidget* parent);

    int DialogId() const { return m_dialogId; }
    // The application shows the help topic; until it installs a handler, help does nothing.
    static void SetHelpHandler(HelpHandler handler);
    void ShowHelp();

protected:
    // OK, Cancel and, unless left out, "&Help", with their command ids as object names.
    QDialogButtonBox* MakeButtons(bool withHelp = true);

    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    int m_dialogId;
};

// Gives `widget` its control id as object name and returns it.
template <typename Widget> Widget* HXWithId(Widget* widget, int id) {
    widget->setObjectName(QString::number(id));
    return widget;
}
