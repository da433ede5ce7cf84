/*
 * Sends F1 from a dialog to the host's help action, which is found by its object name among the
 * children of the host's windows. HandleHelpKey installs an event filter on the dialog, and the
 * filter calls ShowHostHelp.
 */
#include "HostHelp.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace mrpdialogs {
namespace {

QAction* HelpAction(QWidget& window) {
    return window.findChild<QAction*>(QString::number(kHelpTopicsCommand));
}

// Controls leave F1 unhandled, so it reaches the dialog from wherever the focus is.
class HelpKeyFilter : public QObject {
public:
    // The dialog is the filter's parent and deletes it, so m_dialog stays valid as long as the
    // filter is in use.
    explicit HelpKeyFilter(QWidget& dialog) : QObject(&dialog), m_dialog(dialog) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != &m_dialog ||
            (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)) {
            return false;
        }
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_F1) {
            return false;
        }
        // A held key repeats its press; only the first one triggers help, though repeats and the
        // release are swallowed too.
        if (event->type() == QEvent::KeyPress && !key->isAutoRepeat()) {
            ShowHostHelp(m_dialog);
        }
        return true;
    }

private:
    QWidget& m_dialog;
};

} // namespace

bool ShowHostHelp(QWidget& dialog) {
    QAction* action = nullptr;
    if (QWidget* owner = dialog.parentWidget()) {
        action = HelpAction(*owner->window());
    }
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (action != nullptr) {
            break;
        }
        // The dialog is itself a top-level widget and is passed over.
        if (window != &dialog) {
            action = HelpAction(*window);
        }
    }
    if (action == nullptr) {
        return false;
    }
    action->trigger();
    return true;
}

void HandleHelpKey(QWidget& dialog) {
    dialog.installEventFilter(new HelpKeyFilter(dialog));
}

} // namespace mrpdialogs
